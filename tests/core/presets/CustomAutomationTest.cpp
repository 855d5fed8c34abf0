/*
 * Checks automation slots built from JSON descriptions, and the preset handler's list of them. A
 * value set on a slot is sanitised, limited and snapped, then passed to the slot's connections,
 * which lead to module parameters or to other slots, unless the notification type or a filter
 * stops it. A connection that cannot be resolved throws a juce::String while the list is built,
 * whereas a missing ID or connection list is noted in the slot's errorText. Slots refer to each
 * other by ID within one list, so the order of the descriptions matters.
 */
#include "PresetTestHelpers.h"

namespace kobu::test
{

using CustomAutomationData = MainController::UserPresetHandler::CustomAutomationData;

class CustomAutomationTest : public PresetTest
{
protected:
    CustomAutomationData::Ptr makeSlot (const juce::String& json)
    {
        // One description is wrapped into an array because lists are what gets built. The slot
        // outlives the local list, since the Ptr keeps it alive.
        auto list = makeSlots ("[" + json + "]");
        return list.getFirst();
    }

    /** The error text of a description array, or empty when it builds. */
    juce::String buildError (const juce::String& json)
    {
        try
        {
            makeSlots (json);
        }
        catch (const juce::String& e)
        {
            return e;
        }

        return {};
    }
};

TEST_F (CustomAutomationTest, ValuesAreSanitisedLimitedAndSnapped)
{
    auto slot = makeSlot (R"({ "ID": "Steps", "min": 0, "max": 1, "stepSize": 0.25, "connections": [] })");

    struct Case { float input; float expected; };

    // With a step of 0.25, 0.3 is 1.2 steps and snaps to 1 (0.25), while 0.4 is 1.6 steps and
    // snaps to 2 (0.5). Finite values out of range stop at the limits, but infinity counts as no
    // valid number and becomes 0, not the maximum.
    const Case cases[] =
    {
        { 0.3f, 0.25f },
        { 0.4f, 0.5f },
        { 2.0f, 1.0f },
        { -3.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { std::numeric_limits<float>::denorm_min(), 0.0f },
    };

    for (const auto& c : cases)
    {
        slot->setValue (c.input, dispatch::dispatchSync);
        EXPECT_FLOAT_EQ (slot->getLastValue(), c.expected) << c.input;
        EXPECT_FLOAT_EQ ((float) (double) slot->getArgs()[1], c.expected);
        EXPECT_FLOAT_EQ (slot->getValueSource().getValue(), c.expected);
    }
}

TEST_F (CustomAutomationTest, DescriptionSetsRangeSkewDefaultAndTexts)
{
    auto centred = makeSlot (R"({ "ID": "A", "min": 0, "max": 10, "middlePosition": 5, "connections": [] })");
    EXPECT_FLOAT_EQ (centred->range.skew, 1.0f);

    auto skewed = makeSlot (R"({ "ID": "B", "min": 20, "max": 20000, "middlePosition": 1000, "mode": "Frequency", "connections": [] })");
    // The middle position is what 0.5 maps to: 1000 here, where a linear range would give 10010.
    // The tolerance takes up float rounding in the skew.
    EXPECT_NEAR (skewed->range.convertFrom0to1 (0.5f), 1000.0f, 0.5f);
    EXPECT_EQ (skewed->converter.modeName, "Frequency");

    auto clamped = makeSlot (R"({ "ID": "C", "min": -1, "max": 1, "defaultValue": 7, "connections": [] })");
    EXPECT_FLOAT_EQ (clamped->defaultValue, 1.0f);

    auto missing = makeSlot (R"({ "ID": "D", "min": 2, "max": 4, "connections": [] })");
    EXPECT_FLOAT_EQ (missing->defaultValue, 2.0f);

    // A script can hand over a default that is no finite number (1.0 / 0.0): it counts as 0,
    // inside the range, not as the range's start.
    for (const auto bad : { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN() })
    {
        // Built by hand, since JSON has no way to write infinity or NaN.
        auto* o = new juce::DynamicObject();
        o->setProperty ("ID", "Wide");
        o->setProperty ("min", -1.0);
        o->setProperty ("max", 1.0);
        o->setProperty ("defaultValue", bad);
        o->setProperty ("connections", juce::Array<juce::var>());

        auto list = CustomAutomationData::createList (&mc, juce::var (juce::Array<juce::var> { juce::var (o) }));
        ASSERT_EQ (list.size(), 1);
        EXPECT_FLOAT_EQ (list.getFirst()->defaultValue, 0.0f) << bad;
    }

    auto items = makeSlot (R"({ "ID": "E", "options": [ "Off", "On" ], "allowHostAutomation": false, "connections": [] })");
    EXPECT_EQ (items->converter.items, juce::StringArray ("Off", "On"));
    EXPECT_FALSE (items->allowHostAutomation);
    EXPECT_TRUE (items->allowMidiAutomation);

    // Both the ID and the connections are missing here, and the ID is what gets reported.
    auto noId = makeSlot (R"({ "min": 0 })");
    EXPECT_EQ (noId->errorText, "No ID");

    auto noConnections = makeSlot (R"({ "ID": "F" })");
    EXPECT_EQ (noConnections->errorText, "No connections");
}

TEST_F (CustomAutomationTest, UnresolvableConnectionsRefuseTheWholeList)
{
    // B exists but comes after A. Slots are built in order, so a connection can refer just to
    // slots already in the list; the next test puts Gain ahead of Macro for that reason.
    EXPECT_EQ (buildError (R"([ { "ID": "A", "connections": [ { "automationId": "B" } ] },
                               { "ID": "B", "connections": [] } ])"),
               "Can't find automation ID for meta automation: B");

    EXPECT_EQ (buildError (R"([ { "ID": "A", "connections": [ { "processorId": "Sine", "parameterId": "Nothing" } ] } ])"),
               "Can't find processor / parameter with ID Sine.Nothing");

    // Just the start and the key are compared, so the exact layout of the quoted JSON stays open.
    const auto error = buildError (R"([ { "ID": "A", "connections": [ { "x": 1 } ] } ])");
    EXPECT_TRUE (error.startsWith ("unknown target type: ")) << error;
    EXPECT_TRUE (error.contains ("\"x\"")) << error;
}

TEST_F (CustomAutomationTest, ConnectionsPassValuesOnUnlessTheTypeSendsNothing)
{
    auto list = makeSlots (R"([ { "ID": "Gain", "connections": [ { "processorId": "Sine", "parameterId": "Gain" } ] },
                               { "ID": "Macro", "connections": [ { "automationId": "Gain" } ] } ])");
    ASSERT_EQ (list.size(), 2);

    // Taken once, past the size check: an indexed read of the list may give null, which the
    // optimiser's null-dereference warning reports wherever it inlines one.
    auto& gain = *list.getObjectPointerUnchecked (0);
    auto& macro = *list.getObjectPointerUnchecked (1);

    sine->setAttribute (ModulatorSynth::Gain, 0.25f, dispatch::dontDispatch);

    // With dontDispatch the slot takes the value but passes nothing on, so the sine keeps 0.25.
    macro.setValue (0.75f, dispatch::dontDispatch);
    EXPECT_FLOAT_EQ (macro.getLastValue(), 0.75f);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.25f);

    // The value travels two steps, from Macro to Gain and from there to the sine's parameter.
    macro.setValue (0.5f, dispatch::dispatchSync);
    EXPECT_FLOAT_EQ (gain.getLastValue(), 0.5f);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.5f);

    // A filter that accepts nothing.
    gain.setValue (0.9f, dispatch::dispatchSync, [] (auto*) { return false; });
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.5f);

    ASSERT_EQ (gain.connections.size(), 1);
    ASSERT_EQ (macro.connections.size(), 1);
    EXPECT_EQ (gain.connections.getObjectPointerUnchecked (0)->getDisplayString(), "Sine::Gain");
    EXPECT_EQ (macro.connections.getObjectPointerUnchecked (0)->getDisplayString(), "Automation: Gain");
    // A slot counts as a meta parameter when it drives another slot instead of a module parameter.
    EXPECT_TRUE (macro.isMetaParameter());
    EXPECT_FALSE (gain.isMetaParameter());
}

TEST_F (CustomAutomationTest, SlotStartsWithItsFirstConnectionsValue)
{
    // Set before the slot is built, as the slot takes its starting value from the connected
    // parameter at that time.
    sine->setAttribute (ModulatorSynth::Gain, 0.3f, dispatch::dontDispatch);
    auto slot = makeSlot (R"({ "ID": "Gain", "connections": [ { "processorId": "Sine", "parameterId": "Gain" } ] })");
    EXPECT_FLOAT_EQ (slot->getLastValue(), 0.3f);

    // A deleted module leaves a connection that drives nothing.
    root->getHandler()->remove (sine, true);
    sine = nullptr;

    ASSERT_EQ (slot->connections.size(), 1);
    auto* connection = slot->connections.getObjectPointerUnchecked (0);
    EXPECT_FALSE (connection->isValid());
    EXPECT_EQ (connection->getDisplayString(), "Dangling connection");
    slot->setValue (0.6f, dispatch::dispatchSync);
    EXPECT_FLOAT_EQ (slot->getLastValue(), 0.6f);
}

TEST_F (CustomAutomationTest, HandlerListIsReplacedAsAWholeAndAnnounced)
{
    struct Counter
    {
        int n = 0;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Counter)
    };

    Counter announcements;
    presets().customAutomationChanged.addListener (announcements, [] (Counter& c, bool) { ++c.n; }, false);

    presets().setCustomAutomationData (makeSlots (R"([ { "ID": "A", "connections": [] }, { "ID": "B", "connections": [] } ])"));

    // One call with two slots is announced once, not once per slot, and adding the listener did
    // not count either.
    EXPECT_EQ (announcements.n, 1);
    EXPECT_EQ (presets().getNumCustomAutomationData(), 2);
    EXPECT_EQ (presets().getCustomAutomationIndex ("B"), 1);
    EXPECT_EQ (presets().getCustomAutomationIndex ("C"), -1);
    // B is at index 1 and the list has two slots, so index 2 on the next line is refused with
    // false.
    EXPECT_TRUE (presets().setCustomAutomationValue (1, 0.5f, dispatch::dispatchSync));
    EXPECT_FALSE (presets().setCustomAutomationValue (2, 0.5f, dispatch::dispatchSync));
    EXPECT_FLOAT_EQ (presets().getCustomAutomationData ("B")->getLastValue(), 0.5f);

    // The counter is a local of this test, so it is taken off first and the emptying of the list
    // below does not reach it.
    presets().customAutomationChanged.removeListener (announcements);
    presets().setCustomAutomationData ({});
}

} // namespace kobu::test
