/*
 * Translates between MIDI bytes and the 16-byte event record, and changes the fields that need
 * clamping or splitting. Messages and raw bytes both enter through fromRawMidi(), which leaves the
 * record all zero unless the status byte maps to a type; toMidiMessage() goes the other way and
 * drops the time. Sample position and two flags share one word, so the timestamp setters and
 * ignoreEvent() each preserve the part they don't own.
 */
#include "update/events/KobuEvent.h"

#include <cmath>
#include <cstring>

namespace kobu
{

namespace KobuEventHelpers
{
    /** A MIDI time stamp as a timestamp value: truncated, clamped to 0..0x3FFFFFFF (NaN gives 0).
        The clamping happens before the conversion, so no time stamp overflows an int.
    */
    static int timestampFromMidiTime (double time) noexcept
    {
        // Comparisons with NaN are false, so the negated test catches it; a plain time <= 0.0
        // would let NaN reach the cast to int, which is undefined for it.
        if (! (time > 0.0))
            return 0;

        if (time >= (double) KobuEvent::maxTimestampValue)
            return KobuEvent::maxTimestampValue;

        return (int) time;
    }
}

KobuEvent::KobuEvent (Type t, uint8_t c, uint8_t n, uint8_t v) noexcept
    : type ((uint8_t) t), channel (c), number (n), value (v)
{
}

KobuEvent::KobuEvent (const juce::MidiMessage& message) noexcept
    : KobuEvent (fromRawMidi (message.getRawData(), message.getRawDataSize(), message.getTimeStamp()))
{
}

KobuEvent KobuEvent::createEngineAllNotesOff() noexcept
{
    KobuEvent e (Type::AllNotesOff, 1, 0, 0);
    // endsEveryChannel() tests this flag; without it the event would count as an ordinary
    // all-notes-off.
    e.setArtificial();
    return e;
}

KobuEvent KobuEvent::fromRawMidi (const uint8_t* data, int numBytes, double timestamp) noexcept
{
    KobuEvent e;

    if (data == nullptr || numBytes <= 0)
        return e;

    const auto status = data[0];
    const auto byte1 = numBytes > 1 ? data[1] : (uint8_t) 0;
    const auto byte2 = numBytes > 2 ? data[2] : (uint8_t) 0;

    Type t = Type::Empty;

    switch (status & 0xF0)
    {
        case 0x80:  t = Type::NoteOff; break;
        // By MIDI convention a note-on with velocity 0 is a note-off: 0x90 60 0 becomes a NoteOff
        // for note 60. A note-on cut short after two bytes ends up the same way, as its missing
        // velocity reads as 0.
        case 0x90:  t = byte2 > 0 ? Type::NoteOn : Type::NoteOff; break;
        case 0xA0:  t = Type::Aftertouch; break;
        case 0xB0:  t = Type::Controller; break;
        case 0xC0:  t = Type::ProgramChange; break;
        case 0xD0:  t = Type::Aftertouch; break;
        case 0xE0:  t = Type::PitchBend; break;
        default:    break;   // system messages, and data bytes without a status
    }

    // Leaves before any field is written, so an unsupported message carries no channel or
    // timestamp either.
    if (t == Type::Empty)
        return e;

    e.type = (uint8_t) t;
    // The low nibble counts channels from 0 and the record from 1: status 0x93 gives channel 4.
    e.channel = (uint8_t) ((status & 0x0F) + 1);
    e.number = byte1;

    // Channel pressure carries its pressure in the first data byte; both fields get it.
    e.value = (status & 0xF0) == 0xD0 ? byte1 : byte2;

    // A plain assignment will do because the clamped time stays below bit 30 and a new record has
    // no flags to keep.
    e.timestampWord = (uint32_t) KobuEventHelpers::timestampFromMidiTime (timestamp);
    return e;
}

juce::MidiMessage KobuEvent::toMidiMessage() const noexcept
{
    // Channels 0 and 1 both give nibble 0, and channels above 16 give 15, so the sum with the
    // status never spills into the message type.
    const int nibble = channel == 0 ? 0 : juce::jmin ((int) channel, 16) - 1;

    switch (getType())
    {
        case Type::NoteOn:
            // The velocity is capped, not masked: masking would turn 128 into 0, which receivers
            // take as a note-off.
            return juce::MidiMessage (0x90 + nibble, (getTransposedNoteNumber()) & 0x7F, juce::jmin ((int) value, 127), 0.0);

        case Type::NoteOff:
            return juce::MidiMessage (0x80 + nibble, (getTransposedNoteNumber()) & 0x7F, 0, 0.0);

        case Type::Controller:
            return juce::MidiMessage (0xB0 + nibble, number & 0x7F, value & 0x7F, 0.0);

        case Type::PitchBend:
        {
            // The low seven bits go first: the centre position 8192 is sent as 0 and 64.
            const auto position = getPitchBendValue();
            return juce::MidiMessage (0xE0 + nibble, position & 0x7F, (position >> 7) & 0x7F, 0.0);
        }

        case Type::Aftertouch:
            return juce::MidiMessage (0xA0 + nibble, number & 0x7F, value & 0x7F, 0.0);

        case Type::AllNotesOff:
            // Controller 123 is MIDI's all-notes-off. fromRawMidi() reads these bytes back as a
            // Controller event, not as AllNotesOff.
            return juce::MidiMessage (0xB0 + nibble, 123, 0, 0.0);

        case Type::ProgramChange:
            return juce::MidiMessage (0xC0 + nibble, number & 0x7F, 0.0);

        case Type::Empty:
        case Type::SongPosition:
        case Type::MidiStart:
        case Type::MidiStop:
        case Type::VolumeFade:
        case Type::PitchFade:
        case Type::TimerEvent:
        case Type::numTypes:
        default:
            break;
    }

    // A system-exclusive start and end with nothing between them.
    const uint8_t noMidiForm[] = { 0xF0, 0xF7 };
    return juce::MidiMessage (noMidiForm, 2, 0.0);
}

//==============================================================================
const char* KobuEvent::getTypeName (Type t) noexcept
{
    return getTypeName ((int) t);
}

const char* KobuEvent::getTypeName (int typeValue) noexcept
{
    static const char* const names[] =
    {
        "Empty", "NoteOn", "NoteOff", "Controller", "PitchBend", "Aftertouch", "AllNotesOff",
        "SongPosition", "MidiStart", "MidiStop", "VolumeFade", "PitchFade", "TimerEvent",
        "ProgramChange"
    };

    // Adding a type without a name stops the build. The order of the names is not checked and must
    // follow the enum.
    static_assert (std::size (names) == (size_t) Type::numTypes);

    if (typeValue < 0 || typeValue >= (int) Type::numTypes)
        return "Undefined";

    return names[typeValue];
}

//==============================================================================
void KobuEvent::setPitchBendValue (int position) noexcept
{
    // Limited to 14 bits before the split, so 20000 becomes 16383 and is stored as 127 and 127
    // instead of wrapping round.
    position = juce::jlimit (0, 16383, position);
    number = (uint8_t) (position & 0x7F);
    value = (uint8_t) ((position >> 7) & 0x7F);
}

void KobuEvent::setFadeTime (int milliseconds) noexcept
{
    milliseconds = juce::jlimit (0, 16383, milliseconds);
    number = (uint8_t) (milliseconds & 0x7F);
    value = (uint8_t) ((milliseconds >> 7) & 0x7F);
}

void KobuEvent::setGain (int decibels) noexcept
{
    // Limited before narrowing: 200 is kept as 36, where a bare cast to int8_t would give -56.
    gain = (int8_t) juce::jlimit (minGainDecibels, maxGainDecibels, decibels);
}

void KobuEvent::setTimestamp (int newTimestamp) noexcept
{
    const auto clamped = (uint32_t) juce::jlimit (0, maxTimestampValue, newTimestamp);
    // Only the two flags survive from the old word. The clamped value lies below bit 30, so it
    // cannot set either of them.
    timestampWord = (timestampWord & (ignoredFlag | artificialFlag)) | clamped;
}

void KobuEvent::addToTimestamp (int delta) noexcept
{
    // Summed in 64 bits because a large delta could overflow an int before the clamp. Moving
    // position 100 by -300 gives 0.
    const auto moved = (int64_t) getTimestamp() + (int64_t) delta;
    setTimestamp ((int) juce::jlimit ((int64_t) 0, (int64_t) maxTimestampValue, moved));
}

void KobuEvent::ignoreEvent (bool shouldBeIgnored) noexcept
{
    if (shouldBeIgnored)
        timestampWord |= ignoredFlag;
    else
        timestampWord &= ~ignoredFlag;
}

bool KobuEvent::operator== (const KobuEvent& other) const noexcept
{
    // The fields fill all 16 bytes without padding, so a byte comparison is exact. Events that
    // differ only in event id, timestamp or a flag are unequal.
    return std::memcmp (this, &other, sizeof (KobuEvent)) == 0;
}

} // namespace kobu
