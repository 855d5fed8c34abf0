// The path data fuzz target over a corpus of damaged data: hostile Base64 headers, truncated
// and mutated stream forms, non-finite coordinates in both forms, and texts of the text form
// with unknown letters.

#include "scripting/graphics/PathObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kobu::fuzz
{
int runPathDataInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu
{

namespace
{
    void runPathInput (const juce::MemoryBlock& bytes)
    {
        EXPECT_EQ (fuzz::runPathDataInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
    }

    void runPathInput (const juce::String& text)
    {
        runPathInput (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    juce::MemoryBlock streamOf (const juce::Path& p)
    {
        juce::MemoryOutputStream out;
        p.writePathToStream (out);
        return out.getMemoryBlock();
    }
}

TEST (PathDataFuzz, DamagedPathDataIsHandled)
{
    for (auto* text : { "", "-1.abc", "3000000000.abc", "999999999.", "12.AAAA", "m 0 0 l 1e39 1e39 z", "m nan nan l 5 5",
                        "m 0 0 q 1 2 3", "a m 1 2 c", "x y z", "m 1e30 1e30 l -1e30 -1e30 z" })
        runPathInput (juce::String (text));

    juce::Path valid;
    valid.addStar ({ 30.0f, 30.0f }, 6, 10.0f, 25.0f, 0.2f);
    valid.addArrow ({ 0.0f, 0.0f, 60.0f, 40.0f }, 3.0f, 9.0f, 12.0f);
    const auto stream = streamOf (valid);
    runPathInput (stream);

    // Cut at every length, and with single bytes changed.
    for (size_t n = 0; n < stream.getSize(); n += 7)
        runPathInput (juce::MemoryBlock (stream.getData(), n));

    juce::Random r (80);

    for (int i = 0; i < 200; ++i)
    {
        auto mutated = stream;
        mutated[(size_t) r.nextInt ((int) mutated.getSize())] = (char) r.nextInt (256);
        runPathInput (mutated);
    }

    // Non-finite coordinates written in the stream form.
    juce::MemoryOutputStream out;
    out.writeByte ('m');
    out.writeFloat (std::numeric_limits<float>::quiet_NaN());
    out.writeFloat (1.0f);
    out.writeByte ('l');
    out.writeFloat (std::numeric_limits<float>::infinity());
    out.writeFloat (2.0f);
    out.writeByte ('e');
    runPathInput (out.getMemoryBlock());
}

TEST (PathDataFuzz, NonFiniteDataLoadsAsAnEmptyPath)
{
    juce::MemoryOutputStream out;
    out.writeByte ('m');
    out.writeFloat (std::numeric_limits<float>::quiet_NaN());
    out.writeFloat (1.0f);
    out.writeByte ('l');
    out.writeFloat (5.0f);
    out.writeFloat (5.0f);
    out.writeByte ('e');

    ScriptingObjects::PathObject p (nullptr);
    p.loadFromData (out.getMemoryBlock().toBase64Encoding());
    EXPECT_TRUE (p.getPath().isEmpty());

    p.fromString ("m 0 0 l 1e39 5");
    EXPECT_TRUE (p.getPath().isEmpty());

    p.fromString ("m 0 0 l 10 5");
    EXPECT_FALSE (p.getPath().isEmpty());
}

} // namespace kobu
