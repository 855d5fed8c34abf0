#pragma once

#include "core/modulation/Modulator.h"

namespace vantra::routing { class GlobalRoutingManager; }

namespace kobu
{

/** "EventDataEnvelope": the value that a script or a network writes for a note's event id
    into one of the sixteen slots of the global routing manager's event data, read again in
    every block of the note's voice, so that the data may change while the note sounds. A new
    value is reached in a straight glide over "SmoothingTime" ms (0: at the next block); a note
    without data follows "DefaultValue". Values outside 0 ... 1 pass through.

    It never ends a voice: every voice counts as playing, and note-offs change nothing. A
    monophonic envelope follows the note of the voice started last.

    "SlotIndex" takes the integer part within 0 ... 15, "DefaultValue" is limited to 0 ... 1,
    "SmoothingTime" to 0 ms and more; values that are not finite count as 0.
*/
class EventDataEnvelope : public EnvelopeModulator
{
public:
    enum Parameters
    {
        SlotIndex = numEnvelopeAttributes,
        DefaultValue,
        SmoothingTime,
        numParameters
    };

    /** The state of one voice (index -1: the monophonic state). */
    struct EventDataEnvelopeState : public ModulatorState
    {
        using ModulatorState::ModulatorState;

        KobuEvent voiceEvent;
        float currentValue = 0.0f;
        float target = 0.0f;
        float delta = 0.0f;
        std::atomic<float> stepFactor { 0.0f };
        std::atomic<int> numSteps { 0 };
        int stepsRemaining = 0;
    };

    EventDataEnvelope (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~EventDataEnvelope() override;

    juce::Identifier getType() const override               { return "EventDataEnvelope"; }
    juce::String getName() const override                   { return "EventData Envelope"; }
    juce::String getDescription() const override            { return "An envelope modulator for time-varying event data slots"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    //==============================================================================
    ModulatorState* createVoiceState (int voiceIndex) const override { return new EventDataEnvelopeState (voiceIndex); }

    /** Takes the voice's starting event (and, when monophonic, gives it to the monophonic
        state too); returns the value stored for it.
    */
    float startVoice (int voiceIndex) override;

    void stopVoice (int) override                           {}
    void reset (int voiceIndex) override;
    bool isPlaying (int) const override                     { return true; }
    void calculateBlock (int startIndex, int numValues) override;

    EventDataEnvelopeState* getState (int voiceIndex) const noexcept;

private:
    float lookUp (const KobuEvent& e) const noexcept;
    void updateSmoothing() noexcept;

    vantra::routing::GlobalRoutingManager* manager = nullptr;
    std::atomic<int> slotIndex { 0 };
    std::atomic<float> defaultValue { 0.0f };
    std::atomic<float> smoothingTime { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (EventDataEnvelope)
};

} // namespace kobu
