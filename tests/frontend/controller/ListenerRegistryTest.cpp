// The main controller's listener registries and the buffer preview: tempo listeners are told
// the current state when they register, beat listeners hear beats and grid lines, both lists
// hold each listener once and by weak reference; a preview plays on top of the output at the
// speed of its sample rate, fades out when stopped and never allocates on the audio thread; a
// long one starts on the sample-loading thread while audio runs, and at once while none does.

#include "ControllerTestHelpers.h"

#include "plugin/FrontendProcessor.h"
#include "support/AllocationCounter.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kobu::test
{

namespace
{
    /** Records every call it gets into fixed arrays (it is called on the audio thread). */
    struct RecordingListener : public TempoListener
    {
        void tempoChanged (double newTempo) override                    { tempi[numTempi++ % 64] = newTempo; }
        void onTransportChange (bool isPlaying, double ppq) override    { transport[numTransport++ % 64] = { isPlaying, ppq }; }
        void onSignatureChange (int n, int d) override                  { signatures[numSignatures++ % 64] = { n, d }; }
        void onBeatChange (int beat, bool newBar) override              { beats[numBeats++ % 64] = { beat, newBar }; }
        void onGridChange (int, int, bool) override                     { ++numGrid; }

        double tempi[64] {};
        std::pair<bool, double> transport[64] {};
        std::pair<int, int> signatures[64] {};
        std::pair<int, bool> beats[64] {};
        int numTempi = 0, numTransport = 0, numSignatures = 0, numBeats = 0, numGrid = 0;
    };

    /** Records every call it gets and the thread that made it; the audio thread and the
        loading thread call it too. A call takes its slot first and writes its thread last, so
        that another thread that sees the thread of a call sees the whole call.
    */
    struct PreviewListener : public BufferPreviewListener
    {
        void previewStateChanged (bool isPlaying, const juce::AudioBuffer<float>&) override
        {
            auto& call = calls[(size_t) numStates.fetch_add (1) % std::size (calls)];
            call.isPlaying.store (isPlaying);
            call.thread.store (juce::Thread::getCurrentThreadId());
        }

        struct Call
        {
            std::atomic<bool> isPlaying { false };
            std::atomic<juce::Thread::ThreadID> thread { nullptr };
        };

        Call calls[16];
        std::atomic<int> numStates { 0 };   ///< the calls begun
    };

    juce::AudioBuffer<float> makeRampBuffer (int numSamples)
    {
        juce::AudioBuffer<float> b (2, numSamples);

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < numSamples; ++s)
                b.setSample (c, s, (float) s);

        return b;
    }
}

using ListenerRegistry = ControllerTest;

TEST_F (ListenerRegistry, TempoListenersRegisterOnceAndAreToldTheStateEachTime)
{
    RecordingListener listener;

    mc.addTempoListener (&listener);
    mc.addTempoListener (&listener);

    EXPECT_EQ (mc.getNumTempoListeners(), 1);

    // Both registrations told the tempo (120 while none is known), the signature and the
    // transport, in that order.
    ASSERT_EQ (listener.numTempi, 2);
    ASSERT_EQ (listener.numSignatures, 2);
    ASSERT_EQ (listener.numTransport, 2);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (listener.tempi[i], 120.0);
        EXPECT_EQ (listener.signatures[i], std::make_pair (4, 4));
        EXPECT_EQ (listener.transport[i], std::make_pair (false, 0.0));
    }

    // Later, the tempo of the engine.
    mc.setBpmOverride (133.0);
    renderEngineBlock();

    RecordingListener late;
    mc.addTempoListener (&late);
    EXPECT_EQ (late.tempi[0], 133.0);
    EXPECT_EQ (listener.tempi[2], 133.0);

    mc.removeTempoListener (&listener);
    mc.removeTempoListener (&late);
    EXPECT_EQ (mc.getNumTempoListeners(), 0);
}

TEST_F (ListenerRegistry, ListsHoldListenersWeakly)
{
    auto gone = std::make_unique<RecordingListener>();
    RecordingListener staying;

    mc.addTempoListener (gone.get());
    mc.addBeatListener (gone.get());
    mc.addTempoListener (&staying);
    mc.addBeatListener (&staying);
    mc.addBeatListener (&staying);

    EXPECT_EQ (mc.getNumBeatListeners(), 2);

    // Beat listeners are not called when they register.
    EXPECT_EQ (staying.numBeats + staying.numGrid, 0);
    EXPECT_EQ (staying.numTempi, 1);

    // Deleted without removing itself: the callback skips it.
    gone.reset();
    mc.setBpmOverride (100.0);
    renderEngineBlock();
    EXPECT_EQ (staying.tempi[staying.numTempi - 1], 100.0);

    // Removing another listener sweeps the dead entries too.
    RecordingListener other;
    mc.removeTempoListener (&other);
    mc.removeBeatListener (&other);
    EXPECT_EQ (mc.getNumTempoListeners(), 1);
    EXPECT_EQ (mc.getNumBeatListeners(), 1);

    mc.removeTempoListener (&staying);
    mc.removeBeatListener (&staying);
}

TEST (BeatListeners, HearTheBeatsOfTheHostTransport)
{
    /** A host that plays at 120 bpm in 3/4 and moves by half a quarter per block. */
    struct MovingPlayHead : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setIsPlaying (true);
            info.setTimeSignature (TimeSignature { 3, 4 });
            info.setPpqPosition (ppq);
            return info;
        }

        double ppq = 0.0;
    } playHead;

    FrontendProcessor fp ({}, nullptr, nullptr, nullptr, nullptr, nullptr);
    fp.setPlayHead (&playHead);
    fp.prepareToPlay (44100.0, 512);

    RecordingListener listener;
    fp.addBeatListener (&listener);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 13; ++block)
    {
        playHead.ppq = block * 0.5;
        fp.processBlock (buffer, midi);
    }

    // Beats 1 to 6 start at quarters 1 to 6; without a bar start the bar begins on every
    // third beat.
    ASSERT_EQ (listener.numBeats, 6);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (listener.beats[i], std::make_pair (i + 1, (i + 1) % 3 == 0)) << i;

    fp.removeBeatListener (&listener);
    fp.setPlayHead (nullptr);
}

//==============================================================================
TEST_F (ListenerRegistry, PreviewPlaysAtTheSpeedOfItsSampleRate)
{
    mc.setBufferToPlay (makeRampBuffer (1000), 22050.0);

    const auto start = synth->renderedSamples.load();
    auto block = renderEngineBlock (64);

    // Half speed: the preview's ramp rises by 0.5 per output sample (interpolated).
    for (int s = 0; s < 64; ++s)
        EXPECT_FLOAT_EQ (block.getSample (1, s) - (float) (start + s), 0.5f * (float) s) << s;

    mc.stopBufferToPlay();
}

TEST_F (ListenerRegistry, PreviewRendersAndEndsWithoutAllocating)
{
    PreviewListener listener;
    mc.addPreviewListener (&listener);

    mc.setBufferToPlay (makeRampBuffer (600), 44100.0);
    ASSERT_EQ (listener.numStates.load(), 1);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (256);

    {
        // The preview runs out during the third block; the audio thread tells the listener.
        ScopedAllocationCounter allocations;

        for (int i = 0; i < 4; ++i)
            mc.processAudioBlock (buffer, midi);

        EXPECT_EQ (allocations.getCount(), 0);
    }

    EXPECT_FALSE (mc.isPreviewPlaying());
    ASSERT_EQ (listener.numStates.load(), 2);
    EXPECT_FALSE (listener.calls[1].isPlaying.load());

    // A fade-out after a stop, to its end.
    mc.setBufferToPlay (makeRampBuffer (200000), 44100.0);
    mc.stopBufferToPlay();

    {
        ScopedAllocationCounter allocations;
        int blocks = 0;

        while (mc.isPreviewPlaying() && blocks++ < 100)
            mc.processAudioBlock (buffer, midi);

        EXPECT_EQ (allocations.getCount(), 0);
    }

    EXPECT_FALSE (mc.isPreviewPlaying());
    EXPECT_EQ (listener.numStates.load(), 4);
    mc.removePreviewListener (&listener);
}

TEST_F (ListenerRegistry, StoppingTellsTheListenersOnlyWhenNoFadeCanRun)
{
    PreviewListener listener;
    mc.addPreviewListener (&listener);

    // Nothing plays: nobody is told.
    mc.stopBufferToPlay();
    EXPECT_EQ (listener.numStates.load(), 0);

    auto token = std::make_shared<int> (1);
    mc.setBufferToPlay (makeRampBuffer (1000), 44100.0, [token] (int) {});
    EXPECT_EQ (token.use_count(), 2);

    // The first stop starts the fade and drops the preview's function; a second one during
    // the fade tells the listeners at once.
    mc.stopBufferToPlay();
    EXPECT_EQ (listener.numStates.load(), 1);
    EXPECT_EQ (token.use_count(), 1);

    mc.stopBufferToPlay();
    ASSERT_EQ (listener.numStates.load(), 2);
    EXPECT_FALSE (listener.calls[1].isPlaying.load());

    mc.removePreviewListener (&listener);
}

TEST_F (ListenerRegistry, LongPreviewsStartOnTheLoadingThread)
{
    PreviewListener listener;
    mc.addPreviewListener (&listener);

    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    const auto loadingThread = mc.getSampleManager().getGlobalSampleThreadPool().getThreadId();
    const auto thisThread = juce::Thread::getCurrentThreadId();

    auto nameOf = [&] (juce::Thread::ThreadID id) -> std::string
    {
        if (id == loadingThread)    return "the loading thread";
        if (id == thisThread)       return "the calling thread";
        if (id == audio.id.load())  return "the audio thread";
        return id == nullptr ? "no thread" : "another thread";
    };

    // 400,000 samples start at once on the calling thread. Played this slowly, they last far
    // longer than any wait of the test: their end tells the listener nothing meanwhile.
    juce::AudioBuffer<float> shortBuffer (1, 400000);
    shortBuffer.clear();

    mc.setBufferToPlay (shortBuffer, 441.0);
    ASSERT_EQ (listener.numStates.load(), 1);
    EXPECT_TRUE (listener.calls[0].isPlaying.load());
    EXPECT_EQ (nameOf (listener.calls[0].thread.load()), "the calling thread");
    EXPECT_TRUE (mc.isPreviewPlaying());

    // One more sample: the copy is swapped in later, on the sample-loading thread. That thread
    // is held at a gate meanwhile, so that the call has surely returned before it gets there.
    juce::AudioBuffer<float> longBuffer (1, 400001);
    longBuffer.clear();

    {
        LoadingThreadGate gate (mc);
        ASSERT_TRUE (gate.close());

        mc.setBufferToPlay (longBuffer, 44100.0);
        EXPECT_EQ (listener.numStates.load(), 1) << "the long preview started on the calling thread";

        gate.open();
    }

    ASSERT_TRUE (waitUntil ("the long preview to start", [&] { return listener.calls[1].thread.load() != nullptr; }));
    EXPECT_TRUE (listener.calls[1].isPlaying.load());
    EXPECT_EQ (nameOf (listener.calls[1].thread.load()), "the loading thread");
    EXPECT_EQ (listener.numStates.load(), 2);

    audio.stop();
    mc.removePreviewListener (&listener);
}

TEST_F (ListenerRegistry, LongPreviewsStartAtOnceWhileNoAudioRuns)
{
    PreviewListener listener;
    mc.addPreviewListener (&listener);

    // Only the length decides the hand-over. A buffer without channels costs nothing to copy,
    // however often a hand-over that goes round in circles copies it.
    const juce::AudioBuffer<float> longBuffer (0, 400001);

    // No voice can sound, so there is nothing to wait for: the preview starts during the call.
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "before the first block", [] {} },
        { "after the host stopped calling", [this]
          {
              renderEngineBlock();
              juce::Thread::sleep ((int) KillStateHandler::audioStallTimeoutMs + 100);
          } }
    };

    for (const auto& [when, stopAudio] : cases)
    {
        stopAudio();
        ASSERT_FALSE (mc.getKillStateHandler().isAudioRunning()) << when;

        const auto before = listener.numStates.load();
        mc.setBufferToPlay (longBuffer, 44100.0);

        ASSERT_EQ (listener.numStates.load(), before + 1) << when;
        EXPECT_TRUE (listener.calls[before].isPlaying.load()) << when;
        EXPECT_EQ (listener.calls[before].thread.load(), juce::Thread::getCurrentThreadId()) << when;
        EXPECT_TRUE (mc.isPreviewPlaying()) << when;
        EXPECT_EQ (mc.getSampleManager().getNumPendingFunctions(), 0) << when;
    }

    mc.removePreviewListener (&listener);
}

} // namespace kobu::test
