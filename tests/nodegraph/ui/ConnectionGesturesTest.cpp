// What a knob does with the gestures that change what drives its parameter: a dropped source
// connects it (never from inside the knob's own box, never inside a later clone), a double
// click on a driven knob first reveals the source and then removes the connection; and the
// modulation drag bar's icons, colour under the mouse, cable anchor and drag state.

#include "../network/NetworkModelHelpers.h"
#include "GraphGestureTestHelpers.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/Factory.h"
#include "nodegraph/ui/DragHelpers.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/DefaultParameterNodeComponent.h"
#include "nodegraph/ui/DspNetworkGraph.h"
#include "nodegraph/ui/ModulationSourceBaseComponent.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/PointerWindow.h"
#include "ui/widgets/ZoomableViewport.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace modeltest;
using namespace gesturetest;

namespace
{
    // lfo1 is a modulation source beside "target"; chain1's parameter Mix drives filter1;
    // folded holds a second modulation source, lfo2, that drives "hidden".
    const char* gestureNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="lfo1" FactoryPath="core.peak"/>
      <Node ID="target" FactoryPath="math.mul"/>
      <Node ID="chain1" FactoryPath="container.chain" ShowParameters="0">
        <Parameters>
          <Parameter ID="Mix" MinValue="0.0" MaxValue="1.0" Value="0.25">
            <Connections>
              <Connection NodeId="filter1" ParameterId="Value"/>
            </Connections>
          </Parameter>
        </Parameters>
        <Nodes>
          <Node ID="filter1" FactoryPath="math.mul">
            <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5" Automated="1"/></Parameters>
          </Node>
        </Nodes>
      </Node>
      <Node ID="folded" FactoryPath="container.chain" Folded="1">
        <Nodes>
          <Node ID="lfo2" FactoryPath="core.peak">
            <ModulationTargets><Connection NodeId="hidden" ParameterId="Value"/></ModulationTargets>
          </Node>
        </Nodes>
      </Node>
      <Node ID="hidden" FactoryPath="math.mul">
        <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.5" Automated="1"/></Parameters>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    // Two clones of a chain with one multiplier each, and a modulation source outside.
    const char* cloneNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="lfo1" FactoryPath="core.peak"/>
      <Node ID="clone" FactoryPath="container.clone">
        <Parameters>
          <Parameter ID="NumClones" MinValue="1.0" MaxValue="2.0" StepSize="1.0" Value="2.0"/>
          <Parameter ID="SplitSignal" MinValue="0.0" MaxValue="2.0" StepSize="1.0" Value="0.0"/>
        </Parameters>
        <Nodes>
          <Node ID="c0" FactoryPath="container.chain"><Nodes><Node ID="m0" FactoryPath="math.mul"/></Nodes></Node>
          <Node ID="c1" FactoryPath="container.chain"><Nodes><Node ID="m1" FactoryPath="math.mul"/></Nodes></Node>
        </Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    // lfo1 inside a chain beside a multiplier "outer"; "inner" sits with lfo1 in the chain.
    const char* nestedSourceNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="chain1" FactoryPath="container.chain">
        <Nodes>
          <Node ID="lfo1" FactoryPath="core.peak"/>
          <Node ID="inner" FactoryPath="math.mul"/>
        </Nodes>
      </Node>
      <Node ID="outer" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)";

    // lfo1 beside a soft-bypass container and a plain chain.
    const char* bypassNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="lfo1" FactoryPath="core.peak"/>
      <Node ID="soft" FactoryPath="container.soft_bypass">
        <Nodes><Node ID="m1" FactoryPath="math.mul"/></Nodes>
      </Node>
      <Node ID="plain" FactoryPath="container.chain">
        <Nodes><Node ID="m2" FactoryPath="math.mul"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    // Members are built in the order they are declared and destroyed in reverse, so the registry
    // reference exists before the network creates its nodes and outlives them. Components that are
    // given the updater must be declared after this struct, so that they are gone before it.
    struct GestureNetwork
    {
        explicit GestureNetwork (const char* xml = gestureNetwork) : network (parseNetwork (xml), nullptr) {}

        // Throws instead of returning null, so a misspelt id fails the test with its name and
        // callers can use the result without a check.
        NodeBase& node (const char* id)
        {
            auto* n = network.getNodeWithId (id);

            if (n == nullptr)
                throw std::runtime_error (juce::String ("no node " + juce::String (id)).toStdString());

            return *n;
        }

        // Only the first parameter is looked at, which for the multipliers in these networks is
        // the "Value" knob that the tests connect.
        juce::ValueTree parameterTree (const char* id)  { return node (id).getParameterTree (0); }

        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network;
        kobu::PooledUIUpdater updater;
    };

    // The position stays at the origin, which suits drops given straight to a knob. The source
    // component does matter, because the knob looks at where it sits.
    juce::DragAndDropTarget::SourceDetails dropFrom (juce::Component& source, const juce::var& description)
    {
        return juce::DragAndDropTarget::SourceDetails (description, &source, {});
    }

    /** The first component of T below the parent (depth first) that the predicate accepts. */
    template <class T>
    T* findInside (juce::Component& parent, const std::function<bool (T&)>& accept)
    {
        // A child is tested before its own children are searched, and the parent itself is never
        // tested. The result is a borrowed pointer that lives only as long as the component tree.
        for (auto* child : parent.getChildren())
        {
            if (auto* t = dynamic_cast<T*> (child); t != nullptr && accept (*t))
                return t;

            if (auto* found = findInside<T> (*child, accept))
                return found;
        }

        return nullptr;
    }

    /** What JUCE's drag-and-drop container does to find the target under the mouse: the
        deepest component at the point inside the container that started the drag, then its
        parents, the first that is interested in the drag.
    */
    juce::Component* findDropTarget (juce::Component& dragContainer, juce::Point<int> pointInContainer,
                                     const juce::DragAndDropTarget::SourceDetails& details)
    {
        // The details keep the container's coordinates throughout the climb, so a caller has to
        // convert the position into the found component's space before passing it on as a drop.
        // getComponentAt skips invisible components, so the graph must be laid out and visible
        // first.
        for (auto* hit = dragContainer.getComponentAt (pointInContainer); hit != nullptr; hit = hit->getParentComponent())
            if (auto* t = dynamic_cast<juce::DragAndDropTarget*> (hit); t != nullptr && t->isInterestedInDragSource (details))
                return hit;

        return nullptr;
    }
} // namespace

TEST (ParameterSliderGestures, ADropConnectsExceptFromTheKnobsOwnBoxOrALaterClone)
{
    const struct
    {
        const char* name;
        const char* xml;
        const char* targetNode;
        bool sourceInOwnBox;
        const char* expectedMessage;
    } cases[] = {
        { "from the source's own box", gestureNetwork, "target", false, nullptr },
        { "from a handle inside the knob's box", gestureNetwork, "target", true, "Can't assign to itself" },
        { "onto the first clone", cloneNetwork, "m0", false, nullptr },
        { "onto the second clone", cloneNetwork, "m1", false, "Must connect to first clone" },
    };

    for (const auto& c : cases)
    {
        // Each case gets a new network, so a connection made by one case cannot turn up in the
        // next.
        SCOPED_TRACE (c.name);
        GestureNetwork net (c.xml);
        RecordedMessages messages;

        DefaultParameterNodeComponent targetBox (&net.node (c.targetNode), &net.updater);
        DefaultParameterNodeComponent sourceBox (&net.node ("lfo1"), &net.updater);
        auto* slider = dynamic_cast<ParameterSlider*> (targetBox.getSlider (0));
        ASSERT_NE (slider, nullptr);

        // Both variants drop the same description naming lfo1 and differ only in the component the
        // drag came from. The refusal therefore has to come from the header's place inside the
        // knob's box and not from the ID.
        auto& source = c.sourceInOwnBox ? static_cast<juce::Component&> (targetBox.getHeader())
                                         : static_cast<juce::Component&> (sourceBox.getHeader());
        slider->itemDropped (dropFrom (source, DragHelpers::createDescription ("lfo1", {}, true)));

        // A connection leaves two traces: a child in the source's ModulationTargets and the
        // Automated flag on the target's parameter. A missing ModulationTargets tree reads as
        // invalid with zero children, so the refused cases can count it in the same way.
        const auto targets = net.node ("lfo1").getValueTree().getChildWithName ("ModulationTargets");

        if (c.expectedMessage != nullptr)
        {
            ASSERT_EQ (messages.messages.size(), 1u);
            EXPECT_EQ (messages.messages[0].title, c.expectedMessage);
            EXPECT_EQ (targets.getNumChildren(), 0) << "nothing connected";
            EXPECT_FALSE ((bool) net.parameterTree (c.targetNode).getProperty ("Automated", false));
        }
        else
        {
            EXPECT_TRUE (messages.messages.empty());
            ASSERT_EQ (targets.getNumChildren(), 1);
            EXPECT_EQ (targets.getChild (0)["NodeId"].toString(), c.targetNode);
            EXPECT_TRUE ((bool) net.parameterTree (c.targetNode).getProperty ("Automated", false));
        }
    }
}

TEST (ParameterSliderGestures, ADoubleClickFirstRevealsAHiddenSourceAndThenDisconnects)
{
    // A null revealedNode means the source is already in view, and one double click is enough.
    // Otherwise the first double click changes the named property of the named container, and the
    // second one disconnects.
    const struct
    {
        const char* name;
        const char* driven;
        const char* revealedNode;
        const char* revealedProperty;
        juce::var revealedValue;
    } cases[] = {
        { "a visible source: the first click disconnects", "target", nullptr, nullptr, {} },
        { "a source in a folded container: unfold first", "hidden", "folded", "Folded", false },
        { "the enclosing container: show its parameters first", "filter1", "chain1", "ShowParameters", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GestureNetwork net;
        RecordedMessages messages;

        // In the network text nothing drives "target", so it is connected here, before its box is
        // built, and the knob starts out driven like those of the other cases.
        if (juce::String (c.driven) == "target")
            net.node ("target").getParameter (0)->addConnectionFrom (DragHelpers::createDescription ("lfo1", {}, true));

        // A ValueTree is a handle to shared data, so this copy sees the changes that the clicks
        // make further down.
        auto tree = net.parameterTree (c.driven);
        ASSERT_TRUE ((bool) tree["Automated"]);

        DefaultParameterNodeComponent box (&net.node (c.driven), &net.updater);
        auto* slider = dynamic_cast<ParameterSlider*> (box.getSlider (0));
        ASSERT_NE (slider, nullptr);
        ASSERT_FALSE (slider->isEnabled()) << "a driven knob";

        slider->mouseDoubleClick (mouseEventOn (*slider, juce::ModifierKeys::leftButtonModifier, 2));

        if (c.revealedNode != nullptr)
        {
            EXPECT_EQ (net.node (c.revealedNode).getValueTree()[c.revealedProperty], c.revealedValue) << "revealed";
            EXPECT_TRUE ((bool) tree["Automated"]) << "still connected after the first double click";
            // The container is open by now, so the same gesture takes the other path and removes
            // the connection.
            slider->mouseDoubleClick (mouseEventOn (*slider, juce::ModifierKeys::leftButtonModifier, 2));
        }

        // Disconnecting has to clear both sides: the flag on the parameter and the connection that
        // it finds as its source.
        EXPECT_FALSE ((bool) tree.getProperty ("Automated", false)) << "disconnected";
        EXPECT_FALSE (net.node (c.driven).getParameter (0)->getConnectionSourceTree().isValid());
        EXPECT_TRUE (messages.messages.empty());
    }
}

TEST (ParameterSliderGestures, ADoubleClickInsideALaterCloneOnlyTellsToUseTheFirst)
{
    GestureNetwork net (cloneNetwork);
    RecordedMessages messages;

    auto* m1 = net.node ("m1").getParameter (0);
    // The parameter accepts the connection when asked directly, while a drop on the knob of this
    // same clone is refused. That is how the test gets a driven knob inside the second clone.
    m1->addConnectionFrom (DragHelpers::createDescription ("lfo1", {}, true));
    ASSERT_TRUE ((bool) m1->getTreeWithValue()["Automated"]);

    DefaultParameterNodeComponent box (&net.node ("m1"), &net.updater);
    auto* slider = dynamic_cast<ParameterSlider*> (box.getSlider (0));
    ASSERT_NE (slider, nullptr);

    slider->mouseDoubleClick (mouseEventOn (*slider, juce::ModifierKeys::leftButtonModifier, 2));

    // Exactly one message and an unchanged flag: within a later clone the double click neither
    // reveals nor disconnects anything.
    ASSERT_EQ (messages.messages.size(), 1u);
    EXPECT_EQ (messages.messages[0].title, "Use the first clone");
    EXPECT_EQ (messages.messages[0].iconType, kobu::PresetHandler::Info);
    EXPECT_TRUE ((bool) m1->getTreeWithValue()["Automated"]) << "the connection stays";
}

TEST (ModulationSourceBar, PublishesItsCableAnchorAndPlacesItsIcons)
{
    // The icons sit inside a margin of 4, which leaves 20 of the 28 pixels of height. offsetX is
    // the middle of the drag icon measured from the middle of the bar: 14 - 128 = -114 at width
    // 256 and 14 - 50 = -36 at width 100. At width 20 only 12 pixels are left between the margins;
    // the drag icon takes them all, its middle falls on the bar's middle, and the other icon gets
    // no width.
    const struct
    {
        int width, height;
        double offsetX, offsetY;
        juce::Rectangle<float> dragIcon, unscaledIcon;
    } cases[] = {
        { 256, 28, -114.0, -17.0, { 4, 4, 20, 20 }, { 232, 4, 20, 20 } },
        { 100, 28, -36.0, -17.0, { 4, 4, 20, 20 }, { 76, 4, 20, 20 } },
        { 20, 28, 0.0, -17.0, { 4, 4, 12, 20 }, { 24, 4, 0, 20 } },
    };

    kobu::PooledUIUpdater updater;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        ModulationSourceBaseComponent bar (&updater);
        bar.setSize (c.width, c.height);

        // setSize lays the bar out before it returns, without a parent or a window, so the
        // properties can be read straight away.
        EXPECT_DOUBLE_EQ ((double) bar.getProperties()["circleOffsetX"], c.offsetX);
        EXPECT_DOUBLE_EQ ((double) bar.getProperties()["circleOffsetY"], c.offsetY);
        EXPECT_EQ (bar.getDragIconArea(), c.dragIcon);
        EXPECT_EQ (bar.getUnscaledIconArea(), c.unscaledIcon);
    }
}

TEST (ModulationSourceBar, ItsGreyBrightensForTheMouseOverItAndAgainForAButtonHeldOnIt)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    kobu::PooledUIUpdater updater;
    juce::Component window;
    ModulationSourceBaseComponent bar (&updater);
    window.addAndMakeVisible (bar);
    bar.setBounds (10, 10, 256, 28);

    // The test is the window's only mouse. Whether the mouse is over a component is asked of
    // the display's pointer, which the other programs on the display move: JUCE finds it where
    // each of the test's events happens instead.
    kobu::test::PointerWindow mouse (window, { 300, 50 });
    ASSERT_TRUE (mouse.isShown());

    // The left icon's fully covered pixels show the bar's one colour.
    const auto iconColour = [&]
    {
        // Paints the bar into an image of its own instead of reading the screen, so the result
        // depends on the bar's state and not on when the window is repainted.
        juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        {
            juce::Graphics g (image);
            bar.paintEntireComponent (g, false);
        }

        // The loops cover the drag icon's area, 4 to 24 in both directions. Pixels on smoothed
        // edges are partly transparent and would give a blended colour, so the first opaque one is
        // taken.
        for (int y = 4; y < 24; ++y)
            for (int x = 4; x < 24; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() == 255)
                    return c;

        // Reached when no pixel is opaque; the transparent colour matches none of the expected
        // ones, so the step fails.
        return juce::Colour();
    };

    const auto grey = juce::Colour (0xff717171);
    // The grey has a brightness of about 0.44; one factor of 1.4 gives 0.62 and two give 0.87. All
    // stay below 1, so the three states remain distinct.
    const auto brighter = grey.withMultipliedBrightness (1.4f);

    // The bar covers x from 10 to 266 and y from 10 to 38, so { 285, 40 } lies beside it and {
    // 100, 20 } on it. The steps build on each other: the press is the change of buttonDown at an
    // unchanged position, and the drag off the bar keeps that button held. Hovering and holding
    // each add one factor, which is why a held button away from the bar looks the same as plain
    // hovering.
    const struct
    {
        const char* what;
        juce::Point<int> position;
        bool buttonDown;
        juce::Colour expected;
    } steps[] = {
        { "the mouse beside the bar",                { 285, 40 }, false, grey },
        { "the mouse over the bar",                  { 100, 20 }, false, brighter },
        { "a button pressed on the bar",             { 100, 20 }, true,  brighter.withMultipliedBrightness (1.4f) },
        { "the held button dragged off the bar",     { 285, 40 }, true,  brighter },
        { "the button released beside the bar",      { 285, 40 }, false, grey },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        mouse.move (step.position, step.buttonDown);
        // Compared as text so that a failure prints both colours in hex.
        EXPECT_EQ (iconColour().toString(), step.expected.toString());
    }
}

TEST (ModulationSourceBar, WithoutASourceItDoesNothingAndADragSwitchesTheGraphsDragLayer)
{
    GestureNetwork net;
    DspNetworkGraph graph (net.network, &net.updater);

    // A bar outside any node box has no source: no editor, no drag, no drag layer.
    ModulationSourceBaseComponent lonely (&net.updater);
    graph.addAndMakeVisible (lonely);
    EXPECT_EQ (lonely.getSourceNodeFromParent(), nullptr);
    // Both mouse handlers have to cope with a missing source node, the right button as well as the
    // drag.
    lonely.mouseDown (mouseEventOn (lonely, juce::ModifierKeys::rightButtonModifier));
    lonely.mouseDrag (mouseEventOn (lonely, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (graph.getModulationDragOverlay().isActive());

    // Nor has a bar in the box of a node that sends no modulation.
    DefaultParameterNodeComponent mulBox (&net.node ("target"), &net.updater);
    graph.addAndMakeVisible (mulBox);
    ModulationSourceBaseComponent inMul (&net.updater);
    mulBox.addAndMakeVisible (inMul);
    // Here the bar does find a node box above it, but a multiplier is no modulation source, so the
    // answer is still null and the drag description stays void.
    EXPECT_EQ (inMul.getSourceNodeFromParent(), nullptr);
    EXPECT_TRUE (inMul.getDragDescription().isVoid());
    inMul.mouseDrag (mouseEventOn (inMul, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (graph.getModulationDragOverlay().isActive());
    // Removing a child does not delete it; the box and its bar live on the stack until the test
    // ends.
    graph.removeChildComponent (&mulBox);

    {
        // A bar that has a source but no graph to take its drop (lfo1's box shown in a
        // viewport outside the graph) starts no drag and leaves the viewport's scrolling alone.
        kobu::ZoomableViewport viewport;
        viewport.setSize (600, 300);
        auto content = std::make_unique<juce::Component>();
        // Far larger than the view of 600 x 300, so there is something to scroll and an unarmed
        // drag scroll means something.
        content->setSize (2000, 2000);
        // The viewport takes ownership of the content, so the plain pointer has to be fetched
        // before the move.
        auto* contentArea = content.get();
        viewport.setContent (std::move (content));

        DefaultParameterNodeComponent outsideBox (&net.node ("lfo1"), &net.updater);
        contentArea->addAndMakeVisible (outsideBox);
        outsideBox.setBounds (200, 100, 200, 100);
        ModulationSourceBaseComponent outsideBar (&net.updater);
        outsideBox.addAndMakeVisible (outsideBar);
        outsideBar.setBounds (10, 10, 100, 28);

        // The two lookups are independent: the node comes from the box around the bar, the drag
        // container from a graph further up, and here only the first exists.
        ASSERT_EQ (outsideBar.getSourceNodeFromParent(), &net.node ("lfo1"));
        EXPECT_EQ (outsideBar.getDragContainer(), nullptr);
        // The drag runs at the middle of the view, where a running drag arms the scrolling.
        const auto middle = outsideBar.getLocalPoint (&viewport, juce::Point<int> (300, 150)).toFloat();
        // Built by hand because the position matters here: the middle of the view, converted into
        // the bar's coordinates. The final true marks the mouse as dragged.
        const juce::MouseEvent drag (juce::Desktop::getInstance().getMainMouseSource(), middle, juce::ModifierKeys::leftButtonModifier,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &outsideBar, &outsideBar, juce::Time::getCurrentTime(),
                                     middle, juce::Time::getCurrentTime(), 1, true);
        outsideBar.mouseDrag (drag);
        EXPECT_FALSE (viewport.isDragScrollArmed()) << "a drag that never starts does not scroll";
        // Taken out by hand while the viewport and its content still exist.
        contentArea->removeChildComponent (&outsideBox);
    }

    // A bar in lfo1's box drags lfo1; the layer is on while it drags and off after.
    DefaultParameterNodeComponent lfoBox (&net.node ("lfo1"), &net.updater);
    graph.addAndMakeVisible (lfoBox);
    ModulationSourceBaseComponent bar (&net.updater);
    lfoBox.addAndMakeVisible (bar);
    ASSERT_EQ (bar.getSourceNodeFromParent(), &net.node ("lfo1"));
    EXPECT_FALSE (bar.showsUnscaledIcon()) << "the peak sends normalised values";

    // While the drag runs, the layer outlines the knobs a drop may go to: the free one, not
    // the driven one.
    DefaultParameterNodeComponent freeBox (&net.node ("target"), &net.updater);
    // The Value of filter1 is already marked as automated in the network text, so its knob counts
    // as driven without any further setup.
    DefaultParameterNodeComponent drivenBox (&net.node ("filter1"), &net.updater);
    graph.addAndMakeVisible (freeBox);
    graph.addAndMakeVisible (drivenBox);
    graph.setSize (800, 600);
    freeBox.setBounds (0, 100, 200, 150);
    drivenBox.setBounds (300, 100, 200, 150);
    // The boxes were added to the graph after its drag layer and would otherwise lie in front of
    // it.
    graph.getModulationDragOverlay().toFront (false);

    bar.mouseDrag (mouseEventOn (bar, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (graph.getModulationDragOverlay().isActive());

    auto* freeKnob = freeBox.getSlider (0);
    ASSERT_NE (freeKnob, nullptr);
    // The areas are in the graph's coordinates, hence the conversion of the free knob's bounds for
    // the comparison.
    const auto areas = graph.getModulationDragOverlay().getTargetAreas();
    EXPECT_TRUE (areas.contains (graph.getLocalArea (freeKnob, freeKnob->getLocalBounds())));

    // The driven box is a direct child of the graph, so its bounds are in the same space as the
    // areas, and it starts at x 300 while the free box ends at 200. An area that touches it could
    // not belong to the free knob.
    for (const auto& a : areas)
        EXPECT_FALSE (a.intersects (drivenBox.getBounds())) << "a driven knob takes no drop";
    bar.mouseUp (mouseEventOn (bar, {}));
    EXPECT_FALSE (graph.getModulationDragOverlay().isActive());

    const auto description = bar.getDragDescription();
    EXPECT_EQ (description["ID"].toString(), "lfo1");
    EXPECT_TRUE ((bool) description["Automated"]);
}

TEST (ParameterSliderGestures, DraggingASourceOntoAKnobInTheGraphConnectsIt)
{
    // The peak's box shows its slot editor with the output's drag handle.
    core::Factory::installEditors();

    GestureNetwork net;
    DspNetworkGraph graph (net.network, &net.updater);
    // Lays out the node boxes, so that the searches below find components with real positions. The
    // minimum size of 10 keeps the graph from being empty, as a point in an empty component hits
    // nothing.
    graph.resizeNodes();
    graph.setSize (juce::jmax (graph.getWidth(), 10), juce::jmax (graph.getHeight(), 10));

    // The folded container holds a second modulation source, so the bar is picked by its node and
    // not merely by its type.
    auto* bar = findInside<ModulationSourceBaseComponent> (graph, [&] (ModulationSourceBaseComponent& b)
    {
        return b.getSourceNodeFromParent() == &net.node ("lfo1");
    });

    auto* knob = findInside<ParameterSlider> (graph, [&] (ParameterSlider& s)
    {
        // Knobs can exist without being shown, and only a shown one can be found under the mouse,
        // hence the second condition.
        return s.getNode() == &net.node ("target") && DspNetworkGraph::isShownInGraph (s);
    });

    ASSERT_NE (bar, nullptr) << "lfo1's box shows its drag bar";
    ASSERT_NE (knob, nullptr) << "the multiplier's box shows its knob";

    // A DragAndDropContainer is not itself a Component, so the cast goes across to the component
    // that also implements it.
    auto* dragContainer = dynamic_cast<juce::Component*> (bar->getDragContainer());
    ASSERT_NE (dragContainer, nullptr);

    // The middle of the knob in the container's coordinates, the space in which the search for a
    // target works.
    const auto overKnob = dragContainer->getLocalPoint (knob, knob->getLocalBounds().getCentre());
    const juce::DragAndDropTarget::SourceDetails drag (bar->getDragDescription(), bar, overKnob);

    auto* target = findDropTarget (*dragContainer, overKnob, drag);
    ASSERT_NE (target, nullptr) << "something in the graph takes the drag over the knob";

    auto* dropTarget = dynamic_cast<juce::DragAndDropTarget*> (target);
    // The component that takes the drag need not be the knob itself. The same drag is therefore
    // restated with the position in that component's own coordinates, from which the knob under
    // the mouse can be worked out.
    const juce::DragAndDropTarget::SourceDetails inTarget (drag.description, bar, target->getLocalPoint (dragContainer, overKnob));
    dropTarget->itemDragEnter (inTarget);
    dropTarget->itemDragMove (inTarget);
    // 1 is the state of a knob under a drag it can take, and after the drop it goes back to -1.
    EXPECT_EQ (knob->getDragOverState(), 1) << "the knob under the mouse shows the drop outline";

    dropTarget->itemDropped (inTarget);
    EXPECT_EQ (knob->getDragOverState(), -1);

    const auto targets = net.node ("lfo1").getValueTree().getChildWithName ("ModulationTargets");
    ASSERT_EQ (targets.getNumChildren(), 1);
    EXPECT_EQ (targets.getChild (0)["NodeId"].toString(), "target");
    EXPECT_TRUE ((bool) net.parameterTree ("target").getProperty ("Automated", false));

    // A drag that is no connection (the matrix's modulation drag) is not taken by the graph.
    auto* d = new juce::DynamicObject();
    d->setProperty ("Type", "ModulationDrag");
    d->setProperty ("SourceIndex", 0);
    EXPECT_EQ (findDropTarget (*dragContainer, overKnob, { juce::var (d), bar, overKnob }), nullptr);
}

TEST (ModulationSourceBar, ItsDragReachesTheKnobsOfTheWholeGraphShown)
{
    core::Factory::installEditors();

    // A null shownRoot leaves the whole network on show. With "chain1" as the root, the graph
    // shows only that container, so the target has to be a node inside it.
    const struct
    {
        const char* name;
        const char* shownRoot;
        const char* target;
    } cases[] = {
        { "a knob outside the source's container", nullptr, "outer" },
        { "a knob beside the source", nullptr, "inner" },
        { "with the container shown as the root", "chain1", "inner" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GestureNetwork net (nestedSourceNetwork);
        DspNetworkGraph graph (net.network, &net.updater);
        graph.setVisible (true);

        // The root is chosen before the layout, so that resizeNodes places the boxes of the
        // container that is shown.
        if (c.shownRoot != nullptr)
            graph.setCurrentRoot (&net.node (c.shownRoot));

        graph.resizeNodes();

        auto* bar = findInside<ModulationSourceBaseComponent> (graph, [&] (ModulationSourceBaseComponent& b)
        {
            return b.getSourceNodeFromParent() == &net.node ("lfo1");
        });

        auto* knob = findInside<ParameterSlider> (graph, [&] (ParameterSlider& s)
        {
            return s.getNode() == &net.node (c.target) && DspNetworkGraph::isShownInGraph (s);
        });

        ASSERT_NE (bar, nullptr);
        ASSERT_NE (knob, nullptr);

        auto* dragContainer = dynamic_cast<juce::Component*> (bar->getDragContainer());
        ASSERT_NE (dragContainer, nullptr);
        // Compares two conditions, so it holds in both directions: with a chosen root the
        // container is the graph itself, and without one it is some other component.
        EXPECT_EQ (dragContainer == &graph, c.shownRoot != nullptr) << "the graph runs the drag while it shows a container";

        const auto overKnob = dragContainer->getLocalPoint (knob, knob->getLocalBounds().getCentre());
        const juce::DragAndDropTarget::SourceDetails drag (bar->getDragDescription(), bar, overKnob);
        auto* target = findDropTarget (*dragContainer, overKnob, drag);
        ASSERT_NE (target, nullptr) << "the drag finds a target over the knob";

        // Dropped without a preceding enter or move, so the position in the drop alone has to lead
        // to the knob.
        dynamic_cast<juce::DragAndDropTarget*> (target)->itemDropped ({ drag.description, bar, target->getLocalPoint (dragContainer, overKnob) });

        const auto targets = net.node ("lfo1").getValueTree().getChildWithName ("ModulationTargets");
        ASSERT_EQ (targets.getNumChildren(), 1);
        EXPECT_EQ (targets.getChild (0)["NodeId"].toString(), c.target);
    }
}

TEST (NodeComponentHeader, AModulationSourceDroppedOnTheSoftBypassPowerButtonDrivesTheBypass)
{
    core::Factory::installEditors();

    // The last two columns differ because a power button alone is not enough: the third case drops
    // on one and still connects nothing, as its container is a plain chain.
    const struct
    {
        const char* name;
        const char* container;
        bool onPowerButton;
        bool connects;
    } cases[] = {
        { "on a soft-bypass container's power button", "soft", true, true },
        { "on the rest of its header", "soft", false, false },
        { "on a plain chain's power button", "plain", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GestureNetwork net (bypassNetwork);
        DspNetworkGraph graph (net.network, &net.updater);
        graph.setVisible (true);
        graph.resizeNodes();

        auto* bar = findInside<ModulationSourceBaseComponent> (graph, [&] (ModulationSourceBaseComponent& b)
        {
            return b.getSourceNodeFromParent() == &net.node ("lfo1");
        });

        auto* box = findInside<NodeComponent> (graph, [&] (NodeComponent& b) { return b.getNode() == &net.node (c.container); });
        ASSERT_NE (bar, nullptr);
        ASSERT_NE (box, nullptr);

        auto& header = box->getHeader();
        auto& power = header.getPowerButton();
        auto* dragContainer = dynamic_cast<juce::Component*> (bar->getDragContainer());
        ASSERT_NE (dragContainer, nullptr);

        // The button's bounds are relative to the header, its parent, so both alternatives are
        // points in the header's coordinates.
        const auto pointInHeader = c.onPowerButton ? power.getBounds().getCentre()
                                                   : juce::Point<int> (header.getWidth() / 2, header.getHeight() / 2);
        const auto point = dragContainer->getLocalPoint (&header, pointInHeader);
        const juce::DragAndDropTarget::SourceDetails drag (bar->getDragDescription(), bar, point);
        auto* target = findDropTarget (*dragContainer, point, drag);

        // A plain chain's header must not be the target, though some other component may be, or
        // none. There is nothing to drop on the header then, so the case ends here.
        if (c.container == juce::String ("plain"))
        {
            EXPECT_NE (target, &header) << "only a soft-bypass container takes the drop on its header";
            continue;
        }

        ASSERT_EQ (target, &header);
        const juce::DragAndDropTarget::SourceDetails inHeader (drag.description, bar, pointInHeader);
        header.itemDragEnter (inHeader);
        // The header takes the drag over its whole width, but the bypass is highlighted only while
        // the mouse is over the power button.
        EXPECT_EQ (header.isBypassHovered(), c.onPowerButton);
        // The header decides by the position of the drop: at its middle it accepts the event and
        // connects nothing.
        header.itemDropped (inHeader);
        EXPECT_FALSE (header.isBypassHovered());

        const auto targets = net.node ("lfo1").getValueTree().getChildWithName ("ModulationTargets");
        EXPECT_EQ (targets.getNumChildren(), c.connects ? 1 : 0);

        // The count is checked again because the EXPECT above does not stop the test, and the
        // lines below read the first child.
        if (c.connects && targets.getNumChildren() == 1)
        {
            EXPECT_EQ (targets.getChild (0)["NodeId"].toString(), "soft");
            EXPECT_EQ (targets.getChild (0)["ParameterId"].toString(), "Bypassed");
            // The button is hidden later, from the message loop, and not within the drop itself,
            // so the test waits for it.
            EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the driven bypass to hide the power button",
                                                          [&] { return ! power.isVisible(); }));
        }
        else
        {
            // Pending messages run first; otherwise a button that was about to be hidden would
            // still count as visible.
            kobu::test::dispatchPendingMessages();
            EXPECT_TRUE (power.isVisible()) << "nothing drives the bypass";
        }
    }
}

TEST (NodeComponentHeader, ThePowerButtonStaysHiddenWhileAConnectionDrivesTheBypass)
{
    core::Factory::installEditors();

    // The root's parameter P0 drives the bypass of "soft"; "free" is driven by nothing.
    GestureNetwork net (R"(
<Network ID="src">
  <Node ID="src" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="P0" MinValue="0.0" MaxValue="1.0" Value="1.0">
        <Connections><Connection NodeId="soft" ParameterId="Bypassed"/></Connections>
      </Parameter>
    </Parameters>
    <Nodes>
      <Node ID="soft" FactoryPath="container.soft_bypass">
        <Nodes><Node ID="m1" FactoryPath="math.mul"/></Nodes>
      </Node>
      <Node ID="free" FactoryPath="container.soft_bypass">
        <Nodes><Node ID="m2" FactoryPath="math.mul"/></Nodes>
      </Node>
    </Nodes>
  </Node>
</Network>)");

    // The path joins the id of the node and that of its parameter with a dot. Checking it first
    // shows that the connection in the text is understood before the buttons are looked at.
    ASSERT_EQ (net.node ("soft").getBypassSourcePath(), "src.P0");

    DspNetworkGraph graph (net.network, &net.updater);
    graph.setVisible (true);
    graph.resizeNodes();

    // Searches the graph anew on each call instead of keeping a pointer, so the answer stays right
    // if a new layout replaces the boxes. It returns null when the node has no box, which the two
    // assertions below rule out.
    auto powerOf = [&] (const char* id) -> juce::Button*
    {
        auto* box = findInside<NodeComponent> (graph, [&] (NodeComponent& b) { return b.getNode() == &net.node (id); });
        return box != nullptr ? &box->getHeader().getPowerButton() : nullptr;
    };

    ASSERT_NE (powerOf ("soft"), nullptr);
    ASSERT_NE (powerOf ("free"), nullptr);
    EXPECT_FALSE (powerOf ("soft")->isVisible()) << "the parameter switches the node";
    EXPECT_TRUE (powerOf ("free")->isVisible());

    // Laying the boxes out again keeps it hidden; removing the connection brings it back.
    graph.resizeNodes();
    EXPECT_FALSE (powerOf ("soft")->isVisible());

    // Walks from the root's Parameters to P0 and its Connections. The trees share their data with
    // the network, so removing the children here changes the network itself.
    auto connections = net.network.getRootTree().getChildWithName ("Parameters").getChild (0).getChildWithName ("Connections");
    connections.removeAllChildren (nullptr);
    // The button reacts through the message loop and returns without another call to resizeNodes.
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the power button to return", [&] { return powerOf ("soft")->isVisible(); }));
    EXPECT_EQ (net.node ("soft").getBypassSourcePath(), "");
}

} // namespace vantra
