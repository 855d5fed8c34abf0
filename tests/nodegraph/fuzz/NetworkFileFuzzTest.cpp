// The network-file fuzz target over a corpus: a network of every node type the families
// register (as XML and in the binary form), its truncations and byte changes, and hostile files
// (deep nesting, huge counts, numbers that are not finite or far out of range, damaged
// embedded data). Each must load, prepare, process and check, or be refused with a one-line
// error, without a crash (and, in the sanitizer builds, without a memory error); what each
// gives is asserted.

#include "NetworkFileFuzzer.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/NetworkFile.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace
{
    kobu::fuzz::NetworkFileOutcome run (const juce::MemoryBlock& bytes)
    {
        auto outcome = kobu::fuzz::runNetworkFileInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        EXPECT_TRUE (outcome.keepsTheRules()) << outcome.readError << outcome.check.toJson();
        return outcome;
    }

    kobu::fuzz::NetworkFileOutcome run (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        return run (juce::MemoryBlock (utf8.data(), utf8.size()));
    }

    /** The errors of a check report, one text each ("node: message"). */
    juce::StringArray errorTexts (const kobu::fuzz::NetworkFileOutcome& outcome)
    {
        juce::StringArray texts;

        for (const auto& [node, message] : outcome.check.errors)
            texts.add (node + ": " + message);

        return texts;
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

    /** The ids everyNodeType() gives the node types that a network without a module cannot
        make (their creators come with the module side, as the routing matrix's).
    */
    juce::StringArray typesWithoutACreator()
    {
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork probe (juce::ValueTree ("Network", { { "ID", "probe" } }), nullptr);
        juce::StringArray ids;
        int counter = 0;

        for (auto* f : probe.getFactories())
        {
            for (const auto& item : f->getMonoNodes())
            {
                const auto id = "n" + juce::String (++counter);
                juce::ValueTree node ("Node", { { "ID", id }, { "FactoryPath", f->getId().toString() + "." + item.id.toString() } });

                if (probe.createFromValueTree (false, node, true) == nullptr)
                    ids.add (id);
            }
        }

        return ids;
    }

    juce::MemoryBlock binaryOf (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }
} // namespace

TEST (NetworkFileFuzz, ValidNetworksOfEveryNodeTypeLoadPrepareProcessAndCheck)
{
    juce::StringArray firstErrors;

    for (const auto& value : { juce::var(), juce::var (0.0), juce::var (1.0e12), juce::var (-1.0e12) })
    {
        SCOPED_TRACE (value.toString());
        const auto tree = everyNodeType (value);
        ASSERT_TRUE (NetworkFile::validate (tree).wasOk());

        // The XML and the binary form give the same report: every node is built with its
        // stored parameter list, and the same nodes report the same errors.
        const auto fromXml = run (tree.toXmlString());
        const auto fromBinary = run (binaryOf (tree));
        ASSERT_TRUE (fromXml.loaded) << fromXml.readError;
        ASSERT_TRUE (fromBinary.loaded) << fromBinary.readError;
        EXPECT_EQ (fromXml.check.networkId, "all");
        EXPECT_EQ (errorTexts (fromXml), errorTexts (fromBinary));

        // Only the types without a creator are not made.
        juce::StringArray notMade;

        for (const auto& [node, message] : fromXml.check.errors)
        {
            EXPECT_FALSE (message.contains ("Wrong parameter list")) << message;

            if (message.contains ("Can't create"))
                notMade.add (node);
        }

        EXPECT_EQ (notMade, typesWithoutACreator());

        // The errors come from the nodes' types, not from the parameter values.
        if (value.isVoid())
            firstErrors = errorTexts (fromXml);
        else
            EXPECT_EQ (errorTexts (fromXml), firstErrors);
    }
}

TEST (NetworkFileFuzz, TruncationsAndChangedBytesAreHandledCleanly)
{
    const auto xml = everyNodeType().toXmlString();
    const auto binary = binaryOf (everyNodeType());
    juce::Random random (25);

    // Every cut file is refused: the XML has no closing tag, the binary tree ends early.
    for (int cut : { 0, 1, 7, 100, 1000, 2000, (int) binary.getSize() / 2, (int) binary.getSize() - 1 })
    {
        SCOPED_TRACE (cut);
        EXPECT_FALSE (run (xml.substring (0, juce::jmin (cut, xml.length() - 1))).loaded);

        const auto cutBinary = run (juce::MemoryBlock (binary.getData(), (size_t) juce::jmin ((int) binary.getSize() - 1, cut)));
        EXPECT_FALSE (cutBinary.loaded);

        if (cut > 100)
        {
            EXPECT_TRUE (cutBinary.readError.contains ("the binary network ends early")) << cutBinary.readError;
        }
    }

    // A changed byte gives a refusal or a network that is checked; both keep the rules.
    int numLoaded = 0, numRefused = 0;

    for (int i = 0; i < 40; ++i)
    {
        auto text = xml;
        const int position = random.nextInt (text.length());
        text = text.substring (0, position) + juce::String::charToString ((juce::juce_wchar) random.nextInt ({ 32, 127 })) + text.substring (position + 1);

        auto bytes = binary;
        static_cast<uint8_t*> (bytes.getData())[random.nextInt ((int) bytes.getSize())] = (uint8_t) random.nextInt (256);

        for (const auto& outcome : { run (text), run (bytes) })
            ++(outcome.loaded ? numLoaded : numRefused);
    }

    EXPECT_GT (numLoaded, 0) << "the corpus reaches the check";
    EXPECT_GT (numRefused, 0) << "the corpus reaches the refusals";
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
        // Found by the fuzzer: JUCE's parser never returned from it.
        { "instruction before text", "<Network ID=\"x\"><Node ID=\"x\" FactoryPath=\"container.chain\"><?x?>text</Node></Network>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto utf8 = c.text.toStdString();
        juce::ValueTree tree;
        EXPECT_TRUE (NetworkFile::readData (utf8.data(), utf8.size(), tree).failed());
        EXPECT_FALSE (tree.isValid());
        EXPECT_FALSE (run (c.text).loaded);
    }

    // Binary data with counts far beyond its bytes.
    juce::MemoryOutputStream out;
    out.writeString ("Network");
    out.writeCompressedInt (0x7fffffff);
    EXPECT_FALSE (run (out.getMemoryBlock()).loaded);

    juce::MemoryOutputStream children;
    children.writeString ("Network");
    children.writeCompressedInt (0);
    children.writeCompressedInt (0x7ffffff0);
    EXPECT_FALSE (run (children.getMemoryBlock()).loaded);

    // A binary network whose factory path holds bytes that are not UTF-8 (found by the
    // fuzzer): a string made of them read past its end when the path was split.
    juce::MemoryOutputStream notUtf8;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (notUtf8, "TmV0d29yawABAUlEAAEFBWJpbgABAU5vZGUAAQJJnEQAAQUFYmluAEZhY3RvcnlQYXRoAAERBWNv/////250YGluZXIu"
                                                           "////////////////////////////////////////////////////////////////////////////////////"
                                                           "////////////////Y2gFY2/q6urq6urq6urq/////wv//////////////////////////////////////////07/b/8="));
    const auto outcome = run (notUtf8.getMemoryBlock());
    EXPECT_FALSE (outcome.loaded);
    EXPECT_EQ (outcome.readError, "it is neither XML nor a valid binary network");
}

// What the tool's check reports of small files that load: the errors of a node that cannot be
// made, of a root container that cannot be made, and of a stored parameter list that differs.
TEST (NetworkFileFuzz, TheCheckReportsWhatTheFilesHold)
{
    const struct { const char* name; const char* xml; juce::StringArray errors; } cases[] = {
        { "clean", R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes><Node ID="m" FactoryPath="math.mul"/></Nodes></Node></Network>)", {} },
        { "unknown node", R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes><Node ID="x" FactoryPath="core.none"/></Nodes></Node></Network>)",
          { "x: Error at node `n`:  \n> Can't create node with factory path `core.none`" } },
        { "no root", R"(<Network ID="n"><Node ID="n" FactoryPath="container.none"/></Network>)",
          { "n: Can't create the root node `n`:  \n> Can't create node with factory path `container.none`" } },
        { "parameter list", R"(<Network ID="n"><Node ID="n" FactoryPath="container.chain"><Nodes><Node ID="m" FactoryPath="math.mul">)"
                            R"(<Parameters><Parameter ID="Gain" Value="1"/></Parameters></Node></Nodes></Node></Network>)",
          { "m: Error when loading m: Wrong parameter list in XML data:  \n> `Gain`,   \nExpected parameter list:  \n> `Value`, " } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = run (juce::String (c.xml));
        ASSERT_TRUE (outcome.loaded) << outcome.readError;
        EXPECT_EQ (outcome.check.networkId, "n");
        EXPECT_EQ (errorTexts (outcome).joinIntoString ("\n"), c.errors.joinIntoString ("\n"));
    }
}

} // namespace vantra
