// The record callback of a "MidiPlayer" object as the audio thread calls it: every event the
// player records passes the script's inline function, which may change it or keep it out,
// without a heap call (and, in the build with RealtimeSanitizer, without allocating, locking
// or waiting), from the thread's first call on: the function was made with the records its
// calls use.

#include "ScriptedMidiPlayerTestHelpers.h"

#include "update/RealtimeContext.h"
#include "update/threading/ScopedBlockingByDesign.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

TEST_F (ScriptedMidiPlayerTest, RecordCallbackRealtimeChangesAndFiltersWithoutHeapCalls)
{
    compileOnInit ("const var mp = Synth.getMidiPlayer('Player');\n"
                   "reg seen = 0;\n"
                   "inline function onRecord(e) {\n"
                   "  seen = seen + 1;\n"
                   "  if (e.getNoteNumber() == 61) e.ignoreEvent(true);\n"
                   "  else e.setVelocity(33);\n"
                   "}\n"
                   "mp.setRecordEventCallback(onRecord);\n");

    player->addSequence (makeBar ({}), true);
    player->record (0);
    ASSERT_EQ (player->getPlayState(), MidiPlayer::Record);

    struct Case
    {
        int number;
        bool kept;
    };

    const Case cases[] = { { 60, true }, { 61, false }, { 62, true } };

    HostAudioThread audioThread;

    // A thread's first script run asks for its stack bounds (allocating, once per thread);
    // this run calls no inline function, so the first round below is the thread's first call
    // of the record callback.
    int seenBefore = -1;

    ASSERT_TRUE (audioThread.call ([&]
    {
        const ScopedBlockingByDesign firstRun ("the thread's first script run");
        seenBefore = (int) eval ("seen");
    }));

    ASSERT_EQ (seenBefore, 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        int numHeapCalls = -1;

        KobuEvent on (KobuEvent::Type::NoteOn, 1, (uint8_t) c.number, 100);
        KobuEvent off (KobuEvent::Type::NoteOff, 1, (uint8_t) c.number, 0);
        on.setEventId ((uint16_t) (100 + c.number));
        off.setEventId ((uint16_t) (100 + c.number));
        off.setTimestamp (64);

        // The first round is the audio thread's first call of the function.
        ASSERT_TRUE (audioThread.call ([&]
        {
            ScopedAllocationCounter heapCalls;

            {
                ScopedRealtimeContext realtime;
                player->processKobuEvent (on);
                player->processKobuEvent (off);
            }

            numHeapCalls = heapCalls.getCount();
        })) << "the call never ended";

        if (ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (numHeapCalls, 0);
        }
    }

    EXPECT_EQ ((int) eval ("seen"), 6);

    // The kept notes carry the velocity the function gave them; the ignored one is not there.
    juce::StringArray recorded;

    for (const auto& e : player->getRecordedEvents())
        if (e.isNoteOn())
            recorded.add (juce::String (e.getNoteNumber()) + ":" + juce::String (e.getVelocity()));

    recorded.sort (false);
    EXPECT_EQ (recorded.joinIntoString (","), "60:33,62:33");

    // Another callback replaces the processor: the player lists one.
    run ("mp.setRecordEventCallback(onRecord); mp.setRecordEventCallback(5);");
    KobuEvent again (KobuEvent::Type::NoteOn, 1, 70, 100);
    again.setEventId (170);
    player->processKobuEvent (again);
    EXPECT_EQ ((int) eval ("seen"), 7);
}

} // namespace kobu::test
