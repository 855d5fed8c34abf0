// The node paste fuzz target over a corpus: the counts JUCE's own decoder trusts (negative,
// huge), the bare marker, a valid node text cut short and changed byte by byte, a tree that is
// no node, bytes that are not compressed, a compressed block that grows past the limit, a
// deeply nested tree and text that is no UTF-8. Each must paste a node or be refused without a
// crash (and, in the sanitizer builds, without a memory error).

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeClipboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu::fuzz
{
int runNodePasteInput (vantra::DspNetwork& network, const std::uint8_t* data, std::size_t size);
}

namespace vantra
{

namespace
{
    struct NodePasteFuzzNetwork
    {
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network { juce::ValueTree ("Network", { { "ID", "n" } },
                                              { juce::ValueTree ("Node", { { "ID", "n" }, { "FactoryPath", "container.chain" } }) }),
                             nullptr };

        void run (const juce::MemoryBlock& bytes)
        {
            EXPECT_EQ (kobu::fuzz::runNodePasteInput (network, static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
        }

        void run (const juce::String& text)
        {
            run (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }
    };

    juce::String pasteCompressedText (const juce::MemoryBlock& bytes)
    {
        juce::MemoryOutputStream out;

        {
            juce::GZIPCompressorOutputStream zip (out, 9);
            zip.write (bytes.getData(), bytes.getSize());
        }

        return juce::String (NodeClipboard::marker) + out.getMemoryBlock().toBase64Encoding();
    }

    juce::ValueTree pasteGainNode()
    {
        return juce::ValueTree ("Node", { { "ID", "gain" }, { "FactoryPath", "core.gain" } });
    }
} // namespace

TEST (NodePasteFuzz, DamagedClipboardTextsArePastedOrRefused)
{
    NodePasteFuzzNetwork f;
    const auto valid = NodeClipboard::createText (pasteGainNode());

    juce::ValueTree deep ("Node", { { "ID", "deep" }, { "FactoryPath", "container.chain" } });

    for (int i = 0; i < 200; ++i)
    {
        juce::ValueTree outer ("Node", { { "ID", "d" + juce::String (i) }, { "FactoryPath", "container.chain" } });
        outer.getOrCreateChildWithName ("Nodes", nullptr).appendChild (deep, nullptr);
        deep = outer;
    }

    juce::MemoryOutputStream plain;
    pasteGainNode().writeToStream (plain);

    const std::vector<juce::String> texts {
        "Vantra-1.abc", "Vantra3000000000.abc", "Vantra99999999999999999999.abc", "Vantra", "Vantra.", "Vantra0.",
        "Vantra4.", "Vantra1.@@@@", "Vantra 12.abc", "VantraVantra", "core.gain", "",
        valid.substring (0, valid.length() / 2), valid + "garbage", valid.replaceCharacter ('.', ','),
        NodeClipboard::createText (juce::ValueTree ("Parameter", { { "ID", "x" } })),
        NodeClipboard::createText (juce::ValueTree ("Node", { { "ID", "u" }, { "FactoryPath", "nowhere.node" } })),
        NodeClipboard::createText (deep),
        juce::String (NodeClipboard::marker) + plain.getMemoryBlock().toBase64Encoding(),
        pasteCompressedText (juce::MemoryBlock (NodeClipboard::maxTreeSize + 1024, true)),
    };

    for (const auto& t : texts)
    {
        SCOPED_TRACE (t.substring (0, 60));
        f.run (t);
    }

    // The valid text changed at every byte in turn.
    for (int i = 0; i < valid.length(); ++i)
    {
        auto damaged = valid.substring (0, i) + juce::String::charToString ((juce::juce_wchar) ('A' + i % 26)) + valid.substring (i + 1);
        f.run (damaged);
    }

    // Bytes that are no UTF-8.
    f.run (juce::MemoryBlock ("Vantra\xff\xfe\x80.\xc0", 11));

    EXPECT_EQ (f.network.getRootTree().getChildWithName ("Nodes").getNumChildren(), 0) << "each input is cleared again";
}

} // namespace vantra
