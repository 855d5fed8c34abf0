#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <type_traits>

namespace kobu
{

/** The one event record of the engine: notes, controllers, pitch bend, fades, timers.

    Incoming MIDI becomes KobuEvents at the start of every block; MIDI processors, scripts,
    sound generators, voices and modulators read and write them; the system makes events of its
    own (fades, timers, notes played from the interface), and events go back to MIDI for MIDI
    output.

    The record is plain data of exactly 128 bits, trivially copyable, so that it is copied,
    swapped and queued as one unit. A default-constructed record is all zero: an Empty event.

    The timestamp word holds the sample position in its low 28 bits (every reader masks with
    0x0FFFFFFF), an ignored flag in bit 30 and an artificial flag in bit 31. An artificial event
    was made inside the system rather than received as MIDI; an ignored event stays in its
    buffer, and modules that honour the flag pass over it.
*/
class KobuEvent
{
public:
    /** The event types. Values above 13 have no type and are named "Undefined". */
    enum class Type : uint8_t
    {
        Empty = 0,
        NoteOn,
        NoteOff,
        Controller,
        PitchBend,
        Aftertouch,
        AllNotesOff,
        SongPosition,
        MidiStart,
        MidiStop,
        VolumeFade,
        PitchFade,
        TimerEvent,
        ProgramChange,
        numTypes
    };

    static constexpr uint32_t timestampMask = 0x0FFFFFFFu;
    static constexpr uint32_t ignoredFlag = 1u << 30;
    static constexpr uint32_t artificialFlag = 1u << 31;
    static constexpr int maxTimestampValue = 0x3FFFFFFF;

    /** The lowest and highest gain in decibels that setGain() keeps. */
    static constexpr int minGainDecibels = -100;
    static constexpr int maxGainDecibels = 36;

    //==============================================================================
    /** An Empty event: every field zero. */
    KobuEvent() noexcept = default;

    /** An event of a type with its channel, number and value; the other fields are zero. */
    KobuEvent (Type type, uint8_t channel, uint8_t number, uint8_t value) noexcept;

    /** Converts a MIDI message. Unsupported messages (system messages, bytes without a status)
        become all-zero Empty events. The timestamp is the message's time stamp truncated to a
        whole sample and clamped to 0..0x3FFFFFFF.
    */
    explicit KobuEvent (const juce::MidiMessage& message) noexcept;

    /** Converts raw MIDI bytes with a sample position; numBytes may be 0 to 3 or more (bytes
        beyond the third are not read, missing ones count as 0). Never allocates.
    */
    static KobuEvent fromRawMidi (const uint8_t* data, int numBytes, double timestamp) noexcept;

    /** The "AllNotesOff" that the engine puts in front of a block when it ends every note (a
        host bypass, an oversampling change, a request of the MIDI chain): channel 1, timestamp
        0, marked artificial. Unlike an all-notes-off that came in as MIDI, it ends the notes of
        every channel (see endsEveryChannel()).
    */
    static KobuEvent createEngineAllNotesOff() noexcept;

    /** The MIDI form of the event, with time stamp 0 (the caller places it). Types without a
        MIDI form give the two bytes 0xF0 0xF7. Never allocates.
    */
    juce::MidiMessage toMidiMessage() const noexcept;

    //==============================================================================
    /** The name of a type ("NoteOn", ...), "Undefined" for values above 13. */
    static const char* getTypeName (Type type) noexcept;
    static const char* getTypeName (int typeValue) noexcept;

    const char* getTypeName() const noexcept        { return getTypeName ((int) type); }

    Type getType() const noexcept                   { return (Type) type; }
    void setType (Type newType) noexcept            { type = (uint8_t) newType; }

    bool isEmpty() const noexcept                   { return getType() == Type::Empty; }
    bool isNoteOn() const noexcept                  { return getType() == Type::NoteOn; }
    bool isNoteOff() const noexcept                 { return getType() == Type::NoteOff; }
    bool isNoteOnOrOff() const noexcept             { return isNoteOn() || isNoteOff(); }
    bool isController() const noexcept              { return getType() == Type::Controller; }
    bool isPitchBend() const noexcept               { return getType() == Type::PitchBend; }
    bool isAftertouch() const noexcept              { return getType() == Type::Aftertouch; }
    bool isAllNotesOff() const noexcept             { return getType() == Type::AllNotesOff; }

    /** True for the engine's own all-notes-off, which ends the notes of every channel. */
    bool endsEveryChannel() const noexcept          { return isAllNotesOff() && isArtificial(); }
    bool isProgramChange() const noexcept           { return getType() == Type::ProgramChange; }
    bool isVolumeFade() const noexcept              { return getType() == Type::VolumeFade; }
    bool isPitchFade() const noexcept               { return getType() == Type::PitchFade; }
    bool isTimerEvent() const noexcept              { return getType() == Type::TimerEvent; }

    //==============================================================================
    /** MIDI channel 1-16; 0 for events without a channel. */
    int getChannel() const noexcept                 { return channel; }
    void setChannel (int newChannel) noexcept       { channel = (uint8_t) newChannel; }

    /** The note, controller or program number (the raw number field). */
    int getNumber() const noexcept                  { return number; }
    void setNumber (int newNumber) noexcept         { number = (uint8_t) newNumber; }

    /** The velocity, controller value or pressure (the raw value field). */
    int getValue() const noexcept                   { return value; }
    void setValue (int newValue) noexcept           { value = (uint8_t) newValue; }

    int getNoteNumber() const noexcept              { return number; }
    void setNoteNumber (int n) noexcept             { number = (uint8_t) n; }

    /** The note number with the transpose amount added. */
    int getTransposedNoteNumber() const noexcept    { return (int) number + (int) transposeAmount; }

    int getVelocity() const noexcept                { return value; }
    void setVelocity (int v) noexcept               { value = (uint8_t) v; }

    int getControllerNumber() const noexcept        { return number; }
    int getControllerValue() const noexcept         { return value; }
    int getProgramChangeNumber() const noexcept     { return number; }

    /** The 14-bit pitch-bend position: number + 128 × value. */
    int getPitchBendValue() const noexcept          { return (int) number + 128 * (int) value; }
    void setPitchBendValue (int position) noexcept;

    /** The fade time in milliseconds of a fade (number + 128 × value, 7 bits each). */
    int getFadeTime() const noexcept                { return (int) (number & 0x7F) + 128 * (int) (value & 0x7F); }
    void setFadeTime (int milliseconds) noexcept;

    /** The song position of a SongPosition event (number + 128 × value, 7 bits each). */
    int getSongPositionValue() const noexcept       { return getFadeTime(); }

    /** The index (0-3) of the timer of a TimerEvent. */
    int getTimerIndex() const noexcept              { return channel; }

    int getTransposeAmount() const noexcept         { return transposeAmount; }
    void setTransposeAmount (int semitones) noexcept { transposeAmount = (int8_t) semitones; }

    /** Gain in decibels; the setter keeps it within -100..36. */
    int getGain() const noexcept                    { return gain; }
    void setGain (int decibels) noexcept;

    int getCoarseDetune() const noexcept            { return coarseDetune; }
    void setCoarseDetune (int semitones) noexcept   { coarseDetune = (int8_t) semitones; }

    int getFineDetune() const noexcept              { return fineDetune; }
    void setFineDetune (int cents) noexcept         { fineDetune = (int8_t) cents; }

    uint16_t getEventId() const noexcept            { return eventId; }
    void setEventId (uint16_t newId) noexcept       { eventId = newId; }

    /** Samples that a voice skips at its start. */
    int getStartOffset() const noexcept             { return startOffset; }
    void setStartOffset (uint16_t samples) noexcept { startOffset = samples; }

    //==============================================================================
    /** The sample position (the low 28 bits of the timestamp word). */
    int getTimestamp() const noexcept               { return (int) (timestampWord & timestampMask); }

    /** Sets the sample position, clamped to 0..0x3FFFFFFF; the flags are kept. A value above
        0x0FFFFFFF therefore reads back as its low 28 bits.
    */
    void setTimestamp (int newTimestamp) noexcept;

    /** Moves the sample position by delta samples (clamped as by setTimestamp). */
    void addToTimestamp (int delta) noexcept;

    bool isArtificial() const noexcept              { return (timestampWord & artificialFlag) != 0; }

    /** Marks the event as made by the system (the event-id handler's work). */
    void setArtificial() noexcept                   { timestampWord |= artificialFlag; }

    bool isIgnored() const noexcept                 { return (timestampWord & ignoredFlag) != 0; }

    /** Sets or clears the ignored flag; the other bits are kept. */
    void ignoreEvent (bool shouldBeIgnored) noexcept;

    /** The raw timestamp word with its flags. */
    uint32_t getTimestampWord() const noexcept      { return timestampWord; }

    //==============================================================================
    bool operator== (const KobuEvent& other) const noexcept;
    bool operator!= (const KobuEvent& other) const noexcept { return ! operator== (other); }

private:
    uint8_t type = 0;
    uint8_t channel = 0;
    uint8_t number = 0;
    uint8_t value = 0;
    int8_t transposeAmount = 0;
    int8_t gain = 0;
    int8_t coarseDetune = 0;
    int8_t fineDetune = 0;
    uint16_t eventId = 0;
    uint16_t startOffset = 0;
    uint32_t timestampWord = 0;
};

static_assert (sizeof (KobuEvent) == 16, "the event record is exactly 128 bits");
static_assert (std::is_trivially_copyable_v<KobuEvent>, "events are copied as plain data");

} // namespace kobu

using kobu::KobuEvent;
