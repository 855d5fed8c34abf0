// The knob of a node parameter: it follows and writes the parameter's tree, names the source
// of a driven parameter in its tooltip, flashes its change ring while driven, keeps the
// double-click reset inside the range, converts texts, and places its knob.

#include "../network/NetworkModelHelpers.h"
#include "GraphGestureTestHelpers.h"
#include "NodeBoxTestNodes.h"

#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "nodegraph/ui/RangeComponent.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "ui/laf/PathFactory.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace modeltest;

namespace
{
    // filter1 sits in chain1, whose parameter Mix drives it; lfo1 in chain2 is a modulation
    // source.
    const char* sliderNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="chain1" FactoryPath="container.chain">
        <Parameters>
          <Parameter ID="Mix" MinValue="0.0" MaxValue="1.0" Value="0.25">
            <Connections>
              <Connection NodeId="filter1" ParameterId="Value"/>
            </Connections>
          </Parameter>
        </Parameters>
        <Nodes>
          <Node ID="filter1" FactoryPath="math.mul"/>
          <Node ID="free" FactoryPath="math.add"/>
        </Nodes>
      </Node>
      <Node ID="chain2" FactoryPath="container.chain">
        <Nodes><Node ID="lfo1" FactoryPath="core.peak"/></Nodes>
      </Node>
      <Node ID="target" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)";

    // Holds what a slider needs to live. Each test declares it before its sliders, so the sliders
    // are destroyed first and their pointers to the nodes and the updater stay valid for as long
    // as they exist.
    struct SliderNetwork
    {
        SliderNetwork() : network (parseNetwork (sliderNetwork), nullptr) {}

        NodeBase& node (const char* id)
        {
            auto* n = network.getNodeWithId (id);
            EXPECT_NE (n, nullptr) << id;
            return *n;
        }

        // Declared first, so it is in place before the network is parsed and is released after the
        // network is gone: members are built in order of declaration and destroyed in reverse.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network;
        kobu::PooledUIUpdater updater;
    };
} // namespace

TEST (ParameterSlider, ADrivenParameterNamesItsSourceAndIsDisabled)
{
    SliderNetwork net;

    // Index 0 is the parameter Value of filter1, which the connection inside chain1's Mix names as
    // its target. The slider finds its source from that end, although the link is stored at the
    // source.
    ParameterSlider macroDriven (&net.node ("filter1"), 0, &net.updater);
    EXPECT_TRUE (macroDriven.isConnected());
    EXPECT_FALSE (macroDriven.isEnabled());
    // A source that is a container parameter is named by its own id alone, here Mix. A modulation
    // node further down is named together with its container, as in chain2.lfo1.
    EXPECT_EQ (macroDriven.getTooltip(), "filter1.Value - connected to: Mix") << "the walk stops at chain1";
    EXPECT_TRUE (macroDriven.isTimerRunning()) << "the running value is shown";

    auto* lfo = dynamic_cast<ModulationSourceNode*> (&net.node ("lfo1"));
    ASSERT_NE (lfo, nullptr);
    // The connection goes in through the node's script method, with the target parameter wrapped
    // in a var. It has to exist before the next slider is built, because that slider's tooltip is
    // read straight after construction.
    lfo->getScriptMethods().call ("connectTo", { juce::var (net.node ("target").getParameter ("Value")), 0 });

    ParameterSlider modulated (&net.node ("target"), 0, &net.updater);
    EXPECT_EQ (modulated.getTooltip(), "target.Value - connected to: chain2.lfo1");

    // This node also sits in chain1, but no connection names it. Sharing a container with a driven
    // node must not disable the knob or start its timer.
    ParameterSlider free (&net.node ("free"), 0, &net.updater);
    EXPECT_TRUE (free.isEnabled());
    EXPECT_EQ (free.getTooltip(), "free.Value");
    EXPECT_FALSE (free.isTimerRunning());

    // "Automated" without a connection anywhere: disabled, no source named.
    net.node ("free").getParameterTree (0).setProperty ("Automated", true, nullptr);
    // The tree change reaches the slider through the message loop, so the state is polled. The
    // tooltip is read only after the slider has reacted; reading it earlier would prove nothing.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the slider to follow \"Automated\"", [&] { return ! free.isEnabled(); }));
    EXPECT_EQ (free.getTooltip(), "free.Value");
}

TEST (ParameterSlider, FollowsAndWritesTheParameterTree)
{
    SliderNetwork net;
    auto& node = net.node ("free");
    auto tree = node.getParameterTree (0);
    // Written before the slider exists, so the constructor itself has to take the value over; no
    // change message is involved in the first checks.
    tree.setProperty ("Value", 0.5, nullptr);

    ParameterSlider slider (&node, 0, &net.updater);
    EXPECT_EQ (slider.getName(), "Value");
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5);
    EXPECT_TRUE (tree.hasProperty ("DefaultValue")) << "made from the value when missing";

    // With a synchronous notification the write has reached the tree and the node by the time
    // setValue returns, which is why the next two checks need no message loop.
    slider.setValue (0.75, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) tree["Value"], 0.75);
    EXPECT_DOUBLE_EQ (node.getParameterValue (0), 0.75);

    // The other direction, from the tree to the knob, is asynchronous and has to be waited for.
    // 0.125 is exact in binary, so the plain == in the condition cannot miss it through rounding.
    tree.setProperty ("Value", 0.125, nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the knob to follow the tree", [&] { return slider.getValue() == 0.125; }));

    tree.setProperty ("MaxValue", 10.0, nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the range to follow", [&] { return slider.getMaximum() == 10.0; }));
}

TEST (ParameterSlider, TheDoubleClickResetStaysInsideTheRange)
{
    // The range starts as 0 to 1 and only its start moves. 2.0 lies above the end from the
    // beginning; 0.25 is valid until the start becomes 0.5; 0.5 on a start of 0.5 still resets, so
    // the lower bound is inclusive.
    const struct
    {
        const char* name;
        double defaultValue, newMinimum;
        bool resets;
    } cases[] = {
        { "inside", 0.5, 0.0, true },
        { "outside from the start", 2.0, 0.0, false },
        { "the start moved above it", 0.25, 0.5, false },
        { "on the start", 0.5, 0.5, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh network for each case, since the default and the range are stored in the node's
        // tree and would otherwise carry over to the next case.
        SliderNetwork net;
        auto& node = net.node ("free");
        auto tree = node.getParameterTree (0);
        tree.setProperty ("MinValue", 0.0, nullptr);
        tree.setProperty ("MaxValue", 1.0, nullptr);
        tree.setProperty ("DefaultValue", c.defaultValue, nullptr);

        ParameterSlider slider (&node, 0, &net.updater);
        // Changed after the slider was built, so the reset must be worked out again when the range
        // moves. In the cases with 0.0 the value is the same as before and the tree sends no
        // change.
        tree.setProperty ("MinValue", c.newMinimum, nullptr);
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the range", [&] { return slider.getMinimum() == c.newMinimum; }));
        // Lets messages that are still queued after the range update run, so that the reset is
        // read in its settled state.
        kobu::test::dispatchPendingMessages();

        EXPECT_EQ (slider.isDoubleClickReturnEnabled(), c.resets);
        // When the default is out of range the return value falls back to the start of the range:
        // a default of 0.25 with a start of 0.5 gives 0.5, and 2.0 with a start of 0.0 gives 0.0.
        EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), c.resets ? c.defaultValue : c.newMinimum);
    }
}

TEST (ParameterSlider, TextsUseNamesOrDecimalsByTheSpan)
{
    SliderNetwork net;
    auto& node = net.node ("free");
    auto tree = node.getParameterTree (0);

    ParameterSlider slider (&node, 0, &net.updater);
    EXPECT_EQ (slider.getTextFromValue (0.5), "0.50") << "two decimals for a span of 4 or less";

    // Widens the span far beyond 4, which drops the text to one decimal: 12.345 becomes 12.3.
    tree.setProperty ("MaxValue", 100.0, nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the range", [&] { return slider.getMaximum() == 100.0; }));
    EXPECT_EQ (slider.getTextFromValue (12.345), "12.3");

    // From here on the value is an index into the names: 1.0 gives Low and 3.0 gives High. 7.0 is
    // past the four names and gives an empty text, not a number.
    node.getParameter (0)->valueNames = { "Off", "Low", "3", "High" };
    const struct { double value; const char* text; } toText[] = { { 1.0, "Low" }, { 3.0, "High" }, { 7.0, "" } };

    for (const auto& c : toText)
        EXPECT_EQ (slider.getTextFromValue (c.value), c.text) << c.value;

    // Names are tried before numbers: the text 3 is the name at index 2 and so gives 2.0. 42
    // matches no name and is read as a number.
    const struct { const char* text; double value; } toValue[] = { { "High", 3.0 }, { "3", 2.0 }, { "42", 42.0 } };

    for (const auto& c : toValue)
        EXPECT_DOUBLE_EQ (slider.getValueFromText (c.text), c.value) << c.text;
}

TEST (ParameterSlider, AShiftClickOpensTheValueEditorWhichStaysWhileTheMouseMovesOn)
{
    SliderNetwork net;
    ParameterSlider slider (&net.node ("free"), 0, &net.updater);
    slider.setSize (100, 76);

    juce::Label* box = nullptr;

    // The value box is a private child of juce::Slider, so it is looked up by its type among the
    // children.
    for (auto* c : slider.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            box = l;

    ASSERT_NE (box, nullptr);

    // The handler is called directly, so the editor must be open as soon as it returns.
    slider.mouseDown (gesturetest::mouseEventOn (slider, juce::ModifierKeys::shiftModifier));
    ASSERT_TRUE (box->isBeingEdited());

    // Moving onto the editor (or off the knob) leaves the knob: the typing goes on.
    slider.mouseExit (gesturetest::mouseEventOn (slider, {}));
    EXPECT_TRUE (box->isBeingEdited());
}

TEST (ParameterSlider, TheChangeRingFlashesOnMovesOfTheDrivenValueAndFades)
{
    SliderNetwork net;
    auto& node = net.node ("filter1");
    ParameterSlider slider (&node, 0, &net.updater);
    ASSERT_TRUE (slider.isConnected());

    // The timer callback is called by hand and no message loop runs in this test, so the number of
    // ticks is exact and does not depend on real time.
    slider.timerCallback();
    EXPECT_FLOAT_EQ (slider.getChangeRingAlpha(), 1.0f) << "the first value starts the ring";

    // The ring is still visible after ticks 1 to 12 and reaches zero on tick 13. The loop must run
    // to that end, because the next check expects a ring that has fully faded.
    for (int tick = 1; tick <= 13; ++tick)
    {
        slider.timerCallback();
        EXPECT_EQ (slider.getChangeRingAlpha() > 0.0f, tick < 13) << "tick " << tick;
    }

    // A move of 1 % of the span or less starts nothing; more does.
    const auto v = node.getParameterValue (0);
    node.getParameter (0)->setValueAsync (v + 0.005);
    slider.timerCallback();
    EXPECT_FLOAT_EQ (slider.getChangeRingAlpha(), 0.0f);

    // Counted from v, not from the last value. On a span of 1 this is 2 % away from v and 1.5 %
    // away from the previous step, so it passes the 1 % limit measured from either.
    node.getParameter (0)->setValueAsync (v + 0.02);
    slider.timerCallback();
    EXPECT_FLOAT_EQ (slider.getChangeRingAlpha(), 1.0f);
}

TEST (ParameterSlider, TheKnobAndTheRingSitAtTheTopCentre)
{
    // The knob is a square of 48 centred across the width: (100 - 48) / 2 = 26.
    EXPECT_EQ (ParameterKnobLookAndFeel::getKnobArea (100, 76), juce::Rectangle<float> (26.0f, 3.0f, 48.0f, 48.0f));
    EXPECT_EQ (ParameterKnobLookAndFeel::getKnobArea (101, 76).getX(), 26.0f) << "53 / 2 truncated";
    // The top can be negative when the component is low, so a user of this area must not assume
    // that it lies inside the component.
    EXPECT_EQ (ParameterKnobLookAndFeel::getKnobArea (100, 40).getY(), -1.0f) << "3 - 4";

    // The ring shares the knob's centre, 26 + 24 = 50 across and 3 + 24 = 27 down, and is narrower
    // than the knob area's 48.
    const auto ring = ParameterSlider::getChangeRingArea (100, 76);
    EXPECT_FLOAT_EQ (ring.getWidth(), 30.4f);
    EXPECT_FLOAT_EQ (ring.getCentreX(), 50.0f);
    EXPECT_FLOAT_EQ (ring.getCentreY(), 27.0f);
}

TEST (ParameterSlider, TheRangeButtonSitsInTheCornerAndOpensAStickyEditor)
{
    SliderNetwork net;
    // The slider needs a parent here because the range editor is added to that parent, as a
    // sibling of the slider.
    juce::Component parent;
    ParameterSlider slider (&net.node ("free"), 0, &net.updater);
    parent.addAndMakeVisible (slider);
    parent.setSize (300, 200);

    // The button starts at 2, 2 and each side is at most 14 and otherwise the slider's side less
    // 4, for width and height separately: 10 gives 6, and a width of 4 gives 0 while the height of
    // 30 still gives 14.
    const struct { int w, h; juce::Rectangle<int> button; } sizes[] = {
        { 100, 76, { 2, 2, 14, 14 } }, { 10, 10, { 2, 2, 6, 6 } }, { 4, 30, { 2, 2, 0, 14 } },
    };

    for (const auto& c : sizes)
    {
        slider.setSize (c.w, c.h);
        EXPECT_EQ (slider.getRangeButton().getBounds(), c.button) << c.w << " x " << c.h;
    }

    EXPECT_FLOAT_EQ (slider.getRangeButton().getIconAlpha(), 0.0f) << "hidden while the mouse is elsewhere";

    slider.setBounds (0, 0, 100, 76);
    // A hand-made release of a single click without drag or modifiers, delivered straight to the
    // button, so no window or real mouse is needed.
    slider.getRangeButton().mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &slider.getRangeButton(), &slider.getRangeButton(), juce::Time::getCurrentTime(), {},
                                       juce::Time::getCurrentTime(), 1, false });

    auto* editor = slider.getRangeComponent();
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->isTemporary());
    EXPECT_EQ (editor->getParentComponent(), &parent);
    // Both have the same parent and so the same coordinates; equal bounds mean that the editor
    // covers the slider exactly.
    EXPECT_EQ (editor->getBounds(), slider.getBounds());
}

TEST (ParameterSlider, TheIconsKeepTheirOutlines)
{
    // The range arrow and the unscaled mark, each filled in white into a square, side by side.
    struct IconSheet : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::black);
            g.setColour (juce::Colours::white);

            const ParameterSlider::ParameterIcons icons;
            // The sheet of 92 by 48 leaves 84 by 40. The first icon takes 40 by 40 and the gap 8;
            // the second gets the remaining 36 by 40, because removeFromLeft stops at what is
            // left.
            auto area = getLocalBounds().toFloat().reduced (4.0f);

            for (const auto* name : { "range", "unscaled" })
            {
                auto p = icons.createPath (name);
                EXPECT_FALSE (p.isEmpty()) << name;
                kobu::PathFactory::scalePath (p, area.removeFromLeft (area.getHeight()));
                g.fillPath (p);
                area.removeFromLeft (8.0f);
            }
        }
    };

    IconSheet sheet;
    sheet.setSize (92, 48);
    EXPECT_MATCHES_REFERENCE_IMAGES (sheet, "parameter-slider-icons");

    EXPECT_TRUE (ParameterSlider::ParameterIcons().createPath ("none").isEmpty()) << "an unknown name";
}

TEST (ParameterSlider, AGoneNodeLeavesAnEmptySlider)
{
    boxtest::ChainNetwork net;
    kobu::PooledUIUpdater updater;
    // Held by a reference-counted pointer outside any chain, so that clearing it below can end the
    // node while the slider lives on.
    auto node = net.makeNode ("gone", 2, {}, false);

    ParameterSlider slider (node.get(), 1, &updater);
    EXPECT_EQ (slider.getName(), "P1");

    // The slider must not keep the node alive: both getters turn null once this reference is
    // dropped, and everything after this point runs without a node.
    node = nullptr;
    ASSERT_EQ (slider.getNode(), nullptr);
    ASSERT_EQ (slider.getParameter(), nullptr);

    EXPECT_EQ (slider.getTextFromValue (0.5), "Empty");
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("0.5"), 0.0);
    slider.setValue (0.3, juce::sendNotificationSync);   // writes nothing
    // Called by hand, as no tree change will prompt it any more. Without a node there is no
    // connection, so the slider counts as enabled.
    slider.checkEnabledState();
    EXPECT_FALSE (slider.isConnected());
    EXPECT_TRUE (slider.isEnabled());

    juce::Image image (juce::Image::ARGB, 100, 76, true);
    juce::Graphics g (image);
    slider.setBounds (0, 0, 100, 76);
    slider.paintEntireComponent (g, false);   // no knob, no crash
}

} // namespace vantra
