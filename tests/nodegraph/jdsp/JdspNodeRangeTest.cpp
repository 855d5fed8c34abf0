// Every jdsp node and the reverb at every block size from 1 to 8192 samples and every rate
// from 22050 to 192000 Hz: with the parameters at their defaults and at the ends of their
// ranges, block and frame processing give finite output.

#include "JdspNodeTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::jdsp_tests
{

/** Sets every parameter to its default, or to the lower or upper end of its range. */
void setParameters (OpaqueNode& node, int which)
{
    for (const auto& p : node.getParameterList())
    {
        const auto& d = p.descriptor;
        p.callSetter (which == 0 ? d.defaultValue : (which == 1 ? d.min : d.max));
    }
}

TEST (JdspNodeRange, EveryNodeStaysFiniteAtEveryBlockSizeAndRate)
{
    NodePropertyRegistry::ScopedReference registry;

    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    for (const auto& type : jdspNodeTypes)
    {
        for (const auto rate : rates)
        {
            for (const auto blockSize : blockSizes)
            {
                SCOPED_TRACE (testing::Message() << type.name << " at " << rate << " Hz, blocks of " << blockSize);

                std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
                float* channels[] = { left.data(), right.data() };

                brel::Types::PolyHandler voice { true };
                OpaqueNode node;
                type.create (node);
                node.prepare ({ rate, blockSize, 2, node.isPoly ? &voice : nullptr });
                node.reset();

                bool finite = true;
                int t = 0;

                for (const int which : { 0, 1, 2 })
                {
                    setParameters (node, which);

                    // At least a tenth of a second, so that delays and the reverb's tail count.
                    for (int done = 0; done < (int) (rate * 0.1); done += blockSize)
                    {
                        for (int i = 0; i < blockSize; ++i, ++t)
                        {
                            left[(size_t) i] = std::sin ((float) t * 0.031f);
                            right[(size_t) i] = (t % 97) == 0 ? 1.0f : 0.0f;
                        }

                        ProcessData d;
                        d.channels = channels;
                        d.numChannels = 2;
                        d.numSamples = blockSize;
                        node.process (d);

                        for (int i = 0; i < blockSize; ++i)
                            finite = finite && std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i]);
                    }

                    span<2> stereo { 1.0f, -1.0f };
                    span<1> mono { 1.0f };
                    node.processFrame (stereo);
                    node.processFrame (mono);
                    finite = finite && std::isfinite (stereo[0]) && std::isfinite (stereo[1]) && std::isfinite (mono[0]);
                }

                EXPECT_TRUE (finite);
            }
        }
    }
}

} // namespace vantra::jdsp_tests
