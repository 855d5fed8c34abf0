// The compressors, the Linkwitz-Riley filter, the lo-fi, Haas, phase delay and pitch shift
// nodes and the specs node, interpreted (behind the opaque node, or as the node itself for
// specs) and compiled (the class itself), over every block size from 1 to 8192 at every rate
// from 22,050 to 192,000 Hz: the same samples in both forms, no NaN, and once prepared no heap
// call and no waiting on the audio path (the heap-call counter here, RealtimeSanitizer in its
// build).

#include "frontend/controller/NodePropertyRegistry.h"
#include "frontend/controller/threading/RealtimeContext.h"
#include "nodegraph/analyse/SpecNode.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/dynamics/updown_comp.h"
#include "nodegraph/fx/bitcrush.h"
#include "nodegraph/fx/haas.h"
#include "nodegraph/fx/phase_delay.h"
#include "nodegraph/fx/pitch_shift.h"
#include "nodegraph/fx/sampleandhold.h"
#include "nodegraph/jdsp/jcompressor.h"
#include "nodegraph/jdsp/jlinkwitzriley.h"
#include "nodegraph/network/DspNetwork.h"
#include "support/AllocationCounter.h"
#include "ui/complexdata/FilterDataObject.h"
#include "ui/complexdata/SimpleRingBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vantra::effect_realtime_tests
{

namespace
{
    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int numChannels = 2;
    constexpr int numBlocks = 3;

    /** Three blocks of a swept sine in both channels, loud enough to reach the compressors. */
    std::vector<std::vector<float>> makeSignal (int blockSize)
    {
        std::vector<std::vector<float>> s ((size_t) numChannels, std::vector<float> ((size_t) (blockSize * numBlocks)));

        for (int c = 0; c < numChannels; ++c)
            for (size_t i = 0; i < s[(size_t) c].size(); ++i)
                s[(size_t) c][i] = 0.9f * (float) std::sin (0.0007 * (double) (i * i % 100000) / (1 + c) + c);

        return s;
    }

    /** A parameter value between the default and the top of the range, so that the nodes do
        something (compress, crush, delay, shift).
    */
    double valueFor (const parameter::Definition& p)
    {
        return 0.5 * ((double) p.descriptor.defaultValue + (double) p.descriptor.max);
    }

    /** What a network does between processing: blocks, modulation polls, parameter values. */
    template <typename Process, typename Poll, typename SetParameter>
    void runAudioPath (std::vector<std::vector<float>>& s, int blockSize, int numParameters,
                       Process&& process, Poll&& poll, SetParameter&& setParameter)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            float* channels[] = { s[0].data() + b * blockSize, s[1].data() + b * blockSize };
            ProcessData d;
            d.channels = channels;
            d.numChannels = numChannels;
            d.numSamples = blockSize;
            process (d);
            poll();

            if (b == 1)
                for (int p = 0; p < numParameters; ++p)
                    setParameter (p);
        }
    }

    void expectSameAndFinite (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            EXPECT_EQ (std::memcmp (a[(size_t) c].data(), b[(size_t) c].data(), sizeof (float) * a[(size_t) c].size()), 0) << "channel " << c;
            EXPECT_TRUE (std::none_of (a[(size_t) c].begin(), a[(size_t) c].end(), [] (float x) { return ! std::isfinite (x); }));
        }
    }

    /** The opaque node and the compiled class over the same signal and data, compared. */
    template <typename T>
    void compareForms (const char* name, const brel::ExternalData* data = nullptr)
    {
        SCOPED_TRACE (name);

        for (const double rate : rates)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
                const PrepareSpecs specs { rate, blockSize, numChannels };

                OpaqueNode interpreted;
                interpreted.create<T>();
                T compiled;

                if (data != nullptr)
                {
                    interpreted.setExternalData (data, 0);
                    NodeTraits::forwardExternalData (compiled, data, 0);
                }

                juce::Array<parameter::Definition> list;
                compiled.createParameters (list);

                // As a network does: the values, then prepare and reset, then the values again.
                for (const auto& p : list)
                {
                    p.callSetter (p.descriptor.defaultValue);
                    interpreted.setParameter (p.descriptor.index, p.descriptor.defaultValue);
                }

                interpreted.prepare (specs);
                interpreted.reset();
                compiled.prepare (specs);
                compiled.reset();

                for (const auto& p : list)
                {
                    p.callSetter (p.descriptor.defaultValue);
                    interpreted.setParameter (p.descriptor.index, p.descriptor.defaultValue);
                }

                auto a = makeSignal (blockSize);
                auto b = a;

                {
                    kobu::test::ScopedAllocationCounter allocations;

                    {
                        kobu::ScopedRealtimeContext realtime;

                        runAudioPath (a, blockSize, list.size(),
                                      [&] (ProcessData& d) { interpreted.process (d); },
                                      [&] { double v = 0.0; interpreted.handleModulation (v); },
                                      [&] (int p) { interpreted.setParameter (p, valueFor (list.getReference (p))); });

                        runAudioPath (b, blockSize, list.size(),
                                      [&] (ProcessData& d) { compiled.process (d); },
                                      [&]
                                      {
                                          double v = 0.0;

                                          if constexpr (requires { compiled.handleModulation (v); })
                                              compiled.handleModulation (v);
                                      },
                                      [&] (int p) { list.getReference (p).callSetter (valueFor (list.getReference (p))); });

                        span<2> stereo { 0.25f, -0.25f };
                        span<1> mono { 0.5f };
                        interpreted.processFrame (stereo);
                        interpreted.processFrame (mono);
                        compiled.processFrame (stereo);
                        compiled.processFrame (mono);
                        EXPECT_TRUE (std::isfinite (stereo[0]) && std::isfinite (stereo[1]) && std::isfinite (mono[0]));

                        interpreted.reset();
                        compiled.reset();
                    }

                    if (kobu::test::ScopedAllocationCounter::canCount())
                    {
                        EXPECT_EQ (allocations.getCount(), 0);
                    }
                }

                expectSameAndFinite (a, b);

                if (data != nullptr)
                {
                    interpreted.setExternalData (nullptr, 0);
                    NodeTraits::forwardExternalData (compiled, nullptr, 0);
                }
            }
        }
    }
} // namespace

TEST (EffectNodeRealtime, InterpretedAndCompiledFormsGiveTheSameSamplesWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;

    kobu::SimpleRingBuffer::Ptr ring (new kobu::SimpleRingBuffer());
    const brel::ExternalData display (ring.get());
    kobu::FilterDataObject::Ptr filterData (new kobu::FilterDataObject());
    const brel::ExternalData filter (filterData.get());

    compareForms<jdsp::jcompressor> ("jcompressor", &display);
    compareForms<jdsp::jlinkwitzriley> ("jlinkwitzriley", &filter);
    compareForms<dynamics::updown_comp> ("updown_comp", &display);
    compareForms<fx::bitcrush<1>> ("bitcrush");
    compareForms<fx::bitcrush<256>> ("bitcrush, 256 voices");
    compareForms<fx::sampleandhold<1>> ("sampleandhold");
    compareForms<fx::sampleandhold<256>> ("sampleandhold, 256 voices");
    compareForms<fx::haas<1>> ("haas");
    compareForms<fx::haas<256>> ("haas, 256 voices");
    compareForms<fx::phase_delay<1>> ("phase_delay");
    compareForms<fx::phase_delay<256>> ("phase_delay, 256 voices");
    compareForms<fx::pitch_shift<1>> ("pitch_shift");
}

TEST (EffectNodeRealtime, TheSpecsNodeRecordsWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    DspNetwork network (juce::ValueTree ("Network", { { "ID", "n" } }), nullptr);
    NodeBase::Ptr node (analyse::SpecNode::createNode (&network, juce::ValueTree ("Node", { { "ID", "s" }, { "FactoryPath", "analyse.specs" } })));

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
            auto s = makeSignal (blockSize);
            const auto original = s;

            node->prepare ({ rate, blockSize, numChannels });
            kobu::test::ScopedAllocationCounter allocations;

            {
                kobu::ScopedRealtimeContext realtime;
                runAudioPath (s, blockSize, 0, [&] (ProcessData& d) { node->process (d); }, [] {}, [] (int) {});
                float frame[2] = { 0.5f, -0.5f };
                node->processFrame (frame, 2);
                node->reset();
            }

            if (kobu::test::ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (allocations.getCount(), 0);
            }

            expectSameAndFinite (s, original);
        }
    }
}

} // namespace vantra::effect_realtime_tests
