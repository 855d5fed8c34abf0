// The nodes over audio-file and table slots and the neural node, interpreted (behind the
// opaque node, or as a node of a network) and compiled (the class itself), over every block
// size from 1 to 8192 at every rate from 22,050 to 192,000 Hz: the same samples, no NaN, and
// once prepared no heap call and no waiting on the audio path (the heap-call counter here,
// RealtimeSanitizer in its build).

#include "NodeTestBuffer.h"
#include "RealtimeFormsTable.h"
#include "SampleNodeTestData.h"

#include "../math/NeuralTestModels.h"

#include "update/events/KobuEvent.h"
#include "frontend/controller/MainController.h"
#include "update/RealtimeContext.h"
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

using namespace realtime_table;

namespace
{
    using node_tests::RampFile;

    // Puts T behind an audio-file slot, which compareForms fills through slot 0 in both forms.
    template <typename T>
    using File = wrap::data<T, data::dynamic::audiofile>;

    using Table = wrap::data<core::table, data::pimpl::dynamicT<kobu::SampleLookupTable>>;

    /** Random nodes start from the same seed in both forms. */
    struct Seed
    {
        // compareForms calls this on both objects after the data is set and before prepare, so the
        // seed is in place when processing starts.
        template <typename Node>
        void operator() (Node& n) const
        {
            // Nodes whose wrapped object has no setRandomSeed still compile, and the call does
            // nothing for them.
            if constexpr (requires { n.getWrappedObject().setRandomSeed (1); })
                n.getWrappedObject().setRandomSeed (1);
        }
    };

    // data is passed on by address, so it has to outlive the call. No voice handler is given, so
    // the specs carry a null one, for the 256-voice player too.
    template <typename T>
    void compareSampleForms (const char* name, const brel::ExternalData& data)
    {
        compareForms<T> (name, &data, Seed{});
    }
} // namespace

TEST (SampleNodeRealtime, InterpretedAndCompiledFormsGiveTheSameSamplesWithoutTheHeap)
{
    NodePropertyRegistry::ScopedReference registry;
    // 30000 samples at 44100 Hz last about 0.68 s. The longest run, 3 * 8192 samples at 22050 Hz,
    // lasts about 1.11 s, so the table also covers runs longer than the file.
    RampFile file (30000, 44100.0, 2);
    const auto fileData = file.data();

    // The Ptr keeps the table alive for the whole test, as tableData is built from the raw
    // pointer.
    kobu::SampleLookupTable::Ptr lookup (new kobu::SampleLookupTable());
    const brel::ExternalData tableData (lookup.get());

    compareSampleForms<File<core::granulator>> ("granulator", fileData);
    compareSampleForms<File<core::file_player<1>>> ("file_player", fileData);
    compareSampleForms<File<core::file_player<256>>> ("file_player, 256 voices", fileData);
    compareSampleForms<File<core::stretch_player<1>>> ("stretch_player", fileData);
    compareSampleForms<File<core::recorder>> ("recorder", fileData);
    compareSampleForms<Table> ("table", tableData);
}

namespace
{
    // Model and HpfFreq have to agree with the name registered in the test and with setHpfMode (5)
    // on the compiled node, or the two forms would process differently.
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

            // Both forms are built anew for each rate and block size, so no filter or model state
            // carries over. Building and preparing stay outside the counted scope, where
            // allocating is allowed.
            DspNetwork network (modeltest::parseNetwork (neuralNetworkXml), &holder);
            ASSERT_TRUE (network.getCreationErrors().isEmpty());
            network.setNumChannels (numChannels);
            network.prepareToPlay (rate, blockSize);

            math::neural<1> compiled;
            compiled.setHpfMode (5);
            // The hash is taken from the same network that connect is given.
            compiled.wantedHash = shared->getRuntimeHash();
            compiled.connect (shared.get(), nullptr);
            compiled.prepare ({ rate, blockSize, numChannels });

            auto a = makeSignal (blockSize);
            // Copied before the counter starts, because the vectors allocate.
            auto b = a;

            {
                kobu::test::ScopedAllocationCounter allocations;

                {
                    kobu::ScopedRealtimeContext realtime;

                    // With blockSize 441 the blocks start at 0, 441 and 882.
                    for (int start = 0; start < blockSize * numBlocks; start += blockSize)
                    {
                        float* ca[] = { a[0].data() + start, a[1].data() + start };
                        float* cb[] = { b[0].data() + start, b[1].data() + start };
                        ProcessData da;
                        da.channels = ca;
                        da.numChannels = numChannels;
                        da.numSamples = blockSize;
                        ASSERT_TRUE (network.process (da));

                        // Only the channel pointers change. With a's pointers the compiled node
                        // would process samples the network has already processed.
                        ProcessData db = da;
                        db.channels = cb;
                        compiled.process (db);
                    }
                }

                // The count is read once the realtime scope has closed but while the counter still
                // lives.
                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                }
            }

            expectSameAndFinite (a, b);
            // Two forms that both left the signal untouched would also match, so the last sample
            // must differ from the input. Even at block size 1 that input is not zero: sample 2 is
            // 0.5 * sin (0.0028), about 0.0014.
            EXPECT_NE (a[0].back(), makeSignal (blockSize)[0].back()) << "the model ran";
        }
    }
}

} // namespace vantra::realtime_tests
