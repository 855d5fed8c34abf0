// The nodes over audio-file and table slots and the neural node, interpreted (behind the
// opaque node, or as a node of a network) and compiled (the class itself), over every block
// size from 1 to 8192 at every rate from 22,050 to 192,000 Hz: the same samples, no NaN, and
// once prepared no heap call and no waiting on the audio path (the heap-call counter here,
// RealtimeSanitizer in its build).

#include "NodeTestBuffer.h"
#include "SampleNodeTestData.h"

#include "../math/NeuralTestModels.h"

#include "core/events/KobuEvent.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/threading/RealtimeContext.h"
#include "nodegraph/core/OpaqueNode.h"
#include "nodegraph/core/file_player.h"
#include "nodegraph/core/granulator.h"
#include "nodegraph/core/recorder.h"
#include "nodegraph/core/stretch_player.h"
#include "nodegraph/core/table.h"
#include "nodegraph/data/DynamicAudioFile.h"
#include "nodegraph/math/NeuralNode.h"
#include "nodegraph/wrap/data.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vantra::realtime_tests
{

namespace
{
    using node_tests::RampFile;

    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int numChannels = 2;
    constexpr int numBlocks = 3;

    template <typename T>
    using File = wrap::data<T, data::dynamic::audiofile>;

    using Table = wrap::data<core::table, data::pimpl::dynamicT<kobu::SampleLookupTable>>;

    /** Three blocks of a swept sine in both channels. */
    std::vector<std::vector<float>> makeSignal (int blockSize)
    {
        std::vector<std::vector<float>> s ((size_t) numChannels, std::vector<float> ((size_t) (blockSize * numBlocks)));

        for (int c = 0; c < numChannels; ++c)
            for (size_t i = 0; i < s[(size_t) c].size(); ++i)
                s[(size_t) c][i] = 0.5f * (float) std::sin (0.0007 * (double) (i * i % 100000) / (1 + c) + c);

        return s;
    }

    template <typename Node>
    void seed (Node& n)
    {
        if constexpr (requires { n.getWrappedObject().setRandomSeed (1); })
            n.getWrappedObject().setRandomSeed (1);
    }

    /** What a network does between processing: events, parameter values, a reset. */
    template <typename Process, typename Event, typename SetParameter>
    void runAudioPath (std::vector<std::vector<float>>& s, int blockSize, int numParameters,
                       Process&& process, Event&& event, SetParameter&& setParameter)
    {
        kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 76, 100);
        on.setEventId (1);
        event (on);

        for (int b = 0; b < numBlocks; ++b)
        {
            float* channels[] = { s[0].data() + b * blockSize, s[1].data() + b * blockSize };
            ProcessData d;
            d.channels = channels;
            d.numChannels = numChannels;
            d.numSamples = blockSize;
            process (d);

            // A value for every parameter, as the network sends them (the second block only).
            if (b == 1)
                for (int p = 0; p < numParameters; ++p)
                    setParameter (p);
        }
    }

    /** The opaque node and the compiled class over the same data, compared. */
    template <typename T>
    void compareForms (const char* name, const brel::ExternalData& data)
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
                interpreted.setExternalData (&data, 0);
                seed (*static_cast<T*> (interpreted.getObjectPtr()));

                T compiled;
                compiled.setExternalData (data, 0);
                seed (compiled);

                juce::Array<parameter::Definition> list;
                compiled.createParameters (list);

                for (const auto& p : list)
                {
                    p.callSetter (p.descriptor.defaultValue);
                    interpreted.setParameter (p.descriptor.index, p.descriptor.defaultValue);
                }

                interpreted.prepare (specs);
                interpreted.reset();
                compiled.prepare (specs);
                compiled.reset();

                auto a = makeSignal (blockSize);
                auto b = a;

                {
                    kobu::test::ScopedAllocationCounter allocations;

                    {
                        kobu::ScopedRealtimeContext realtime;

                        runAudioPath (a, blockSize, list.size(),
                                      [&] (ProcessData& d) { interpreted.process (d); },
                                      [&] (kobu::KobuEvent& e) { interpreted.handleKobuEvent (e); },
                                      [&] (int p) { interpreted.setParameter (p, list.getReference (p).descriptor.defaultValue); });

                        runAudioPath (b, blockSize, list.size(),
                                      [&] (ProcessData& d) { compiled.process (d); },
                                      [&] (kobu::KobuEvent& e) { NodeTraits::forwardEvent (compiled, e); },
                                      [&] (int p) { list.getReference (p).callSetter (list.getReference (p).descriptor.defaultValue); });

                        span<2> frame { 0.25f, -0.25f };
                        interpreted.processFrame (frame);
                        interpreted.reset();
                    }

                    if (kobu::test::ScopedAllocationCounter::canCount())
                    {
                        EXPECT_EQ (allocations.getCount(), 0);
                    }
                }

                for (int c = 0; c < numChannels; ++c)
                {
                    EXPECT_EQ (std::memcmp (a[(size_t) c].data(), b[(size_t) c].data(), sizeof (float) * a[(size_t) c].size()), 0) << "channel " << c;
                    EXPECT_TRUE (std::none_of (a[(size_t) c].begin(), a[(size_t) c].end(), [] (float x) { return std::isnan (x); }));
                }
            }
        }
    }
} // namespace

TEST (SampleNodeRealtime, InterpretedAndCompiledFormsGiveTheSameSamplesWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    RampFile file (30000, 44100.0, 2);
    const auto fileData = file.data();

    kobu::SampleLookupTable::Ptr lookup (new kobu::SampleLookupTable());
    const brel::ExternalData tableData (lookup.get());

    compareForms<File<core::granulator>> ("granulator", fileData);
    compareForms<File<core::file_player<1>>> ("file_player", fileData);
    compareForms<File<core::file_player<256>>> ("file_player, 256 voices", fileData);
    compareForms<File<core::stretch_player<1>>> ("stretch_player", fileData);
    compareForms<File<core::recorder>> ("recorder", fileData);
    compareForms<Table> ("table", tableData);
}

namespace
{
    const char* neuralNetworkXml = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="neural" FactoryPath="math.neural">
        <Properties>
          <Property ID="Model" Value="amp"/>
          <Property ID="HpfFreq" Value="5 Hz"/>
        </Properties>
      </Node>
    </Nodes>
  </Node>
</Network>)";
} // namespace

TEST (SampleNodeRealtime, TheNeuralNodeInANetworkAndCompiledGiveTheSameSamplesWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    node_tests::ControllerHolder holder;
    auto* networks = kobu::NeuralNetwork::Holder::getOrCreate (&holder.mc);
    networks->getFactory().registerModel ("amp", [] { return new node_tests::CountingModel (0.001f); });
    auto shared = networks->getOrCreateNeuralNetwork ("amp");

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");

            DspNetwork network (modeltest::parseNetwork (neuralNetworkXml), &holder);
            ASSERT_TRUE (network.getCreationErrors().isEmpty());
            network.setNumChannels (numChannels);
            network.prepareToPlay (rate, blockSize);

            math::neural<1> compiled;
            compiled.setHpfMode (5);
            compiled.wantedHash = shared->getRuntimeHash();
            compiled.connect (shared.get(), nullptr);
            compiled.prepare ({ rate, blockSize, numChannels });

            auto a = makeSignal (blockSize);
            auto b = a;

            {
                kobu::test::ScopedAllocationCounter allocations;

                {
                    kobu::ScopedRealtimeContext realtime;

                    for (int start = 0; start < blockSize * numBlocks; start += blockSize)
                    {
                        float* ca[] = { a[0].data() + start, a[1].data() + start };
                        float* cb[] = { b[0].data() + start, b[1].data() + start };
                        ProcessData da;
                        da.channels = ca;
                        da.numChannels = numChannels;
                        da.numSamples = blockSize;
                        ASSERT_TRUE (network.process (da));

                        ProcessData db = da;
                        db.channels = cb;
                        compiled.process (db);
                    }
                }

                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }
            }

            for (int c = 0; c < numChannels; ++c)
            {
                EXPECT_EQ (std::memcmp (a[(size_t) c].data(), b[(size_t) c].data(), sizeof (float) * a[(size_t) c].size()), 0) << "channel " << c;
                EXPECT_TRUE (std::none_of (a[(size_t) c].begin(), a[(size_t) c].end(), [] (float x) { return std::isnan (x); }));
            }

            EXPECT_NE (a[0].back(), makeSignal (blockSize)[0].back()) << "the model ran";
        }
    }
}

} // namespace vantra::realtime_tests
