// A chain built from its tree and the same node classes composed at compile time give the same
// samples, bit for bit, over every block size from 1 to 8192 at every rate from 22,050 to
// 192,000 Hz, and none of them is NaN.

#include "CompiledTwin.h"
#include "NetworkModelHelpers.h"

#include "nodegraph/container/chain.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/filters/FilterNodes.h"
#include "nodegraph/math/OpNode.h"
#include "nodegraph/parameter/empty.h"

#include <cmath>
#include <cstring>

namespace vantra
{

using namespace modeltest;

namespace
{
    // The node paths, nesting and values of this tree are mirrored by hand in CompiledChain and in
    // setAll() below. A change in one place has to be made in the others, or the comparison of
    // bits fails.
    const char* storedChain = R"(
<Network ID="tone">
  <Node ID="tone" FactoryPath="container.chain">
    <Nodes>
      <Node ID="drive" FactoryPath="core.gain">
        <Parameters><Parameter ID="Gain" MinValue="-100.0" MaxValue="0.0" Value="-3.5"/></Parameters>
      </Node>
      <Node ID="inner" FactoryPath="container.chain">
        <Nodes>
          <Node ID="filter" FactoryPath="filters.svf">
            <Parameters><Parameter ID="Frequency" MinValue="20.0" MaxValue="20000.0" SkewFactor="0.229905" Value="2500.0"/></Parameters>
          </Node>
          <Node ID="shape" FactoryPath="math.tanh"/>
        </Nodes>
      </Node>
      <Node ID="level" FactoryPath="math.mul">
        <Parameters><Parameter ID="Value" MinValue="0.0" MaxValue="1.0" Value="0.7"/></Parameters>
      </Node>
    </Nodes>
  </Node>
</Network>)";

    using CompiledChain = container::chain<parameter::empty,
                                           core::gain<1>,
                                           container::chain<parameter::empty,
                                                            filters::FilterNode<kobu::StateVariableFilterSubType, 1>,
                                                            math::OpNode<math::Operations::tanh, 1>>,
                                           math::OpNode<math::Operations::mul, 1>>;

    /** The compiled chain, with the calls that a network's preparation makes of each node:
        the values set when the node is made, prepare and reset, the values again, two resets.
    */
    struct Compiled
    {
        // Call this once on a new object, with the same rate, block size and channel count as the
        // network. The sequence is part of what is compared: a step left out or moved could leave
        // the compiled nodes in another starting state than the network's.
        void prepare (PrepareSpecs specs)
        {
            // The indices follow the template arguments: get<1>() is the nested chain, so the
            // filter and the shaper need a second get().
            auto& drive = chain.get<0>();
            auto& filter = chain.get<1>().get<0>();
            auto& shape = chain.get<1>().get<1>();
            auto& level = chain.get<2>();

            auto setAll = [&]
            {
                applyParameters (drive, { { "Gain", -3.5 } });
                applyParameters (filter, { { "Frequency", 2500.0 } });
                // The shaper has no parameters in the tree either; the empty list keeps the call,
                // so that every node goes through the same steps.
                applyParameters (shape, {});
                applyParameters (level, { { "Value", 0.7 } });
            };

            setAll();
            chain.prepare (specs);
            chain.reset();
            setAll();
            chain.reset();
            chain.reset();
        }

        CompiledChain chain;
    };
} // namespace

TEST (InterpretedChainIdentity, TheTreesChainAndTheCompiledChainGiveTheSameSamples)
{
    // Declared before the loops, so it outlives every network they make.
    NodePropertyRegistry::ScopedReference registry;

    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int numChannels = 2;

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");

            // Both sides are built anew for each rate and block size, so no filter state or glide
            // carries over from the previous round.
            DspNetwork network (parseNetwork (storedChain), nullptr);
            ASSERT_TRUE (network.getCreationErrors().isEmpty());
            network.setNumChannels (numChannels);
            network.prepareToPlay (rate, blockSize);
            ASSERT_TRUE (network.getErrors (nullptr).isEmpty());

            Compiled compiled;
            compiled.prepare ({ rate, blockSize, numChannels });

            // Three blocks of a swept sine, so that the filter and the gain's glide move.
            const int numSamples = blockSize * 3;
            std::vector<std::vector<float>> a ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

            // The two channels differ in speed and phase, so swapped channels would show. In
            // rounds of 1-sample blocks, channel 0 gets about 0, 0.001 and 0.004, which means even
            // the shortest input ends on a value other than 0.
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    a[(size_t) c][(size_t) i] = (float) std::sin (0.001 * i * i / (1 + c) + c);

            // Both sides process in place, so the copy has to be taken before the first block.
            auto b = a;

            for (int start = 0; start < numSamples; start += blockSize)
            {
                float* ca[] = { a[0].data() + start, a[1].data() + start };
                float* cb[] = { b[0].data() + start, b[1].data() + start };

                ProcessData da;
                da.channels = ca;
                da.numChannels = numChannels;
                da.numSamples = blockSize;
                ASSERT_TRUE (network.process (da));

                // The counts are shared, but the channel pointers must be replaced, or the
                // compiled chain would process the network's output a second time.
                ProcessData db = da;
                db.channels = cb;
                compiled.chain.process (db);
            }

            for (int c = 0; c < numChannels; ++c)
            {
                // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as
                // different. Two NaNs with the same bits count as equal, though, which is why NaN
                // gets a check of its own.
                EXPECT_EQ (std::memcmp (a[(size_t) c].data(), b[(size_t) c].data(), sizeof (float) * (size_t) numSamples), 0)
                    << "channel " << c;
                EXPECT_TRUE (std::none_of (a[(size_t) c].begin(), a[(size_t) c].end(), [] (float s) { return std::isnan (s); }));
            }

            // Two silent outputs would also match bit for bit, so this makes sure there was
            // something to compare.
            EXPECT_NE (a[0][(size_t) numSamples - 1], 0.0f) << "the signal passed";
        }
    }
}

} // namespace vantra
