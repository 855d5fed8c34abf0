// The time-stretched streaming voice: after the note's pre-roll it plays at its pitch and at a
// steady level whatever the stretch ratio; the pre-roll runs in the audio thread only when the
// stretcher is ready for the sound, its samples are in memory and the stretcher's lock is free,
// and on the loading thread otherwise, while the voice's blocks stay silent.

#include "VoiceTestHelpers.h"
#include "../stretch/StretchTestHelpers.h"

#include <thread>

namespace kobu::test
{

namespace stretchedVoiceTest
{
    using namespace voiceTest;

    constexpr double toneFrequency = 440.0;
    constexpr float toneAmplitude = 0.5f;
    constexpr int blockSize = 512;

    struct StretchFixture : public ::testing::Test
    {
        void SetUp() override       { pool.startThread(); }
        void TearDown() override    { pool.stop (10000); }

        StreamingSamplerSound::Ptr makeTone (const juce::String& name, int numChannels, int preloadSize)
        {
            StreamingSamplerSound::Ptr sound (new StreamingSamplerSound (writeSineWav (folder, name, 4 * (int) voiceRate,
                                                                                      toneFrequency, toneAmplitude, numChannels),
                                                                         &soundPool));
            sound->setPreloadSize (preloadSize);
            return sound;
        }

        /** A voice that stretches, its stretcher configured for stereo sounds at 48 kHz. */
        std::unique_ptr<VoiceRig> makeRig (double stretchRatio, int mode)
        {
            auto rig = std::make_unique<VoiceRig> (&pool, blockSize);
            rig->voice.setTimeStretchEnabled (true);
            rig->voice.prepareTimeStretch (2, voiceRate);
            rig->voice.setStretchRatio (stretchRatio);
            rig->voice.setStretchPrepareMode (mode);
            return rig;
        }

        /** Renders a block once the loading thread has caught up (the tests are not about late
            buffers). False when the voice has ended.
        */
        bool renderWhenReady (VoiceRig& rig)
        {
            EXPECT_TRUE (waitUntil ("the loading thread to catch up", [&] {
                return ! rig.voice.getLoader().isQueued() && ! rig.voice.isWaitingForStretchPreparation();
            }));

            rig.render (blockSize);
            return rig.voice.isActive();
        }

        TemporaryFolder folder;
        StreamingSamplerSoundPool soundPool;
        SampleThreadPool pool;
    };
}

using namespace stretchedVoiceTest;
using StretchedVoiceTest = stretchedVoiceTest::StretchFixture;

TEST_F (StretchedVoiceTest, PlaysAtItsPitchAndASteadyLevelAfterThePreRoll)
{
    struct Case { const char* what; double ratio, pitch; int mode, numChannels, preload; bool preRollInAudioThread; };

    const Case cases[] = {
        { "half speed, on the loading thread",       0.5, 1.0, StreamingSamplerVoice::preparedOnLoadingThread, 2, 4096,  false },
        { "original speed, on the loading thread",   1.0, 1.0, StreamingSamplerVoice::preparedOnLoadingThread, 2, 4096,  false },
        { "double speed, on the loading thread",     2.0, 1.0, StreamingSamplerVoice::preparedOnLoadingThread, 2, 4096,  false },
        { "an octave up, on the loading thread",     1.0, 2.0, StreamingSamplerVoice::preparedOnLoadingThread, 2, 4096,  false },
        { "in the audio thread",                     1.0, 1.0, StreamingSamplerVoice::preparedInAudioThread,   2, 16384, true },
        { "double speed, in the audio thread",       2.0, 1.0, StreamingSamplerVoice::preparedInAudioThread,   2, 16384, true },
        { "pre-roll beyond the preload",             2.0, 2.0, StreamingSamplerVoice::preparedInAudioThread,   2, 4096,  false },
        { "mono sound, stretcher set up for stereo", 1.0, 1.0, StreamingSamplerVoice::preparedInAudioThread,   1, 16384, false },
    };

    constexpr int numBlocks = 24;
    const float expectedLevel = toneAmplitude / std::sqrt (2.0f); // the tone's own level

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto sound = makeTone (juce::String (c.what) + ".wav", c.numChannels, c.preload);
        auto rig = makeRig (c.ratio, c.mode);
        const double latency = rig->voice.getTimeStretcher().getEngine()->getLatency (c.ratio);

        rig->start (sound.get(), c.pitch);
        ASSERT_TRUE (rig->voice.isActive());

        // The first block either plays already or leaves the pre-roll to the loading thread
        // and stays silent.
        rig->render (blockSize);
        EXPECT_EQ (rig->voice.isWaitingForStretchPreparation() || rig->voice.getVoiceUptime() == 0.0, ! c.preRollInAudioThread);

        if (! c.preRollInAudioThread)
        {
            EXPECT_EQ (rig->output.getMagnitude (0, 0, blockSize), 0.0f);
            ASSERT_TRUE (renderWhenReady (*rig));
        }

        // The pre-roll moved the note on by the stretcher's latency; from then on every block
        // reads blockSize x ratio samples.
        EXPECT_DOUBLE_EQ (rig->voice.getVoiceUptime(), std::nearbyint (latency) + blockSize * c.ratio);
        EXPECT_EQ (rig->voice.getTimeStretcher().getNumChannels(), c.numChannels);

        juce::AudioBuffer<float> played (2, numBlocks * blockSize);

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                played.copyFrom (ch, block * blockSize, rig->output, ch, 0, blockSize);

            if (block + 1 < numBlocks)
            {
                ASSERT_TRUE (renderWhenReady (*rig)) << "block " << block;
            }
        }

        // The first block holds the tone's onset, spread by the analysis window; from then on
        // the level holds.
        EXPECT_GT (stretch::rms (played.getReadPointer (0), blockSize), expectedLevel * 0.5f) << "silence after the pre-roll";

        for (int block = 1; block < numBlocks; ++block)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR (stretch::rms (played.getReadPointer (ch, block * blockSize), blockSize), expectedLevel, expectedLevel * 0.2f)
                    << "block " << block << ", channel " << ch;

        const double expectedFrequency = toneFrequency * c.pitch;

        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (stretch::estimateFrequency (played.getReadPointer (ch), played.getNumSamples()), expectedFrequency, expectedFrequency * 0.01)
                << "channel " << ch;

        rig->voice.resetVoice();
    }
}

TEST_F (StretchedVoiceTest, ABusyStretcherSendsThePreRollToTheLoadingThread)
{
    auto sound = makeTone ("busy.wav", 2, 16384);
    auto rig = makeRig (1.0, StreamingSamplerVoice::preparedInAudioThread);

    std::atomic<bool> holding { false }, release { false };

    std::thread holder ([&]
    {
        const RecursivePriorityMutex::ScopedLockType sl (rig->voice.getTimeStretcher().getLock());
        holding.store (true);
        EXPECT_TRUE (waitUntil ("the test to let go of the stretcher", [&] { return release.load(); }));
    });

    ASSERT_TRUE (waitUntil ("the other thread to hold the stretcher", [&] { return holding.load(); }));

    std::vector<int> callbacks;
    std::atomic<int> numCallbacks { 0 };
    rig->voice.setVoiceIndex (7);
    rig->voice.setStretchCallback ([&] (bool started, int index)
    {
        EXPECT_EQ (index, 7);
        callbacks.push_back (started ? 1 : 0);
        numCallbacks.fetch_add (1);
    });

    rig->start (sound.get(), 1.0);

    // The block neither waits for the lock nor plays: the pre-roll waits on the loading
    // thread, which gets the lock once the other thread lets go.
    rig->render (blockSize);
    EXPECT_TRUE (rig->voice.isWaitingForStretchPreparation());
    EXPECT_EQ (rig->voice.getVoiceUptime(), 0.0);
    EXPECT_EQ (rig->output.getMagnitude (0, 0, blockSize), 0.0f);

    rig->render (blockSize);
    EXPECT_EQ (rig->voice.getVoiceUptime(), 0.0) << "a waiting voice does not advance";

    release.store (true);
    holder.join();

    ASSERT_TRUE (waitUntil ("the pre-roll on the loading thread", [&] { return numCallbacks.load() == 2; }));
    EXPECT_EQ (callbacks, (std::vector<int> { 1, 0 }));

    ASSERT_TRUE (renderWhenReady (*rig));
    const double latency = rig->voice.getTimeStretcher().getEngine()->getLatency (1.0);
    EXPECT_DOUBLE_EQ (rig->voice.getVoiceUptime(), std::nearbyint (latency) + blockSize);

    ASSERT_TRUE (renderWhenReady (*rig));
    EXPECT_GT (rig->output.getMagnitude (0, 0, blockSize), 0.1f);
}

TEST_F (StretchedVoiceTest, APreRollFinishedForAnEarlierNoteIsNotApplied)
{
    auto sound = makeTone ("again.wav", 2, 4096);
    auto rig = makeRig (1.0, StreamingSamplerVoice::preparedOnLoadingThread);

    // Hold the pre-roll of the first note until the voice has started its second.
    std::atomic<bool> holding { false }, release { false };

    std::thread holder ([&]
    {
        const RecursivePriorityMutex::ScopedLockType sl (rig->voice.getTimeStretcher().getLock());
        holding.store (true);
        EXPECT_TRUE (waitUntil ("the test to let go of the stretcher", [&] { return release.load(); }));
    });

    ASSERT_TRUE (waitUntil ("the other thread to hold the stretcher", [&] { return holding.load(); }));

    rig->start (sound.get(), 1.0);
    rig->render (blockSize);
    ASSERT_TRUE (rig->voice.isWaitingForStretchPreparation());

    rig->voice.resetVoice();
    rig->start (sound.get(), 1.0);
    rig->render (blockSize);
    EXPECT_EQ (rig->voice.getVoiceUptime(), 0.0);

    release.store (true);
    holder.join();

    // The first pre-roll ends; the second note asks for its own, and moves on by one latency.
    ASSERT_TRUE (renderWhenReady (*rig));
    ASSERT_TRUE (renderWhenReady (*rig));
    const double latency = rig->voice.getTimeStretcher().getEngine()->getLatency (1.0);
    EXPECT_DOUBLE_EQ (rig->voice.getVoiceUptime(), std::nearbyint (latency) + blockSize);
}

} // namespace kobu::test
