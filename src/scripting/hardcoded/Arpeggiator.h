#pragma once

#include "core/presets/MidiControllerAutomationHandler.h"
#include "scripting/hardcoded/HardcodedScriptProcessor.h"

#include <array>

namespace kobu
{

//==============================================================================
/**
    "Arpeggiator": turns the notes held on its input into a sequence of generated notes, one
    step at a time, clocked by the processor's timer at a tempo-synced speed.

    Its interface (28 components, built by onInit()) holds the step count, step reset, stride,
    sorting, speed, direction (Up, Down, Up-Down, Down-Up, Random, Chords), octave range,
    shuffle, tie, hold, the channels and the three slider packs of semitones, velocities and
    lengths per step. Its 16 parameter ids ("Bypass" ... "Hold") are registered by onInit().

    The first taken note-on plays a step at once and starts the timer; each timer event plays
    the next step and restarts the timer with that step's interval. Notes are made with the
    processor's Synth object and ended with delayed note-offs by event id, so a step allocates
    nothing: the note lists are fixed arrays (256 entries each; more are not kept).

    Threads: the event callbacks run on the audio thread. onControl() changes the same lists and
    fields; the base runs it under the audio lock, so a change never meets a callback that walks
    the lists.
*/
class Arpeggiator : public HardcodedScriptProcessor,
                    public MidiControllerAutomationHandler::MPEData::Listener,
                    public Processor::BypassListener
{
public:
    /** A held or generated note: its note number and MIDI channel (signed bytes). Two records
        are equal when their note numbers are.
    */
    struct NoteWithChannel
    {
        int8_t noteNumber = -1;
        int8_t channel = -1;

        bool operator== (const NoteWithChannel& other) const noexcept  { return noteNumber == other.noteNumber; }
    };

    /** A list of at most 256 entries in fixed storage. */
    template <typename T>
    struct FixedList
    {
        static constexpr int capacity = 256;

        void add (const T& t) noexcept              { if (size < capacity) items[(size_t) size++] = t; }
        void clear() noexcept                       { size = 0; }
        bool isEmpty() const noexcept               { return size == 0; }

        int indexOf (const T& t) const noexcept
        {
            for (int i = 0; i < size; ++i)
                if (items[(size_t) i] == t)
                    return i;

            return -1;
        }

        bool contains (const T& t) const noexcept   { return indexOf (t) >= 0; }

        /** Removes the first entry equal to t, keeping the order. */
        void removeFirst (const T& t) noexcept
        {
            const auto i = indexOf (t);

            if (i < 0)
                return;

            for (int k = i; k < size - 1; ++k)
                items[(size_t) k] = items[(size_t) k + 1];

            --size;
        }

        T operator[] (int i) const noexcept         { return juce::isPositiveAndBelow (i, size) ? items[(size_t) i] : T(); }

        std::array<T, (size_t) capacity> items {};
        int size = 0;
    };

    Arpeggiator (MainController* mc, const juce::String& id, Processor* ownerSynth);
    ~Arpeggiator() override;

    juce::Identifier getType() const override           { return "Arpeggiator"; }
    juce::String getName() const override               { return "Arpeggiator"; }
    juce::String getDescription() const override        { return "A arpeggiator module"; }

    void onInit() override;

    /** Stores the MPE mode and resets with an all-notes-off request. */
    void onMpeEnabledChanged (bool isEnabled) override;
    void onGestureAssignmentChanged (Processor*, bool) override {}
    void onMpeStateRestored() override {}

    /** Un-bypassing empties the held notes and resets with an all-notes-off request. */
    void bypassStateChanged (Processor* p, bool isBypassed) override;

    /** Stops the sequence, rewinds it and, if asked, requests all notes off. */
    void reset (bool requestAllNotesOff);

    //==============================================================================
    /** The seconds of one step at the tempo and speed index (at least 0.04 s). */
    static double getStepSeconds (double bpm, int speedIndex) noexcept;

    /** The value of a slider pack's data at the index, 0 outside it. */
    static float getSliderPackValue (ScriptingApi::Content::ScriptSliderPack* pack, int index) noexcept;

    const FixedList<NoteWithChannel>& getSequence() const noexcept          { return sequence; }
    const FixedList<NoteWithChannel>& getHeldNotes() const noexcept         { return heldNotes; }
    double getCurrentStepSeconds() const noexcept                           { return stepSeconds; }

protected:
    void onNoteOn() noexcept override;
    void onNoteOff() noexcept override;
    void onController() noexcept override;
    void onTimer (int offset) noexcept override;
    void onAllNotesOff() noexcept override;
    void onControl (ScriptComponent* component, const juce::var& value) override;

private:
    using Content = ScriptingApi::Content;

    /** The ids of the notes the last step made: first up to (not including) end. */
    struct EventIdRange
    {
        uint16_t first = 0, end = 0;
    };

    void playNextStep() noexcept;
    EventIdRange playCurrentStep() noexcept;
    int playNote (NoteWithChannel note) noexcept;
    void stopSequence() noexcept;
    bool nextStepIsRest() const noexcept;
    void rewind() noexcept;
    void resetPosition (bool requestAllNotesOff) noexcept;
    bool takesChannel (int channel) const noexcept;
    void noteOffAfter (uint16_t eventId, int samples) noexcept;

    void addCaptionLabel (const juce::String& name, const juce::String& text, ScriptComponent* target);
    void addParameterId (const char* id);

    int readInt (ScriptComponent* c) const noexcept     { return c != nullptr ? (int) (double) c->getValue() : 0; }
    bool readBool (ScriptComponent* c) const noexcept   { return c != nullptr && (double) c->getValue() > 0.5; }

    //==============================================================================
    bool consumeInput = true;
    std::atomic<bool> mpeEnabled { false };
    int inputChannel = 0;
    double stepSeconds = 1.0;
    FixedList<NoteWithChannel> sustainedNotes, heldNotes, sortedNotes, sequence, sortedSequence;
    FixedList<uint16_t> pendingNoteOffs;
    std::array<uint8_t, 17> pressureValues {};
    std::array<uint8_t, 17> slideValues {};
    std::array<uint16_t, 17> pitchbendValues {};
    int minNoteLength = 551;
    const double minStepSeconds = 0.04;
    int direction = 1;
    int currentIndex = 0;
    int stepResetCounter = 0;
    NoteWithChannel currentNote;
    int currentVelocity = 0;
    int currentStep = 0;
    int noteLengthSamples = 0;
    int outputChannel = 0;
    bool randomMode = false;
    bool isPlaying = false;
    bool isTied = false;
    bool shufflePhase = false;
    juce::Random random;

    ScriptComponent* bypassButton = nullptr;
    ScriptComponent* resetButton = nullptr;
    ScriptComponent* numStepSlider = nullptr;
    ScriptComponent* stepReset = nullptr;
    ScriptComponent* stepSkipSlider = nullptr;
    ScriptComponent* sortKeysButton = nullptr;
    ScriptComponent* speedKnob = nullptr;
    ScriptComponent* sequenceComboBox = nullptr;
    ScriptComponent* octaveRange = nullptr;
    ScriptComponent* shuffle = nullptr;
    ScriptComponent* currentValue = nullptr;
    ScriptComponent* enableTie = nullptr;
    Content::ScriptSliderPack* semiToneSliderPack = nullptr;
    Content::ScriptSliderPack* velocitySliderPack = nullptr;
    Content::ScriptSliderPack* lengthSliderPack = nullptr;
    ScriptComponent* channelSelector = nullptr;
    ScriptComponent* outputChannelSelector = nullptr;
    ScriptComponent* mpeStartChannelSelector = nullptr;
    ScriptComponent* mpeEndChannelSelector = nullptr;
    ScriptComponent* hold = nullptr;

    EventIdRange lastEventIds;
    FixedList<uint16_t> chordNoteIds;
    double chordStartTime = 0.0;
    int sequenceMode = 1;
    bool holdEnabled = false;
    int mpeStartChannel = 2;
    int mpeEndChannel = 16;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Arpeggiator)
    JUCE_DECLARE_NON_COPYABLE (Arpeggiator)
};

} // namespace kobu
