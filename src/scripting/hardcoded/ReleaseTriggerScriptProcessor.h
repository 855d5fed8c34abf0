#pragma once

#include "core/presets/MidiControllerAutomationHandler.h"
#include "scripting/hardcoded/HardcodedScriptProcessor.h"
#include "scripting/objects/ScriptingMessageHolder.h"

#include <array>

namespace kobu
{

/** "ReleaseTrigger": turns key releases into notes. It swallows every note-on and note-off,
    remembers each note-on, and at each note-off plays the remembered note again as a new
    note-on at the time of the release. It never sends a note-off.

    With "TimeAttenuate" on, the release note's velocity is scaled by the curve of "TimeTable"
    at the held time divided by "Time" (seconds), limited to 0 ... 1; a "Time" of 0 reads the
    curve's end, also for a note-off at the very instant of its note-on. A velocity that
    ends below 1 makes no note. In MPE mode (as the MPE data last reported) the note-off's
    release velocity is scaled instead of the note-on's velocity.
*/
class ReleaseTriggerScriptProcessor : public HardcodedScriptProcessor,
                                      public MidiControllerAutomationHandler::MPEData::Listener
{
public:
    ReleaseTriggerScriptProcessor (MainController* mc, const juce::String& id, Processor* ownerSynth);
    ~ReleaseTriggerScriptProcessor() override;

    juce::Identifier getType() const override           { return "ReleaseTrigger"; }
    juce::String getName() const override               { return "Release Trigger"; }
    juce::String getDescription() const override        { return "Allows release trigger functionality with a time variant decrease of the velocity. "; }

    void onInit() override;

    void onMpeEnabledChanged (bool isEnabled) override  { mpeEnabled = isEnabled; }
    void onGestureAssignmentChanged (Processor*, bool) override {}
    void onMpeStateRestored() override {}

    /** The held time of the last release over "Time", within 0 ... 1. */
    double getTimeIndex() const noexcept                { return timeIndex; }

    /** The position in the curve for a held time and a "Time" value: the quotient within
        0 ... 1, and 1 where it is no number (0 over 0).
    */
    static double getTimeIndexFor (double heldSeconds, double timeSeconds) noexcept;

protected:
    void onNoteOn() noexcept override;
    void onNoteOff() noexcept override;
    void onControl (ScriptComponent* component, const juce::var& value) override;

private:
    std::atomic<bool> mpeEnabled { false };
    juce::ReferenceCountedArray<ScriptingObjects::ScriptingMessageHolder> messageHolders;
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptingMessageHolder> releaseMessage;
    juce::var releaseMessageVar;
    std::array<double, 128> noteOnTimes {};
    double timeIndex = 0.0;
    float attenuationLevel = 1.0f;

    ScriptComponent* timeAttenuate = nullptr;
    ScriptComponent* time = nullptr;
    ScriptingApi::Content::ScriptTable* timeTable = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ReleaseTriggerScriptProcessor)
};

} // namespace kobu
