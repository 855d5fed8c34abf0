// The audio path of global modulation: a container (LFO, AHDSR, velocity) read by a sine
// generator through the four global kinds and a matrix modulator with a connection renders
// notes through the host callback at every block size and sample rate without allocating
// (and, in the sanitizer build, without locking or waiting), and without a sample that is not
// a number.

#include "GlobalModulationTestHelpers.h"

#include "frontend/controller/BlockRasterAdapter.h"
#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

#include <cmath>

namespace kobu::test
{

class GlobalModulationRealtimeTest : public GlobalModulationTest {};

TEST_F (GlobalModulationRealtimeTest, EveryBlockSizeAndRateRendersWithoutHeapOrNaN)
{
    addContainer();
    auto* reader = addReader ("Reader");
    auto* matrix = addTo (reader->getGainChain(), new MatrixModulator (&mc, "Target", 8, Modulation::Gain));
    matrix->setAttribute (MatrixModulator::Value, 1.0f, dispatch::dontDispatch);

    auto* container = find<GlobalModulatorContainer> ("Globals");
    ASSERT_NE (container, nullptr);
    auto connection = MatrixIds::Helpers::addConnection (container->getRuntimeSource().getMatrixData(), "Target", 0);
    connection.setProperty (MatrixIds::Intensity, 0.5, nullptr);

    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            mc.prepareToPlay (rate, blockSize);

            for (auto* id : { "GlobalLFO", "GlobalEnv", "GlobalVel", "GlobalStatic" })
                dynamic_cast<GlobalModulator*> (ProcessorHelpers::getFirstProcessorWithId (reader, id))->connectPendingGlobalModulation();

            juce::AudioBuffer<float> out (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            const int numBlocks = juce::jmax (12, (int) (rate * 0.25) / blockSize);
            int heapCalls = 0;
            bool finite = true;
            float loudest = 0.0f;

            for (int block = 0; block < numBlocks; ++block)
            {
                midi.clear();

                if (block % 3 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) (20 + block % 100)), 0);

                if (block % 3 == 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block - 2) % 24), blockSize / 2);

                out.clear();

                {
                    ScopedAllocationCounter allocations;

                    {
                        ScopedRealtimeContext realtime;
                        mc.getBlockRasterAdapter().processHostBlock (out, midi);
                    }

                    // The first block may still find things to make (the thread's first use).
                    if (block > 0)
                        heapCalls += allocations.getCount();
                }

                for (int c = 0; c < out.getNumChannels(); ++c)
                    for (int i = 0; i < blockSize; ++i)
                        finite = finite && std::isfinite (out.getSample (c, i));

                loudest = juce::jmax (loudest, out.getMagnitude (0, blockSize));
            }

            EXPECT_TRUE (finite) << rate << " Hz, " << blockSize;
            EXPECT_GT (loudest, 0.0f) << rate << " Hz, " << blockSize;

            if (ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (heapCalls, 0) << rate << " Hz, " << blockSize;
            }

            dispatchPendingMessages();
        }
    }
}

} // namespace kobu::test
