// A locked container's collapsed view: it offers a drag handle for the first direct child
// whose factory path names a locked modulation dragger, and none for one further down.

#include "ControlNetworkHelpers.h"

#include "../ui/NodeBoxTestNodes.h"

#include "nodegraph/NodeFactory.h"
#include "nodegraph/ui/LockedContainerExtraComponent.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/NodeComponent.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra::control_tests
{

namespace
{
    // Builds the tree of a chain with its children under "Nodes". The result can itself be passed
    // as a child, which is how the nested case is made. A tree can have one parent at a time, so
    // pass children that are not yet part of another tree.
    juce::ValueTree chainWith (const juce::String& id, std::initializer_list<juce::ValueTree> children, bool locked)
    {
        auto tree = nodeTree (id, "container.chain");

        // An unlocked chain gets no "Locked" property at all rather than one set to false.
        if (locked)
            tree.setProperty ("Locked", true, nullptr);

        juce::ValueTree nodes ("Nodes");

        for (const auto& c : children)
            nodes.appendChild (c, nullptr);

        tree.appendChild (nodes, nullptr);
        return tree;
    }

    /** The family "meter" with "locked_mod_peak": a plain node whose name merely contains
        "locked_mod" (it sends no modulation).
    */
    struct MeterFactory : public NodeFactory
    {
        explicit MeterFactory (DspNetwork* n) : NodeFactory (n)
        {
            // The name registered here follows the factory's id in a path, so a tree reaches this
            // node as "meter.locked_mod_peak".
            registerNode ("locked_mod_peak", [] (DspNetwork* network, juce::ValueTree tree) -> NodeBase*
                          { return new boxtest::TestWrapperNode (network, tree, 0); });
        }

        juce::Identifier getId() const override { static const juce::Identifier id ("meter"); return id; }
    };
} // namespace

TEST (LockedModDragger, ALockedContainerOffersTheFirstDirectDraggerAsHandleSource)
{
    ControlNetwork net;
    kobu::PooledUIUpdater updater;

    // The plain node comes first, so the match is not simply child 0, and a second dragger
    // follows, so a search that kept the last match would give "second" and fail.
    auto* container = net.add (chainWith ("locked", { nodeTree ("plain", "control.unscaler"),
                                                      nodeTree ("first", "control.locked_mod_unscaled"),
                                                      nodeTree ("second", "control.locked_mod") }, true));
    ASSERT_NE (container, nullptr);

    // Declared after the network and the updater, so it is destroyed before both.
    NodeComponent component (container, &updater);
    auto* extra = dynamic_cast<LockedContainerExtraComponent*> (component.getExtraComponent());
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra->getGotoButton().getName(), "goto");
    EXPECT_EQ (extra->getWidth(), 256);
    EXPECT_EQ (extra->getHeight(), 60);

    auto* handle = extra->getDragHandle();
    ASSERT_NE (handle, nullptr);
    // The handle takes the lower 28 of the 60 pixels, 32 + 28 = 60, over the full width, which
    // leaves the upper 32 free.
    EXPECT_EQ (handle->getBounds(), juce::Rectangle<int> (0, 32, 256, 28)) << "a strip along the bottom edge";

    auto* source = handle->getSourceNodeFromParent();
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->getId(), "first") << "the first match in child order";
    EXPECT_EQ (handle->getDragDescription()["ID"].toString(), "first");
}

TEST (LockedModDragger, ADraggerInANestedContainerOrAnUnlockedContainerGivesNoHandle)
{
    ControlNetwork net;
    kobu::PooledUIUpdater updater;

    // The outer chain is locked, but its one direct child has the path "container.chain"; the
    // dragger is a level further down.
    auto* nested = net.add (chainWith ("outer", { chainWith ("inner", { nodeTree ("deep", "control.locked_mod") }, false) }, true));
    ASSERT_NE (nested, nullptr);

    NodeComponent nestedComponent (nested, &updater);
    auto* extra = dynamic_cast<LockedContainerExtraComponent*> (nestedComponent.getExtraComponent());
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra->getDragHandle(), nullptr);
    // Without a handle the view is smaller, 128 x 22 instead of 256 x 60.
    EXPECT_EQ (extra->getWidth(), 128);
    EXPECT_EQ (extra->getHeight(), 22);
    EXPECT_EQ (ModulationSourceBaseComponent::findLockedModulationSource (nested), nullptr);

    auto* open = net.add (chainWith ("open", { nodeTree ("m", "control.locked_mod") }, false));
    ASSERT_NE (open, nullptr);
    NodeComponent openComponent (open, &updater);
    // The lock decides whether the collapsed view exists, not whether the search finds something:
    // for the same unlocked chain there is no view, yet the next check does get a source.
    EXPECT_EQ (dynamic_cast<LockedContainerExtraComponent*> (openComponent.getExtraComponent()), nullptr);
    EXPECT_NE (ModulationSourceBaseComponent::findLockedModulationSource (open), nullptr);
}

TEST (LockedModDragger, TheFirstChildNamedLockedModDecidesEvenWhenItSendsNoModulation)
{
    ControlNetwork net;
    // Must come before the container is added, since the container's first child has a path in
    // this factory's family.
    net.network.addFactory (new MeterFactory (&net.network));
    kobu::PooledUIUpdater updater;

    auto* container = net.add (chainWith ("locked", { nodeTree ("peak", "meter.locked_mod_peak"),
                                                      nodeTree ("dragger", "control.locked_mod") }, true));
    ASSERT_NE (container, nullptr);
    // Both children have to be in the tree. If the dragger were missing, the null result below
    // would prove nothing about the order of the search.
    ASSERT_EQ (container->getValueTree().getChildWithName ("Nodes").getNumChildren(), 2);

    EXPECT_EQ (ModulationSourceBaseComponent::findLockedModulationSource (container), nullptr)
        << "the search stops at the first node whose path names a locked dragger";

    NodeComponent component (container, &updater);
    auto* extra = dynamic_cast<LockedContainerExtraComponent*> (component.getExtraComponent());
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra->getDragHandle(), nullptr) << "no handle for the dragger behind it";
}

} // namespace vantra::control_tests
