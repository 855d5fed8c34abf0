// A node's factory path as the graph editor reads it: namespaces and an id.

#include "../data/SlotTestNode.h"

#include <gtest/gtest.h>

namespace vantra::node_path_tests
{

// Checks that getPath splits a node's FactoryPath property at both "::" and ".", giving the last
// token that holds text as the id and those before it as namespaces, which pathToString joins
// again with "::".
TEST (NodePath, TheFactoryPathSplitsIntoNamespacesAndAnId)
{
    struct Case { const char* factoryPath; juce::StringArray namespaces; const char* id; const char* text; };

    // In "core..gain." the tokens are core, an empty one, gain and an empty one; dropping the
    // empty ones leaves gain as the id.
    const Case cases[] = {
        { "container.chain", { "container" }, "chain", "container::chain" },
        { "project::dsp.my_node", { "project", "dsp" }, "my_node", "project::dsp::my_node" },
        { "core..gain.", { "core" }, "gain", "core::gain" },        // empty tokens dropped
        { "  ::math.add", { "math" }, "add", "math::add" },          // blank tokens dropped
        { "oscillator", {}, "oscillator", "oscillator" },
        { "", {}, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factoryPath);
        data_tests::SlotTestNode node;
        // Set before getPath, which reads the path from the tree.
        node.tree.setProperty ("FactoryPath", c.factoryPath, nullptr);

        const auto path = node.getPath();
        EXPECT_EQ (path.namespaces, c.namespaces);
        EXPECT_EQ (path.id, juce::String (c.id));
        EXPECT_EQ (pathToString (path), juce::String (c.text));
    }
}

} // namespace vantra::node_path_tests
