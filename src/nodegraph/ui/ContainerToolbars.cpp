/*
 * Collects one factory function per container path in a local map and hands the finished map to
 * NodeContainer in a single call.
 */
#include "nodegraph/ui/ContainerToolbars.h"

#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/ui/CloneOptionComponent.h"
#include "nodegraph/ui/FixBlockXComponent.h"
#include "nodegraph/ui/MacroToolbar.h"

namespace vantra
{

void ContainerToolbars::registerCreators()
{
    // Each factory returns a component made with new, so its caller must take ownership.
    std::map<juce::String, NodeContainer::ToolbarCreator> creators;

    creators["container.clone"] = [] (NodeBase& n) -> juce::Component* { return new CloneOptionComponent (&n); };
    creators["container.fix_blockx"] = [] (NodeBase& n) -> juce::Component* { return new FixBlockXComponent (&n); };

    // Without entries of their own these paths would count as other containers and get a
    // MacroToolbar.
    for (const auto* path : { "container.oversample2x", "container.oversample4x", "container.oversample8x",
                              "container.oversample16x", "container.oversample" })
        creators[path] = [] (NodeBase&) -> juce::Component* { return new juce::Component(); };

    // Every other container gets the toolbar of its own parameters.
    creators[juce::String()] = [] (NodeBase& n) -> juce::Component* { return new MacroToolbar (n); };

    NodeContainer::setToolbarCreators (std::move (creators));
}

} // namespace vantra
