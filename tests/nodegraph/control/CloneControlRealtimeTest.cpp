// The send paths of the clone control nodes once their network is prepared, over every block
// size and sample rate the engine meets and with a container of 128 clones: parameter changes,
// clone-count changes, note-ons and the processing of the network never touch the heap (the
// heap-call counter in the ordinary build, RealtimeSanitizer in its build), and no clone
// receives a NaN.

#include "CloneControlNetwork.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <memory>

namespace vantra::clonecontroltest
{

namespace
{
    // This is the largest count the nodes accept (requests for 200 or 500 are cut to it), so the
    // sends below run at full width.
    constexpr int numClones = 128;

    std::unique_ptr<CloneControlNetwork> makeNetwork (const juce::String& path, const juce::String& range)
    {
        CloneSetup s;
        s.sourcePath = path;
        s.numClones = numClones;
        s.targetRange = range;
        return std::make_unique<CloneControlNetwork> (s);
    }

    // Processes in place on one channel, matching the channel count given to prepare, so samples
    // must hold at least numSamples floats.
    void processBlock (CloneControlNetwork& n, std::vector<float>& samples, int numSamples)
    {
        float* channels[] = { samples.data() };
        ProcessData d;
        d.channels = channels;
        d.numChannels = 1;
        d.numSamples = numSamples;
        n.network->process (d);
    }
} // namespace

TEST (CloneControlRealtime, SendsToEveryCloneWithoutTheHeapAtEveryRateAndBlockSize)
{
    auto cableNetwork = makeNetwork ("control.clone_cable", R"(MinValue="20.0" MaxValue="20000.0" SkewFactor="0.2299")");
    auto packNetwork = makeNetwork ("control.clone_pack", R"(MinValue="1.0" MaxValue="11.0" StepSize="1.0")");
    auto forwardNetwork = makeNetwork ("control.clone_forward", R"(MinValue="10.0" MaxValue="0.0")");

    auto& cable = cableNetwork->object<Cable>();
    auto& pack = packNetwork->object<Pack>().getWrappedObject();
    auto& forward = forwardNetwork->object<Forward>();
    auto* cableNode = cableNetwork->node ("src");

    ASSERT_EQ (cableNetwork->holder().getNumCloneTargets(), numClones);
    ASSERT_EQ (packNetwork->holder().getNumCloneTargets(), numClones);
    ASSERT_EQ (forwardNetwork->holder().getNumCloneTargets(), numClones);

    // The pack sends nothing to a clone without a slider, so it gets one slider per clone here,
    // ahead of the counted section.
    packNetwork->object<Pack>().getDataHolder().getInternalData()->setNumSliders (numClones);

    std::vector<float> samples (8192, 0.5f);
    auto noteOn = kobu::KobuEvent (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);
    auto noteOff = kobu::KobuEvent (kobu::KobuEvent::Type::NoteOff, 1, 60, 0);
    const juce::StringArray modes { "Spread", "Scale", "Harmonics", "Random", "Triangle", "Fixed", "Nyquist", "Ducker", "Toggle" };

    for (const double sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const int blockSize : { 1, 7, 64, 441, 512, 4096, 8192 })
        {
            for (auto* n : { cableNetwork.get(), packNetwork.get(), forwardNetwork.get() })
                n->prepare (sampleRate, blockSize, 1);

            // The sum picks the mode: 22050 + 1 = 22051, modulo 9 is 1, "Scale". Over the 35
            // combinations each of the nine modes comes up. The property is written before
            // counting starts, because only the sends are measured.
            setMode (cableNode, modes[(blockSize + (int) sampleRate) % modes.size()]);

            // Counting begins after prepare and setMode, whose allocations must not be included.
            // The count is read before received() builds its vectors.
            kobu::test::ScopedAllocationCounter allocations;

            {
                kobu::ScopedRealtimeContext realtime;

                for (const double x : { 0.0, 0.3, 1.0 })
                {
                    cable.setValue (x);
                    cable.setGamma (x);
                    // The exact comparison holds because x is the same literal. The cable goes to
                    // 128 (200 clamped) or 64, then numClonesChanged brings in the container's
                    // 128, so both growing and shrinking are exercised.
                    cable.setNumClones (x == 0.3 ? 200.0 : 64.0);
                    cable.numClonesChanged (numClones);
                    cableNode->handleKobuEvent (noteOn);
                    cableNode->handleKobuEvent (noteOff);

                    pack.setValue (x);
                    pack.setNumClones (x == 0.3 ? 3.0 : 500.0);
                    pack.numClonesChanged (numClones);

                    forward.setValue (x);
                    forward.setNumClones (x == 0.3 ? 1.0 : 128.0);
                    forward.numClonesChanged (numClones);

                    for (auto* n : { cableNetwork.get(), packNetwork.get(), forwardNetwork.get() })
                        processBlock (*n, samples, blockSize);
                }
            }

            // Where heap calls can't be counted, the zero check is skipped, but the sends have
            // still run under the realtime context.
            if (kobu::test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (allocations.getCount(), 0) << sampleRate << " Hz, " << blockSize << " samples";
            }

            for (auto* n : { cableNetwork.get(), packNetwork.get(), forwardNetwork.get() })
                for (const auto v : n->received())
                    ASSERT_FALSE (std::isnan (v)) << sampleRate << " Hz, " << blockSize << " samples";
        }
    }

    // The last combination, 192000 + 8192, modulo 9 is 5, "Fixed", which follows the container's
    // count. In "Toggle" the cable would stay at the 64 set for x = 1.
    EXPECT_EQ (cable.getNumClones(), numClones);
    EXPECT_EQ (forwardNetwork->holder().getNumLastValues(), numClones);
}

} // namespace vantra::clonecontroltest
