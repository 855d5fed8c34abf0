// The host parameters that the front interface's controls become: their ranges, steps and
// texts, their order and groups in the host's list, and the values that go between host and
// control in both directions without an echo.

#include "ScriptedParameterTestHelpers.h"

#include "core/presets/CustomAutomationData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kobu::test
{

// Gives each test its own processor with the helpers' default interface. Tests act as the host
// through parameter() and as the interface through content() or setAttribute(), then compare both
// sides.
class ScriptedControlParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fp = makeProcessor (scriptedParameterTest::makeTree());
        interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
        // A fatal failure in SetUp() skips the test body, so the tests can use the interface
        // pointer without checking it.
        ASSERT_NE (interface, nullptr);
        ASSERT_TRUE (interface->isCompiledOK());
        controlThreads = scriptedParameterTest::recordControlThreads (*fp);
    }

    void TearDown() override
    {
        // Covers every parameter, so a test need not undo its listen(); removing a listener that
        // was not added does nothing. It must happen while fp is alive, since the parameters go
        // with it.
        for (auto* p : fp->getParameters())
            p->removeListener (&hostSide);

        fp.reset();
        dispatchPendingMessages();
    }

    ScriptedControlAudioParameter& parameter (const juce::String& id) { return scriptedParameterTest::findParameter (*fp, id); }

    void listen (ScriptedControlAudioParameter& p)  { p.addListener (&hostSide); }

    ScriptingApi::Content& content()                { return *interface->getScriptingContent(); }
    // The component's index is also its attribute index on the interface processor, which is how
    // the tests pass it to setAttribute().
    int indexOf (const char* name)                  { return content().getComponentIndex (juce::Identifier (name)); }

    /** Makes the change, then waits until the component's change message has been delivered. */
    void changeAndWait (const char* name, const std::function<void()>& change)
    {
        struct Follower : public SafeChangeListener
        {
            void changeListenerCallback (SafeChangeBroadcaster*) override  { ++calls; }
            int calls = 0;
        };

        Follower follower;
        auto* c = content().getComponent (name);
        // Subscribed before the change runs, so that even a message delivered at once is counted.
        // The name must belong to an existing component, as the pointer is used unchecked.
        c->addChangeListener (&follower);
        change();
        // EXPECT rather than ASSERT: after a timeout the function must still go on to remove the
        // follower, which is a local.
        EXPECT_TRUE (runMessageLoopUntil ("the change message of the component", [&] { return follower.calls > 0; }));
        c->removeChangeListener (&follower);
    }

    /** What the host learns: the values it is told. */
    struct HostSide : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override     { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override              {}

        // Normalised values, 0 to 1, one entry per call in the order told. The parameter's index
        // is dropped, so a test should listen to one parameter only.
        std::vector<float> values;
    };

    std::unique_ptr<FrontendProcessor> fp;
    // Not owned: it points into fp and dangles once fp is reset.
    JavascriptMidiProcessor* interface = nullptr;
    HostSide hostSide;
    std::shared_ptr<scriptedParameterTest::ControlThreads> controlThreads;
};

TEST_F (ScriptedControlParameters, RangesStepsAndTextsFollowTheComponentKind)
{
    auto& freq = parameter ("Freq");
    // The skew that puts 1000 at the middle of 20 to 20000: (1000 - 20) / (20000 - 20) = 980 /
    // 19980 = 0.049, and log (0.5) / log (0.049) is about 0.23. Raising 0.049 to that power gives
    // 0.5, the value expected for 1000 below.
    const auto expectedSkew = std::log (0.5) / std::log (980.0 / 19980.0);

    EXPECT_NEAR (freq.getParameterRange().skew, expectedSkew, 1.0e-5);
    // Dispatched synchronously, so the parameter can be read on the next line without running the
    // message loop.
    interface->setAttribute (indexOf ("Freq"), 1000.0f, dispatch::dispatchSync);
    EXPECT_NEAR (freq.getValue(), 0.5f, 1.0e-5f);
    EXPECT_EQ (freq.getLabel(), "Hz");
    EXPECT_EQ (freq.getNumSteps(), 0x7FFFFFFF) << "a step size of 0 is continuous";

    struct Case { const char* id; int steps; float normalised; const char* text; };

    // A slider's step count is its range divided by the step size, 10 / 1 = 10, not its 11
    // positions. The two Switch rows pin the threshold: exactly 0.5 is still off, anything tested
    // above it is on.
    const Case cases[] = {
        { "Amount", 10, 0.5f, "5" },        // 0 ... 10 in steps of 1: as the window's slider shows it
        { "Switch", 2, 0.5f, "Off" },
        { "Switch", 2, 0.51f, "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (parameter (c.id).getNumSteps(), c.steps);
        EXPECT_EQ (parameter (c.id).getText (c.normalised, 100), c.text);
    }

    EXPECT_EQ (parameter ("Switch").getName (100), "Power") << "the plug-in parameter name wins";
    EXPECT_EQ (freq.getName (100), "Freq") << "without one, the component's name";
    EXPECT_EQ (parameter ("Switch").getParameterType(), 2);

    // A middle outside the range keeps the skew at 1.
    EXPECT_FLOAT_EQ (parameter ("Amount").getParameterRange().skew, 1.0f);
}

TEST_F (ScriptedControlParameters, ControlsMarkedAsParametersReachTheHostGroupedInOrder)
{
    juce::StringArray ids;

    // The host's list holds base class pointers, and the ID is only known to the derived class,
    // hence the cast.
    for (auto* p : fp->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.add (withId->getParameterID());

    // "Freq" and "Amount" share a group, which stands where its first parameter came; the
    // label and the unmarked slider are no parameters.
    EXPECT_EQ (ids, juce::StringArray ({ "Freq", "Amount", "Switch" }));

    const auto& groups = fp->getParameterTree();
    // Fatal, because the next lines index the first subgroup. The false keeps the search to the
    // top level; of the three parameters two are in "Tone", so "Switch" stands outside any group.
    ASSERT_EQ (groups.getSubgroups (false).size(), 1);
    EXPECT_EQ (groups.getSubgroups (false)[0]->getName(), "Tone");
    EXPECT_EQ (groups.getSubgroups (false)[0]->getParameters (false).size(), 2);

    // Each parameter's own index must match its place in the host's list.
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ (parameter (ids[i]).getParameterListIndex(), i);
}

TEST_F (ScriptedControlParameters, AHostValueReachesTheControlAndIsNotEchoed)
{
    auto& amount = parameter ("Amount");
    listen (amount);
    // The callback may have run before this point, so the test compares against a starting count
    // and not against zero.
    const auto runsBefore = interface->getNumControlCallbackRuns();

    // 0.52 of the range 0 to 10 is 5.2, which snaps to 5, so the parameter then reads back 0.5 and
    // not 0.52.
    changeAndWait ("Amount", [&] { amount.setValue (0.52f); });    // snapped to the step: 5

    EXPECT_FLOAT_EQ ((float) (double) content().getComponentValue ("Amount"), 5.0f);
    EXPECT_FLOAT_EQ (amount.getValue(), 0.5f);
    EXPECT_TRUE (runMessageLoopUntil ("the control callback to run", [&]
    {
        return interface->getNumControlCallbackRuns() > runsBefore;
    }));

    // An echo could still be waiting as a message; without this the empty check could pass too
    // early.
    dispatchPendingMessages();
    EXPECT_TRUE (hostSide.values.empty()) << "the host is not told its own value";

    // The same value again runs no callback.
    const auto runsAfter = interface->getNumControlCallbackRuns();
    // 0.5 is 5 on the control, the value it already has.
    amount.setValue (0.5f);
    dispatchPendingMessages();
    EXPECT_EQ (interface->getNumControlCallbackRuns(), runsAfter);
}

TEST_F (ScriptedControlParameters, AControlChangeReachesTheHostOnce)
{
    auto& freq = parameter ("Freq");
    listen (freq);

    // As the knob's widget sets it, twice with the same value.
    interface->setAttribute (indexOf ("Freq"), 1000.0f, dispatch::dispatchSync);
    // Equal to the value just set, so the host must still have only one entry after the messages
    // are delivered.
    interface->setAttribute (indexOf ("Freq"), 1000.0f, dispatch::dispatchSync);
    dispatchPendingMessages();

    ASSERT_EQ (hostSide.values.size(), 1u);
    EXPECT_NEAR (hostSide.values[0], 0.5f, 1.0e-5f);

    // As a script sets it (or a restored state): the component's change message tells it.
    changeAndWait ("Freq", [this] { content().getComponent ("Freq")->setValue (20000.0); });
    // Drains the queue once more, so that a second notification for the same change would show up
    // in the size check.
    dispatchPendingMessages();
    ASSERT_EQ (hostSide.values.size(), 2u);
    EXPECT_FLOAT_EQ (hostSide.values[1], 1.0f);
}

TEST_F (ScriptedControlParameters, TypedTextsLandNormalised)
{
    struct Case { const char* id; const char* text; float normalised; };

    // Texts are in the control's own units and come back normalised: "1000" goes through the skew
    // to 0.5. "2.5" gives 0.25 although Amount moves in steps of 1, so the conversion itself does
    // not snap. A text the switch does not know counts as off.
    const Case cases[] = {
        { "Freq", "1000", 0.5f },
        { "Freq", "20000", 1.0f },
        { "Amount", "2.5", 0.25f },
        { "Amount", "50", 1.0f },       // beyond the range: its end
        { "Switch", "On", 1.0f },
        { "Switch", "Maybe", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.text);
        EXPECT_NEAR (parameter (c.id).getValueForText (c.text), c.normalised, 1.0e-5f);
    }

    // What a host types goes round through setValue() to the control's own value.
    auto& amount = parameter ("Amount");
    // "7" becomes 0.7 and setValue() turns it back into 7. The control is read straight after,
    // with no message loop run, so the value must be stored before setValue() returns.
    amount.setValue (amount.getValueForText ("7"));
    EXPECT_FLOAT_EQ ((float) (double) content().getComponentValue ("Amount"), 7.0f);
}

TEST (CustomAutomationParameterTexts, ATypedTextLandsNormalised)
{
    auto fp = makeProcessor();
    auto& presets = fp->getUserPresetHandler();

    presets.setCustomDataModel (std::make_unique<MainController::UserPresetHandler::CustomStateManager> (presets));
    // One slot from 0 to 10 without connections, so only the text conversion is at work: "5" is 5
    // / 10 = 0.5.
    presets.setCustomAutomationData (MainController::UserPresetHandler::CustomAutomationData::createList (fp.get(),
        juce::JSON::parse (R"([{ "ID": "Drive", "min": 0, "max": 10, "connections": [] }])")));

    auto parameters = CustomAutomationParameter::createForAllSlots (*fp);
    ASSERT_EQ (parameters.size(), 1u);
    EXPECT_FLOAT_EQ (parameters[0]->getValueForText ("5"), 0.5f);
    EXPECT_FLOAT_EQ (parameters[0]->getValueForText ("10"), 1.0f);

    // Taken down in the reverse order of the setup: the parameters made from the slots, then the
    // slot data, then the model, all while fp still exists.
    parameters.clear();
    presets.setCustomAutomationData ({});
    presets.setCustomDataModel (nullptr);
}

TEST (ScriptedControlParameterKinds, ComboBoxesRadioButtonsAndPanelsReachTheHostAsTheirKindSays)
{
    // The &#10; entities are XML line breaks that separate the items inside the attribute; a plain
    // line break there would be read as a space under XML's rules.
    const auto description = juce::String (R"(<UIData>
  <ContentProperties DeviceType="Desktop">
    <Component type="ScriptComboBox" id="Mode" x="0" y="0" items="Soft&#10;Medium&#10;Hard" isPluginParameter="1"/>
    <Component type="ScriptButton" id="RadioA" x="0" y="50" radioGroup="3" isPluginParameter="1"/>
    <Component type="ScriptButton" id="Plain" x="0" y="100" isPluginParameter="1"/>
    <Component type="ScriptPanel" id="Pad" x="0" y="150" min="0" max="8" stepSize="2" isPluginParameter="1"/>
  </ContentProperties>
</UIData>)");

    auto fp = makeProcessor (scriptedParameterTest::makeTree (scriptedParameterTest::getScript(), description));
    ASSERT_NE (fp, nullptr);

    // Three items make three steps, and a value just short of the top, 0.99, already shows the
    // last item.
    auto& mode = scriptedParameterTest::findParameter (*fp, "Mode");
    EXPECT_EQ (mode.getNumSteps(), 3);
    EXPECT_EQ (mode.getText (0.99f, 100), "Hard");
    EXPECT_EQ (mode.getText (0.0f, 100), "Soft");
    EXPECT_FALSE (mode.isMetaParameter());

    EXPECT_TRUE (scriptedParameterTest::findParameter (*fp, "RadioA").isMetaParameter()) << "a radio button changes others";
    EXPECT_FALSE (scriptedParameterTest::findParameter (*fp, "Plain").isMetaParameter());
    EXPECT_EQ (scriptedParameterTest::findParameter (*fp, "Plain").getNumSteps(), 2);

    // The panel counts steps as a slider does: (8 - 0) / 2 = 4.
    auto& pad = scriptedParameterTest::findParameter (*fp, "Pad");
    EXPECT_EQ (pad.getNumSteps(), 4);
    EXPECT_EQ (pad.getLabel(), "");

    // The mode and pad references point into fp and must not be used after this.
    fp.reset();
    dispatchPendingMessages();
}

} // namespace kobu::test
