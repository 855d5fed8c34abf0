// The per-block callback: events on the raster with their ids, silent blocks, the requests
// that end every note, the MIDI output, the buffer preview, oversampling, and a render path
// that allocates nothing.

#include "ControllerTestHelpers.h"

#include "support/AllocationCounter.h"

#include <thread>

namespace kobu::test
{

using AudioCallback = ControllerTest;

namespace
{
    juce::MidiBuffer makeMidi (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer midi;

        for (const auto& [message, position] : events)
            midi.addEvent (message, position);

        return midi;
    }

    juce::MidiMessage on (int note)   { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
    juce::MidiMessage off (int note)  { return juce::MidiMessage::noteOff (1, note); }
}

TEST_F (AudioCallback, TimestampsMoveOntoTheRaster)
{
    struct Case { int position, expected; };
    const Case cases[] = { { 0, 0 }, { 3, 0 }, { 4, 0 }, { 5, 8 }, { 13, 16 }, { 60, 56 }, { 61, 56 }, { 63, 56 } };

    for (const auto& c : cases)
    {
        synth->numRecorded = 0;
        auto midi = makeMidi ({ { juce::MidiMessage::controllerEvent (1, 1, 64), c.position } });
        renderEngineBlock (64, midi);

        ASSERT_EQ (synth->numRecorded, 1) << c.position;
        EXPECT_EQ (synth->recorded[0].event.getTimestamp(), c.expected) << c.position;
    }
}

TEST_F (AudioCallback, NoteOffsTakeTheIdsOfTheirNoteOns)
{
    auto midi = makeMidi ({ { on (60), 0 }, { on (60), 8 }, { off (60), 16 }, { off (60), 24 }, { off (61), 32 } });
    renderEngineBlock (64, midi);

    ASSERT_EQ (synth->numRecorded, 5);
    const auto& r = synth->recorded;

    EXPECT_NE (r[0].event.getEventId(), r[1].event.getEventId());
    EXPECT_EQ (r[2].event.getEventId(), r[0].event.getEventId());
    EXPECT_EQ (r[3].event.getEventId(), r[1].event.getEventId());
    EXPECT_FALSE (r[2].event.isIgnored());
    EXPECT_FALSE (r[3].event.isIgnored());

    // A note-off without a note-on gets a fresh id and is ignored.
    EXPECT_TRUE (r[4].event.isIgnored());
    EXPECT_NE (r[4].event.getEventId(), r[0].event.getEventId());
    EXPECT_NE (r[4].event.getEventId(), r[1].event.getEventId());
}

TEST_F (AudioCallback, IgnoredEventsNeverReachTheMidiOutput)
{
    auto ignored = KobuEvent (KobuEvent::Type::NoteOff, 1, 61, 0);
    ignored.ignoreEvent (true);
    ignored.setTimestamp (8);

    auto played = KobuEvent (KobuEvent::Type::NoteOn, 1, 62, 90);
    played.setTimestamp (16);

    auto later = KobuEvent (KobuEvent::Type::NoteOn, 1, 63, 90);
    later.setTimestamp (100);

    for (const auto& e : { ignored, played, later })
        mc.addOutgoingMidiEvent (e);

    juce::MidiBuffer midi;
    renderEngineBlock (64, midi);

    ASSERT_EQ (midi.getNumEvents(), 1);
    const auto first = *midi.begin();
    EXPECT_EQ (first.samplePosition, 16);
    EXPECT_EQ (first.getMessage().getNoteNumber(), 62);

    // The later event waits, and leaves in its own block at the remaining offset.
    midi.clear();
    renderEngineBlock (64, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).samplePosition, 36);
}

TEST_F (AudioCallback, SilentBlockKeepsNoteOffsForTheNextRenderedBlock)
{
    renderEngineBlock();

    mc.setProcessingSuspended (true);

    auto midi = makeMidi ({ { on (70), 0 }, { off (60), 24 }, { off (60), 24 }, { juce::MidiMessage::noteOn (1, 61, (juce::uint8) 0), 40 } });
    auto silent = renderEngineBlock (512, midi);

    EXPECT_EQ (silent.getMagnitude (0, 512), 0.0f);
    EXPECT_TRUE (midi.isEmpty());

    mc.setProcessingSuspended (false);
    synth->numRecorded = 0;
    renderEngineBlock();

    // The note-on is gone; the two note-offs (the duplicate kept once) replay where they were.
    ASSERT_EQ (synth->numRecorded, 2);
    EXPECT_EQ (synth->recorded[0].event.getNoteNumber(), 60);
    EXPECT_EQ (synth->recorded[0].event.getTimestamp(), 24);
    EXPECT_EQ (synth->recorded[1].event.getNoteNumber(), 61);
    EXPECT_EQ (synth->recorded[1].event.getTimestamp(), 40);
    EXPECT_TRUE (synth->recorded[1].event.isNoteOff());
}

TEST_F (AudioCallback, ALongSilenceKeepsOneNoteOffPerKey)
{
    renderEngineBlock();
    mc.setProcessingSuspended (true);

    // Three hundred silent blocks release the same key at different samples, then another key.
    for (int i = 0; i < 300; ++i)
    {
        auto midi = makeMidi ({ { off (60), i % 512 } });
        renderEngineBlock (512, midi);
    }

    auto last = makeMidi ({ { off (61), 0 } });
    renderEngineBlock (512, last);

    mc.setProcessingSuspended (false);
    synth->numRecorded = 0;
    renderEngineBlock (512);

    // Both keys end: the first release of key 60 stands for the others.
    ASSERT_EQ (synth->numRecorded, 2);
    EXPECT_EQ (synth->recorded[0].event.getNoteNumber(), 60);
    EXPECT_EQ (synth->recorded[0].event.getTimestamp(), 0);
    EXPECT_EQ (synth->recorded[1].event.getNoteNumber(), 61);
}

TEST_F (AudioCallback, AllNotesOffRequestReplacesTheBlocksEvents)
{
    // The engine has rendered: a request made before its first block has nothing to end.
    renderEngineBlock (64);
    synth->numRecorded = 0;

    mc.getKeyboardState().noteOn (1, 64, 1.0f);
    mc.requestAllNotesOff();

    auto midi = makeMidi ({ { on (60), 8 }, { on (62), 16 } });
    renderEngineBlock (64, midi);

    ASSERT_EQ (synth->numRecorded, 1);
    EXPECT_TRUE (synth->recorded[0].event.isAllNotesOff());
    EXPECT_EQ (synth->recorded[0].event.getChannel(), 1);
    EXPECT_EQ (synth->recorded[0].event.getTimestamp(), 0);
    EXPECT_FALSE (mc.isAllNotesOffRequested());

    // The on-screen keyboard lets go of its keys on the message thread, not under JUCE's lock
    // on the audio thread.
    EXPECT_TRUE (runMessageLoopUntil ("the keyboard to let go of its key", [&] { return ! mc.getKeyboardState().isNoteOn (1, 64); }));
}

TEST_F (AudioCallback, MidiMadeOutsideTheCallbackArrivesWithTheNextBlockAfterAnAllNotesOff)
{
    renderEngineBlock (64);
    synth->numRecorded = 0;

    auto& input = mc.getMidiInputQueue();
    const auto now = juce::Time::getMillisecondCounter();

    ASSERT_TRUE (input.addMessage (juce::MidiMessage::controllerEvent (1, 74, 64), now));
    ASSERT_TRUE (input.addMessage (juce::MidiMessage::pitchWheel (1, 8192), now));
    ASSERT_TRUE (input.addMessage (juce::MidiMessage::controllerEvent (1, 1, 9), now - 501)) << "a stale one";
    EXPECT_FALSE (input.addMessage (juce::MidiMessage::createSysExMessage ("\x01\x02", 2), now));
    mc.requestAllNotesOff();

    auto midi = makeMidi ({ { on (60), 8 } });
    renderEngineBlock (64, midi);

    // The request replaces the block's own events; the queued ones follow it, in their order,
    // and the one that waited too long is gone.
    ASSERT_EQ (synth->numRecorded, 3);
    EXPECT_TRUE (synth->recorded[0].event.isAllNotesOff());
    EXPECT_TRUE (synth->recorded[1].event.isController());
    EXPECT_EQ (synth->recorded[1].event.getControllerNumber(), 74);
    EXPECT_EQ (synth->recorded[1].event.getControllerValue(), 64);
    EXPECT_TRUE (synth->recorded[2].event.isPitchBend());
    EXPECT_EQ (synth->recorded[2].event.getPitchBendValue(), 8192);
    EXPECT_EQ (input.getNumWaiting(), 0);

    // The queue is bounded: a full queue refuses, and nothing of it is lost once a block came.
    for (int i = 0; i < MidiInputQueue::capacity; ++i)
        ASSERT_TRUE (input.addMessage (juce::MidiMessage::controllerEvent (2, 7, i % 128)));

    EXPECT_FALSE (input.addMessage (juce::MidiMessage::controllerEvent (2, 7, 1)));

    synth->numRecorded = 0;
    renderEngineBlock (64);
    EXPECT_EQ (synth->numRecorded, KobuEventBuffer::bufferSize);
    EXPECT_TRUE (input.addMessage (juce::MidiMessage::controllerEvent (2, 7, 1)));
}

TEST_F (AudioCallback, AnotherThreadHoldingTheAudioLockSilencesTheBlock)
{
    renderEngineBlock();
    const auto callsBefore = synth->numRenderCalls.load();
    const auto uptimeBefore = mc.getUptime();

    std::atomic<bool> locked { false }, release { false };

    std::thread holder ([&]
    {
        LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
        locked = true;

        while (! release)
            juce::Thread::sleep (1);
    });

    EXPECT_TRUE (waitUntil ("the other thread to hold the audio lock", [&] { return locked.load(); }));

    auto buffer = renderEngineBlock();
    release = true;
    holder.join();

    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (synth->numRenderCalls.load(), callsBefore);
    EXPECT_NEAR (mc.getUptime() - uptimeBefore, 512.0 / 44100.0, 1.0e-9);
}

TEST_F (AudioCallback, ANoteOffOfABlockSilencedByTheAudioLockReachesTheNextBlock)
{
    auto noteOn = makeMidi ({ { on (60), 0 } });
    renderEngineBlock (64, noteOn);
    ASSERT_EQ (synth->numRecorded, 1);

    std::atomic<bool> locked { false }, release { false };

    std::thread holder ([&]
    {
        LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
        locked = true;

        while (! release)
            juce::Thread::sleep (1);
    });

    EXPECT_TRUE (waitUntil ("the other thread to hold the audio lock", [&] { return locked.load(); }));

    // The host sends the key's note-off (and another note-on) while the block cannot render.
    auto blocked = makeMidi ({ { off (60), 16 }, { on (62), 32 } });
    renderEngineBlock (64, blocked);
    release = true;
    holder.join();
    ASSERT_EQ (synth->numRecorded, 1);

    // The next block ends the note; the note-on is not replayed late.
    synth->numRecorded = 0;
    renderEngineBlock (64);
    ASSERT_EQ (synth->numRecorded, 1);
    EXPECT_TRUE (synth->recorded[0].event.isNoteOff());
    EXPECT_EQ (synth->recorded[0].event.getNoteNumber(), 60);
    EXPECT_FALSE (synth->recorded[0].event.isIgnored());
}

TEST_F (AudioCallback, UnpreparedControllerRendersNothing)
{
    MainController fresh;
    RampSynth root (&fresh);
    fresh.setMainSynthChain (&root);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.setSample (0, 0, 1.0f);
    juce::MidiBuffer midi;
    fresh.getBlockRasterAdapter().processHostBlock (buffer, midi);
    fresh.processAudioBlock (buffer, midi);

    EXPECT_EQ (root.numRenderCalls.load(), 0);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    fresh.setMainSynthChain (nullptr);
}

TEST_F (AudioCallback, BlockLengthBroadcasterFollowsTheRenderedLength)
{
    struct Receiver
    {
        std::vector<int> lengths;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Receiver)
    } receiver;

    // Told on the audio thread: the record may not grow there.
    receiver.lengths.reserve (16);

    mc.getBlockLengthBroadcaster().addListener (receiver, [] (Receiver& r, int length) { r.lengths.push_back (length); }, false);

    renderEngineBlock (512);
    renderEngineBlock (512);
    renderEngineBlock (64);

    EXPECT_EQ (receiver.lengths, (std::vector<int> { 512, 64 }));
    mc.getBlockLengthBroadcaster().removeListener (receiver);
}

TEST_F (AudioCallback, RenderPathAllocatesNothing)
{
    mc.prepareToPlay (44100.0, 512);

    // Warm-up: the first block registers the thread and sizes what grows once.
    renderHostBlock (512);

    juce::AudioBuffer<float> buffer (2, 1100);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (int block = 0; block < 8; ++block)
    {
        const int size = block % 2 == 0 ? 441 : 1100;
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, size);

        midi.clear();
        midi.addEvent (on (60 + block), 3);
        midi.addEvent (off (59 + block), size / 2);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block), size - 1);

        ScopedAllocationCounter allocations;
        mc.getBlockRasterAdapter().processHostBlock (view, midi);
        EXPECT_EQ (allocations.getCount(), 0) << "block " << block;
    }
}

TEST_F (AudioCallback, TempoListenersHearTheOverride)
{
    struct Listener : public TempoListener
    {
        void tempoChanged (double newTempo) override  { tempi.push_back (newTempo); }
        std::vector<double> tempi;
    } listener;

    // Told on the audio thread: the record may not grow there.
    listener.tempi.reserve (16);

    mc.addTempoListener (&listener);
    renderEngineBlock();
    EXPECT_EQ (mc.getCurrentBpm(), 120.0);

    mc.setBpmOverride (95.0);
    renderEngineBlock();
    renderEngineBlock();

    EXPECT_EQ (mc.getCurrentBpm(), 95.0);
    // The first tempo is the one the listener is told when it registers.
    EXPECT_EQ (listener.tempi, (std::vector<double> { 120.0, 95.0 }));
    mc.removeTempoListener (&listener);
}

TEST_F (AudioCallback, PreviewPlaysOnTopAndFadesOutWhenStopped)
{
    struct Listener : public BufferPreviewListener
    {
        void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>&) override { states.push_back (isPlaying); }
        std::vector<bool> states;
    } listener;

    mc.addPreviewListener (&listener);

    // A constant preview recorded at twice the processing rate plays at double speed.
    juce::AudioBuffer<float> preview (2, 20000);
    juce::FloatVectorOperations::fill (preview.getWritePointer (0), 0.5f, 20000);
    juce::FloatVectorOperations::fill (preview.getWritePointer (1), 0.5f, 20000);
    mc.setBufferToPlay (preview, 88200.0);

    const auto before = (float) synth->renderedSamples.load();
    auto block = renderEngineBlock (64);
    EXPECT_FLOAT_EQ (block.getSample (0, 10), before + 10.0f + 0.5f);

    mc.stopBufferToPlay();
    int blocks = 0;

    while (mc.isPreviewPlaying() && blocks < 100)
    {
        renderEngineBlock (64);
        ++blocks;
    }

    EXPECT_FALSE (mc.isPreviewPlaying());
    EXPECT_GT (blocks, 10);   // the gain falls by a quarter per block
    EXPECT_EQ (listener.states, (std::vector<bool> { true, false }));
    mc.removePreviewListener (&listener);
}

TEST_F (AudioCallback, OversampledTreeRendersAtTheHigherRate)
{
    mc.setMinimumSampleRate (88200.0);

    EXPECT_EQ (mc.getOversamplingFactor(), 2);
    EXPECT_EQ (mc.getProcessingSampleRate(), 88200.0);
    EXPECT_EQ (mc.getProcessingBlockSize(), 1024);

    // The rebuild asked the next block to end every note.
    renderEngineBlock (512);

    auto midi = makeMidi ({ { on (60), 40 } });
    synth->numRecorded = 0;
    auto out = renderEngineBlock (512, midi);

    EXPECT_EQ (synth->lastBlockLength.load(), 1024);
    ASSERT_EQ (synth->numRecorded, 1);
    EXPECT_EQ (synth->recorded[0].event.getTimestamp(), 80);
    EXPECT_GT (out.getMagnitude (0, 512), 0.0f);
}

} // namespace kobu::test
