// The collapsed view of a locked container: the connections from outside into the automated
// parameters inside it, its layout and cable anchors with and without the drag handle, the
// text that gives way on a narrow component while the lock stays, its icons, and the "goto"
// button that shows the container as the graph's root with undo.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/LockedContainerExtraComponent.h"
#include "nodegraph/ui/NodeComponent.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace
{
    // The tree carries just the two properties needed to create a node. Parameters are left out on
    // purpose: the gain's "Gain" parameter used below is there once the network has built the
    // node.
    juce::ValueTree lockedNode (const juce::String& id, const juce::String& path)
    {
        return juce::ValueTree ("Node", { { "ID", id }, { "FactoryPath", path } });
    }

    // Two calls with the same ids give separate trees with equal content. That matters below,
    // because ValueTree's == compares identity and not properties.
    juce::ValueTree lockedConnectionTo (const juce::String& nodeId, const juce::String& parameterId)
    {
        return juce::ValueTree ("Connection", { { "NodeId", nodeId }, { "ParameterId", parameterId } });
    }

    // A ValueTree is a shared handle, so passing the node by value still changes the caller's
    // tree. The returned parameter is likewise the one now in the tree, and connections added to
    // it later are seen by the network.
    juce::ValueTree addLockedParameter (juce::ValueTree node, const juce::String& id)
    {
        juce::ValueTree p ("Parameter", { { "ID", id }, { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "Value", 0.0 } });
        node.getOrCreateChildWithName ("Parameters", nullptr).appendChild (p, nullptr);
        return p;
    }

    /** Root n holds the locked chain "locked" (with a gain "g" and, in a locked_mod case, a
        locked modulation dragger) and the gain "outside".
    */
    struct LockedFixture
    {
        // The network member already exists when this body runs, so appending to its root tree is
        // what creates the nodes. If creation fails, container stays null; tests must check it
        // before use.
        explicit LockedFixture (bool withDragger = false)
        {
            auto locked = lockedNode ("locked", "container.chain");
            locked.setProperty ("Locked", true, nullptr);
            // The children go in before the chain joins the root, so the container is complete
            // when the network first sees it.
            locked.getOrCreateChildWithName ("Nodes", nullptr).appendChild (lockedNode ("g", "core.gain"), nullptr);

            if (withDragger)
                locked.getOrCreateChildWithName ("Nodes", nullptr).appendChild (lockedNode ("drag", "control.locked_mod"), nullptr);

            auto rootNodes = network.getRootTree().getOrCreateChildWithName ("Nodes", nullptr);
            rootNodes.appendChild (locked, nullptr);
            rootNodes.appendChild (lockedNode ("outside", "core.gain"), nullptr);
            container = network.getNodeWithId ("locked");
        }

        // Declared before the network so that it is set up first and released last: members are
        // destroyed in reverse order.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network { juce::ValueTree ("Network", { { "ID", "n" } }, { lockedNode ("n", "container.chain") }), nullptr };
        kobu::PooledUIUpdater updater;
        NodeBase* container = nullptr;
    };
} // namespace

TEST (LockedContainerExtraComponent, KeepsOnlyConnectionsFromOutsideIntoAutomatedParametersInside)
{
    LockedFixture f;
    ASSERT_NE (f.container, nullptr) << f.network.getLastCreationError();

    auto lockedTree = f.container->getValueTree();
    auto gainTree = f.network.getNodeWithId ("g")->getValueTree();
    auto gain = gainTree.getChildWithName ("Parameters").getChildWithProperty ("ID", "Gain");
    ASSERT_TRUE (gain.isValid());

    // The root's parameter drives the gain inside and the container's own parameter; the
    // container's parameter drives the gain from inside.
    auto rootParameter = addLockedParameter (f.network.getRootTree(), "Outer");
    auto own = addLockedParameter (lockedTree, "Own");
    auto rootConnections = rootParameter.getOrCreateChildWithName ("Connections", nullptr);
    rootConnections.appendChild (lockedConnectionTo ("g", "Gain"), nullptr);
    rootConnections.appendChild (lockedConnectionTo ("locked", "Own"), nullptr);
    own.getOrCreateChildWithName ("Connections", nullptr).appendChild (lockedConnectionTo ("g", "Gain"), nullptr);
    // Both targets are marked automated, so the flag cannot be what separates them. Of the three
    // connections, Outer to g.Gain stays; Outer to locked.Own ends on the container itself, and
    // Own to g.Gain starts there instead of outside.
    gain.setProperty ("Automated", true, nullptr);
    own.setProperty ("Automated", true, nullptr);

    LockedContainerExtraComponent c (f.container, &f.updater);
    ASSERT_EQ (c.getConnections().size(), 1);
    // This is an identity check. Own's connection has the same NodeId and ParameterId, so
    // comparing the properties would not show which of the two was kept.
    EXPECT_EQ (c.getConnections()[0], rootConnections.getChild (0));

    // A parameter that is not automated gives nothing.
    gain.setProperty ("Automated", false, nullptr);
    // The list was filled at construction. Calling this again must rebuild it from nothing, since
    // merely adding what matches would leave the old entry in place.
    c.initConnections();
    EXPECT_TRUE (c.getConnections().isEmpty());
}

TEST (LockedContainerExtraComponent, LayoutAndCableAnchorsWithAndWithoutTheHandle)
{
    const struct
    {
        const char* name;
        bool withDragger;
        int width, height;
        juce::Rectangle<int> gotoBounds;
        // An outer limit for the lock, not its exact bounds: the drawn shape may be smaller than
        // its 12 by 12 box.
        juce::Rectangle<float> lockBox;
        // Both offsets equal the point (H + 10, 9) measured from the middle of the bottom edge.
        // Without a handle that is 32 - 64 = -32 and 9 - 22 = -13; with one, 32 - 128 = -96 and 9
        // - 60 = -51.
        int circleX, circleY;
    } cases[] = {
        // H = 22: button (3, 3, 16, 16); lock in (128 - 22 + 5, 5, 12, 12).
        { "without a handle", false, 128, 22, { 3, 3, 16, 16 }, { 111.0f, 5.0f, 12.0f, 12.0f }, 22 - 64 + 10, 9 - 22 },
        // H = (60 - 28) - 10 = 22, the handle at the bottom.
        { "with a handle", true, 256, 60, { 3, 3, 16, 16 }, { 239.0f, 5.0f, 12.0f, 12.0f }, 22 - 128 + 10, 9 - 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LockedFixture f (c.withDragger);
        ASSERT_NE (f.container, nullptr) << f.network.getLastCreationError();

        LockedContainerExtraComponent e (f.container, &f.updater);
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.getDragHandle() != nullptr, c.withDragger);
        // The layout is run directly, so the bounds checked below do not depend on when the
        // constructor last set the size.
        e.resized();

        if (auto* handle = e.getDragHandle())
        {
            // At a height of 60 the handle takes y 32 to 60 over the full width.
            EXPECT_EQ (handle->getBounds(), juce::Rectangle<int> (0, c.height - 28, c.width, 28));
        }

        EXPECT_EQ (e.getGotoButton().getBounds(), c.gotoBounds);
        EXPECT_TRUE (c.lockBox.contains (e.getLockArea())) << e.getLockArea().toString();
        // An area without size that lies in the box would pass the containment check above, so it
        // is ruled out separately.
        EXPECT_FALSE (e.getLockArea().isEmpty());
        // A missing property would convert to 0. The expected offsets are not zero, so this also
        // proves that the property was set.
        EXPECT_EQ ((int) e.getProperties()["circleOffsetX"], c.circleX);
        EXPECT_EQ ((int) e.getProperties()["circleOffsetY"], c.circleY);
        EXPECT_FALSE (e.isTimerRunning()) << "the pooled timer is stopped";
    }
}

TEST (LockedContainerExtraComponent, ANarrowComponentHidesTheTextButDrawsTheLock)
{
    LockedFixture f;
    ASSERT_NE (f.container, nullptr);
    LockedContainerExtraComponent e (f.container, &f.updater);
    // The factory path "container.chain" is shown with "::" in place of its dot.
    EXPECT_EQ (e.getText(), "Locked container::chain");

    // The text's place keeps 2 H (44) free at either end: w - 88 wide. "Locked
    // container::chain" needs its width plus 10, more than the 112 of a 200 pixel box.
    const struct
    {
        int width;
        bool text;
        // At a width of 60 the formula would give a negative width, so the gap between the icons
        // is tested instead: the button ends at x 19 and the lock's box starts at 60 - 22 + 5 =
        // 43.
        juce::Rectangle<int> textPlace;
    } cases[] = { { 400, true, { 44, 0, 312, 22 } }, { 200, false, { 44, 0, 112, 22 } }, { 60, false, { 20, 0, 22, 22 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // The same component goes through the widths, so the decision about the text has to be
        // made anew on each resize.
        e.setSize (c.width, 22);
        EXPECT_EQ (e.showsText(), c.text);

        const auto image = kobu::test::paintIntoImage (e);
        EXPECT_TRUE (kobu::test::isPaintedIn (image, e.getLockArea().getSmallestIntegerContainer())) << "the lock is drawn";
        EXPECT_EQ (kobu::test::isPaintedIn (image, c.textPlace), c.text);
    }
}

TEST (LockedContainerExtraComponent, IconsAndTheGotoButton)
{
    LockedFixture f;
    ASSERT_NE (f.container, nullptr);

    DspNetworkGraph graph (f.network, &f.updater);
    NodeComponent box (f.container, &f.updater);
    // The box is hosted in a graph because the click is judged by the graph's displayed root.
    // Being declared later, the box is destroyed first and leaves its parent while that still
    // exists.
    graph.addAndMakeVisible (box);

    auto* e = dynamic_cast<LockedContainerExtraComponent*> (box.getExtraComponent());
    ASSERT_NE (e, nullptr);

    EXPECT_FALSE (e->createPath ("goto").isEmpty());
    EXPECT_FALSE (e->createPath ("lock").isEmpty());
    // An unknown icon name gives an empty path, not a fallback icon.
    EXPECT_TRUE (e->createPath ("other").isEmpty());
    EXPECT_TRUE (e->iconIds.contains ("goto"));
    EXPECT_TRUE (e->iconIds.contains ("lock"));
    EXPECT_EQ (e->getGotoButton().getName(), "goto");

    // triggerClick posts the click instead of running it at once, hence the wait on the next line.
    e->getGotoButton().triggerClick();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the container shown", [&] { return graph.getDisplayedRoot() == f.container; }));
    // The description comes from the graph's own root undo manager and names the container by its
    // ID.
    EXPECT_EQ (graph.getRootUndoManager().getUndoDescription(), "show locked as root");
}

TEST (LockedContainerExtraComponent, LooksAsBeforeWithItsHandle)
{
    LockedFixture f (true);
    ASSERT_NE (f.container, nullptr) << f.network.getLastCreationError();

    struct Panel : public juce::Component
    {
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (0xff333333)); }
    } panel;

    LockedContainerExtraComponent e (f.container, &f.updater);
    // The panel takes its size from the component, 256 by 60 with the handle, and its opaque fill
    // gives the image a fixed background.
    panel.setSize (e.getWidth(), e.getHeight());
    panel.addAndMakeVisible (e);
    EXPECT_MATCHES_REFERENCE_IMAGES (panel, "locked-container-with-handle");
}

} // namespace vantra
