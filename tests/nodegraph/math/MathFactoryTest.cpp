// The math family: its lists sorted by id, and which form a network gets for
// each id.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/network/DspNetwork.h"

#include <gtest/gtest.h>

namespace vantra::math_tests
{

// Keeps the ids in list order, so one comparison of string arrays checks content and order
// together, and a failure prints the whole list.
juce::StringArray idsOf (const juce::Array<NodeFactory::Item>& list)
{
    juce::StringArray ids;

    for (const auto& item : list)
        ids.add (item.id.toString());

    return ids;
}

TEST (MathFactory, ListsAreSortedByIdInNaturalOrder)
{
    // The lists are read from a factory without a network, so they cannot depend on one.
    math::Factory f (nullptr);
    EXPECT_EQ (f.getId(), juce::Identifier ("math"));
    EXPECT_EQ (f.getNetwork(), nullptr);

    // Case-insensitive; "mod_inv" before "mod2sig" (a character that is no letter or digit
    // first), unlike the order of character codes.
    EXPECT_EQ (idsOf (f.getMonoNodes()),
               juce::StringArray ({ "abs", "add", "clear", "clip", "div", "fill1", "fmod", "intensity", "inv", "map",
                                    "mod_inv", "mod2sig", "mul", "neural", "pack", "pi", "pow", "rect", "sig2mod", "sin",
                                    "sqrt", "square", "sub", "table", "tanh" }));

    // Every id here is in the one-voice list too. "table", "pack" and "map" are missing, so a
    // polyphonic network gets their one-voice form.
    EXPECT_EQ (idsOf (f.getPolyNodes()),
               juce::StringArray ({ "add", "clip", "div", "fmod", "intensity", "mul", "neural", "pow", "sqrt", "square", "sub", "tanh" }));
}

TEST (MathFactory, PolyphonicNetworksGetThe256VoiceFormWhereOneExists)
{
    // Taken before the first network and, as the first local, released after the last one, so the
    // registry exists for the whole life of the nodes.
    NodePropertyRegistry::ScopedReference registry;

    // A polyphonic network is not enough to get a polyphonic node: "math.mul" has both forms and
    // follows the network, while "math.abs" has one form and stays monophonic in a polyphonic
    // network without any creation error.
    const struct { const char* path; bool polyNetwork, polyphonicNode; } cases[] = {
        { "math.mul", true, true },
        { "math.mul", false, false },
        { "math.abs", true, false },
        { "math.mod_inv", true, false },
        { "math.intensity", true, true },
    };

    // The neural node has no parameters; both forms exist.
    for (const bool poly : { false, true })
    {
        DspNetwork network (juce::ValueTree ("Network"), nullptr, poly);
        auto* node = network.createFromValueTree (true, juce::ValueTree ("Node", { { "ID", "nn" }, { "FactoryPath", "math.neural" } }));
        ASSERT_NE (node, nullptr) << network.getLastCreationError();
        // Kept apart from the table above, whose loop also expects exactly one parameter.
        EXPECT_EQ (node->isPolyphonic(), poly);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.path << (c.polyNetwork ? " in a polyphonic network" : ""));

        // Each case has its own network, so the id "op" can be used again without clashing with
        // the node of the case before.
        DspNetwork network (juce::ValueTree ("Network"), nullptr, c.polyNetwork);

        auto* node = network.createFromValueTree (true, juce::ValueTree ("Node", { { "ID", "op" }, { "FactoryPath", c.path } }));
        ASSERT_NE (node, nullptr) << network.getLastCreationError();
        EXPECT_EQ (node->isPolyphonic(), c.polyphonicNode);
        EXPECT_EQ (node->getNumParameters(), 1);
    }

    DspNetwork network (juce::ValueTree ("Network"), nullptr);
    // An unknown id inside a known factory gives a null node rather than an exception, and the
    // reason is left in the network with the full path in backticks, which users can see.
    EXPECT_EQ (network.createFromValueTree (false, juce::ValueTree ("Node", { { "ID", "op" }, { "FactoryPath", "math.no_such_node" } })), nullptr);
    EXPECT_EQ (network.getLastCreationError(), "Can't create node with factory path `math.no_such_node`");
}

} // namespace vantra::math_tests
