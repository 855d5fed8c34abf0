// The script-data fuzz target run over a corpus: buffer texts and streams that claim more
// than they hold, negative and huge counts, record-array texts of the wrong size, decomposition
// settings of every wrong type, floats of every kind under the median, envelope states of the
// wrong size, and slider packs resized under buffers that scripts hold. Each must keep its
// rules without a crash (and, in the sanitizer build, without touching memory past the data
// or memory that was freed).

#include "nodegraph/envelope/flex_ahdsr_properties.h"
#include "scripting/processors/VariantBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kobu::fuzz
{
int runScriptDataInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    int runBytes (std::uint8_t kind, const juce::MemoryBlock& bytes)
    {
        juce::MemoryBlock input (&kind, 1);
        input.append (bytes.getData(), bytes.getSize());
        return fuzz::runScriptDataInput (static_cast<const std::uint8_t*> (input.getData()), input.getSize());
    }

    int runScriptDataText (std::uint8_t kind, const juce::String& text)
    {
        return runBytes (kind, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    juce::MemoryBlock streamOf (std::vector<float> samples)
    {
        juce::VariantBuffer::Ptr b (new juce::VariantBuffer ((int) samples.size()));

        for (size_t i = 0; i < samples.size(); ++i)
            b->setSample ((int) i, samples[i]);

        juce::MemoryOutputStream out;
        b->writeToStream (out);
        juce::MemoryBlock block (out.getData(), out.getDataSize());
        block.removeSection (0, 1);   // the type byte is the caller's
        return block;
    }
}

TEST (ScriptDataFuzz, SeedsAndTheirMutationsKeepTheRules)
{
    juce::MemoryBlock records (60, true);
    juce::Random (91).fillBitsRandomly (records.getData(), records.getSize());

    juce::VariantBuffer::Ptr b (new juce::VariantBuffer (4));
    b->setSample (1, 0.5f);

    const juce::StringArray texts[] = {
        { b->toBase64(), "Buffer", "Buffer0.", "Buffer-4.AAAA", "Buffer4000000000.AAAA", "Buffer8.A", "Buffer16.",
          "Buffer176404." + juce::String::repeatedString ("A", 235206), "buffer8.AAAAAAAAAAA", "" },
        {},
        { records.toBase64Encoding(), "60.", "-60.AAAA", "61." + records.toBase64Encoding().fromFirstOccurrenceOf (".", false, false),
          "59." + records.toBase64Encoding().fromFirstOccurrenceOf (".", false, false), "60" },
        { "{}", "{\"SlowFFTOrder\": 1e30, \"FastFFTOrder\": -5}", "{\"SlowTransientTreshold\": [\"x\", null]}",
          "{\"FastTransientTreshold\": [1e400, -1e400]}", "{\"FreqResolution\": -3, \"TimeResolution\": \"a\"}", "[1, 2", "nul" },
    };

    for (std::uint8_t kind = 0; kind < 4; ++kind)
        for (const auto& t : texts[kind])
            EXPECT_EQ (runScriptDataText (kind, t), 0) << (int) kind << ": " << t.substring (0, 60);

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const juce::MemoryBlock streams[] = { streamOf ({ 1, 2, 3 }), streamOf ({}), streamOf ({ 0.5f }),
                                          juce::MemoryBlock ("\x04\xff\xff\xff\x7f", 5), juce::MemoryBlock ("\x84\x01\x00\x00\x00", 5),
                                          juce::MemoryBlock ("\x01\x05", 2), juce::MemoryBlock ("\x09", 1) };

    for (const auto& s : streams)
        EXPECT_EQ (runBytes (1, s), 0);

    std::vector<float> floats { nan, inf, -inf, 1e-40f, -0.0f, 3.0f, nan, 1.0f };
    juce::MemoryBlock medianInput (floats.data(), floats.size() * sizeof (float));

    for (std::uint8_t w : { 0, 8, 9, 11, 40, 255 })
    {
        juce::MemoryBlock withWindow (&w, 1);
        withWindow.append (medianInput.getData(), medianInput.getSize());
        EXPECT_EQ (runBytes (4, withWindow), 0) << (int) w;
    }

    // Model documents that do not fit: layers of the wrong sizes, types and counts.
    const juce::StringArray models {
        R"({ "in_shape": [null, 2], "layers": [ { "type": "dense", "activation": "", "shape": [null, 3], "weights": [ [[1, 2, 3], [4, 5, 6]], [0, 0, 0] ] } ] })",
        R"({ "in_shape": [null, 2], "layers": [ { "type": "dense", "activation": "", "shape": [null, 3], "weights": [ [[1, 2, 3]], [0, 0, 0] ] } ] })",
        R"({ "in_shape": [null, -4], "layers": [ { "type": "dense", "shape": [null, 1e12], "weights": [] } ] })",
        R"({ "in_shape": [null, 9], "layers": [ { "type": "gru", "activation": "tanh", "shape": [null, 2], "weights": [[[1]], [[1]], [[1]]] } ] })",
        R"({ "in_shape": "x", "layers": {} })",
        "(0): Linear(in_features=8, out_features=2)\n(1): Tanh()\n(2): Linear(in_features=2, out_features=-7)\n",
        "(0): Wobble()\n", "[1, 2", ""
    };

    for (const auto& m : models)
        EXPECT_EQ (runScriptDataText (5, m), 0) << m.substring (0, 60);

    // Envelope states of a display buffer: a whole one, short and damaged ones, non-numbers.
    const float display[10] = { 5.0f, 6.0f, 7.0f, 0.25f, 8.0f, 0.0f, 0.5f, 0.1f, 0.2f, 0.3f };
    const float eight[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const float odd[9] = { std::numeric_limits<float>::infinity(), 1e-40f, -0.0f, 3, 4, 5, nan, 7, 8 };
    const auto whole = vantra::envelope::pimpl::flex_ahdsr_properties::encodeState (display);

    const juce::StringArray states { whole, "", "36.", "-36.abc", "3000000000.abc", whole.dropLastCharacters (4),
                                     juce::MemoryBlock (eight, sizeof (eight)).toBase64Encoding(),
                                     juce::MemoryBlock (odd, sizeof (odd)).toBase64Encoding() };

    for (const auto& t : states)
        EXPECT_EQ (runScriptDataText (6, t), 0) << t;

    // Slider-pack runs (an operation in the low three bits, its argument above): buffers taken,
    // then the count changed, the preallocated mode entered and left and the values restored
    // from text under them, the buffers restored from text, with writes through them between.
    const juce::MemoryBlock packRuns[] = {
        juce::MemoryBlock ("\x02\xf8\x07\x41\x0a\x18\x2f\xa5\x01\x07", 10),
        juce::MemoryBlock ("\x02\x0a\x12\x1a\x08\x07\x49\x07\x10\x07\x01\x07\x03\x07", 14),
        juce::MemoryBlock ("\x41\x02\x20\x07\x09\x07\xf8\x07", 8),
        juce::MemoryBlock ("\xfd\x02\x9d\x07", 4),
        juce::MemoryBlock ("\x02\x06\xf8\x07\x31\x07", 6),    // a held buffer restored, then the pack resized
    };

    for (const auto& run : packRuns)
        EXPECT_EQ (runBytes (7, run), 0);

    // Random changes of every seed.
    juce::Random random (91);

    for (int round = 0; round < 2000; ++round)
    {
        const auto kind = (std::uint8_t) random.nextInt (8);
        juce::MemoryBlock bytes;

        if (kind == 7)
        {
            bytes.setSize ((size_t) random.nextInt (40));
            random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        }
        else if (kind == 6)
        {
            const auto& t = states[random.nextInt (states.size())];
            bytes = juce::MemoryBlock (t.toRawUTF8(), t.getNumBytesAsUTF8());
        }
        else if (kind == 5)
        {
            const auto& t = models[random.nextInt (models.size())];
            bytes = juce::MemoryBlock (t.toRawUTF8(), t.getNumBytesAsUTF8());
        }
        else if (kind == 1)
            bytes = streams[random.nextInt ((int) std::size (streams))];
        else if (kind == 4)
            bytes = medianInput;
        else if (! texts[kind].isEmpty())
        {
            const auto& t = texts[kind][random.nextInt (texts[kind].size())];
            bytes = juce::MemoryBlock (t.toRawUTF8(), t.getNumBytesAsUTF8());
        }

        for (int c = 0; c < 1 + random.nextInt (4) && bytes.getSize() > 0; ++c)
            static_cast<std::uint8_t*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] = (std::uint8_t) random.nextInt (256);

        if (random.nextBool() && bytes.getSize() > 1)
            bytes.setSize ((size_t) random.nextInt ((int) bytes.getSize()));

        EXPECT_EQ (runBytes (kind, bytes), 0) << (int) kind;
    }
}

} // namespace kobu::test
