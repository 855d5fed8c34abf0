// The audio path of the waveform and wavetable generators: each renders notes through the
// module tree's host callback at every block size and sample rate without allocating (and,
// in the sanitizer build, without locking or waiting), and without a sample that is not a
// number.

#include "../../core/synth/SynthTestHelpers.h"
#include "wavetable/WavetableTestHelpers.h"

#include "frontend/controller/BlockRasterAdapter.h"
#include "frontend/controller/threading/RealtimeContext.h"
#include "modules/generators/WaveSynth.h"
#include "modules/generators/WavetableSynth.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <functional>

namespace kobu::test
{

class SoundGeneratorsRealtimeTest : public SynthTest
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    /** Renders about a quarter of a second of changing chords at each rate and block size. */
    void renderEveryBlockSizeAndRate (ModulatorSynth& generator, const std::function<void (int block)>& perBlock = {})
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

                const int numBlocks = juce::jmax (12, (int) (rate * 0.25) / size);
                int heapCalls = 0;
                bool finite = true;
                float loudest = 0.0f;

                for (int block = 0; block < numBlocks; ++block)
                {
                    midi.clear();

                    if (block % 3 == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block * 7) % 90, (juce::uint8) (20 + block % 100)), 0);

                    if (block % 3 == 2)
                        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + ((block - 2) * 7) % 90), size / 2);

                    if (block % 5 == 1)
                        midi.addEvent (juce::MidiMessage::pitchWheel (1, 4096 + (block * 1024) % 8192), 0);

                    if (perBlock)
                        perBlock (block);

                    out.clear();

                    {
                        ScopedAllocationCounter allocations;

                        {
                            ScopedRealtimeContext realtime;
                            mc.getBlockRasterAdapter().processHostBlock (out, midi);
                        }

                        if (block > 0)
                            heapCalls += allocations.getCount();
                    }

                    for (int c = 0; c < out.getNumChannels(); ++c)
                        for (int i = 0; i < size; ++i)
                            finite = finite && std::isfinite (out.getSample (c, i));

                    loudest = juce::jmax (loudest, out.getMagnitude (0, size));
                }

                EXPECT_TRUE (finite) << generator.getId() << " " << rate << " Hz, " << size;
                EXPECT_GT (loudest, 0.0f) << generator.getId() << " " << rate << " Hz, " << size;

                if (ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (heapCalls, 0) << generator.getId() << " " << rate << " Hz, " << size;
                }

                dispatchPendingMessages();
            }
        }
    }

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
        wave->setAttribute (WaveSynth::WaveForm1, (float) (1 + block % 9), dispatch::dontDispatch);
        wave->setAttribute (WaveSynth::WaveForm2, (float) (1 + (block + 4) % 9), dispatch::dontDispatch);
        wave->setAttribute (WaveSynth::PulseWidth1, (float) (block % 11) / 10.0f, dispatch::dontDispatch);
        wave->setAttribute (WaveSynth::Mix, (float) (block % 7) / 6.0f, dispatch::dontDispatch);
    });
}

TEST_F (SoundGeneratorsRealtimeTest, WavetableGeneratorRendersEveryBlockSizeAndRate)
{
    auto* table = addGenerator (new WavetableSynth (&mc, "Wavetable", 16));

    auto set = makeSawSet (16, 2048, 48000.0, 2);
    ASSERT_TRUE (set.renderMipMaps (12, false, false).wasOk());
    ASSERT_TRUE (table->loadWavetablesFromTree (set.wavetableData).wasOk());
    table->setAttribute (WavetableSynth::RefreshMipmap, 1.0f, dispatch::dontDispatch);

    renderEveryBlockSizeAndRate (*table, [table] (int block)
    {
        table->setAttribute (WavetableSynth::TableIndexValue, (float) (block % 10) / 9.0f, dispatch::dontDispatch);
        table->setAttribute (WavetableSynth::HqMode, block % 4 == 0 ? 0.0f : 1.0f, dispatch::dontDispatch);
    });
}

} // namespace kobu::test
