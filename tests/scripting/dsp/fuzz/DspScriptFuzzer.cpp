// The fuzz target of scripts that drive DSP modules.
//
// runDspScriptInput() runs the bytes as a script in a fresh interpreter that has the
// "Libraries" object and these root variables: buffers "a" (512 samples), "b" (256), "e" (0)
// and "n" (512, holding a NaN, an infinity and a denormal), a prepared biquad "m" (44100 Hz,
// 512 samples) and an unprepared delay "d". Scripts thus hand the module handles arrays of
// buffers, library and module names and parameter values of their own making. Loading module
// libraries stays switched off: a library name can only make a factory that reports an error.
// Every input must end in a value or a script error: no crash, no hang, no sanitizer report.
// The test run calls it over a corpus (DspScriptFuzzTest.cpp); compiled with
// KOBU_DSP_SCRIPT_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "../ScriptContentStandIn.h"
#include "scripting/dsp/DspFactoryLibraryLoader.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/VariantBuffer.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kobu::fuzz
{

int runDspScriptInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    // Debug builds load module libraries by default; the bytes must never open one. The switch
    // is process-wide, so it goes back to what it was once the input has run: a test binary
    // that runs this entry keeps loading libraries in its other tests.
    struct LibrariesOffDuringTheRun
    {
        LibrariesOffDuringTheRun()      { DspFactoryRegistry::setModuleLibrariesAllowed (false); }
        ~LibrariesOffDuringTheRun()     { DspFactoryRegistry::setModuleLibrariesAllowed (allowedBefore); }

        const bool allowedBefore = DspFactoryRegistry::areModuleLibrariesAllowed();
    };

    const LibrariesOffDuringTheRun librariesOff;

    test::ScriptContentStandIn processor;
    KobuJavascriptEngine engine;
    engine.setMaximumExecutionTime (juce::RelativeTime::milliseconds (50));
    DspFactory::LibraryLoader::registerIn (engine, &processor);

    auto* root = engine.getRootObject();

    const auto addBuffer = [root] (const char* name, int numSamples)
    {
        juce::VariantBuffer::Ptr b (new juce::VariantBuffer (numSamples));
        root->setProperty (name, juce::var (b.get()));
        return b;
    };

    addBuffer ("a", 512);
    addBuffer ("b", 256);
    addBuffer ("e", 0);

    auto damaged = addBuffer ("n", 512);
    damaged->getBuffer().setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    damaged->getBuffer().setSample (0, 2, std::numeric_limits<float>::infinity());
    damaged->getBuffer().setSample (0, 3, std::numeric_limits<float>::denorm_min());

    const auto setUp = engine.execute ("var m = Libraries.load(\"core\").createModule(\"biquad\"); m.prepareToPlay(44100, 512);"
                                       "var d = Libraries.load(\"core\").createModule(\"delay\");");

    if (! setUp.wasOk())
        return 1;

    const auto result = engine.execute (text);

    // A failure always says what went wrong.
    return result.wasOk() || result.getErrorMessage().isNotEmpty() ? 0 : 1;
}

} // namespace kobu::fuzz

#if KOBU_DSP_SCRIPT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    kobu::fuzz::runDspScriptInput (data, size);
    return 0;
}
#endif
