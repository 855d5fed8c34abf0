/*
 * Checks MIDI events, their fixed-size buffer, the channel filter mask and the control-rate
 * expansion against literal results or a plain reference loop. Small helpers build events that
 * carry a tag in the note number, so a buffer test can read back times and tags separately and see
 * where events with equal times ended up. Most conversions run as tables of cases through one
 * loop, with the failing row named in the output. No state is kept at file level: each test builds
 * its own events, buffers and arrays, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "update/events/ControlRateExpansion.h"
#include "update/events/KobuEventBuffer.h"
#include "update/events/MidiChannelFilterData.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

using kobu::KobuEvent;
using kobu::KobuEventBuffer;
using EventType = KobuEvent::Type;

namespace kobu_event_test
{

// The expected number and value are what the event reports, not always the bytes that came in: a
// channel pressure has one data byte, and its 0x40 is expected as 64 in both fields. Channels
// count from 1, and 0 goes with the empty event.
struct MidiInCase
{
    const char* description;
    std::vector<uint8_t> bytes;
    EventType type;
    int channel, number, value;
};

struct MidiOutCase
{
    const char* description;
    KobuEvent event;
    std::vector<uint8_t> bytes;
};

// The casts keep the low eight bits, so a value such as 200, above the 7-bit range of MIDI, still
// reaches the event and can test the limits on the way out. The timestamp is not set here.
static KobuEvent makeEvent (EventType type, int channel, int number, int value, int transpose = 0)
{
    KobuEvent e (type, (uint8_t) channel, (uint8_t) number, (uint8_t) value);
    e.setTransposeAmount (transpose);
    return e;
}

// The tag travels as the note number, which tagsOf reads back, so tests keep it within 0 to 127.
static KobuEvent eventAt (int timestamp, int tag)
{
    auto e = makeEvent (EventType::NoteOn, 1, tag, 100);
    e.setTimestamp (timestamp);
    return e;
}

static std::vector<int> timestampsOf (const KobuEventBuffer& b)
{
    std::vector<int> result;

    for (const auto& e : b)
        result.push_back (e.getTimestamp());

    return result;
}

// Shows the order among events with equal timestamps, which timestampsOf cannot tell apart.
static std::vector<int> tagsOf (const KobuEventBuffer& b)
{
    std::vector<int> result;

    for (const auto& e : b)
        result.push_back (e.getNoteNumber());

    return result;
}

} // namespace kobu_event_test

using namespace kobu_event_test;

//==============================================================================
TEST (KobuEvent, HostMidiBecomesEvents)
{
    // The low nibble of the status byte is the channel less one: 0x93 is a note-on for channel 4.
    // A status from 0xF0 up has no channel and must give the empty event. Data bytes a message
    // lacks read as 0, as in the value of the program change.
    const std::vector<MidiInCase> cases =
    {
        { "note on",                      { 0x93, 60, 100 }, EventType::NoteOn,        4, 60, 100 },
        { "note on with velocity 0",      { 0x90, 60, 0 },   EventType::NoteOff,       1, 60, 0 },
        { "note off keeps its velocity",  { 0x8F, 61, 33 },  EventType::NoteOff,       16, 61, 33 },
        { "all-notes-off controller",     { 0xB0, 123, 0 },  EventType::Controller,    1, 123, 0 },
        { "polyphonic aftertouch",        { 0xA2, 64, 10 },  EventType::Aftertouch,    3, 64, 10 },
        { "channel pressure",             { 0xD5, 0x40 },    EventType::Aftertouch,    6, 64, 64 },
        { "program change",               { 0xC1, 7 },       EventType::ProgramChange, 2, 7, 0 },
        { "pitch bend",                   { 0xE0, 0x01, 0x40 }, EventType::PitchBend,  1, 1, 64 },
        { "clock (system message)",       { 0xF8 },          EventType::Empty,         0, 0, 0 },
        { "song position (system)",       { 0xF2, 5, 6 },    EventType::Empty,         0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // The time is not zero, so an event that loses it on the way fails the check below.
        const KobuEvent e (juce::MidiMessage (c.bytes.data(), (int) c.bytes.size(), 17.0));

        EXPECT_EQ (e.getType(), c.type);
        EXPECT_EQ (e.getChannel(), c.channel);
        EXPECT_EQ (e.getNumber(), c.number);
        EXPECT_EQ (e.getValue(), c.value);

        // An unsupported message must equal a default event as a whole, with nothing of its bytes
        // left in some field.
        if (c.type == EventType::Empty)
            EXPECT_EQ (e, KobuEvent());
        else
            EXPECT_EQ (e.getTimestamp(), 17);
    }
}

TEST (KobuEvent, RawBytesThatAreTooShortOrMissingAreSafe)
{
    // The missing velocity counts as 0, and a note-on with velocity 0 is a note-off, hence the
    // expected type.
    const uint8_t noteOnWithoutVelocity[] = { 0x90, 60 };
    const auto e = KobuEvent::fromRawMidi (noteOnWithoutVelocity, 2, 0.0);
    EXPECT_EQ (e.getType(), EventType::NoteOff);
    EXPECT_EQ (e.getNoteNumber(), 60);

    // The top bit of 0x40 is clear, so it is a data byte and cannot start a message, however many
    // bytes follow.
    const uint8_t dataByte[] = { 0x40, 0x40, 0x40 };
    EXPECT_EQ (KobuEvent::fromRawMidi (dataByte, 3, 0.0), KobuEvent());
    // A null pointer must be caught even when the length claims three bytes, and a length of 0
    // even when the pointer is valid.
    EXPECT_EQ (KobuEvent::fromRawMidi (nullptr, 3, 0.0), KobuEvent());
    EXPECT_EQ (KobuEvent::fromRawMidi (dataByte, 0, 0.0), KobuEvent());
}

TEST (KobuEvent, MidiTimeStampsAreTruncatedAndClamped)
{
    // The limit has to be applied to the double before the conversion, because converting a NaN or
    // a number beyond the int range is undefined. 2.0e9 is above 0x3FFFFFFF (1073741823), so it is
    // stored as that and read back as 268435455.
    const std::pair<double, int> cases[] =
    {
        { -3.7, 0 },
        { 12.9, 12 },
        { 2.0e9, 0x3FFFFFFF & 0x0FFFFFFF },        // clamped to 0x3FFFFFFF, read as 28 bits
        { 1.0e15, 0x3FFFFFFF & 0x0FFFFFFF },       // far beyond an int
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& [time, expected] : cases)
    {
        const KobuEvent e (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (time));
        EXPECT_EQ (e.getTimestamp(), expected) << time;
        // The clamped time fills bits 28 and 29 of the word, yet neither flag may appear to be set
        // by a late message.
        EXPECT_FALSE (e.isArtificial());
        EXPECT_FALSE (e.isIgnored());
    }

    const KobuEvent big (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (2.0e9));
    EXPECT_EQ (big.getTimestampWord(), 0x3FFFFFFFu);
}

TEST (KobuEvent, EventsBecomeHostMidi)
{
    auto volumeFade = makeEvent (EventType::VolumeFade, 1, 10, 2);
    volumeFade.setEventId (99);

    // A transposed note wraps within seven bits while the velocity is clamped: 120 + 12 = 132
    // gives 4, and 200 gives 127. Channels are limited, not wrapped: channel 40 ends at nibble 15,
    // where masking 39 would give 7. Types without a MIDI form become an empty sysex, F0 F7.
    const std::vector<MidiOutCase> cases =
    {
        { "transposed note on, velocity clamped", makeEvent (EventType::NoteOn, 1, 120, 200, 12), { 0x90, 4, 127 } },
        { "note off always has velocity 0",       makeEvent (EventType::NoteOff, 2, 60, 90, -2),  { 0x81, 58, 0 } },
        { "controller",                           makeEvent (EventType::Controller, 16, 7, 99),   { 0xBF, 7, 99 } },
        { "channels above 16 use the last nibble", makeEvent (EventType::Controller, 40, 1, 2),   { 0xBF, 1, 2 } },
        { "channel 0 uses the first nibble",      makeEvent (EventType::Controller, 0, 1, 2),     { 0xB0, 1, 2 } },
        { "channel pressure goes out polyphonic", makeEvent (EventType::Aftertouch, 6, 64, 64),   { 0xA5, 0x40, 0x40 } },
        { "pitch bend",                           makeEvent (EventType::PitchBend, 1, 0x01, 0x40), { 0xE0, 0x01, 0x40 } },
        { "all notes off",                        makeEvent (EventType::AllNotesOff, 3, 0, 0),    { 0xB2, 123, 0 } },
        { "program change has two bytes",         makeEvent (EventType::ProgramChange, 1, 5, 0),  { 0xC0, 5 } },
        { "a fade has no MIDI form",              volumeFade,                                      { 0xF0, 0xF7 } },
        { "a timer has no MIDI form",             makeEvent (EventType::TimerEvent, 1, 0, 0),     { 0xF0, 0xF7 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto m = c.event.toMidiMessage();

        // A failed ASSERT leaves the whole test, so the rows after a wrong size are not run.
        ASSERT_EQ (m.getRawDataSize(), (int) c.bytes.size());
        EXPECT_EQ (std::vector<uint8_t> (m.getRawData(), m.getRawData() + m.getRawDataSize()), c.bytes);
        EXPECT_EQ (m.getTimeStamp(), 0.0);
    }
}

TEST (KobuEvent, TimestampWordKeepsItsFlags)
{
    KobuEvent e;
    // Both flags are set before any time is written, so each later write shows whether it keeps
    // them.
    e.setArtificial();
    e.ignoreEvent (true);

    e.setTimestamp (1000);
    EXPECT_EQ (e.getTimestamp(), 1000);
    EXPECT_TRUE (e.isArtificial());
    EXPECT_TRUE (e.isIgnored());

    e.setTimestamp (-5);
    EXPECT_EQ (e.getTimestamp(), 0);

    e.setTimestamp (0x10000005);    // above 28 bits: reads back as its low 28 bits
    EXPECT_EQ (e.getTimestamp(), 5);
    EXPECT_TRUE (e.isArtificial());

    e.setTimestamp (100);
    // 100 - 300 is limited to 0. A plain subtraction on the whole word would borrow from the upper
    // bits and change the flags.
    e.addToTimestamp (-300);
    EXPECT_EQ (e.getTimestamp(), 0);
    EXPECT_TRUE (e.isIgnored());

    // Clearing one flag must leave the other one set.
    e.ignoreEvent (false);
    EXPECT_FALSE (e.isIgnored());
    EXPECT_TRUE (e.isArtificial());
}

TEST (KobuEvent, FieldRulesAndTypeNames)
{
    KobuEvent e;
    EXPECT_TRUE (e.isEmpty());

    e.setGain (-200);
    EXPECT_EQ (e.getGain(), -100);
    e.setGain (60);
    EXPECT_EQ (e.getGain(), 36);

    // The fade time shares storage with the number and the value as two base-128 digits: 300 = 44
    // + 128 * 2. Setting it therefore overwrites both.
    e.setFadeTime (300);
    EXPECT_EQ (e.getFadeTime(), 300);
    EXPECT_EQ (e.getNumber() + 128 * e.getValue(), 300);

    // 8192 is 64 * 128, the centre of the 14-bit pitch bend range, so it needs both data bytes.
    e.setPitchBendValue (8192);
    EXPECT_EQ (e.getPitchBendValue(), 8192);

    EXPECT_STREQ (KobuEvent::getTypeName (EventType::NoteOff), "NoteOff");
    EXPECT_STREQ (KobuEvent::getTypeName (EventType::ProgramChange), "ProgramChange");
    // Numbers that belong to no type must still give a printable name.
    EXPECT_STREQ (KobuEvent::getTypeName (14), "Undefined");
    EXPECT_STREQ (KobuEvent::getTypeName (255), "Undefined");
}

//==============================================================================
TEST (KobuEventBuffer, AddEventKeepsTimestampOrderAndArrivalOrderOfEqualTimes)
{
    KobuEventBuffer b;

    // The events arrive out of order. The second one at 8 has to land behind the first, so tag 1
    // comes before tag 3, and the one at 4 goes between 0 and 8.
    b.addEvent (eventAt (8, 1));
    b.addEvent (eventAt (0, 2));
    b.addEvent (eventAt (8, 3));
    b.addEvent (eventAt (4, 4));

    EXPECT_EQ (timestampsOf (b), (std::vector<int> { 0, 4, 8, 8 }));
    EXPECT_EQ (tagsOf (b), (std::vector<int> { 2, 4, 1, 3 }));
}

TEST (KobuEventBuffer, OrderingUsesOnlyThe28BitTimestamp)
{
    KobuEventBuffer b;

    // The flagged event goes in first but lies later, so the next one has to be inserted in front
    // of it: 8 against 16 decides, whatever the flags are.
    auto flagged = eventAt (16, 1);
    flagged.setArtificial();
    flagged.ignoreEvent (true);

    b.addEvent (flagged);
    b.addEvent (eventAt (8, 2));

    EXPECT_EQ (tagsOf (b), (std::vector<int> { 2, 1 }));
}

TEST (KobuEventBuffer, The257thEventIsDropped)
{
    KobuEventBuffer b;

    // The modulo 7 makes many equal times and insertions in the middle, and the modulo 128 keeps
    // the tags valid note numbers.
    for (int i = 0; i < KobuEventBuffer::bufferSize; ++i)
        EXPECT_TRUE (b.addEvent (eventAt (i % 7, i % 128)));

    // A refused event at time 0 would belong near the front, so any shift made before the check
    // for a full buffer would show up in this copy.
    const auto before = tagsOf (b);

    EXPECT_FALSE (b.addEvent (eventAt (0, 127)));
    EXPECT_FALSE (b.appendEvent (eventAt (0, 127)));
    EXPECT_EQ (b.getNumUsed(), 256);
    EXPECT_EQ (tagsOf (b), before);
}

TEST (KobuEventBuffer, MoveEventsBeforeTimestamp)
{
    // The limit is exclusive: with 64 the event at 64 stays, and 97 is needed to take the one at
    // 96.
    struct Case { int limit; std::vector<int> moved, remaining; };

    const Case cases[] =
    {
        { 64,  { 0, 32 },          { 64, 96 } },
        { 0,   {},                 { 0, 32, 64, 96 } },
        { 97,  { 0, 32, 64, 96 },  {} },
        { -10, {},                 { 0, 32, 64, 96 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.limit);

        KobuEventBuffer source, target;

        for (int t : { 0, 32, 64, 96 })
            source.addEvent (eventAt (t, t / 32));

        // An event already in the target forces a real merge: with limit 97 the moved times must
        // end up on both sides of 40.
        target.addEvent (eventAt (40, 100));

        source.moveEventsBeforeTimestamp (target, c.limit);

        EXPECT_EQ (timestampsOf (source), c.remaining);

        // No two times here are equal, so it does not matter that std::sort is not stable.
        auto expectedTarget = c.moved;
        expectedTarget.push_back (40);
        std::sort (expectedTarget.begin(), expectedTarget.end());
        EXPECT_EQ (timestampsOf (target), expectedTarget);

        // The freed slots are zeroed.
        for (int i = source.getNumUsed(); i < 4; ++i)
            EXPECT_EQ (*(source.begin() + i), KobuEvent());
    }
}

TEST (KobuEventBuffer, MovingIntoAFullTargetLosesTheEventsButEmptiesTheSource)
{
    KobuEventBuffer source, target;

    // The fill lies later than the events to be moved, so a refused event would have belonged at
    // the very front.
    for (int i = 0; i < KobuEventBuffer::bufferSize; ++i)
        target.addEvent (eventAt (1000, 1));

    source.addEvent (eventAt (0, 2));
    source.addEvent (eventAt (100, 3));

    // Only the event at 0 is below 50. It leaves the source although the target has no room, so a
    // caller who needs it must make room first.
    source.moveEventsBeforeTimestamp (target, 50);

    EXPECT_EQ (target.getNumUsed(), 256);
    EXPECT_EQ (tagsOf (source), (std::vector<int> { 3 }));
}

TEST (KobuEventBuffer, SortKeepsEqualTimestampsInArrivalOrder)
{
    KobuEventBuffer b;

    // A note-off and a re-trigger of the same note at one sample must not swap.
    const int stamps[] = { 40, 8, 40, 8, 0, 40, 16, 8 };

    // appendEvent adds at the end without ordering, which leaves something to sort. The tag is the
    // arrival index, so the three events at 8 must come out as 1, 3, 7.
    for (int i = 0; i < (int) std::size (stamps); ++i)
        b.appendEvent (eventAt (stamps[i], i));

    b.sortTimestamps();

    EXPECT_EQ (timestampsOf (b), (std::vector<int> { 0, 8, 8, 8, 16, 40, 40, 40 }));
    EXPECT_EQ (tagsOf (b), (std::vector<int> { 4, 1, 3, 7, 6, 0, 2, 5 }));

    // Two equal events are the shortest input in which a sort could swap them.
    KobuEventBuffer two;
    two.appendEvent (eventAt (5, 1));
    two.appendEvent (eventAt (5, 2));
    two.sortTimestamps();
    EXPECT_EQ (tagsOf (two), (std::vector<int> { 1, 2 }));
}

TEST (KobuEventBuffer, NothingOnTheEventPathAllocates)
{
    // The message and the buffers are made before the counter starts, so that building them is not
    // counted.
    const auto noteOn = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (12.0);
    KobuEventBuffer b, early;

    kobu::test::ScopedAllocationCounter allocations;

    // 300 events exceed the 256 slots, so the refusal of a full buffer is covered too. Multiplying
    // by 37, which is odd, gives 300 different times below 512 in a scattered order.
    for (int i = 0; i < 300; ++i)
    {
        KobuEvent e (noteOn);
        e.setTimestamp ((i * 37) % 512);
        b.addEvent (e);
    }

    b.sortTimestamps();
    b.moveEventsBeforeTimestamp (early, 256);

    // Adding up the sizes uses each converted message, and the total above 0 proves that the early
    // buffer was not empty.
    int numBytes = 0;

    for (const auto& e : early)
        numBytes += e.toMidiMessage().getRawDataSize();

    b.clear();
    early.clear();

    EXPECT_EQ (allocations.getCount(), 0);
    EXPECT_GT (numBytes, 0);
}

//==============================================================================
TEST (MidiChannelFilterData, BitMaskRoundTrip)
{
    kobu::MidiChannelFilterData d;
    EXPECT_TRUE (d.areAllChannelsEnabled());
    EXPECT_EQ (d.exportData(), 1);

    // Bit 0 stands for all channels and bit n for channel n, so 6 (binary 110) enables channels 1
    // and 2.
    d.channelFlagsFromBitMask (6);
    EXPECT_FALSE (d.areAllChannelsEnabled());
    EXPECT_TRUE (d.isChannelEnabled (1));
    EXPECT_TRUE (d.isChannelEnabled (2));
    EXPECT_FALSE (d.isChannelEnabled (3));
    EXPECT_EQ (d.exportData(), 6);

    d.channelFlagsFromBitMask (1);
    EXPECT_TRUE (d.areAllChannelsEnabled());

    // With the mask 1 the single flags are all off, although every channel is enabled.
    for (int c = 1; c <= 16; ++c)
        EXPECT_FALSE (d.getChannelFlag (c));

    d.channelFlagsFromBitMask (-6);      // the magnitude counts
    EXPECT_EQ (d.exportData(), 6);

    // The smallest int has no positive counterpart in an int, so a plain negation would overflow.
    // Its magnitude has only bit 31 set, which is no channel.
    d.channelFlagsFromBitMask (std::numeric_limits<int>::min());
    EXPECT_EQ (d.exportData(), 0);

    d.channelFlagsFromBitMask (1 << 16 | 1 << 20);   // channel 16; bits above 16 are ignored
    EXPECT_EQ (d.exportData(), 1 << 16);
}

//==============================================================================
TEST (ControlRateExpansion, ConstantRangeLeavesTheBufferAlone)
{
    // There is one control value for every eight samples, packed at the front: 16 samples use
    // data[0] and data[1]. Both equal lastValue, so the range is constant and nothing is written.
    std::array<float, 16> data {};
    data[0] = 0.5f;
    data[1] = 0.5f;
    const auto before = data;

    float lastValue = 0.5f;
    EXPECT_FALSE (kobu::expandControlRateValues (data.data(), 0, 16, lastValue));
    EXPECT_EQ (data, before);
    EXPECT_FLOAT_EQ (lastValue, 0.5f);
}

TEST (ControlRateExpansion, RampsStopOneStepShortOfEachValue)
{
    std::array<float, 16> data {};
    data[0] = 1.0f;
    data[1] = 0.0f;

    float lastValue = 0.0f;
    EXPECT_TRUE (kobu::expandControlRateValues (data.data(), 0, 16, lastValue));

    // Each group of eight starts at the previous value and moves by an eighth of the difference.
    // The first goes from 0 towards 1 and ends at 0.875, and 1 itself is the first sample of the
    // next group.
    const float expected[] = { 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f,
                               1.0f, 0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f };

    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ (data[(size_t) i], expected[i]) << i;

    // The last control value is kept, not the last sample written (0.125), so the next range
    // starts exactly where this ramp was heading.
    EXPECT_FLOAT_EQ (lastValue, 0.0f);
}

TEST (ControlRateExpansion, RangeInsideTheBlockReadsItsOwnControlValues)
{
    // A range starting at sample 64 finds its control values at index 8 and later, and its
    // ramps overwrite them: every value must be read before it is overwritten.
    std::vector<float> data (256, -1.0f);

    // 64 / 8 = 8 is the index of the first control value, so the 16 values 1 to 16 lie at 8 to 23.
    // The fill of -1 would show a read from anywhere else.
    for (int i = 0; i < 16; ++i)
        data[(size_t) (8 + i)] = (float) (i + 1);

    float lastValue = 0.0f;
    EXPECT_TRUE (kobu::expandControlRateValues (data.data(), 64, 128, lastValue));

    for (int group = 0; group < 16; ++group)
    {
        const auto start = (float) group;     // the previous control value (lastValue 0 first)

        for (int k = 0; k < 8; ++k)
            EXPECT_FLOAT_EQ (data[(size_t) (64 + group * 8 + k)], start + 0.125f * (float) k) << group << " " << k;
    }

    EXPECT_FLOAT_EQ (lastValue, 16.0f);
}

namespace
{
    /** The expansion one value after another, as its contract reads: the scan for a constant
        range with jmin / jmax, then each group's ramp in two halves of four.
    */
    bool expandOneByOne (float* data, int startSample, int numSamples, float& lastValue)
    {
        // The division drops an incomplete group: 39 samples give 4 values, and the last 7 samples
        // stay as they are.
        const int numValues = numSamples / 8;

        if (numValues <= 0 || numValues > 64)
            return false;

        // Copied first: the ramps are written over the control values.
        std::array<float, 64> values {};
        std::copy (data + startSample / 8, data + startSample / 8 + numValues, values.begin());
        float lo = values[0], hi = values[0];

        for (int i = 1; i < numValues; ++i)
        {
            // The running value has to be the first argument. Both functions keep it when a
            // comparison fails, so a NaN later in the range is passed over, while a NaN in
            // values[0] stays and makes the test for a constant range fail.
            lo = juce::jmin (lo, values[(size_t) i]);
            hi = juce::jmax (hi, values[(size_t) i]);
        }

        // A flat range is constant only if lastValue lies in it too. With all values 0.25 and
        // lastValue 0 a ramp from 0 is still needed, and a NaN in lastValue fails both comparisons
        // and also expands.
        if (hi - lo < 0.001f && lo <= lastValue && lastValue <= hi)
        {
            lastValue = values[0];
            return false;
        }

        for (int g = 0; g < numValues; ++g)
        {
            const float start = g > 0 ? values[(size_t) g - 1] : lastValue;
            const float step = (values[(size_t) g] - start) * 0.125f;

            // The second half is built from the first plus four steps, not as start + step * k.
            // The two can round differently, and the comparison below is bit for bit.
            for (int k = 0; k < 8; ++k)
                data[startSample + g * 8 + k] = k < 4 ? start + step * (float) k
                                                      : (start + step * (float) (k - 4)) + 4.0f * step;
        }

        lastValue = values[(size_t) numValues - 1];
        return true;
    }
}

TEST (ControlRateExpansion, EveryLengthAndOffsetExpandsAsValueByValue)
{
    // Lengths around the four-value steps of the scan, offsets that misalign the control
    // values, and ranges that are constant, nearly constant, steep, or hold a NaN or a
    // negative zero: the results and the buffer must match bit for bit.
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Only a lambda without captures converts to this function pointer, which is why the shapes
    // fetch their NaN themselves instead of using the local one.
    struct Shape { const char* name; float (*value) (int i, int n); };
    const Shape shapes[] = {
        { "constant",            [] (int, int) { return 0.25f; } },
        { "within the band",     [] (int i, int) { return 0.25f + 0.0002f * (float) (i % 3); } },
        { "last value leaves",   [] (int i, int n) { return i == n - 1 ? 0.26f : 0.25f; } },
        { "ramp",                [] (int i, int) { return 0.01f * (float) i; } },
        { "smallest at the end", [] (int i, int n) { return i == n - 1 ? -1.0f : 0.5f; } },
        { "signed zeros",        [] (int i, int) { return (i % 2) != 0 ? -0.0f : 0.0f; } },
        { "NaN first",           [] (int i, int) { return i == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.25f; } },
        { "NaN inside",          [] (int i, int) { return i == 5 ? std::numeric_limits<float>::quiet_NaN() : 0.25f; } },
    };

    // 39 is no multiple of 8, and 512 samples are the 64 values the reference accepts at most.
    // Starting at sample 8, the longer ranges have control values inside the area the ramps are
    // written to.
    for (const auto& shape : shapes)
        for (int numSamples : { 8, 16, 32, 39, 40, 48, 64, 72, 128, 504, 512 })
            for (int startSample : { 0, 8, 64, 136 })
                for (float last : { 0.25f, 0.0f, nan })
                {
                    const int numValues = numSamples / 8;
                    // The eight extra samples behind the range keep their 7.0 unless an expansion
                    // writes too far.
                    std::vector<float> data ((size_t) (startSample + numSamples + 8), 7.0f);

                    for (int i = 0; i < numValues; ++i)
                        data[(size_t) (startSample / 8 + i)] = shape.value (i, numValues);

                    auto expected = data;
                    float lastExpected = last, lastValue = last;
                    const bool expandedExpected = expandOneByOne (expected.data(), startSample, numSamples, lastExpected);
                    const bool expanded = kobu::expandControlRateValues (data.data(), startSample, numSamples, lastValue);

                    SCOPED_TRACE (testing::Message() << shape.name << ", " << numSamples << " samples from " << startSample << ", last " << last);
                    EXPECT_EQ (expanded, expandedExpected);
                    // Comparing bytes is needed because a NaN never equals itself and -0.0 equals
                    // 0.0 as floats.
                    EXPECT_EQ (0, std::memcmp (data.data(), expected.data(), data.size() * sizeof (float)));
                    EXPECT_EQ (0, std::memcmp (&lastValue, &lastExpected, sizeof (float)));
                }
}

TEST (ControlRateExpansion, RangeShorterThanTheRasterIsConstant)
{
    // Seven samples hold no complete group, so the differing values must be neither read as
    // control values nor changed, and lastValue stays at its start.
    std::array<float, 8> data { 0.7f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f };
    const auto before = data;

    for (float start : { 0.0f, 0.3f })
    {
        float lastValue = start;
        EXPECT_FALSE (kobu::expandControlRateValues (data.data(), 0, 7, lastValue));
        EXPECT_FLOAT_EQ (lastValue, start);
        EXPECT_EQ (data, before);
    }
}
