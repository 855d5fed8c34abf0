// The Gate, Filter, Delay and Chorus networks at every host rate from 22,050 to 192,000 Hz
// and block sizes from 1 to 8,192 samples, with their parameters at both ends of their
// ranges: no sample may come out NaN or infinite.

#include "networks/compiled/StereoNetworkRig.h"

#include <juce_core/juce_core.h>

namespace project::network_tests
{

TEST (TimedEffectNetworks, StayFiniteAtEveryRateAndBlockSize)
{
    const char* ids[] = { "Gate", "Filter", "Delay", "Chorus" };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };

    juce::Random random (24);
    StereoSignal input ((int) (0.1 * 192000.0));

    for (int i = 0; i < input.size(); ++i)
    {
        input.left[(size_t) i] = 0.9f * (float) std::sin (0.05 * i) + 0.1f * (random.nextFloat() - 0.5f);
        input.right[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
    }

    for (const auto* id : ids)
    {
        for (const double rate : rates)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (juce::String (id) + " at " + juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
                StereoNetworkRig rig (id);
                ASSERT_TRUE (rig.loaded);
                rig.prepare (rate, blockSize);

                for (const bool top : { true, false })
                {
                    for (const auto& p : rig.node.getParameterList())
                        p.callSetter (top ? p.descriptor.max : p.descriptor.min);

                    auto s = input;
                    s.left.resize ((size_t) (0.1 * rate));
                    s.right.resize ((size_t) (0.1 * rate));
                    rig.render (s);
                    ASSERT_EQ (s.countNonFinite(), 0) << (top ? "maxima" : "minima");
                }
            }
        }
    }
}

} // namespace project::network_tests
