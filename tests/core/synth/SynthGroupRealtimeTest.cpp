// The audio path of a synth group: sine children with unison and FM render notes through the
// module tree's host callback at every block size and sample rate without allocating (and, in
// the sanitizer build, without locking or waiting), and without a sample that is not a number.

#include "SynthTestHelpers.h"

#include "core/synth/ModulatorSynthGroup.h"
#include "frontend/controller/BlockRasterAdapter.h"
#include "update/RealtimeContext.h"
#include "modules/generators/SineSynth.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <cmath>

namespace kobu::test
{

// Puts a root chain into the main controller, so that the test can render through the host
// callback instead of calling a synth directly.
class SynthGroupRealtimeTest : public SynthTest
{
protected:
    void SetUp() override
    {
        root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
        mc.setMainSynthChain (root.get());
    }

    void TearDown() override
    {
        // The order matters: pending messages run while the tree still exists, then the controller
        // lets go of the root, and only then is the root destroyed. Resetting it earlier would
        // leave the controller with a dangling pointer.
        dispatchPendingMessages();
        mc.setMainSynthChain (nullptr);
        root.reset();
    }

    std::unique_ptr<ModulatorSynthChain> root;
};

TEST_F (SynthGroupRealtimeTest, UnisonAndFmRenderEveryBlockSizeAndRate)
{
    // Two groups of three sine children with unison 4: one in FM mode, one mixing all three.
    ModulatorSynthGroup* groups[2] {};

    for (int g = 0; g < 2; ++g)
    {
        auto* group = groups[g] = new ModulatorSynthGroup (&mc, "Group" + juce::String (g), 64);
        root->getHandler()->add (group, nullptr);
        group->setAttribute (ModulatorSynth::Gain, 0.25f, dispatch::dontDispatch);

        for (int i = 0; i < 3; ++i)
        {
            auto* sine = new SineSynth (&mc, "Sine" + juce::String (i), 64);
            group->getHandler()->add (sine, nullptr);
            // The three children sit at 0, 7 and 14 semitones.
            sine->setAttribute (SineSynth::SemiTones, (float) (7 * i), dispatch::dontDispatch);
        }

        group->setAttribute (ModulatorSynthGroup::UnisonoVoiceAmount, 4.0f, dispatch::dontDispatch);
        group->setAttribute (ModulatorSynthGroup::UnisonoDetune, 0.4f, dispatch::dontDispatch);
        group->setAttribute (ModulatorSynthGroup::UnisonoSpread, 0.8f, dispatch::dontDispatch);
    }

    auto* group = groups[0];
    group->setAttribute (ModulatorSynthGroup::EnableFM, 1.0f, dispatch::dontDispatch);
    group->setAttribute (ModulatorSynthGroup::CarrierIndex, 1.0f, dispatch::dontDispatch);
    group->setAttribute (ModulatorSynthGroup::ModulatorIndex, 2.0f, dispatch::dontDispatch);
    // Confirms that the two groups really differ, since otherwise the loops below would run the
    // same mode twice.
    ASSERT_TRUE (group->isFmReady());
    ASSERT_FALSE (groups[1]->isFmReady());

    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    for (const double rate : rates)
    {
        for (const int size : blockSizes)
        {
            // The same tree is prepared anew for each pair of rate and size, so it also has to
            // cope with buffers that grow and shrink between passes.
            mc.prepareToPlay (rate, size);

            juce::AudioBuffer<float> out (2, size);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            // Renders about 0.2 s but at least 12 blocks. At 48 kHz, 512 samples give 9600 / 512 =
            // 18 blocks, while 8192 samples would give 1 and are raised to 12. Twelve blocks let
            // each event pattern below, with periods of 3, 4 and 5 blocks, occur several times.
            const int numBlocks = juce::jmax (12, (int) (rate * 0.2) / size);
            int heapCalls = 0;
            bool finite = true;
            float loudest = 0.0f;

            for (int block = 0; block < numBlocks; ++block)
            {
                midi.clear();

                if (block % 3 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block * 7) % 80, (juce::uint8) (20 + block % 100)), 0);

                // Releases the note begun two blocks earlier: block 5 uses (5 - 2) * 7 = 21 and so
                // ends note 57, which block 3 started. At a block size of 1 the offset size / 2 is
                // 0.
                if (block % 3 == 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + ((block - 2) * 7) % 80), size / 2);

                // The wheel value stays between 4096 and 11264, on both sides of the centre at
                // 8192.
                if (block % 5 == 1)
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, 4096 + (block * 1024) % 8192), 0);

                // Switched outside the counted scope below, so only the effect on rendering is
                // measured, not the call itself.
                groups[1]->setAttribute (ModulatorSynthGroup::ForceMono, block % 4 == 1 ? 1.0f : 0.0f, dispatch::dontDispatch);

                out.clear();

                {
                    ScopedAllocationCounter allocations;

                    {
                        // The realtime scope surrounds the callback alone and closes before the
                        // count is read.
                        ScopedRealtimeContext realtime;
                        mc.getBlockRasterAdapter().processHostBlock (out, midi);
                    }

                    // Allocations in the first block after prepareToPlay are left out of the
                    // count.
                    if (block > 0)
                        heapCalls += allocations.getCount();
                }

                for (int c = 0; c < out.getNumChannels(); ++c)
                    for (int i = 0; i < size; ++i)
                        finite = finite && std::isfinite (out.getSample (c, i));

                loudest = juce::jmax (loudest, out.getMagnitude (0, size));
            }

            EXPECT_TRUE (finite) << rate << " Hz, " << size;
            // Silence would pass the finite check too, so some output must be heard for that check
            // to mean anything.
            EXPECT_GT (loudest, 0.0f) << rate << " Hz, " << size;

            // Where allocations cannot be counted, the rendering still runs and only this
            // expectation is skipped.
            if (ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (heapCalls, 0) << rate << " Hz, " << size;
            }

            dispatchPendingMessages();
        }
    }
}

} // namespace kobu::test
