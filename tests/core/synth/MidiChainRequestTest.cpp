// What a sound generator's block does with the requests of its MIDI processor chain: a request
// to end every note replaces the block's events and forgets the attached notes; otherwise the
// notes attached to an ending note end with it. The chain's event sources add their events one
// after the other, each onto a block already on the 8-sample grid.

#include "SynthTestHelpers.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/modules/ModuleTestHelpers.h"
#include "support/AllocationCounter.h"

namespace kobu::test
{

class MidiChainRequestTest : public SynthTest
{
protected:
    void SetUp() override
    {
        synth = makeDcSynth (8);
        chain = synth->getMidiProcessorChain();

        recorder = new TestMidiProcessor (&mc, "Recorder", "TestA");
        chain->getHandler()->add (recorder, nullptr);
    }

    void TearDown() override
    {
        synth.reset();
        SynthTest::TearDown();
    }

    std::unique_ptr<TestDcSynth> synth;
    MidiProcessorChain* chain = nullptr;
    TestMidiProcessor* recorder = nullptr;
};

TEST_F (MidiChainRequestTest, AllNotesOffRequestReplacesTheNextBlocksEvents)
{
    render (*synth, { noteOn (60, 0, 1), noteOn (64, 0, 2) });
    ASSERT_EQ (synth->getNumActiveVoices(), 2);

    chain->requestAllNotesOff();
    EXPECT_TRUE (chain->isAllNotesOffRequested());

    recorder->numSeen = 0;
    render (*synth, { noteOn (67, 40, 3), KobuEvent (KobuEvent::Type::Controller, 1, 1, 64) });

    // The chain's processors see only the one event that ends every note.
    ASSERT_EQ (recorder->numSeen, 1);
    EXPECT_TRUE (recorder->seen[0].isAllNotesOff());
    EXPECT_EQ (recorder->seen[0].getChannel(), 1);
    EXPECT_EQ (recorder->seen[0].getTimestamp(), 0);

    // The notes end (the envelope releases at once) and the dropped note-on starts nothing.
    EXPECT_EQ (synth->getNumActiveVoices(), 0);
    EXPECT_FALSE (chain->isAllNotesOffRequested()) << "the request is used once";

    // The block after it is an ordinary one again.
    render (*synth, { noteOn (67, 0, 4) });
    EXPECT_EQ (synth->getNumActiveVoices(), 1);
}

TEST_F (MidiChainRequestTest, AllNotesOffRequestForgetsTheAttachedNotes)
{
    chain->setFixNoteOnAfterNoteOff (true);
    render (*synth, { noteOn (60, 0, 1), noteOn (64, 0, 2) });
    ASSERT_TRUE (chain->attachNote (1, 2).wasOk());

    chain->requestAllNotesOff();
    render (*synth);
    ASSERT_EQ (synth->getNumActiveVoices(), 0);

    // Note 2 plays again under the same id; the end of note 1 must not end it any more.
    render (*synth, { noteOn (60, 0, 1), noteOn (64, 0, 2) });
    recorder->numSeen = 0;
    render (*synth, { noteOff (60, 0, 1) });

    ASSERT_EQ (recorder->numSeen, 1);
    EXPECT_EQ (synth->getNumActiveVoices(), 1);
}

TEST_F (MidiChainRequestTest, AttachedNotesEndWithTheirNoteUnlessTheNoteOffIsIgnored)
{
    chain->setFixNoteOnAfterNoteOff (true);

    struct Case
    {
        const char* description;
        std::vector<uint16_t> attached;
        bool noteOffIgnored;
        int expectedVoicesLeft;
    };

    // Voices: ids 1 (note 60), 2 (62), 3 (64), 4 (65).
    const Case cases[] =
    {
        { "two attached notes end with note 1",  { 2, 3 },    false, 1 },
        { "an attached id of 0 ends the list",   { 2, 0, 3 }, false, 2 },
        { "an ignored note-off ends nothing",    { 2, 3 },    true,  4 },
    };

    for (const auto& c : cases)
    {
        synth->resetAllVoices();
        render (*synth, { noteOn (60, 0, 1), noteOn (62, 0, 2), noteOn (64, 0, 3), noteOn (65, 0, 4) });
        ASSERT_EQ (synth->getNumActiveVoices(), 4) << c.description;

        for (auto id : c.attached)
            ASSERT_TRUE (chain->attachNote (1, id).wasOk()) << c.description;

        auto off = noteOff (60, 16, 1);
        off.ignoreEvent (c.noteOffIgnored);
        render (*synth, { off });

        EXPECT_EQ (synth->getNumActiveVoices(), c.expectedVoicesLeft) << c.description;

        // The next case starts with an empty table.
        chain->setFixNoteOnAfterNoteOff (false);
        chain->setFixNoteOnAfterNoteOff (true);
    }
}

TEST_F (MidiChainRequestTest, RequestIsHandledWithoutAllocating)
{
    render (*synth, { noteOn (60, 0, 1) });
    chain->setFixNoteOnAfterNoteOff (true);
    chain->attachNote (1, 2);

    juce::AudioBuffer<float> out (2, blockSize);
    KobuEventBuffer events;
    events.addEvent (noteOn (62, 8, 2));

    chain->requestAllNotesOff();

    ScopedAllocationCounter allocations;
    out.clear();
    synth->renderWithModulators (out, events);
    EXPECT_EQ (allocations.getCount(), 0);
}

TEST_F (MidiChainRequestTest, EachEventSourceAddsToABlockAlreadyOnTheGrid)
{
    // Two sources ahead of the recorder: the first adds a controller at 5, the second one at 7.
    // The first one's event is on the grid (at 8) before the second adds its own, so the
    // second's goes in ahead of it; both are handled at 8.
    auto* first = new TestMidiProcessor (&mc, "First", "TestWhole", true);
    auto* second = new TestMidiProcessor (&mc, "Second", "TestWhole", true);
    first->eventToAddPerBlock = KobuEvent (KobuEvent::Type::Controller, 1, 1, 64);
    first->eventToAddPerBlock->setTimestamp (5);
    second->eventToAddPerBlock = KobuEvent (KobuEvent::Type::Controller, 1, 2, 64);
    second->eventToAddPerBlock->setTimestamp (7);

    chain->getHandler()->add (first, recorder);
    chain->getHandler()->add (second, recorder);
    ASSERT_EQ (chain->getNumWholeBufferProcessors(), 2);

    render (*synth);

    ASSERT_EQ (recorder->numSeen, 2);
    EXPECT_EQ (recorder->seen[0].getControllerNumber(), 2);
    EXPECT_EQ (recorder->seen[1].getControllerNumber(), 1);
    EXPECT_EQ (recorder->seen[0].getTimestamp(), 8);
    EXPECT_EQ (recorder->seen[1].getTimestamp(), 8);
}

} // namespace kobu::test
