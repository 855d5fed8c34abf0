// The fuzz target of stored path data.
//
// runPathDataInput() gives the bytes to a script path object in every form it reads from
// outside (a Base64 text, the bytes themselves as an array, the text form) and, for each path
// that loads, measures it, stores and reloads it, strokes it plainly and dashed, and draws it
// through a graphics object into a small image. The test run calls it over a corpus of damaged
// data (PathDataFuzzTest.cpp); compiled with KOBU_PATH_DATA_FUZZER, this file also provides
// the entry point of a libFuzzer binary.

#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/PathObject.h"
#include "support/FuzzInputText.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace PathDataFuzzing
{
    using ScriptingObjects::PathObject;

    juce::var call (ApiClass& o, const char* name, juce::Array<juce::var> args)
    {
        const auto slot = o.findMethod (name);
        return o.callFunction (slot.index, args.getRawDataPointer(), args.size());
    }

    void exercise (const juce::var& pathValue)
    {
        auto& p = *dynamic_cast<PathObject*> (pathValue.getObject());

        call (p, "getLength", {});
        call (p, "getBounds", { 2.0 });
        call (p, "getPointOnPath", { 10.0 });
        call (p, "getYAt", { 5.0 });
        call (p, "getIntersection", { juce::Array<juce::var> { 0, 0 }, juce::Array<juce::var> { 50, 50 }, true });

        PathObject copy (nullptr);
        copy.loadFromData (p.toBase64());
        copy.fromString (p.getPath().toString());

        call (p, "createStrokedPath", { 2.0, juce::Array<juce::var> {} });
        call (p, "createStrokedPath", { 1.0, juce::Array<juce::var> { 3.0, 1.0 } });

        ScriptingObjects::GraphicsObject g (nullptr, nullptr);
        const juce::var area (juce::Array<juce::var> { 0, 0, 64, 64 });
        call (g, "fillPath", { pathValue, area });
        call (g, "drawPath", { pathValue, juce::var(), 1.5 });
        call (g, "beginLayer", { false });
        call (g, "fillAll", { (juce::int64) 0xffffffff });
        call (g, "applyMask", { pathValue, area, true });
        call (g, "endLayer", {});
        g.drawActionHandler.flush();

        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics context (image);
        DrawActions::Handler::Iterator it (&g.drawActionHandler);
        it.render (context, 64, 64, 1.0f);
    }
}

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runPathDataInput (const std::uint8_t* data, std::size_t size)
{
    using namespace PathDataFuzzing;

    size = juce::jmin (size, (std::size_t) 4096);
    const auto text = kobu::test::fuzzInputAsText (data, size);
    const juce::MemoryBlock block (data, size);

    juce::Array<juce::var> bytes;

    for (std::size_t i = 0; i < size; ++i)
        bytes.add ((int) data[i]);

    for (const auto& input : { juce::var (text), juce::var (block.toBase64Encoding()), juce::var (bytes) })
    {
        const juce::var p (new PathObject (nullptr));
        dynamic_cast<PathObject*> (p.getObject())->loadFromData (input);
        exercise (p);
    }

    const juce::var fromText (new PathObject (nullptr));
    dynamic_cast<PathObject*> (fromText.getObject())->fromString (text);
    exercise (fromText);

    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_PATH_DATA_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runPathDataInput (data, size);
}
#endif
