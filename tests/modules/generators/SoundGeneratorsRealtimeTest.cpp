// The audio path of the waveform, wavetable and audio loop generators and of the noise grain
// player: each renders notes through the
// module tree's host callback at every block size and sample rate without allocating (and,
// in the sanitizer build, without locking or waiting), and without a sample that is not a
// number.

#include "../../core/synth/SynthTestHelpers.h"
#include "wavetable/WavetableTestHelpers.h"

#include "frontend/controller/BlockRasterAdapter.h"
#include "update/RealtimeContext.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/NoiseGrainPlayer.h"
#include "modules/generators/AudioLooper.h"
#include "modules/generators/WaveSynth.h"
#include "modules/generators/WavetableSynth.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <functional>

namespace kobu::test
{

// Builds a module tree with one master chain, hangs one sound generator under it per run, and
// drives it from a single thread as a host would. Tests attach a generator through the fixture,
// load its sound data, then hand it to a shared render loop together with a callback that moves
// parameters between blocks. The loop gathers heap calls, finiteness and peak level over one
// combination of rate and block size and checks them once at its end. Sound data must be in place
// before the loop starts, because silence fails a combination too.
class SoundGeneratorsRealtimeTest : public SynthTest
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());
    }

    // Order matters: queued messages run while the modules they may refer to still exist, and the
    // controller drops its raw pointer before the chain it points to is destroyed.
    void TearDown() override
    {
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    /** Renders about a quarter of a second of changing chords at each rate and block size. */
    void renderEveryBlockSizeAndRate (ModulatorSynth& generator, const std::function<void (int block)>& perBlock = {}, double seconds = 0.25)
    {
        const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
        const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

        for (const double rate : rates)
        {
            for (const int size : blockSizes)
            {
                mc.prepareToPlay (rate, size);

                juce::AudioBuffer<float> out (2, size);
                juce::MidiBuffer midi;
                midi.ensureSize (4096);

                // The cast happens before the division, so 44100 Hz with 441 samples gives 11025 /
                // 441 = 25 blocks. At 22050 Hz with 8192 samples the quotient is 0, and the floor
                // of 12 still lets the note, pitch and parameter patterns below move on.
                const int numBlocks = juce::jmax (12, (int) (rate * seconds) / size);
                int heapCalls = 0;
                bool finite = true;
                float loudest = 0.0f;

                for (int block = 0; block < numBlocks; ++block)
                {
                    midi.clear();

                    // Note numbers stay within 36 to 125 and velocities within 20 to 119, so both
                    // are valid MIDI however many blocks run.
                    if (block % 3 == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block * 7) % 90, (juce::uint8) (20 + block % 100)), 0);

                    // Going back two blocks gives the number of the note just started: block 5
                    // releases 36 + 21 = 57, which block 3 switched on. Half the block size is a
                    // valid position even for one sample, where it is 0.
                    if (block % 3 == 2)
                        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + ((block - 2) * 7) % 90), size / 2);

                    // The values run from 4096 to 11264, on both sides of the wheel's centre at
                    // 8192 and inside its 14-bit range.
                    if (block % 5 == 1)
                        midi.addEvent (juce::MidiMessage::pitchWheel (1, 4096 + (block * 1024) % 8192), 0);

                    // The default function is empty and calling it would throw. Parameter changes
                    // happen outside the counted scope, so their own allocations do not count
                    // against the callback.
                    if (perBlock)
                        perBlock (block);

                    out.clear();

                    {
                        ScopedAllocationCounter allocations;

                        {
                            // This inner scope covers just the callback and closes before the
                            // count is read.
                            ScopedRealtimeContext realtime;
                            mc.getBlockRasterAdapter().processHostBlock (out, midi);
                        }

                        // Allocations in the first block after each prepare are tolerated; from
                        // the second block on a single one fails the combination.
                        if (block > 0)
                            heapCalls += allocations.getCount();
                    }

                    for (int c = 0; c < out.getNumChannels(); ++c)
                        for (int i = 0; i < size; ++i)
                            finite = finite && std::isfinite (out.getSample (c, i));

                    loudest = juce::jmax (loudest, out.getMagnitude (0, size));
                }

                EXPECT_TRUE (finite) << generator.getId() << " " << rate << " Hz, " << size;
                // A silent generator would pass the other checks without having exercised its
                // voices.
                EXPECT_GT (loudest, 0.0f) << generator.getId() << " " << rate << " Hz, " << size;

                if (ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (heapCalls, 0) << generator.getId() << " " << rate << " Hz, " << size;
                }

                dispatchPendingMessages();
            }
        }
    }

    // Returns the concrete type so that a test can go on to configure the generator. The type must
    // derive from ModulatorSynth, whose gain parameter is set here.
    template <typename T>
    T* addGenerator (T* generator)
    {
        root->getHandler()->add (generator, nullptr);
        generator->setAttribute (ModulatorSynth::Gain, 0.5f, dispatch::dontDispatch);
        return generator;
    }

    std::unique_ptr<ModulatorSynthChain> root;
};

TEST_F (SoundGeneratorsRealtimeTest, WaveformGeneratorRendersEveryBlockSizeAndRate)
{
    auto* wave = addGenerator (new WaveSynth (&mc, "Wave", 16));
    wave->setAttribute (WaveSynth::HardSync, 1.0f, dispatch::dontDispatch);
    wave->setAttribute (WaveSynth::Pan2, 50.0f, dispatch::dontDispatch);

    // Every waveform in turn, the pulse widths and the mix moving.
    renderEveryBlockSizeAndRate (*wave, [wave] (int block)
    {
        // Both selectors stay within 1 to 9. The offset of 4 keeps them different in every block:
        // block 5 picks 6 and 1.
        wave->setAttribute (WaveSynth::WaveForm1, (float) (1 + block % 9), dispatch::dontDispatch);
        wave->setAttribute (WaveSynth::WaveForm2, (float) (1 + (block + 4) % 9), dispatch::dontDispatch);
        // Pulse width and mix both reach 0 and 1 exactly. Their periods of 11 and 7 blocks share
        // no factor with the 9 waveforms, so the combinations repeat only after 693 blocks.
        wave->setAttribute (WaveSynth::PulseWidth1, (float) (block % 11) / 10.0f, dispatch::dontDispatch);
        wave->setAttribute (WaveSynth::Mix, (float) (block % 7) / 6.0f, dispatch::dontDispatch);
    });
}

TEST_F (SoundGeneratorsRealtimeTest, WavetableGeneratorRendersEveryBlockSizeAndRate)
{
    auto* table = addGenerator (new WavetableSynth (&mc, "Wavetable", 16));

    auto set = makeSawSet (16, 2048, 48000.0, 2);
    // A failed render or load ends the test here, before the loop could run without a wavetable.
    ASSERT_TRUE (set.renderMipMaps (12, false, false).wasOk());
    ASSERT_TRUE (table->loadWavetablesFromTree (set.wavetableData).wasOk());
    table->setAttribute (WavetableSynth::RefreshMipmap, 1.0f, dispatch::dontDispatch);

    renderEveryBlockSizeAndRate (*table, [table] (int block)
    {
        // The index sweeps from 0 to 1 in ten blocks while the quality switch follows a period of
        // four, so each setting meets different table positions.
        table->setAttribute (WavetableSynth::TableIndexValue, (float) (block % 10) / 9.0f, dispatch::dontDispatch);
        table->setAttribute (WavetableSynth::HqMode, block % 4 == 0 ? 0.0f : 1.0f, dispatch::dontDispatch);
    });
}

TEST_F (SoundGeneratorsRealtimeTest, AudioLoopPlayerRendersEveryBlockSizeAndRateResampledAndStretched)
{
    for (const int mode : { 1, 4 })
    {
        auto* looper = addGenerator (new AudioLooper (&mc, "Looper" + juce::String (mode), 8));

        // A stereo file at 44.1 kHz, so that every other rate resamples.
        juce::AudioBuffer<float> tone (2, 44100);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (c, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * (220.0f + 110.0f * (float) c) * (float) i / 44100.0f));

        looper->getAudioFileSlot()->setFromAudioBuffer (tone, 44100.0, { 1000, 40000 });
        looper->setAttribute (AudioLooper::LoopEnabled, 1.0f, dispatch::dontDispatch);
        looper->setAttribute (AudioLooper::PitchTracking, 1.0f, dispatch::dontDispatch);
        looper->setAttribute (AudioLooper::SampleStartMod, 50.0f, dispatch::dontDispatch);
        looper->setAttribute (AudioLooper::SyncMode, (float) mode, dispatch::dontDispatch);

        // The second mode renders a shorter stretch: at 192 kHz with one-sample blocks that is
        // 9600 blocks instead of 48000. Direction flips while notes sound, with every fourth block
        // reversed.
        renderEveryBlockSizeAndRate (*looper, [looper] (int block)
        {
            looper->setAttribute (AudioLooper::Reversed, block % 4 == 0 ? 1.0f : 0.0f, dispatch::dontDispatch);
        }, mode == 1 ? 0.25 : 0.05);

        // Takes the looper out of the tree so that the next mode renders alone; the pointer is not
        // used afterwards.
        root->getHandler()->remove (looper);
    }
}

TEST_F (SoundGeneratorsRealtimeTest, NoiseGrainPlayerOnAWaveformGeneratorRendersEveryBlockSizeAndRate)
{
    auto* wave = addGenerator (new WaveSynth (&mc, "Grains", 16));
    auto* grains = new NoiseGrainPlayer (&mc, "NoiseGrains", 16);
    wave->getEffectChain()->getHandler()->add (grains, nullptr);

    juce::AudioBuffer<float> noise (1, 44100);
    // The fixed seed gives the same noise in every run, and subtracting 0.5 centres it around
    // zero.
    juce::Random r (3);

    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, r.nextFloat() - 0.5f);

    grains->setAttribute (NoiseGrainPlayer::GrainSize, 2.0f, dispatch::dontDispatch);
    grains->getAudioFile (0)->setFromAudioBuffer (noise, 44100.0, {});
    // The grain table is not assumed ready when the file is set, so the message loop runs until
    // grains exist; otherwise the render could start without any.
    ASSERT_TRUE (runMessageLoopUntil ("the grain table", [grains] { return grains->getNumGrains() > 0; }));

    renderEveryBlockSizeAndRate (*wave, [grains] (int block)
    {
        grains->setAttribute (NoiseGrainPlayer::Mix, (float) (block % 5) / 4.0f, dispatch::dontDispatch);
        grains->setAttribute (NoiseGrainPlayer::Position, (float) (block % 7) / 6.0f, dispatch::dontDispatch);
        grains->setAttribute (NoiseGrainPlayer::WhiteNoise, (float) (block % 3), dispatch::dontDispatch);
    });
}

} // namespace kobu::test
