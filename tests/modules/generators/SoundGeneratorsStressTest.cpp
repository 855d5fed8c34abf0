// Loads while notes play: the wavetable generator resynthesises new files, the loop player and
// the noise grain player get new files, while an audio thread renders notes through the host
// callback. Runs again under ThreadSanitizer.

#include "../../core/synth/SynthTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "core/effects/EffectProcessorChain.h"
#include "frontend/controller/SampleManager.h"
#include "modules/effects/NoiseGrainPlayer.h"
#include "modules/generators/AudioLooper.h"
#include "modules/generators/WaveSynth.h"
#include "modules/generators/WavetableSynth.h"
#include "support/MessageLoop.h"
#include "support/NotePlayingAudioThread.h"

#include <atomic>
#include <string>
#include <thread>

namespace kobu::test
{

class SoundGeneratorsStressTest : public SynthTest
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());
    }

    void TearDown() override
    {
        stopAudio();
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    /** A file of numCycles sawtooth cycles of 2048 samples, louder with every round. */
    static juce::AudioBuffer<float> makeFile (int numCycles, int round)
    {
        juce::AudioBuffer<float> file (1, numCycles * 2048);

        for (int i = 0; i < file.getNumSamples(); ++i)
            file.setSample (0, i, (0.2f + 0.05f * (float) (round % 10)) * (2.0f * (float) (i % 2048) / 2048.0f - 1.0f));

        return file;
    }

    /** Starts a host's audio thread that plays a note every third block. */
    void startAudio()                               { audio = std::make_unique<NotePlayingAudioThread> (mc, 3); }

    void stopAudio()                                { audio = nullptr; }

    ::testing::AssertionResult waitForBlocks (int n) { return audio->waitForBlocks (n); }

    std::unique_ptr<ModulatorSynthChain> root;
    std::unique_ptr<NotePlayingAudioThread> audio;
};

TEST_F (SoundGeneratorsStressTest, FilesLoadWhileNotesPlay)
{
    auto* table = new WavetableSynth (&mc, "Wavetable", 8);
    auto* looper = new AudioLooper (&mc, "Looper", 8);
    auto* wave = new WaveSynth (&mc, "Wave", 8);
    auto* grains = new NoiseGrainPlayer (&mc, "Grains", 8);

    for (auto* g : { (ModulatorSynth*) table, (ModulatorSynth*) looper, (ModulatorSynth*) wave })
        root->getHandler()->add (g, nullptr);

    wave->getEffectChain()->getHandler()->add (grains, nullptr);
    looper->setAttribute (AudioLooper::LoopEnabled, 1.0f, dispatch::dontDispatch);
    grains->setAttribute (NoiseGrainPlayer::Mix, 0.5f, dispatch::dontDispatch);
    mc.prepareToPlay (44100.0, 64);

    startAudio();

    ASSERT_TRUE (waitForBlocks (4));

    for (int round = 0; round < 12; ++round)
    {
        const auto file = makeFile (4 + round % 3, round);
        const int loads = table->getNumFinishedLoads();

        table->getAudioFileSlot()->setFromAudioBuffer (file, 44100.0, {});
        looper->getAudioFileSlot()->setFromAudioBuffer (file, 44100.0, {});
        grains->getAudioFile (0)->setFromAudioBuffer (file, 44100.0, {});

        ASSERT_TRUE (runMessageLoopUntil ("the wavetable load of round " + std::to_string (round),
                                          [table, loads] { return table->getNumFinishedLoads() > loads; }));
        ASSERT_TRUE (waitForBlocks (2)) << round;
    }

    ASSERT_TRUE (runMessageLoopUntil ("the grain table", [grains] { return grains->getNumGrains() > 0; }));

    // The modules go with the fixture on this thread: no deferred load may still use them.
    ASSERT_TRUE (runMessageLoopUntil ("the deferred loads", [this] { return mc.getSampleManager().getNumPendingFunctions() == 0; }));

    stopAudio();

    EXPECT_GT (table->getNumSounds(), 0);
}

// A script links the loop player's file to that of another module while notes play: the slot
// the voices read changes, and the file it held goes when the link lets go of it (here every
// round, as each source module goes after the link).
TEST_F (SoundGeneratorsStressTest, LinksReplaceTheFileWhileNotesPlay)
{
    auto* looper = new AudioLooper (&mc, "Looper", 8);
    root->getHandler()->add (looper, nullptr);
    looper->setAttribute (AudioLooper::LoopEnabled, 1.0f, dispatch::dontDispatch);
    looper->getAudioFileSlot()->setFromAudioBuffer (makeFile (2, 0), 44100.0, {});
    mc.prepareToPlay (44100.0, 64);

    startAudio();

    ASSERT_TRUE (waitForBlocks (4));

    for (int round = 1; round <= 24; ++round)
    {
        {
            AudioLooper source (&mc, "Source", 1);
            source.getAudioFileSlot()->setFromAudioBuffer (makeFile (1 + round % 3, round), 44100.0, {});
            looper->linkTo (brel::ExternalData::DataType::AudioFile, source, 0, 0);
            ASSERT_EQ (looper->getAudioFileSlot(), source.getAudioFileSlot()) << round;
        }

        ASSERT_TRUE (waitForBlocks (2)) << round;
    }

    ASSERT_TRUE (runMessageLoopUntil ("the deferred loads", [this] { return mc.getSampleManager().getNumPendingFunctions() == 0; }));

    stopAudio();

    EXPECT_EQ (looper->getAudioFileSlot()->getBuffer().getNumSamples(), (1 + 24 % 3) * 2048);
}

} // namespace kobu::test
