// The ramps, phasors, FM oscillator, mono-to-stereo node, modulation pickups and the map and
// look-up nodes over one table of host block sizes (1 to 8192) by sample rates (22050 to
// 192000 Hz): the node class used directly, as a compiled network holds it, and the same node
// made by its family from a stored tree and run behind its wrapper give the same output and
// modulation values sample for sample, never a NaN, and once prepared they process without
// touching the heap (the heap-call counter here, RealtimeSanitizer in its build).

#include "update/events/KobuEvent.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "update/RealtimeContext.h"
#include "nodegraph/core/clock_ramp.h"
#include "nodegraph/core/extra_mod.h"
#include "nodegraph/core/fm.h"
#include "nodegraph/core/global_mod.h"
#include "nodegraph/core/matrix_mod.h"
#include "nodegraph/core/mono2stereo.h"
#include "nodegraph/core/phasor.h"
#include "nodegraph/core/pitch_mod.h"
#include "nodegraph/core/ramp.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/math/complex_data_lut.h"
#include "nodegraph/math/map.h"
#include "support/AllocationCounter.h"
#include "PickupTestSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace vantra::pickup_tests
{

/** A node class used directly, behind one interface so that a table can name it. */
struct AnyCompiled
{
    virtual ~AnyCompiled() = default;
    virtual void prepare (PrepareSpecs specs) = 0;
    virtual void setParameter (int index, double value) = 0;
    virtual void process (ProcessData& d) = 0;
    virtual void handleKobuEvent (kobu::KobuEvent& e) = 0;
    virtual bool handleModulation (double& v) = 0;
    virtual kobu::runtime_target::target_base* getRuntimeTarget() = 0;
    virtual void setExternalData (const brel::ExternalData& d) = 0;
};

// Adapts one node class to AnyCompiled. What a class may lack is probed at compile time: without
// createParameters the list stays empty, without modulation the answer is false, and without a
// runtime target it is null. So one template serves every row of the table.
template <typename T>
struct CompiledOf : public AnyCompiled
{
    CompiledOf()
    {
        if constexpr (requires (juce::Array<parameter::Definition>& l) { obj->createParameters (l); })
            obj->createParameters (parameters);

        // As a network does when it builds the parameters: every one starts at its default.
        for (auto& p : parameters)
            p.callSetter (p.descriptor.defaultValue);
    }

    // The reset belongs to this call, because the test calls only prepare on either form before it
    // sends the first note and block.
    void prepare (PrepareSpecs specs) override          { obj->prepare (specs); obj->reset(); }
    // The index is checked by no more than JUCE's debug assertion, so a table row must name only
    // parameters that its class creates.
    void setParameter (int i, double v) override        { parameters.getReference (i).callSetter (v); }
    void process (ProcessData& d) override              { obj->process (d); }
    void handleKobuEvent (kobu::KobuEvent& e) override  { NodeTraits::forwardEvent (*obj, e); }

    bool handleModulation (double& v) override
    {
        if constexpr (NodeTraits::hasModulation<T>)
            return obj->handleModulation (v);
        else
            return false;
    }

    // A null return tells the test that there is nothing to connect for this class.
    kobu::runtime_target::target_base* getRuntimeTarget() override
    {
        if constexpr (requires { obj->getRuntimeTarget(); })
            return obj->getRuntimeTarget();
        else
            return nullptr;
    }

    // Slot 0 is the only one forwarded, which matches the single data object that the test takes
    // from the interpreted node's holder.
    void setExternalData (const brel::ExternalData& d) override { NodeTraits::forwardExternalData (*obj, &d, 0); }

    // Declared before the parameter list, so it is destroyed after it: the definitions, whose
    // setters act on this object, go first.
    std::unique_ptr<T> obj = std::make_unique<T>();
    juce::Array<parameter::Definition> parameters;
};

// One row of the table: the same node named twice, as a factory path for the interpreted form and
// as a creator for the compiled one. The polyphonic flag must fit the voice count in the creator's
// template argument, true for 256 voices and false otherwise, since it also decides how the
// interpreted node is made and whether a voice handler is passed.
struct Kind
{
    const char* name;
    const char* path;
    bool polyphonic;
    std::function<std::unique_ptr<AnyCompiled>()> create;
    // Pairs of parameter index and value, applied in this order to both forms on top of the
    // defaults.
    std::vector<std::pair<int, double>> parameters;
    int sourceKind = 0, sourceHash = 0;      // a runtime source to connect (0: none)
    // When set, the source runs at the network's sample rate with one value per sample, instead of
    // at an eighth of it with one value per 8 samples.
    bool audioRateSource = false;
};

// Gives a factory and not an object, so that each rate and block size starts with a fresh node
// that carries no state over from the previous combination.
template <typename T>
std::function<std::unique_ptr<AnyCompiled>()> compiled()   { return [] { return std::make_unique<CompiledOf<T>>(); }; }

// There are 22 rows, and the test runs each at 5 rates and 7 block sizes, which makes 770
// combinations. A new row therefore adds 35 runs.
std::vector<Kind> allKinds()
{
    return {
        { "ramp", "core.ramp", false, compiled<core::ramp<1>>(), { { 0, 3.0 }, { 1, 0.25 } } },
        { "ramp, 256 voices", "core.ramp", true, compiled<core::ramp<256>>(), { { 0, 7.5 } } },
        { "clock_ramp", "core.clock_ramp", false, compiled<core::clock_ramp<1>>(), { { 0, 11.0 }, { 2, 1.0 } } },
        { "clock_ramp, 256 voices", "core.clock_ramp", true, compiled<core::clock_ramp<256>>(), { { 1, 3.0 }, { 2, 1.0 }, { 3, 0.0 } } },
        { "phasor", "core.phasor", false, compiled<core::phasor<1>>(), { { 1, 3000.0 }, { 3, 0.3 } } },
        { "phasor, 256 voices", "core.phasor", true, compiled<core::phasor<256>>(), { { 1, 19000.0 }, { 2, 2.0 } } },
        { "phasor_fm", "core.phasor_fm", false, compiled<core::phasor_fm<1>>(), { { 1, 440.0 } } },
        { "phasor_fm, 256 voices", "core.phasor_fm", true, compiled<core::phasor_fm<256>>(), { { 1, 1000.0 } } },
        { "fm", "core.fm", false, compiled<core::fm>(), { { 0, 1200.0 }, { 1, 0.7 }, { 2, 3.0 } } },
        { "mono2stereo", "core.mono2stereo", false, compiled<core::mono2stereo>(), {} },
        { "global_mod", "core.global_mod", false, compiled<core::global_mod<1>>(), { { 2, 1.0 }, { 3, 2.0 }, { 4, 0.5 } }, 4, 1 },
        { "global_mod, audio-rate source", "core.global_mod", false, compiled<core::global_mod<1>>(), { { 0, 1.0 }, { 2, 1.0 } }, 4, 1, true },
        { "global_mod, 256 voices", "core.global_mod", true, compiled<core::global_mod<256>>(), { { 1, 0.3 }, { 2, 1.0 }, { 3, 1.0 } }, 4, 1 },
        { "pitch_mod", "core.pitch_mod", false, compiled<core::pitch_mod<1>>(), { { 0, 1.0 } }, 5, 90001 },
        { "pitch_mod, 256 voices", "core.pitch_mod", true, compiled<core::pitch_mod<256>>(), { { 0, 1.0 } }, 5, 90001 },
        { "extra_mod", "core.extra_mod", false, compiled<core::extra_mod<1>>(), { { 0, 2.0 }, { 1, 1.0 } }, 5, 5000 },
        { "extra_mod, 256 voices", "core.extra_mod", true, compiled<core::extra_mod<256>>(), { { 1, 1.0 } }, 5, 5000 },
        { "matrix_mod", "core.matrix_mod", false, compiled<core::matrix_mod<1>>(), { { 0, 1.0 }, { 1, 0.8 }, { 4, 2.0 }, { 5, 0.5 }, { 6, 1.0 } }, 4, 1 },
        { "matrix_mod, 256 voices", "core.matrix_mod", true, compiled<core::matrix_mod<256>>(), { { 0, 0.0 }, { 1, -0.5 }, { 2, 2.0 }, { 3, 1.0 } }, 4, 1 },
        { "map", "math.map", false, compiled<math::map>(), { { 0, 0.2 }, { 1, 0.9 }, { 2, 1.0 }, { 3, 0.1 } } },
        { "table", "math.table", false, compiled<math::table>(), {} },
        { "pack", "math.pack", false, compiled<math::pack>(), {} },
    };
}

// Depends only on the channel and the absolute sample index, so the signal runs on across block
// borders and can be computed again later to see what a node changed. Channel 0 swings between
// -0.2 and 1.2 and so leaves 0 to 1 on both sides; channel 1 climbs from -0.3 to about -0.202 and
// starts over after 977 samples.
float inputSample (int channel, int64_t i)
{
    return channel == 0 ? 0.5f + 0.7f * (float) std::sin ((double) i * 0.0123) : -0.3f + 0.0001f * (float) (i % 977);
}

TEST (GeneratorAndPickupRealtime, CompiledAndInterpretedFormsAgreeAtEveryRateAndBlockSize)
{
    NodePropertyRegistry::ScopedReference registry;

    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    for (const auto& kind : allKinds())
    {
        for (const double rate : sampleRates)
        {
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (juce::String (kind.name) + " at " + juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));

                // At 48000 Hz this gives a source rate of 6000 Hz, and a block of 441 samples gets
                // 441 / 8 = 55 values.
                const double sourceRate = kind.audioRateSource ? rate : rate * 0.125;
                const int valuesPerBlock = kind.audioRateSource ? blockSize : blockSize / 8;
                // Blocks of 1 and 7 samples give 0 values per block. The source is still made for
                // at least one value, and the loop below then sets the count to the real number, 0
                // included.
                TestSource source (kind.sourceKind, kind.sourceHash, sourceRate, 4, std::max (1, valuesPerBlock));

                for (auto& s : source.slots)
                    s.count = valuesPerBlock;

                SourceModule module;

                if (kind.sourceKind != 0)
                    module.sources.push_back (&source);

                // The last argument is true for the one-voice rows too. core.extra_mod can report
                // a missing parent node in a network made with false, and the error list has to be
                // empty after prepare.
                DspNetwork network (juce::ValueTree ("Network"), &module, true);
                network.getTempoSyncer().tempoChanged (133.0);
                network.getTempoSyncer().onTransportChange (true, 2.5);

                auto* node = network.createFromValueTree (kind.polyphonic, juce::ValueTree ("Node", { { "ID", "n" }, { "FactoryPath", kind.path } }));
                ASSERT_NE (node, nullptr) << network.getLastCreationError();

                auto compiledNode = kind.create();

                // The interpreted node gets the source through the module, while the compiled one
                // has no network and must be connected by hand. Both then read the same source
                // object.
                if (auto* t = compiledNode->getRuntimeTarget())
                    source.connect (*t);

                // The look-up nodes read the data of the interpreted node's own holder.
                if (auto* w = dynamic_cast<InterpretedNode*> (node); w != nullptr && w->opaqueDataHolder != nullptr)
                {
                    auto* holder = w->opaqueDataHolder->getDataObject (0);
                    ASSERT_NE (holder, nullptr);
                    auto* object = holder->getCurrentData();
                    ASSERT_NE (object, nullptr);
                    // With one shared data object, a difference in the output can come only from
                    // the processing and not from two sets of data.
                    compiledNode->setExternalData (brel::ExternalData (object));
                }

                // The compiled form gets a tempo syncer of its own, which is given the same tempo
                // and transport calls as the network's, so that the clock-driven nodes start from
                // equal positions.
                brel::Types::DllBoundaryTempoSyncer compiledTempo;
                compiledTempo.tempoChanged (133.0);
                compiledTempo.onTransportChange (true, 2.5);

                // Both forms share this handler and thus see the same voice. One-voice kinds are
                // given a null pointer instead.
                brel::Types::PolyHandler voice { true };
                const PrepareSpecs specs { rate, blockSize, 2, kind.polyphonic ? &voice : nullptr, nullptr };

                // Set before prepare in both forms, so that whatever prepare and reset derive from
                // the parameters starts from the same values.
                for (const auto& [index, value] : kind.parameters)
                {
                    node->getParameter (index)->setValueSync (value);
                    compiledNode->setParameter (index, value);
                }

                auto interpretedSpecs = specs;
                interpretedSpecs.tempoSyncer = &network.getTempoSyncer();
                auto compiledSpecs = specs;
                compiledSpecs.tempoSyncer = &compiledTempo;

                node->prepare (interpretedSpecs);
                compiledNode->prepare (compiledSpecs);
                // A node whose prepare failed may just pass the audio, so the test stops here with
                // the error text before it compares any blocks.
                ASSERT_TRUE (network.getErrorHandler().isEmpty()) << network.getErrorHandler().getAllErrorTexts().joinIntoString ("; ");

                // About 16384 samples per combination, but at least 3 blocks so that state is
                // carried over a block border: 441 gives 37 blocks, while 8192 would give 2 and is
                // raised to 3.
                const int numBlocks = std::max (3, 16384 / blockSize);
                juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
                int64_t position = 0;
                int mismatches = 0, nonFinite = 0, modulationMismatches = 0, changedSamples = 0;

                int heapCalls = 0;

                {
                    // Buffers, nodes and specs exist by now, so only event handling, filling and
                    // processing are counted. Failures are gathered in plain integers and reported
                    // after this scope, because the test macros may allocate.
                    kobu::test::ScopedAllocationCounter allocations;
                    kobu::ScopedRealtimeContext realtime;
                    // Polyphonic kinds play voice 2 for the note and all blocks, so that a node
                    // that wrongly used the first voice's state would not go unnoticed by chance.
                    voice.setVoiceIndex (kind.polyphonic ? 2 : -1);

                    kobu::KobuEvent on (kobu::KobuEvent::Type::NoteOn, 1, 64, 100);
                    node->handleKobuEvent (on);
                    compiledNode->handleKobuEvent (on);

                    for (int block = 0; block < numBlocks; ++block)
                    {
                        // Slot 0 moves between 0.1 and 0.9, slot 1 steps from 0 to 1 in quarters,
                        // and slot 2 stays between 1.0 and 1.1. Each is filled once per block
                        // before either form runs, so both read identical values.
                        source.fill (0, [block] (int i) { return 0.5 + 0.4 * std::sin ((double) (block * 8 + i) * 0.05); });
                        source.fill (1, [block] (int i) { return (double) ((block + i) % 5) * 0.25; });
                        source.fill (2, [block] (int i) { return 1.0 + 0.01 * (double) ((block * 3 + i) % 11); });

                        for (int c = 0; c < 2; ++c)
                            for (int i = 0; i < blockSize; ++i)
                                a.setSample (c, i, inputSample (c, position + i));

                        // The second argument makes JUCE reuse the existing memory, which the heap
                        // count needs. The copy is made for each block because both forms process
                        // in place.
                        b.makeCopyOf (a, true);

                        ProcessData da, db;
                        da.channels = a.getArrayOfWritePointers();
                        db.channels = b.getArrayOfWritePointers();
                        da.numChannels = db.numChannels = 2;
                        da.numSamples = db.numSamples = blockSize;

                        node->process (da);
                        compiledNode->process (db);
                        position += blockSize;

                        for (int c = 0; c < 2; ++c)
                        {
                            for (int i = 0; i < blockSize; ++i)
                            {
                                // The comparison is exact on purpose. A NaN differs from
                                // everything, itself included, so it counts here as well as in the
                                // next line.
                                mismatches += a.getSample (c, i) != b.getSample (c, i) ? 1 : 0;
                                nonFinite += std::isfinite (a.getSample (c, i)) ? 0 : 1;
                                // The position has already moved past this block, so the block
                                // size is taken off again: after the second block of 64 it is 128,
                                // and the block began at 64.
                                changedSamples += a.getSample (c, i) != inputSample (c, position - blockSize + i) ? 1 : 0;
                            }
                        }

                        // Only wrappers with a modulation output are asked, once after each block.
                        // The two answers must agree in whether there was a value as well as in
                        // the value itself.
                        if (auto* mod = dynamic_cast<InterpretedModNode*> (node))
                        {
                            double vi = 0.0, vc = 0.0;
                            const bool gotInterpreted = mod->obj.obj.handleModulation (vi);
                            const bool gotCompiled = compiledNode->handleModulation (vc);
                            modulationMismatches += (gotInterpreted != gotCompiled || vi != vc) ? 1 : 0;
                        }
                    }

                    // Read while the counter is still in scope, before any of the expectations
                    // below run.
                    heapCalls = allocations.getCount();
                }

                // Without this, two forms that both did nothing would agree and pass. One changed
                // sample in either channel is enough.
                EXPECT_GT (changedSamples, 0) << "the node worked on the signal";
                EXPECT_EQ (mismatches, 0);
                EXPECT_EQ (nonFinite, 0);
                EXPECT_EQ (modulationMismatches, 0);

                // Where the build cannot count heap calls, the number says nothing and is not
                // judged.
                if (kobu::test::ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (heapCalls, 0);
                }
            }
        }
    }
}

} // namespace vantra::pickup_tests
