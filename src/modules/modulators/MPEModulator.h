#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/Modulator.h"
#include "core/presets/MidiControllerAutomationHandler.h"

#include <bitset>

namespace kobu
{

class SampleLookupTable;

/** "MPEModulator": the value of one MPE gesture of the note a voice plays.

    In MPE every note has a MIDI channel of its own, so a voice follows the pressure, slide or
    pitch-bend messages of its note's channel. "GestureCC" chooses the gesture: 1 Press
    (aftertouch), 2 Slide (controller 74), 3 Glide (the pitch bend, +-2048 around the centre
    spanning 0 ... 1), 4 Stroke (the note-on velocity), 5 Lift (the note-off velocity). The
    value goes through the module's table and a one-pole low-pass of "SmoothingTime" ms. A
    monophonic modulator combines the channels: the strongest press or slide, the glide
    farthest from the centre.

    "DefaultValue" is the start of a voice (gain 0 ... 1; pitch in semitones, pan in percent),
    "SmoothedIntensity" the intensity in the same units. The module runs while MPE is on and
    the MPE settings hold it as a gesture; otherwise it is bypassed, from its construction on
    and after a restore (the stored bypass state is not what decides). A chain computes a
    module that joined it bypassed until its bypass state next changes: until then it gives
    the values that change nothing.

    Audio thread: events, voice start, stop, reset and the block; no allocation, no lock.
    Changes that reset the voices (the gesture, "Monophonic", the MPE mode) are made by the
    audio thread at its next call.
*/
class MPEModulator : public EnvelopeModulator,
                     public LookupTableProcessor,
                     public MidiControllerAutomationHandler::MPEData::Listener
{
public:
    enum Parameters
    {
        GestureCC = numEnvelopeAttributes,
        SmoothingTime,
        DefaultValue,
        SmoothedIntensity,
        numParameters
    };

    enum Gesture
    {
        Press = 1,
        Slide,
        Glide,
        Stroke,
        Lift,
        numGestures
    };

    static constexpr int maxActiveVoices = 255;

    /** The state of one voice (index -1: the monophonic state). */
    struct MPEState : public ModulatorState
    {
        using ModulatorState::ModulatorState;

        /** The coefficients for the control rate and a time in ms (0: no smoothing). */
        void setSmoothing (double controlRate, float timeMs) noexcept;

        /** Sets the target: inputTerm = a0 * target. */
        void setTarget (float target) noexcept          { inputTerm = a0.load (std::memory_order_relaxed) * target; }

        /** One output sample. */
        float tick() noexcept
        {
            y = c.load (std::memory_order_relaxed) * y + inputTerm;
            lastValue = y;
            return y;
        }

        int channel = -1;
        bool active = false;
        bool released = false;
        std::atomic<float> a0 { 0.0f };
        std::atomic<float> c { 0.0f };
        float y = 0.0f;
        float inputTerm = 0.0f;
        float lastValue = 0.0f;
    };

    MPEModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~MPEModulator() override;

    juce::Identifier getType() const override               { return "MPEModulator"; }
    juce::String getName() const override                   { return "MPE Modulator"; }
    juce::String getDescription() const override            { return "A modulator that uses MPE messages to create a polyphonic modulation signal."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    //==============================================================================
    ModulatorState* createVoiceState (int voiceIndex) const override { return new MPEState (voiceIndex); }

    void handleKobuEvent (const KobuEvent& e) override;
    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;
    void calculateBlock (int startIndex, int numValues) override;

    void dataObjectLinked (DataType t, int localIndex) override;

    /** Sets the gesture, the default value, the smoothing time and the intensity to their
        defaults, resets the curve to its two default points and announces the change
        (CustomContentChanged). Changes the voices' state: callers that may overlap the audio
        thread run it through the kill-state handler.
    */
    void resetToDefaults();

    //==============================================================================
    void onMpeEnabledChanged (bool isEnabled) override;
    void onGestureAssignmentChanged (Processor* mpeModulator, bool isAssigned) override;
    void onMpeStateRestored() override                      {}

    //==============================================================================
    /** The default of "DefaultValue" for a gesture in a mode (in the attribute's units). */
    static float getDefaultValueForGesture (int gesture, Modulation::Mode m);

    /** The value of a gesture's event before the table, or -1 when the event is none of the
        gesture's.
    */
    static float getGestureValue (int gesture, const KobuEvent& e) noexcept;

    MPEState* getState (int voiceIndex) const noexcept;
    int getNumActiveStates() const noexcept                 { return numActiveStates; }

private:
    /** Bypassed unless MPE is on and the MPE settings hold the module (no notification). */
    void updateBypassFromMpeState();

    void updateTablePointer();
    float lookUp (float x) noexcept;
    void applyPendingResets() noexcept;
    void resetAllStates() noexcept;
    void clearChannelValues() noexcept;
    void addActiveState (MPEState* s) noexcept;
    void removeActiveState (MPEState* s) noexcept;
    void updateSmoothers() noexcept;
    float getNormalisedDefault() const noexcept             { return defaultValue.load (std::memory_order_relaxed); }

    Table* table = nullptr;
    SampleLookupTable* lookup = nullptr;
    float lastLookedUpValue = 0.0f; ///< what lookUp() gives while the message thread refills the table

    std::atomic<int> gesture { Press };
    std::atomic<float> smoothingTime { 0.0f };
    std::atomic<float> defaultValue { 0.0f };          // normalised, 0 ... 1
    std::atomic<float> defaultValueAttribute { 0.0f }; // in the attribute's units
    std::atomic<float> smoothedIntensity { 1.0f };
    std::atomic<bool> mpeEnabled { true };

    enum PendingReset : int
    {
        noReset = 0,
        resetVoices = 1,
        rebuildMonophonicList = 2,
        clearChannels = 4
    };

    std::atomic<int> pendingResets { noReset };

    int lastNoteChannel = -1;
    float strokeValue = 0.0f;

    int numMonoActive = 0;
    std::bitset<128> monoHeldNotes;
    int numMonoHeldNotes = 0;
    float pressValues[16] {}, slideValues[16] {}, glideValues[16] {};

    MPEState* activeStates[maxActiveVoices] {};
    int numActiveStates = 0;

    JUCE_DECLARE_NON_COPYABLE (MPEModulator)
};

} // namespace kobu
