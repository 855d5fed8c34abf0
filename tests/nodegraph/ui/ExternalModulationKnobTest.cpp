// A container knob whose root parameter takes modulation from the hosting module: the sticker
// reads the network's modulation record (slot, mode and the slot's colour) and the knob goes
// into external-modulation mode for that slot, and back when the mode is switched off.

#include "../network/NetworkModelHelpers.h"

#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/ui/KobuModulationColours.h"
#include "nodegraph/ui/MacroParameterSlider.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vantra
{

using namespace modeltest;

namespace
{
    // Root parameters: A is not modulated, B takes "Gain" through its connection to "target".
    const char* modulatedKnobNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="A" MinValue="0.0" MaxValue="1.0" Value="0.0"/>
      <Parameter ID="B" MinValue="0.0" MaxValue="1.0" Value="0.5" ExternalModulation="Gain" ModColour="2">
        <Connections><Connection NodeId="target" ParameterId="Value"/></Connections>
      </Parameter>
    </Parameters>
    <Nodes>
      <Node ID="target" FactoryPath="math.mul"/>
    </Nodes>
  </Node>
</Network>)";
} // namespace

// Builds two knobs on one network, one on an unmodulated and one on a modulated parameter, then
// edits the parameter's tree and waits for the change to arrive. Reading both knobs from the same
// network shows that the slot belongs to the parameter and not to the network as a whole.
TEST (ExternalModulationKnob, TheKnobTakesTheSlotOfTheNetworksRecordAndFollowsItsChanges)
{
    // Declared before the network and the knobs, so it is destroyed after them.
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (modulatedKnobNetwork), nullptr);
    auto* root = network.getRootNode();
    ASSERT_NE (root, nullptr);
    // A slot is not a parameter index: B is parameter 1, yet it holds slot 0, as A takes none.
    ASSERT_EQ (network.getModulationProperties().getProperties().getSlot (1), 0);

    // The second argument is the parameter index, 0 for A and 1 for B. The knobs are declared
    // after the network so that they go before it.
    MacroParameterSlider plain (root, 0), modulated (root, 1);

    EXPECT_EQ (plain.getSticker().mode, 0);
    // -1 stands for no slot, since 0 is a valid one.
    EXPECT_EQ (plain.getSlider().getExternalModulationIndex(), -1);

    EXPECT_EQ (modulated.getSticker().mode, 2);
    EXPECT_EQ (modulated.getSticker().slot, 0);
    EXPECT_FALSE (modulated.getSticker().warning);
    EXPECT_EQ (modulated.getSticker().colour, kobu::KobuModulationColours::getColour (2));
    EXPECT_EQ (modulated.getSlider().getExternalModulationIndex(), 0);
    // Slot and query are separate: the knob has index 0 here although its query is null.
    EXPECT_EQ (modulated.getSlider().getModulationQueryFunction(), nullptr) << "no module hosts the network";

    // A new colour reaches the record, and the sticker shows it.
    auto b = root->getValueTree().getChildWithName ("Parameters").getChild (1);
    // The write goes straight to the parameter's tree, without an undo manager, and touches
    // neither the knob nor the sticker.
    b.setProperty ("ModColour", 5, nullptr);
    // The condition is polled while messages run, so the test holds even when the update arrives
    // asynchronously.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the sticker's colour",
                                                  [&] { return modulated.getSticker().colour == kobu::KobuModulationColours::getColour (5); }));

    // Switched off, the knob leaves external-modulation mode.
    b.setProperty ("ExternalModulation", "Disabled", nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("normal mode", [&] { return modulated.getSlider().getExternalModulationIndex() == -1; }));
    // Read without a second wait: once the knob has dropped its slot, the sticker has to be back
    // at mode 0 as well.
    EXPECT_EQ (modulated.getSticker().mode, 0);
    EXPECT_FALSE (modulated.getSlider().isExternallyModulated());
}

// Drives the knob's timer callback by hand and reads the slider's properties, where the query's
// report ends up. No message loop runs, so the number of calls to the query is exact.
TEST (ExternalModulationKnob, WithAQueryTheKnobShowsWhatTheModuleReports)
{
    // Reports the range and value it is asked with, and how often it was asked.
    struct Query : public kobu::ModulationDisplayValue::QueryFunction
    {
        bool dragModulationIntensities (kobu::Processor*, bool, float) override    { return false; }

        kobu::ModulationDisplayValue getModulationDisplayValue (kobu::Processor*, juce::NormalisableRange<double> range, double value) const override
        {
            // Counts inside a const method, which is why the counter is mutable.
            ++numCalls;
            kobu::ModulationDisplayValue d;
            d.valueNormalized = range.convertTo0to1 (value);
            // Differs from the normalised value (0.5 for B), so a mix-up of the two properties
            // would show.
            d.scaledValue = 0.25;
            // Hands the asked range back unchanged, which lets the test see that the knob passed
            // B's own range, 0 to 1.
            d.modMinValue = range.start;
            d.modMaxValue = range.end;
            d.modulationActive = true;
            return d;
        }

        mutable int numCalls = 0;
    };

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (modulatedKnobNetwork), nullptr);
    MacroParameterSlider knob (network.getRootNode(), 1);
    auto& slider = knob.getSlider();

    // The test's own reference keeps the query alive whatever the slider does with its reference,
    // so the counter can be read later.
    juce::ReferenceCountedObjectPtr<Query> query (new Query());
    slider.setExternalModulation (0, query.get(), nullptr);
    ASSERT_EQ (slider.getModulationQueryFunction(), query.get());

    // Asks the query once: B's value 0.5 in the range 0 to 1 gives a normalised 0.5.
    slider.timerCallback();
    const auto& p = slider.getProperties();
    EXPECT_TRUE ((bool) p["modulationActive"]);
    EXPECT_DOUBLE_EQ ((double) p["valueNormalized"], 0.5);
    EXPECT_DOUBLE_EQ ((double) p["scaledValue"], 0.25);
    EXPECT_DOUBLE_EQ ((double) p["modMinValue"], 0.0);
    EXPECT_DOUBLE_EQ ((double) p["modMaxValue"], 1.0);
    EXPECT_FLOAT_EQ (slider.getChangeRingAlpha(), 0.0f) << "the module's report takes the place of the change ring";

    // The same report again is not written again; no slot drops the query.
    slider.getProperties().set ("scaledValue", 9.0);
    // The 9.0 set just before is a marker. Writing the report again would bring back 0.25, so a
    // surviving 9.0 together with a second call shows that the knob asked, compared and left the
    // properties alone.
    slider.timerCallback();
    // Two callbacks make two calls, so setting the modulation does not ask the query itself.
    EXPECT_EQ (query->numCalls, 2);
    EXPECT_DOUBLE_EQ ((double) slider.getProperties()["scaledValue"], 9.0);

    // The query is passed along with slot -1 on purpose: the null result then comes from the
    // missing slot and not from a null argument.
    slider.setExternalModulation (-1, query.get(), nullptr);
    EXPECT_EQ (slider.getModulationQueryFunction(), nullptr);
    EXPECT_FALSE (slider.isExternallyModulated());
}

// Sends hand-made mouse events to the knob and compares what the query recorded with the distance
// dragged. The slider's value and the stored parameter value are both watched, as either could
// move.
TEST (ExternalModulationKnob, ACtrlDragDragsTheModulationIntensitiesAndLeavesTheKnob)
{
    // Keeps every call of the gesture.
    struct Query : public kobu::ModulationDisplayValue::QueryFunction
    {
        bool dragModulationIntensities (kobu::Processor*, bool start, float delta) override
        {
            calls.push_back ({ start, delta });
            // Reports the gesture as handled.
            return true;
        }

        kobu::ModulationDisplayValue getModulationDisplayValue (kobu::Processor*, juce::NormalisableRange<double>, double) const override
        {
            return {};
        }

        // One entry per call: the start flag, then the delta.
        std::vector<std::pair<bool, float>> calls;
    };

    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (parseNetwork (modulatedKnobNetwork), nullptr);
    MacroParameterSlider knob (network.getRootNode(), 1);
    auto& slider = knob.getSlider();
    // The width matters, because the deltas are shares of it: 25 pixels of 100 give 0.25. The
    // press at (50, 30) is the centre.
    slider.setBounds (0, 0, 100, 60);

    // Builds an event at "now" for a press that began at "down", so the drag distance is their
    // difference. The last argument marks the mouse as dragged only if the two differ.
    const auto eventAt = [&slider] (juce::Point<float> down, juce::Point<float> now, juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &slider, &slider, juce::Time::getCurrentTime(),
                                 down, juce::Time::getCurrentTime(), 1, now != down);
    };

    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> down (50.0f, 30.0f);

    // Without a query (no external modulation) a ctrl press reaches nothing but the knob.
    slider.mouseDown (eventAt (down, down, ctrl));
    // Nothing is compared for this pair; it only has to run through while the query is null.
    slider.mouseUp (eventAt (down, down, ctrl));

    juce::ReferenceCountedObjectPtr<Query> query (new Query());
    slider.setExternalModulation (0, query.get(), nullptr);
    const auto valueBefore = slider.getValue();
    const auto storedBefore = (double) network.getNodeWithId ("n")->getValueTree().getChildWithName ("Parameters").getChild (1)["Value"];

    // The expected delta is (dx - dy) / 100, as y grows downwards: dx -20 and dy 30 give -50 / 100
    // = -0.5. A dx of 10.4 gives 0.1 and not 0.104, so whole pixels count.
    struct Case { float dx, dy, expected; };

    // Right and up raise the intensity, by the share of the knob's width (100).
    const Case cases[] = { { 25.0f, 0.0f, 0.25f }, { 0.0f, -10.0f, 0.1f }, { -20.0f, 30.0f, -0.5f }, { 10.4f, 0.0f, 0.1f } };

    for (const auto& c : cases)
    {
        // Cleared for each case, so the size checked below belongs to one gesture.
        query->calls.clear();
        slider.mouseDown (eventAt (down, down, ctrl));
        slider.mouseDrag (eventAt (down, down + juce::Point<float> (c.dx, c.dy), ctrl));
        slider.mouseUp (eventAt (down, down + juce::Point<float> (c.dx, c.dy), ctrl));

        // Three mouse events make two calls: a start with delta 0, then one with the whole
        // distance.
        ASSERT_EQ (query->calls.size(), 2u) << c.dx << ", " << c.dy;
        EXPECT_TRUE (query->calls[0].first);
        EXPECT_EQ (query->calls[0].second, 0.0f);
        EXPECT_FALSE (query->calls[1].first);
        EXPECT_NEAR (query->calls[1].second, c.expected, 1.0e-6f) << c.dx << ", " << c.dy;
    }

    EXPECT_EQ (slider.getValue(), valueBefore) << "the knob moved under the gesture";
    EXPECT_EQ ((double) network.getNodeWithId ("n")->getValueTree().getChildWithName ("Parameters").getChild (1)["Value"], storedBefore);

    // Without ctrl the query hears nothing.
    query->calls.clear();
    // Comes after the value checks, since a plain left drag is free to move the knob.
    slider.mouseDown (eventAt (down, down, juce::ModifierKeys::leftButtonModifier));
    slider.mouseDrag (eventAt (down, down + juce::Point<float> (10.0f, 0.0f), juce::ModifierKeys::leftButtonModifier));
    slider.mouseUp (eventAt (down, down + juce::Point<float> (10.0f, 0.0f), juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (query->calls.empty());
}

} // namespace vantra
