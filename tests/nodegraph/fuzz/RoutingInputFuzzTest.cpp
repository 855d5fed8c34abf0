// The routing input fuzz target over a corpus: OSC messages with every argument type, NaN and
// infinite floats, long and hostile addresses, deeply nested bundles, unreadable packets;
// matrix texts that are valid, truncated, changed byte by byte, of another tree, nested, with
// huge counts or no compression; cable data blocks that are values, cut short, changed byte by
// byte or of another writer. Each must be handled or refused without a crash (and, in the
// sanitizer builds, without a memory error).

#include "core/effects/dynamic_matrix.h"
#include "update/json/ValueStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu::fuzz
{
int runRoutingInput (const std::uint8_t* data, std::size_t size);
}

namespace vantra::routing_tests::fuzz
{

namespace
{
    void run (std::uint8_t kind, const juce::MemoryBlock& payload)
    {
        std::vector<std::uint8_t> input { kind };
        input.insert (input.end(), static_cast<const std::uint8_t*> (payload.getData()),
                      static_cast<const std::uint8_t*> (payload.getData()) + payload.getSize());
        EXPECT_EQ (kobu::fuzz::runRoutingInput (input.data(), input.size()), 0);
    }

    void run (std::uint8_t kind, const juce::String& text)
    {
        run (kind, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock b;

        for (auto v : values)
            b.append (&v, 1);

        return b;
    }

    juce::String streamText (const juce::ValueTree& tree, bool compress)
    {
        juce::MemoryOutputStream out;

        if (compress)
        {
            juce::GZIPCompressorOutputStream zip (out, 9);
            tree.writeToStream (zip);
        }
        else
        {
            tree.writeToStream (out);
        }

        return out.getMemoryBlock().toBase64Encoding();
    }
} // namespace

TEST (RoutingInputFuzz, OSCMessagesAndBundles)
{
    // Kind 0 and 1: the address length and text, the argument count, each argument's type and
    // payload (NaN, infinity, huge ints, strings, blobs, a refused type).
    const juce::MemoryBlock messages[] = {
        bytes ({ 2, '/', 'a', 1, 1, 0x44, 0x7a, 0x00, 0x00 }),                     // /a 1000.0
        bytes ({ 2, '/', 'a', 1, 1, 0x7f, 0xc0, 0x00, 0x00 }),                     // /a NaN
        bytes ({ 2, '/', 'b', 1, 1, 0x3f, 0x00, 0x00, 0x00 }),                     // the empty range
        bytes ({ 2, '/', 'c', 2, 1, 0xff, 0x80, 0x00, 0x00, 0, 0xff, 0xff }),     // -inf and an int
        bytes ({ 2, '/', 'a', 5, 2, 3, 'x', 'y', 'z', 3, 4, 1, 2, 3, 4 }),       // string, blob, colour
        bytes ({ 2, '/', 's', 1, 1, 0x3f, 0x00, 0x00, 0x00 }),                     // a signal slot
        bytes ({ 24, '/', '*', '[', '?', '/', '/', '/', ']', '*', '*', 0, 0 }),
        bytes ({ 0 }),
        {},
    };

    for (const auto& m : messages)
    {
        run (0, m);
        run (1, m);
    }

    // Bundles nested as deep as the bytes allow.
    juce::MemoryBlock deep;

    for (int i = 0; i < 400; ++i)
        deep.append ("\x03\x01", 2);

    run (1, deep);

    // Packets the parser refused: text, bytes that are no UTF-8, nothing.
    run (0, juce::String ("#bundle\0garbage"));
    run (0, bytes ({ 0xc3, 0x28, 0xff, 0xfe, 0x00, 0x80 }));
}

TEST (RoutingInputFuzz, MatrixEmbeddedData)
{
    juce::ValueTree matrix ("RoutingMatrix", { { "NumSourceChannels", 4 }, { "Channel0", 3 }, { "Send0", 2 },
                                               { "Channel1", 99 }, { "Channel2", -7 }, { "Send3", 1 } });
    const auto valid = streamText (matrix, true);
    ASSERT_TRUE (routing::dynamic_matrix::decodeEmbeddedData (valid).isValid());

    juce::ValueTree nested ("RoutingMatrix");
    auto level = nested;

    for (int i = 0; i < 200; ++i)
    {
        juce::ValueTree child ("RoutingMatrix");
        level.appendChild (child, nullptr);
        level = child;
    }

    juce::ValueTree withArray ("RoutingMatrix");
    withArray.setProperty ("Channel0", juce::Array<juce::var> { 1, juce::Array<juce::var> { 2 } }, nullptr);

    const juce::String texts[] = {
        valid,
        valid.dropLastCharacters (5),
        valid.substring (0, valid.indexOfChar ('.')) + ".",
        "4294967296." + valid.fromFirstOccurrenceOf (".", false, false),
        "-3." + valid.fromFirstOccurrenceOf (".", false, false),
        streamText (matrix, false),
        streamText (juce::ValueTree ("Other"), true),
        streamText (nested, true),
        streamText (withArray, true),
        juce::String::repeatedString ("A", 100000),
        "",
    };

    for (const auto& t : texts)
    {
        SCOPED_TRACE (t.substring (0, 40));
        run (2, t);
    }

    for (int i = 0; i < valid.length(); i += 3)
    {
        auto changed = valid;
        changed = changed.replaceSection (i, 1, juce::String::charToString ((juce::juce_wchar) ('A' + (i % 26))));
        run (2, changed);
    }

    // Raw and compressed bytes: the stream check sees damaged and hostile value-tree streams.
    juce::MemoryOutputStream stream;
    matrix.writeToStream (stream);
    const auto raw = stream.getMemoryBlock();

    for (size_t cut = 0; cut < raw.getSize(); cut += 2)
    {
        run (3, juce::MemoryBlock (raw.getData(), cut));
        run (4, juce::MemoryBlock (raw.getData(), cut));
    }

    run (4, bytes ({ 13, 'R', 'o', 'u', 't', 'i', 'n', 'g', 'M', 'a', 't', 'r', 'i', 'x', 0, 0xff, 0xff, 0xff, 0x7f }));
}

TEST (RoutingInputFuzz, CableDataBlocks)
{
    // Kind 5: values as a reference writes them, then cut short and changed byte by byte.
    auto* o = new juce::DynamicObject();
    o->setProperty ("list", juce::Array<juce::var> { 1, 2.5, "three", juce::var::undefined() });
    o->setProperty ("blob", juce::MemoryBlock ("\0\1\2", 3));
    const juce::var values[] = { juce::var (o), juce::Array<juce::var> { juce::var (o), juce::var (o) }, "text", 7 };

    for (const auto& v : values)
    {
        juce::MemoryOutputStream out;
        ASSERT_TRUE (kobu::ValueStream::write (out, v).wasOk());
        const auto block = out.getMemoryBlock();

        for (size_t cut = 0; cut <= block.getSize(); ++cut)
            run (5, juce::MemoryBlock (block.getData(), cut));

        for (size_t i = 0; i < block.getSize(); ++i)
        {
            for (int change : { 0x01, 0x80, 0xff })
            {
                auto changed = block;
                changed[i] = (char) ((std::uint8_t) changed[i] ^ change);
                run (5, changed);
            }
        }
    }

    // What other writers leave in a block: text, and bytes of no form at all.
    run (5, juce::String ("[1, 2, 3]"));
    run (5, bytes ({ 0x04, 0xff, 0xff, 0xff, 0x7f, 0x07 }));
}

} // namespace vantra::routing_tests::fuzz
