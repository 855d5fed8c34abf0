// The network-file fuzz target over a corpus: a network of every node type the families
// register (as XML and in the binary form), its truncations and byte changes, and hostile files
// (deep nesting, huge counts, numbers that are not finite or far out of range, damaged
// embedded data). Each must load, prepare and process, or be refused, without a crash (and, in
// the sanitizer builds, without a memory error).

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/NetworkFile.h"

#include <gtest/gtest.h>

namespace kobu::fuzz
{
int runNetworkFileInput (const std::uint8_t* data, std::size_t size);
}

namespace vantra
{

namespace
{
    void run (const juce::MemoryBlock& bytes)
    {
        EXPECT_EQ (kobu::fuzz::runNetworkFileInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
    }

    void run (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        run (juce::MemoryBlock (utf8.data(), utf8.size()));
    }

    /** A network whose chain holds one node of every type the families register, the
        parameters of each set to the value given (none: the defaults).
    */
    juce::ValueTree everyNodeType (const juce::var& parameterValue = {})
    {
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork probe (juce::ValueTree ("Network", { { "ID", "probe" } }), nullptr);

        juce::ValueTree network ("Network", { { "ID", "all" } });
        juce::ValueTree root ("Node", { { "ID", "all" }, { "FactoryPath", "container.chain" } });
        juce::ValueTree nodes ("Nodes");
        int counter = 0;

        for (auto* f : probe.getFactories())
        {
            for (const auto& item : f->getMonoNodes())
            {
                const auto path = f->getId().toString() + "." + item.id.toString();
                juce::ValueTree node ("Node", { { "ID", "n" + juce::String (++counter) }, { "FactoryPath", path } });

                if (! parameterValue.isVoid())
                {
                    // The parameter ids come from a node of the type.
                    if (auto* made = probe.createFromValueTree (false, node.createCopy(), true))
                    {
                        juce::ValueTree parameters ("Parameters");

                        for (int i = 0; i < made->getNumParameters(); ++i)
                        {
                            auto p = made->getParameterTree (i).createCopy();
                            p.setProperty ("Value", parameterValue, nullptr);
                            parameters.appendChild (p, nullptr);
                        }

                        node.appendChild (parameters, nullptr);
                    }
                }

                nodes.appendChild (node, nullptr);
            }
        }

        root.appendChild (nodes, nullptr);
        network.appendChild (root, nullptr);
        return network;
    }

    juce::MemoryBlock binaryOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }
} // namespace

TEST (NetworkFileFuzz, ValidNetworksOfEveryNodeTypeLoadPrepareAndProcess)
{
    for (const auto& value : { juce::var(), juce::var (0.0), juce::var (1.0e12), juce::var (-1.0e12) })
    {
        const auto tree = everyNodeType (value);
        ASSERT_TRUE (NetworkFile::validate (tree).wasOk());

        run (tree.toXmlString());
        run (binaryOf (tree));
    }
}

TEST (NetworkFileFuzz, TruncationsAndChangedBytesAreHandledCleanly)
{
    const auto xml = everyNodeType().toXmlString();
    const auto binary = binaryOf (everyNodeType());
    juce::Random random (25);

    for (int cut : { 0, 1, 7, 100, 1000, 2000 })
    {
        run (xml.substring (0, cut));
        run (juce::MemoryBlock (binary.getData(), (size_t) juce::jmin ((int) binary.getSize(), cut)));
    }

    for (int i = 0; i < 40; ++i)
    {
        auto text = xml;
        const int position = random.nextInt (text.length());
        text = text.substring (0, position) + juce::String::charToString ((juce::juce_wchar) random.nextInt ({ 32, 127 })) + text.substring (position + 1);
        run (text);

        auto bytes = binary;
        static_cast<uint8_t*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] = (uint8_t) random.nextInt (256);
        run (bytes);
    }
}

TEST (NetworkFileFuzz, HostileFilesAreRefused)
{
    const struct { const char* name; juce::String text; } cases[] = {
        { "deep nesting", juce::String::repeatedString ("<Network ID=\"x\">", 20000) },
        { "nested nodes", "<Network ID=\"x\">" + juce::String::repeatedString ("<Node ID=\"n\" FactoryPath=\"container.chain\"><Nodes>", 40)
                          + juce::String::repeatedString ("</Nodes></Node>", 40) + "</Network>" },
        { "NaN value", "<Network ID=\"x\"><Node ID=\"x\" FactoryPath=\"container.chain\"><Nodes><Node ID=\"g\" FactoryPath=\"core.gain\">"
                       "<Parameters><Parameter ID=\"Gain\" Value=\"nan\"/></Parameters></Node></Nodes></Node></Network>" },
        { "infinite skew", "<Network ID=\"x\"><Node ID=\"x\" FactoryPath=\"container.chain\"><Parameters>"
                           "<Parameter ID=\"P\" SkewFactor=\"inf\"/></Parameters></Node></Network>" },
        { "many outputs", "<Network ID=\"x\"><Node ID=\"x\" FactoryPath=\"container.chain\"><Nodes><Node ID=\"xf\" FactoryPath=\"control.xfader\">"
                          "<Properties><Property ID=\"NumParameters\" Value=\"100000000\"/></Properties></Node></Nodes></Node></Network>" },
        { "embedded data", "<Network ID=\"x\"><Node ID=\"x\" FactoryPath=\"container.chain\"><Nodes><Node ID=\"t\" FactoryPath=\"math.mul\">"
                           "<ComplexData><SliderPacks><SliderPack Index=\"-1\" EmbeddedData=\"-1.abc\"/></SliderPacks></ComplexData></Node></Nodes></Node></Network>" },
        { "trailing text", "<Network ID=\"x\"><Node ID=\"x\" FactoryPath=\"container.chain\"/></Network><Network ID=\"y\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto utf8 = c.text.toStdString();
        juce::ValueTree tree;
        EXPECT_TRUE (NetworkFile::readData (utf8.data(), utf8.size(), tree).failed());
        EXPECT_FALSE (tree.isValid());
        run (c.text);
    }

    // Binary data with counts far beyond its bytes.
    juce::MemoryOutputStream out;
    out.writeString ("Network");
    out.writeCompressedInt (0x7fffffff);
    run (out.getMemoryBlock());

    juce::MemoryOutputStream children;
    children.writeString ("Network");
    children.writeCompressedInt (0);
    children.writeCompressedInt (0x7ffffff0);
    run (children.getMemoryBlock());
}

} // namespace vantra
