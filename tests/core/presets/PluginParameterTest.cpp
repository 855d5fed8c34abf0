/*
 * Checks how values travel between a custom automation slot and the plugin parameter that shows
 * the slot to the host. Each test starts from the same four slots, and most move a value at one
 * end (the parameter, the slot, a knob or a MIDI controller) and read it at the other, with a
 * recording listener in the place of the host. Some notifications arrive within the call, others
 * only when the message queue runs, so the point at which dispatchPendingMessages() is called is
 * part of what is tested.
 */
#include "PresetTestHelpers.h"

#include "plugin/PluginParameters.h"

namespace kobu::test
{

/** Four slots with the custom data model: "Level" (0 ... 1 in quarters, driving the sine's
    gain), "Hidden" (no host automation), "Mode" (two options) and "Meta" (driving "Level").
*/
class PluginParameterTest : public PresetTest
{
protected:
    void SetUp() override
    {
        PresetTest::SetUp();

        presets().setCustomDataModel (std::make_unique<MainController::UserPresetHandler::CustomStateManager> (presets()));
        presets().setCustomAutomationData (makeSlots (R"([
            { "ID": "Level", "min": 0, "max": 1, "stepSize": 0.25, "connections": [ { "processorId": "Sine", "parameterId": "Gain" } ] },
            { "ID": "Hidden", "allowHostAutomation": false, "connections": [] },
            { "ID": "Mode", "options": [ "Off", "On" ], "max": 1, "stepSize": 1, "pluginParameterGroup": "Switches", "connections": [] },
            { "ID": "Meta", "connections": [ { "automationId": "Level" } ] } ])"));

        // The parameters are made from the slots, so the slots have to be installed first.
        parameters = CustomAutomationParameter::createForAllSlots (mc);

        for (auto& p : parameters)
            p->addListener (&hostSide);
    }

    void TearDown() override
    {
        // The listener is a plain member of the fixture, known to the parameters by pointer only,
        // so it is taken off while both sides still exist.
        for (auto& p : parameters)
            p->removeListener (&hostSide);

        // The parameters go before the slots they were made from, and the slots before the data
        // model.
        parameters.clear();
        presets().setCustomAutomationData ({});
        presets().setCustomDataModel (nullptr);
        PresetTest::TearDown();
    }

    /** What the host learns: (parameter index in the list, value). */
    struct HostSide : public juce::AudioProcessorParameter::Listener
    {
        // The index is dropped: values from all three parameters land in one list, in order of
        // arrival.
        void parameterValueChanged (int, float newValue) override     { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override              {}

        std::vector<float> values;
    };

    // "Level" is the first slot in the data, so its parameter sits at index 0.
    CustomAutomationParameter& level()  { return *parameters[0]; }
    // The id must name a slot from SetUp(), as the result of the lookup is dereferenced directly.
    MainController::UserPresetHandler::CustomAutomationData& slot (const juce::String& id) { return *presets().getCustomAutomationData (id); }

    std::vector<std::unique_ptr<CustomAutomationParameter>> parameters;
    HostSide hostSide;
};

TEST_F (PluginParameterTest, SlotsWithHostAutomationBecomeParametersWithoutGaps)
{
    // "Hidden" gets no parameter, so four slots give three parameters, and the list indices close
    // up to 0, 1, 2.
    ASSERT_EQ (parameters.size(), 3u);

    const char* ids[] = { "Level", "Mode", "Meta" };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (parameters[(size_t) i]->getParameterID(), ids[i]);
        EXPECT_EQ (parameters[(size_t) i]->getParameterName(), ids[i]);
        EXPECT_EQ (parameters[(size_t) i]->getParameterListIndex(), i);
        EXPECT_EQ (parameters[(size_t) i]->getParameterType(), 1);
    }

    // The data index still counts "Hidden": "Mode" is parameter 1 but slot 2.
    EXPECT_EQ (parameters[1]->getDataIndex(), 2);
    EXPECT_EQ (parameters[1]->getParameterGroup(), "Switches");
    EXPECT_EQ (KobuPluginParameterBase::compareParameterIndex (parameters[0].get(), parameters[1].get()), -1);
    EXPECT_EQ (KobuPluginParameterBase::compareParameterIndex (parameters[2].get(), parameters[1].get()), 1);

    // "Meta" is connected to another slot by automationId, "Level" to a processor's attribute;
    // only the first kind makes a meta parameter.
    EXPECT_TRUE (parameters[2]->isMetaParameter());
    EXPECT_FALSE (level().isMetaParameter());
}

TEST_F (PluginParameterTest, HostValueReachesTheSlotSnappedAndIsNotEchoed)
{
    // With a step of 0.25, 0.3 is 1.2 steps and snaps to one step, 0.25. The slot, the sine's gain
    // and the parameter must all agree on the snapped value.
    level().setValue (0.3f);

    EXPECT_FLOAT_EQ (slot ("Level").getLastValue(), 0.25f);
    EXPECT_FLOAT_EQ (sine->getAttribute (ModulatorSynth::Gain), 0.25f);
    EXPECT_FLOAT_EQ (level().getValue(), 0.25f);
    EXPECT_FLOAT_EQ (level().getLastNormalisedValue(), 0.25f);

    // Running the queue first means that an echo posted for later would be caught as well.
    dispatchPendingMessages();
    EXPECT_TRUE (hostSide.values.empty());
}

TEST_F (PluginParameterTest, SourceChangesReachTheHostOnceAndSanitised)
{
    // The second call repeats the value, so it must add no entry. Nothing has to be dispatched
    // here, as the host is told within the synchronous call.
    slot ("Level").setValue (0.75f, dispatch::dispatchSync);
    slot ("Level").setValue (0.75f, dispatch::dispatchSync);
    EXPECT_EQ (hostSide.values, (std::vector<float> { 0.75f }));

    // Through a meta slot, the host hears of the driven slot too.
    slot ("Meta").setValue (0.5f, dispatch::dispatchSync);
    EXPECT_EQ (hostSide.values.back(), 0.5f);

    hostSide.values.clear();
    // The callback is called directly, past the slot and its range. A NaN must reach the host as
    // 0; passed on unchanged it would fail the comparison, since NaN equals nothing.
    level().onValueChange (0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (hostSide.values, (std::vector<float> { 0.0f }));
}

TEST_F (PluginParameterTest, NotificationsWaitWhileAControlCallbackRuns)
{
    // The flag is on only while the value changes. The notification is put off to the message
    // queue, so clearing the flag does not release it; dispatching does.
    mc.setControlCallbackActive (true);
    slot ("Level").setValue (0.5f, dispatch::dispatchSync);
    mc.setControlCallbackActive (false);

    EXPECT_TRUE (hostSide.values.empty());
    dispatchPendingMessages();
    EXPECT_EQ (hostSide.values, (std::vector<float> { 0.5f }));
}

TEST_F (PluginParameterTest, AControlsChangedCallbackTellsTheHostAfterItReturns)
{
    // A knob of the interface drives the slot: the host hears of the value once changed() has
    // returned, not from inside the control callback.
    auto* content = interface->getScriptingContent();
    content->setInitialised (true);
    auto* knob = content->getComponent ("Knob1");
    ASSERT_NE (knob, nullptr);
    knob->setScriptObjectPropertyWithChangeMessage ("automationID", "Level");

    EXPECT_FALSE (mc.isControlCallbackActive());
    knob->setValue (0.75);
    knob->changed();

    // The slot has the value as soon as changed() returns; only the host's notification is still
    // waiting in the queue.
    EXPECT_FLOAT_EQ (slot ("Level").getLastValue(), 0.75f);
    EXPECT_TRUE (hostSide.values.empty());
    EXPECT_FALSE (mc.isControlCallbackActive());

    dispatchPendingMessages();
    EXPECT_EQ (hostSide.values, (std::vector<float> { 0.75f }));
}

TEST_F (PluginParameterTest, ValuesFromMidiOrWhileTheHostIsCalledAreNotSent)
{
    // The switch holds back the notification but not the value: the parameter still takes 1.0.
    // Turning it on again sends nothing afterwards.
    mc.setHostNotificationsEnabled (false);
    slot ("Level").setValue (1.0f, dispatch::dispatchSync);
    mc.setHostNotificationsEnabled (true);

    EXPECT_FLOAT_EQ (level().getLastNormalisedValue(), 1.0f);
    dispatchPendingMessages();
    EXPECT_TRUE (hostSide.values.empty());

    // A MIDI mapping of the slot: the value arrives, the host is not told.
    midiAutomation().setPendingLearnTarget (sine, 0, { 0.0, 1.0 });
    midiAutomation().completeMidiLearn ({ -1, 1 });

    {
        const juce::GenericScopedLock<RecursivePriorityMutex> sl (mc.getAudioLock());
        midiAutomation().handleControllerMessage (controllerEvent (1, 0));
    }

    // The slot stood at 1.0 before, so reading 0.0 proves that the controller's value arrived.
    EXPECT_FLOAT_EQ (slot ("Level").getLastValue(), 0.0f);
    EXPECT_FLOAT_EQ (level().getLastNormalisedValue(), 0.0f);
    dispatchPendingMessages();
    EXPECT_TRUE (hostSide.values.empty());
    // Handling the MIDI message must leave host notifications enabled for later changes.
    EXPECT_TRUE (mc.areHostNotificationsEnabled());

    // TearDown() does not remove MIDI mappings, so the test clears its own.
    midiAutomation().clear();
}

TEST_F (PluginParameterTest, TextsComeFromTheConverterInTheSlotsRange)
{
    auto& mode = *parameters[1];
    // "Mode" runs from 0 to 1 in steps of 1, so the host's value equals the option's index: 0 is
    // "Off", 1 is "On".
    EXPECT_EQ (mode.getText (1.0f, 1), "On");
    EXPECT_EQ (mode.getText (0.0f, 1), "Off");
    EXPECT_FLOAT_EQ (mode.getValueForText ("On"), 1.0f);

    EXPECT_FLOAT_EQ (level().getDefaultValue(), 0.0f);
}

TEST_F (PluginParameterTest, DisconnectedParameterNoLongerFollowsTheSlot)
{
    // Once disconnected, the parameter has no slot to read and reports 0, although the slot itself
    // now stands at 1.
    level().disconnect();
    slot ("Level").setValue (1.0f, dispatch::dispatchSync);

    EXPECT_TRUE (hostSide.values.empty());
    EXPECT_EQ (level().getAutomationData(), nullptr);
    EXPECT_FLOAT_EQ (level().getValue(), 0.0f);
}

} // namespace kobu::test
