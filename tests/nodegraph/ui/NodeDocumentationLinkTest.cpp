// The documentation link of a node box: the page of the node's type, and F1 in the graph,
// which opens the page of the selected node.

#include "../network/NetworkModelHelpers.h"

#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/KeyboardPopup.h"
#include "nodegraph/ui/NodeComponent.h"
#include "support/MessageLoop.h"
#include "update/PooledUIUpdater.h"
#include "update/SystemOpener.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace modeltest;

namespace
{
    // The root node has the same ID as the network, and its two children come from different
    // families, so the expected links differ in both folder levels.
    const char* documentedNetwork = R"(
<Network ID="docs">
  <Node ID="docs" FactoryPath="container.chain">
    <Nodes>
      <Node ID="gain" FactoryPath="math.mul"/>
      <Node ID="inner" FactoryPath="container.split"/>
    </Nodes>
  </Node>
</Network>)";

    // Searches depth first and tests a component before its children, so an enclosing container is
    // found before the boxes inside it. A box without a node is passed over, but its children are
    // still searched. The component passed in must not be null, because its children are read
    // without a check.
    NodeComponent* boxOf (juce::Component* c, const juce::String& id)
    {
        if (auto* nc = dynamic_cast<NodeComponent*> (c); nc != nullptr && nc->getNode() != nullptr && nc->getNode()->getId() == id)
            return nc;

        for (auto* child : c->getChildren())
            if (auto* found = boxOf (child, id))
                return found;

        return nullptr;
    }
} // namespace

TEST (NodeDocumentationLink, TheBoxLinksThePageOfItsNodeTypeAndF1OpensIt)
{
    NodePropertyRegistry::ScopedReference registry;
    kobu::PooledUIUpdater updater;
    DspNetwork network (parseNetwork (documentedNetwork), nullptr);
    network.setNumChannels (2);
    network.prepareToPlay (44100.0, 64);

    auto graph = std::make_unique<DspNetworkGraph> (network, &updater);
    graph->resizeNodes();
    kobu::test::dispatchPendingMessages();

    // The family and the node id become two folder levels.
    const std::pair<const char*, const char*> cases[] = {
        { "gain",  "/vantra/list/math/mul" },
        { "inner", "/vantra/list/container/split" },
        { "docs",  "/vantra/list/container/chain" },
    };

    for (const auto& [id, expected] : cases)
    {
        auto* box = boxOf (graph.get(), id);
        ASSERT_NE (box, nullptr) << id;
        // The link is read through the documentation base class. Trailing slashes are trimmed, so
        // a folder link and a page link compare equal.
        const kobu::ComponentWithDocumentation& documented = *box;
        EXPECT_EQ (documented.getLink().toString (kobu::MarkdownLink::UrlWithAnchor).trimCharactersAtEnd ("/"), juce::String (expected)) << id;
    }

    EXPECT_TRUE (NodeComponent (nullptr, &updater, false).getLink().toString (kobu::MarkdownLink::UrlWithAnchor).isEmpty())
        << "no node, no page";

    juce::StringArray opened;
    // Records the last launch argument and returns true for as long as this object lives.
    kobu::SystemOpener::ScopedLaunch record ([&opened] (const juce::StringArray& argv) { opened.add (argv[argv.size() - 1]); return true; });

    // Nothing selected: F1 opens nothing. With the gain node selected, its page.
    graph->keyPressed (juce::KeyPress (juce::KeyPress::F1Key));
    EXPECT_TRUE (opened.isEmpty());

    network.addToSelection (network.getNodeWithId ("gain"), {});
    EXPECT_TRUE (graph->keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
    // The page address is the box's link with ".html" added. A single entry also shows that the
    // second key press opened the page once.
    EXPECT_EQ (opened, juce::StringArray (KeyboardPopup::documentationBaseAddress + "/vantra/list/math/mul.html"));

    // The graph was built on the network and the updater, so it is destroyed while both still
    // exist and the launch callback is still in place.
    graph = nullptr;
}

} // namespace vantra
