// The module that hosts one compiled network in the master effect chain: loading by id, the
// network's parameters as attributes, its state in the module tree, the audio path through the
// master-effect base, the extra modulation, the exchange of networks while the host plays and
// the faults a failing network must not cause.

#include "../../core/effects/EffectTestHelpers.h"

#include "complexdata/FilterDataObject.h"
#include "networks/compiled/Factory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/dll/StaticLibraryHostFactory.h"
#include "frontend/controller/SuspendHelpers.h"
#include "support/RunningAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace kobu::test
{

namespace
{
    /** What the probe networks saw, shared by every instance (the test reads it after each
        call; only one host renders at a time).
    */
    struct ProbeLog
    {
        std::vector<int> blockLengths;
        std::vector<double> depthValues;
        std::vector<float> gainsAtPrepare;
        int numPrepares = 0;
        int numResets = 0;

        /** The probe networks that exist now (made and not yet destroyed). */
        std::atomic<int> numLive { 0 };

        /** Each data slot's last block, with the number of blocks received, by slot index. */
        std::map<int, std::pair<brel::ExternalData, int>> dataSlots;

        void clear() { blockLengths.clear(); depthValues.clear(); gainsAtPrepare.clear(); numPrepares = 0; numResets = 0; dataSlots.clear(); }
    };

    ProbeLog probeLog;

    enum class Probe { Gain, Refuses, Reserved, Modulated, Quad, Tables, Filters, SuspendsOnSilence };

    vantra::parameter::Definition makeParameter (void* object, int index, const char* name, float min, float max,
                                                 float defaultValue, float skew, float step,
                                                 vantra::parameter::Definition::SetterFunction setter)
    {
        vantra::parameter::Definition d;
        d.descriptor.index = index;
        d.descriptor.setId (name);
        d.descriptor.min = min;
        d.descriptor.max = max;
        d.descriptor.defaultValue = defaultValue;
        d.descriptor.skew = skew;
        d.descriptor.step = step;
        d.descriptor.idValid = true;
        d.setterObject = object;
        d.setter = setter;
        return d;
    }

    /** A network for the host tests: every channel is multiplied by its first parameter. The
        kinds differ in their channel count, parameter names, extra modulation and whether
        they can be prepared.
    */
    template <Probe Kind>
    struct ProbeNetwork
    {
        static constexpr int NumChannels = Kind == Probe::Quad ? 4 : 2;

        static constexpr bool isSuspendedOnSilence()    { return Kind == Probe::SuspendsOnSilence; }

        ProbeNetwork()                                  { ++probeLog.numLive; }
        ~ProbeNetwork()                                 { --probeLog.numLive; }
        ProbeNetwork (const ProbeNetwork&) = delete;
        ProbeNetwork& operator= (const ProbeNetwork&) = delete;

        void prepare (vantra::PrepareSpecs)
        {
            ++probeLog.numPrepares;
            probeLog.gainsAtPrepare.push_back (gain);

            if constexpr (Kind == Probe::Refuses)
                vantra::Error::throwError (vantra::Error::MonoOnlyNode);
        }

        void reset() noexcept                           { ++probeLog.numResets; }

        template <typename PD>
        void process (PD& data) noexcept
        {
            probeLog.blockLengths.push_back (data.numSamples);

            if constexpr (Kind == Probe::Modulated)
                probeLog.depthValues.push_back (depth);

            for (int c = 0; c < data.numChannels; ++c)
                juce::FloatVectorOperations::multiply (data.channels[c], gain, data.numSamples);
        }

        template <typename FD>
        void processFrame (FD&) noexcept {}

        void setExternalData (const brel::ExternalData& d, int index)
        {
            // A filter of the network shows its curve in the filter data of its slot.
            if constexpr (Kind == Probe::Filters)
                filterSource.attachToData (d.obj);

            auto& slot = probeLog.dataSlots[index];
            slot.first = d;
            ++slot.second;
        }

        void createParameters (juce::Array<vantra::parameter::Definition>& list)
        {
            auto setGain = [] (void* o, double v) { static_cast<ProbeNetwork*> (o)->gain = (float) v; };
            auto setMix = [] (void* o, double v) { static_cast<ProbeNetwork*> (o)->mix = (float) v; };
            auto setDepth = [] (void* o, double v) { static_cast<ProbeNetwork*> (o)->depth = v; };

            const char* first = Kind == Probe::Reserved ? "Bypassed" : "Gain";

            if constexpr (Kind == Probe::Modulated)
                list.add (makeParameter (this, 0, "Depth", 0.0f, 10.0f, 0.0f, 1.0f, 3.0f, setDepth));
            else
                list.add (makeParameter (this, 0, first, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, setGain));

            list.add (makeParameter (this, 1, "Dry/Wet Mix", 0.0f, 1.0f, 0.5f, 2.0f, 0.0f, setMix));
        }

        void readModulationProperties (vantra::modulation::ParameterProperties& p)
        {
            if constexpr (Kind == Probe::Modulated)
            {
                p.addModulatedParameter (0, vantra::modulation::TargetMode::Combined, true, 0);
                p.modulationBlockSize = 32;
            }
        }

        float gain = 1.0f, mix = 0.5f;
        double depth = 0.0;
        FilterDataObject::Broadcaster filterSource;
    };

    class ProbeFactory : public vantra::dll::StaticLibraryHostFactory
    {
    public:
        ProbeFactory()
        {
            registerNode<ProbeNetwork<Probe::Gain>> ("Gain");
            registerNode<ProbeNetwork<Probe::Refuses>> ("Refuses");
            registerNode<ProbeNetwork<Probe::Reserved>> ("Reserved");
            registerNode<ProbeNetwork<Probe::Modulated>> ("Modulated");
            registerNode<ProbeNetwork<Probe::Quad>> ("Quad");
            registerNode<ProbeNetwork<Probe::SuspendsOnSilence>> ("SuspendsOnSilence");
            registerWithTables ("TwoTables", 2);
            registerWithTables ("OneTable", 1);
            registerWithFilter ("Filter");
            registerWithFilter ("OtherFilter");
            registerWithAudioFile ("AudioFile");
        }

        /** A network with one audio file slot. */
        void registerWithAudioFile (const juce::String& id)
        {
            Item item;
            item.id = id;
            item.monoCreator = [] (vantra::OpaqueNode* n) { n->create<ProbeNetwork<Probe::Tables>>(); };
            item.numDataObjects[(int) brel::ExternalData::DataType::AudioFile] = 1;
            addItem (std::move (item));
        }

        /** A network with one filter that shows its curve in filter data slot 0. */
        void registerWithFilter (const juce::String& id)
        {
            Item item;
            item.id = id;
            item.monoCreator = [] (vantra::OpaqueNode* n) { n->create<ProbeNetwork<Probe::Filters>>(); };
            item.numDataObjects[(int) brel::ExternalData::DataType::FilterCoefficients] = 1;
            addItem (std::move (item));
        }

        /** A network with data slots for this number of tables. */
        void registerWithTables (const juce::String& id, int numTables)
        {
            Item item;
            item.id = id;
            item.monoCreator = [] (vantra::OpaqueNode* n) { n->create<ProbeNetwork<Probe::Tables>>(); };
            item.numDataObjects[(int) brel::ExternalData::DataType::Table] = numTables;
            addItem (std::move (item));
        }
    };

    class EmptyFactory : public vantra::dll::StaticLibraryHostFactory {};

    /** Knows one reference, "{PROJECT_FOLDER}a.wav", of 500 silent stereo samples. */
    struct OneFileProvider : public MultiChannelAudioBuffer::DataProvider
    {
        MultiChannelAudioBuffer::LoadResult loadFile (const juce::String& reference) override
        {
            MultiChannelAudioBuffer::LoadResult r;
            r.reference = reference;

            if (reference == "{PROJECT_FOLDER}a.wav")
            {
                r.buffer.setSize (2, 500);
                r.buffer.clear();
                r.sampleRate = 44100.0;
                r.ok = true;
            }

            return r;
        }
    };

    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples, int seed)
    {
        juce::Random r (seed);
        juce::AudioBuffer<float> b (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, r.nextFloat() * 2.0f - 1.0f);

        return b;
    }

    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
} // namespace

/** A master effect slot in the chain of a stand-in generator, prepared at 44100 Hz with
    256-sample blocks, loading from the probe networks.
*/
class HardcodedMasterFXTest : public EffectTest
{
protected:
    void SetUp() override
    {
        probeLog.clear();
        fx = owner->add (new HardcodedMasterFX (&mc, "Slot"));
        fx->setNetworkFactory (std::make_unique<ProbeFactory>());
        owner->prepareToPlay (44100.0, 256);
    }

    /** Renders one block of noise through the slot; returns the input and the output. */
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> renderNoise (int seed = 1)
    {
        auto input = makeNoise (2, 256, seed);
        juce::AudioBuffer<float> output;
        output.makeCopyOf (input);
        fx->renderWholeBuffer (output);
        return { std::move (input), std::move (output) };
    }

    HardcodedMasterFX* fx = nullptr;
};

TEST_F (HardcodedMasterFXTest, FreshSlotHoldsNoNetworkAndListsTheProductsNetworks)
{
    auto fresh = std::make_unique<HardcodedMasterFX> (&mc, "Fresh");

    EXPECT_EQ (fresh->getCurrentEffectId(), "No network");
    EXPECT_EQ (fresh->getDescription(), "A master effect wrapper around a compiled DSP network");
    EXPECT_EQ (fresh->getModuleList(), project::Factory::getNetworkIds());
    EXPECT_EQ (fresh->getNumAttributes(), 0);
    EXPECT_EQ (fresh->getAttribute (3), 0.0f);
    EXPECT_EQ (fresh->asProcessor(), static_cast<Processor*> (fresh.get()));
    EXPECT_EQ (fresh->getTempoSyncer().getRegisteredController(), &mc) << "the network's tempo source follows the controller";
    EXPECT_TRUE (fresh->getParameterProperties().isArray());
    EXPECT_EQ (fresh->getParameterProperties().size(), 0);

    // The slot's tempo source joins the controller's tempo listeners and leaves with the slot.
    const int numListeners = mc.getNumTempoListeners();
    fresh.reset();
    EXPECT_EQ (mc.getNumTempoListeners(), numListeners - 1);
}

TEST_F (HardcodedMasterFXTest, LoadingPublishesTheParametersAsAttributes)
{
    ASSERT_TRUE (fx->setEffect ("Gain", false));

    EXPECT_EQ (fx->getCurrentEffectId(), "Gain");
    ASSERT_EQ (fx->getNumAttributes(), 2);
    EXPECT_EQ (fx->getAttributeId (0), juce::Identifier ("Gain"));
    EXPECT_EQ (fx->getAttributeIndex ("Dry/Wet Mix"), 1);
    EXPECT_EQ (fx->getAttribute (0), 1.0f);
    EXPECT_EQ (fx->getAttribute (1), 0.5f);
    EXPECT_EQ (fx->getAttribute (2), 0.0f);
    EXPECT_EQ (fx->getEffectBroadcaster().getLastValue(), std::make_tuple (juce::String ("Gain"), 0, true))
        << "a network without data meets empty data lists: no layout change";

    const auto properties = fx->getParameterProperties();
    ASSERT_EQ (properties.size(), 2);
    EXPECT_EQ (properties[0]["text"].toString(), "Gain");
    EXPECT_DOUBLE_EQ ((double) properties[0]["middlePosition"], 1.0);
    EXPECT_NEAR ((double) properties[1]["middlePosition"], std::sqrt (0.5), 1e-12);
    EXPECT_DOUBLE_EQ ((double) properties[1]["defaultValue"], 0.5);

    fx->setAttribute (0, 0.5f, dispatch::dontDispatch);
    EXPECT_EQ (fx->getAttribute (0), 0.5f);

    auto [input, output] = renderNoise();
    EXPECT_FLOAT_EQ (output.getSample (0, 100), input.getSample (0, 100) * 0.5f);
    EXPECT_FLOAT_EQ (output.getSample (1, 200), input.getSample (1, 200) * 0.5f);
}

// The values a network is loaded with are in place before it is prepared and reset (a rhythm
// counts its first phase with them), and are its parameters' values; the network loaded
// already keeps its own, and a name the network does not have changes nothing.
TEST_F (HardcodedMasterFXTest, ANetworkLoadedWithStartValuesStartsFromThem)
{
    HotswappableProcessor::StartValues values;
    values.set ("Gain", 1.5);
    values.set ("NoSuchParameter", 7.0);

    ASSERT_TRUE (fx->setEffectWithStartValues ("Gain", values));
    ASSERT_FALSE (probeLog.gainsAtPrepare.empty());
    EXPECT_EQ (probeLog.gainsAtPrepare.back(), 1.5f) << "prepared with the value";
    EXPECT_EQ (fx->getAttribute (0), 1.5f);
    EXPECT_EQ (fx->getAttribute (1), 0.5f) << "the other parameter keeps its default";

    auto [input, output] = renderNoise();
    EXPECT_FLOAT_EQ (output.getSample (0, 10), input.getSample (0, 10) * 1.5f);

    values.set ("Gain", 0.25);
    EXPECT_TRUE (fx->setEffectWithStartValues ("Gain", values));
    EXPECT_EQ (fx->getAttribute (0), 1.5f) << "the network loaded already keeps its values";

    ASSERT_TRUE (fx->setEffect ("OneTable", false));
    EXPECT_EQ (probeLog.gainsAtPrepare.back(), 1.0f) << "a plain load starts from the defaults";
    EXPECT_EQ (fx->getAttribute (0), 1.0f);
}

TEST_F (HardcodedMasterFXTest, SetEffectAnswersAndBroadcastsAsTheIdDemands)
{
    ASSERT_TRUE (fx->setEffect ("Gain", false));
    fx->getEffectBroadcaster().sendMessage (juce::dontSendNotification, juce::String ("marker"), 7, true);

    // The current id changes nothing and sends nothing.
    EXPECT_TRUE (fx->setEffect ("Gain", false));
    EXPECT_EQ (std::get<0> (fx->getEffectBroadcaster().getLastValue()), "marker");

    // An id the factory does not know (comparison is case-sensitive) unloads.
    EXPECT_FALSE (fx->setEffect ("gain", false));
    EXPECT_EQ (fx->getCurrentEffectId(), "");
    EXPECT_FALSE (fx->hasLoadedNetwork());
    EXPECT_EQ (fx->getEffectBroadcaster().getLastValue(), std::make_tuple (juce::String(), 1, false));
    EXPECT_EQ (fx->getNumAttributes(), 2) << "the attribute names of the previous network stay";

    auto [input, output] = renderNoise();
    EXPECT_TRUE (sameSamples (input, output));

    fx->clearEffect();
    EXPECT_EQ (fx->getCurrentEffectId(), "");

    // A host whose factory holds no network keeps what it was asked for, for a later load.
    fx->setNetworkFactory (std::make_unique<EmptyFactory>());
    EXPECT_FALSE (fx->setEffect ("Reverb", false));
    EXPECT_EQ (fx->getCurrentEffectId(), "Reverb");
}

TEST_F (HardcodedMasterFXTest, NetworkThatFailsToPrepareNeverReplacesThePlayingOne)
{
    ASSERT_TRUE (fx->setEffect ("Gain", false));
    fx->setAttribute (0, 0.25f, dispatch::dontDispatch);

    bool result = true;
    EXPECT_NO_THROW (result = fx->setEffect ("Refuses", false));
    EXPECT_FALSE (result);

    // What is saved is what plays.
    EXPECT_EQ (fx->getCurrentEffectId(), "Gain");
    EXPECT_EQ ((juce::String) fx->storeAsValueTree().getProperty ("Network"), "Gain");
    EXPECT_TRUE (std::get<0> (fx->getErrorBroadcaster().getLastValue()).isNotEmpty());

    auto [input, output] = renderNoise();
    EXPECT_FLOAT_EQ (output.getSample (0, 10), input.getSample (0, 10) * 0.25f);
}

TEST_F (HardcodedMasterFXTest, NetworkErrorWhilePreparingTheModuleStaysInside)
{
    // Loaded before the host knows its rate: nothing is prepared yet, so the load succeeds.
    auto late = std::make_unique<HardcodedMasterFX> (&mc, "Late");
    late->setNetworkFactory (std::make_unique<ProbeFactory>());
    ASSERT_TRUE (late->setEffect ("Refuses", false));
    auto* slot = owner->add (late.release());

    EXPECT_NO_THROW (owner->prepareToPlay (48000.0, 128));
    EXPECT_TRUE (std::get<0> (slot->getErrorBroadcaster().getLastValue()).isNotEmpty());
    EXPECT_FALSE (slot->isNetworkRunnable());

    // The network that could not be prepared does not run: the audio passes.
    probeLog.clear();
    auto input = makeNoise (2, 128, 3);
    juce::AudioBuffer<float> output;
    output.makeCopyOf (input);
    slot->renderWholeBuffer (output);
    EXPECT_TRUE (sameSamples (input, output));
    EXPECT_TRUE (probeLog.blockLengths.empty());
}

TEST_F (HardcodedMasterFXTest, ReservedParameterIdKeepsTheNetworkFromRunning)
{
    EXPECT_TRUE (fx->setEffect ("Reserved", false));
    EXPECT_EQ (std::get<0> (fx->getErrorBroadcaster().getLastValue()), "Reserved parameter ID in network: Bypassed");
    EXPECT_EQ (fx->getAttributeIndex ("Bypassed"), 0);
    EXPECT_FALSE (fx->channelCountMatches());

    fx->setAttribute (0, 0.0f, dispatch::dontDispatch);
    auto [input, output] = renderNoise();
    EXPECT_TRUE (sameSamples (input, output));
}

TEST_F (HardcodedMasterFXTest, EmptySlotPassesAudioBitExactAndMetersIt)
{
    fx->getMatrix().addMeterWatcher (0);
    ASSERT_FALSE (fx->hasLoadedNetwork());

    for (int seed = 1; seed <= 3; ++seed)
    {
        auto [input, output] = renderNoise (seed);
        EXPECT_TRUE (sameSamples (input, output));
        EXPECT_FLOAT_EQ (fx->getDisplayValue (1), input.getMagnitude (0, 0, 256));
        EXPECT_GT (fx->getMatrix().getSourcePeak (0), 0.5f * input.getMagnitude (0, 0, 256)) << "the routing meter follows";
    }
}

TEST_F (HardcodedMasterFXTest, WhatTheNetworkHandsOnIsNeverAnInfinityANaNOrADenormal)
{
    ASSERT_TRUE (fx->setEffect ("Gain", false));
    ASSERT_TRUE (fx->isNetworkRunnable());
    fx->setAttribute (0, 2.0f, dispatch::dontDispatch);

    struct Case
    {
        float input, expected;
        const char* what;
    };

    const Case cases[] = {
        { std::numeric_limits<float>::infinity(), 0.0f, "infinity" },
        { -std::numeric_limits<float>::infinity(), 0.0f, "negative infinity" },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, "NaN" },
        { std::numeric_limits<float>::denorm_min() * 8.0f, 0.0f, "a denormal" },
        { 3.0e38f, 0.0f, "a value the network doubles past the largest float" },
        { 0.25f, 0.5f, "a plain value, doubled" },
        { -0.125f, -0.25f, "a negative one, doubled" },
    };

    // Several blocks: the slot's gain ramp has settled by the last one.
    juce::AudioBuffer<float> output (2, 256);

    for (int block = 0; block < 8; ++block)
    {
        output.clear();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < juce::numElementsInArray (cases); ++i)
                output.setSample (c, 100 + i, cases[i].input);

        fx->renderWholeBuffer (output);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < juce::numElementsInArray (cases); ++i)
            EXPECT_EQ (output.getSample (c, 100 + i), cases[i].expected) << cases[i].what << ", channel " << c;
}

TEST_F (HardcodedMasterFXTest, ANetworkThatSuspendsOnSilenceRestsAfterTheSilenceThresholdAndWakesOnSound)
{
    const struct { const char* id; bool rests; } cases[] = {
        { "SuspendsOnSilence", true },
        { "Gain", false },              // a network without the flag runs every block
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ASSERT_TRUE (fx->setEffect (c.id, false));
        owner->prepareToPlay (44100.0, 256);
        probeLog.clear();

        // 500 ms of 256-sample blocks at 44.1 kHz is the threshold; a few blocks past it.
        const int threshold = fx->getNumSilentBlocksToWait();
        ASSERT_GT (threshold, 0);

        for (int i = 0; i < threshold + 5; ++i)
        {
            juce::AudioBuffer<float> silence (2, 256);
            silence.clear();
            fx->renderWholeBuffer (silence);
        }

        const auto silentRuns = (int) probeLog.blockLengths.size();

        if (c.rests)
            EXPECT_LE (silentRuns, threshold + 1) << "the network rests once the threshold is passed";
        else
            EXPECT_EQ (silentRuns, threshold + 5);

        // The first block with sound runs the network again.
        renderNoise();
        EXPECT_EQ ((int) probeLog.blockLengths.size(), silentRuns + 1);
    }
}

// The audio thread asks for the tail and resets it while another thread holds the network
// lock, as an exchange does: both return at once. The slot counts as having a tail meanwhile
// (nothing of one is cut), and the reset is made by the next block that runs the network.
TEST_F (HardcodedMasterFXTest, TailQuestionAndResetBesideANetworkExchangeNeverWait)
{
    /** The slot with its network lock in reach, so that the test can hold it as an exchange. */
    struct LockReachableMasterFX : public HardcodedMasterFX
    {
        using HardcodedMasterFX::HardcodedMasterFX;
        using HardcodedSwappableEffect::getNetworkLock;
    };

    auto* slot = owner->add (new LockReachableMasterFX (&mc, "Reachable"));
    slot->setNetworkFactory (std::make_unique<ProbeFactory>());
    owner->prepareToPlay (44100.0, 256);
    fx = slot;

    ASSERT_TRUE (fx->setEffect ("Gain", false));
    EXPECT_FALSE (fx->hasTail()) << "the probe network has no tail";

    std::atomic<bool> holding { false }, release { false };

    std::thread exchange ([&]
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (slot->getNetworkLock());
        holding = true;
        juce::ignoreUnused (waitUntil ("the exchange to be released", [&] { return release.load(); }));
    });

    const auto exchangeHolds = waitUntil ("the exchange to hold the network lock", [&] { return holding.load(); });
    const auto resetsBefore = probeLog.numResets;

    std::atomic<bool> returned { false };
    bool tail = false;

    std::thread audio ([&]
    {
        tail = fx->hasTail();
        fx->resetTail();
        returned = true;
    });

    const auto returnedDuringExchange = waitUntil ("the tail question and the reset to return", [&] { return returned.load(); });
    release = true;
    audio.join();
    exchange.join();

    ASSERT_TRUE (exchangeHolds);
    EXPECT_TRUE (returnedDuringExchange) << "the audio thread waited for the exchange";
    EXPECT_TRUE (tail);
    EXPECT_EQ (probeLog.numResets, resetsBefore) << "the network was reset while the exchange held it";

    renderNoise();
    EXPECT_EQ (probeLog.numResets, resetsBefore + 1) << "the next block makes the reset";

    renderNoise();
    EXPECT_EQ (probeLog.numResets, resetsBefore + 1);
    EXPECT_FALSE (fx->hasTail());
}

TEST_F (HardcodedMasterFXTest, StoredTreeOfAnEmptySlot)
{
    auto fresh = std::make_unique<HardcodedMasterFX> (&mc, "Fresh");
    fresh->clearEffect();
    const auto v = fresh->storeAsValueTree();

    EXPECT_EQ (v.getProperty ("Type").toString(), "Hardcoded Master FX");
    ASSERT_TRUE (v.hasProperty ("Network"));
    EXPECT_EQ (v.getProperty ("Network").toString(), "");
    EXPECT_TRUE (v.getChildWithName ("RoutingMatrix").isValid());

    const auto chains = v.getChildWithName ("ChildProcessors");
    ASSERT_EQ (chains.getNumChildren(), 9);

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (chains.getChild (i).getProperty ("ID").toString(), "P" + juce::String (i + 1) + " Modulation");

    EXPECT_FALSE (v.getChildWithName ("Tables").isValid());
}

TEST_F (HardcodedMasterFXTest, StateRestoresTheNetworkAndItsValues)
{
    ASSERT_TRUE (fx->setEffect ("Gain", false));
    fx->setAttribute (0, 0.75f, dispatch::dontDispatch);
    fx->setAttribute (1, 0.125f, dispatch::dontDispatch);

    const auto v = fx->storeAsValueTree();
    EXPECT_EQ (v.getProperty ("Network").toString(), "Gain");
    EXPECT_DOUBLE_EQ ((double) v.getProperty ("Gain"), 0.75);
    EXPECT_DOUBLE_EQ ((double) v.getProperty ("DryWetMix"), 0.125);

    auto restored = std::make_unique<HardcodedMasterFX> (&mc, "Restored");
    restored->setNetworkFactory (std::make_unique<ProbeFactory>());
    restored->restoreFromValueTree (v);

    EXPECT_EQ (restored->getCurrentEffectId(), "Gain");
    EXPECT_EQ (restored->getAttribute (0), 0.75f);
    EXPECT_EQ (restored->getAttribute (1), 0.125f);

    // A value missing from the tree restores the parameter's default.
    auto partial = v.createCopy();
    partial.removeProperty ("Gain", nullptr);
    restored->setAttribute (0, 1.5f, dispatch::dontDispatch);
    restored->restoreFromValueTree (partial);
    EXPECT_EQ (restored->getAttribute (0), 1.0f);

    // An empty "Network" unloads the network.
    partial.setProperty ("Network", "", nullptr);
    restored->restoreFromValueTree (partial);
    EXPECT_FALSE (restored->hasLoadedNetwork());
    EXPECT_EQ (restored->getCurrentEffectId(), "");
}

// An audio file of the network is stored by its reference with its sample range, and restored
// with that range; a stored end before the start gives an empty range at the start.
TEST_F (HardcodedMasterFXTest, StateKeepsTheAudioFilesWithTheirRanges)
{
    ASSERT_TRUE (fx->setEffect ("AudioFile", false));
    auto* file = fx->getAudioFile (0);
    ASSERT_NE (file, nullptr);
    file->setProvider (new OneFileProvider());
    ASSERT_TRUE (file->fromBase64String ("{PROJECT_FOLDER}a.wav"));
    file->setRange ({ 100, 200 });

    const auto v = fx->storeAsValueTree();
    const auto files = v.getChildWithName ("AudioFiles");
    ASSERT_EQ (files.getNumChildren(), 1);
    const auto entry = files.getChild (0);
    EXPECT_EQ (entry.getType(), juce::Identifier ("AudioFile"));
    EXPECT_EQ (entry.getProperty ("EmbeddedData").toString(), "{PROJECT_FOLDER}a.wav");
    EXPECT_EQ ((int) entry.getProperty ("MinValue"), 100);
    EXPECT_EQ ((int) entry.getProperty ("MaxValue"), 200);
    EXPECT_FALSE (v.getChildWithName ("Tables").isValid());

    struct Case
    {
        int minValue, maxValue;
        juce::Range<int> expected;
    };

    const Case cases[] = {
        { 100, 200, { 100, 200 } },
        { 100, 50,  { 100, 100 } },   // an end before the start: empty at the start
        { 450, 900, { 450, 500 } },   // clamped to the loaded length
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minValue) + " " + juce::String (c.maxValue));
        auto stored = v.createCopy();
        auto storedEntry = stored.getChildWithName ("AudioFiles").getChild (0);
        storedEntry.setProperty ("MinValue", c.minValue, nullptr);
        storedEntry.setProperty ("MaxValue", c.maxValue, nullptr);

        // The slot's buffer (already the network's audio file) is restored in place.
        file->setRange ({ 0, 500 });
        fx->restoreFromValueTree (stored);
        ASSERT_EQ (fx->getAudioFile (0), file);
        EXPECT_EQ (file->getCurrentRange(), c.expected);
    }
}

TEST_F (HardcodedMasterFXTest, ProductNetworksLoadAndRestoreByName)
{
    auto slot = std::make_unique<HardcodedMasterFX> (&mc, "Product");
    auto* s = owner->add (slot.release());
    owner->prepareToPlay (44100.0, 256);

    for (const auto& id : project::Factory::getNetworkIds())
    {
        SCOPED_TRACE (id.toStdString());

        juce::ValueTree v = s->storeAsValueTree();
        v.setProperty ("Network", id, nullptr);
        s->restoreFromValueTree (v);

        EXPECT_EQ (s->getCurrentEffectId(), id);
        EXPECT_TRUE (s->hasLoadedNetwork());
        EXPECT_TRUE (s->isNetworkRunnable());
        EXPECT_EQ (s->storeAsValueTree().getProperty ("Network").toString(), id);

        auto buffer = makeNoise (2, 256, 7);
        s->renderWholeBuffer (buffer);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }
}

TEST_F (HardcodedMasterFXTest, ARestoredNetworkStartsFromItsRestoredValues)
{
    // The gate at "1/64T" (about 21 ms at 120 bpm) opens within its first period; had the
    // restore left the rhythm of the defaults counting ("1/1", two seconds), the first
    // second would stay closed.
    auto slot = std::make_unique<HardcodedMasterFX> (&mc, "Rhythm");
    auto* s = owner->add (slot.release());
    owner->prepareToPlay (44100.0, 256);

    auto v = s->storeAsValueTree();
    v.setProperty ("Network", "Gate", nullptr);
    v.setProperty ("Tempo", 18.0, nullptr);
    s->restoreFromValueTree (v);
    ASSERT_EQ (s->getCurrentEffectId(), "Gate");

    int firstOpenBlock = -1;

    for (int block = 0; block < 172 && firstOpenBlock < 0; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 256);

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 256);

        s->renderWholeBuffer (buffer);

        if (buffer.getMagnitude (0, 256) > 0.25f)
            firstOpenBlock = block;
    }

    EXPECT_GE (firstOpenBlock, 0) << "closed for a whole second";
    EXPECT_LT (firstOpenBlock, 8);
}

TEST_F (HardcodedMasterFXTest, DataObjectsOutliveNetworksAndFillTheirSlotsByIndex)
{
    ASSERT_TRUE (fx->setEffect ("TwoTables", false));
    EXPECT_EQ (std::get<1> (fx->getEffectBroadcaster().getLastValue()), 1) << "two tables where the host had none";
    ASSERT_EQ (fx->getNumDataObjects (brel::ExternalData::DataType::Table), 2);
    EXPECT_EQ (fx->getNumDataSlots(), 2);

    auto* first = fx->getTable (0);
    auto* second = fx->getTable (1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    for (auto [index, table] : { std::pair { 0, first }, std::pair { 1, second } })
    {
        EXPECT_EQ (probeLog.dataSlots[index].first.obj, table);
        EXPECT_EQ (probeLog.dataSlots[index].first.data, table->getReadPointer());
        EXPECT_EQ (probeLog.dataSlots[index].first.numSamples, table->getTableSize());
    }

    // A changed table reaches its slot again.
    const int before = probeLog.dataSlots[1].second;
    second->addTablePoint (0.5f, 0.25f);
    second->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationSync);
    EXPECT_GT (probeLog.dataSlots[1].second, before);

    // One table after two: the first is reused with its points, the second stays unused.
    const auto secondContent = second->exportData();
    probeLog.clear();
    ASSERT_TRUE (fx->setEffect ("OneTable", false));
    EXPECT_EQ (std::get<1> (fx->getEffectBroadcaster().getLastValue()), 1);
    EXPECT_EQ (fx->getNumDataObjects (brel::ExternalData::DataType::Table), 2);
    EXPECT_EQ (fx->getNumDataSlots(), 1);
    EXPECT_EQ (fx->getTable (0), first);
    EXPECT_EQ (probeLog.dataSlots.size(), 1u);

    // Back to two: both tables with their content, and the lists already fit.
    ASSERT_TRUE (fx->setEffect ("TwoTables", false));
    EXPECT_EQ (std::get<1> (fx->getEffectBroadcaster().getLastValue()), 0);
    EXPECT_EQ (fx->getTable (1), second);
    EXPECT_EQ (second->exportData(), secondContent);

    // The stored tree carries the tables' content, and a fresh host gets it back.
    const auto stored = fx->storeAsValueTree();
    const auto tables = stored.getChildWithName ("Tables");
    ASSERT_EQ (tables.getNumChildren(), 2);
    EXPECT_EQ (tables.getChild (1).getType(), juce::Identifier ("Table"));
    EXPECT_EQ (tables.getChild (1).getProperty ("EmbeddedData").toString(), secondContent);
    EXPECT_FALSE (stored.getChildWithName ("SliderPacks").isValid()) << "an empty container is not written";

    auto restored = std::make_unique<HardcodedMasterFX> (&mc, "Restored");
    restored->setNetworkFactory (std::make_unique<ProbeFactory>());
    restored->restoreFromValueTree (stored);
    ASSERT_EQ (restored->getNumDataObjects (brel::ExternalData::DataType::Table), 2);
    EXPECT_EQ (restored->getTable (1)->exportData(), secondContent);

    // Past the end of a list a getter appends one object, whatever the index.
    auto fresh = std::make_unique<HardcodedMasterFX> (&mc, "Fresh");
    auto* appended = fresh->getTable (5);
    ASSERT_NE (appended, nullptr);
    EXPECT_EQ (fresh->getNumDataObjects (brel::ExternalData::DataType::Table), 1);
    EXPECT_EQ (fresh->getTable (0), appended);
}

TEST_F (HardcodedMasterFXTest, FilterDataShowsOnlyTheFiltersOfTheLoadedNetwork)
{
    ASSERT_TRUE (fx->setEffect ("Filter", false));
    auto* data = fx->getFilterData (0);
    ASSERT_NE (data, nullptr);
    ASSERT_EQ (data->getNumFilters(), 1);

    // The filter of a network that is gone leaves the data: a display draws no curve of it.
    // Each load counts once, however many networks came before.
    for (const auto* id : { "OtherFilter", "Filter", "OtherFilter" })
    {
        ASSERT_TRUE (fx->setEffect (id, false));
        EXPECT_EQ (fx->getFilterData (0), data);
        EXPECT_EQ (data->getNumFilters(), 1) << "after loading " << id;
    }

    // Without a network no filter is left.
    fx->clearEffect();
    EXPECT_EQ (data->getNumFilters(), 0);
}

TEST_F (HardcodedMasterFXTest, TempoSourceMeasuresQuarterNotesFromTheClock)
{
    auto& clock = mc.getMasterClock();
    clock.sampleRate = 44100.0;
    clock.position = 44100;
    clock.bpm = 120.0;

    clock.state = MasterClock::Stopped;
    EXPECT_EQ (fx->getTempoSyncer().getPositionInQuarters (22050), 0.0);

    clock.state = MasterClock::InternalClock;
    EXPECT_DOUBLE_EQ (fx->getTempoSyncer().getPositionInQuarters (22050), 1.0);

    clock.bpm = 0.0;
    EXPECT_DOUBLE_EQ (fx->getTempoSyncer().getPositionInQuarters (22050), 1.0) << "a tempo of 0 counts as 120 bpm";

    clock.state = MasterClock::Stopped;
    clock.bpm = 120.0;
    clock.position = 0;
}

TEST_F (HardcodedMasterFXTest, ExtraModulationIsAppliedPerChunkOfTheModulationBlockSize)
{
    ASSERT_TRUE (fx->setEffect ("Modulated", false));

    auto* depthChain = fx->getModulationChains()->getChain (0);
    ASSERT_NE (depthChain, nullptr);
    EXPECT_FALSE (depthChain->isBypassed()) << "the chain of a mapped slot is switched on";
    EXPECT_TRUE (fx->getModulationChains()->getChain (1)->isBypassed());

    // Without computed values the chain's constant drives the parameter.
    (*fx->getModulationChains())[0].clearValuePointer();
    (*fx->getModulationChains())[0].constantValue = 0.95f;

    juce::AudioBuffer<float> buffer (2, 100);
    buffer.clear();
    probeLog.clear();
    fx->applyEffect (buffer, 0, 100);

    EXPECT_EQ (probeLog.blockLengths, (std::vector<int> { 32, 32, 32, 4 }));
    ASSERT_EQ (probeLog.depthValues.size(), 4u);
    EXPECT_DOUBLE_EQ (probeLog.depthValues[0], 9.0) << "9.5 truncated to a multiple of the step 3";

    // The display of the modulated parameter asks its chain; the others have none.
    EXPECT_NE (fx->getModulationQueryFunction (0), nullptr);
    EXPECT_EQ (fx->getModulationQueryFunction (1), nullptr);
    EXPECT_EQ (fx->getModulationQueryFunction (16), nullptr);
}

// The modulation record that the slot gives out is a copy: what a caller keeps still describes
// the network it asked about after a load has replaced that network, and the next question is
// answered for the new network at once, also while it waits for the audio thread to take it.
TEST_F (HardcodedMasterFXTest, TheModulationRecordIsACopyThatOutlivesTheNextLoad)
{
    for (const bool audioRuns : { false, true })
    {
        SCOPED_TRACE (audioRuns ? "while audio runs" : "without audio");
        ASSERT_TRUE (fx->setEffect ("Modulated", false));

        const auto& kept = fx->getModulationProperties();
        ASSERT_EQ ((int) kept.numSlots, 1);

        {
            std::optional<RunningAudio> audio;

            if (audioRuns)
                audio.emplace (mc);

            ASSERT_TRUE (fx->setEffect ("Gain", false));
            ASSERT_EQ (fx->handsExchangesToAudioThread(), audioRuns);
            EXPECT_EQ ((int) fx->getModulationProperties().numSlots, 0) << "the new network's record";
        }

        EXPECT_EQ ((int) kept.numSlots, 1) << "the load changed the record that the caller kept";
        EXPECT_EQ (kept.modulationBlockSize, 32);
        EXPECT_EQ (kept.getSlot (0), 0);
    }
}

TEST_F (HardcodedMasterFXTest, ModulatedParameterFollowsItsRange)
{
    struct Case { float min, max, skew, step; double x, expected; };

    const Case cases[] = {
        { 0.0f, 10.0f, 1.0f, 3.0f, 0.95, 9.0 },
        { 0.0f, 1.0f, 0.5f, 0.0f, 0.5, 0.25 },
        { 20.0f, 20000.0f, 1.0f, 0.0f, 0.5, 10010.0 },
        { -1.0f, 1.0f, 1.0f, 0.0f, 0.0, -1.0 },
    };

    for (const auto& c : cases)
    {
        double received = -1000.0;

        vantra::OpaqueNode node;
        juce::Array<vantra::parameter::Definition> list;
        list.add (makeParameter (&received, 0, "P", c.min, c.max, 0.0f, c.skew, c.step,
                                 [] (void* o, double v) { *static_cast<double*> (o) = v; }));
        node.fillParameterList (list);

        HardcodedSwappableEffect::setModulatedParameter (node, 0, c.x);
        EXPECT_NEAR (received, c.expected, 1e-4) << c.min << " .. " << c.max << ", skew " << c.skew << ", step " << c.step;

        received = -1000.0;
        HardcodedSwappableEffect::setModulatedParameter (node, 1, c.x);
        EXPECT_EQ (received, -1000.0) << "an index past the parameters changes nothing";
    }
}

TEST_F (HardcodedMasterFXTest, FourChannelNetworkRunsOnTheWholeRoutedBuffer)
{
    owner->getMatrix().setNumSourceChannels (4);
    auto* quad = owner->add (new HardcodedMasterFX (&mc, "Quad"));
    quad->setNetworkFactory (std::make_unique<ProbeFactory>());
    quad->getMatrix().setNumSourceChannels (4);

    for (int c = 0; c < 4; ++c)
        quad->getMatrix().addConnection (c, c);

    owner->prepareToPlay (44100.0, 256);
    ASSERT_TRUE (quad->setEffect ("Quad", false));
    ASSERT_EQ (quad->getRenderedChannels(), (juce::Array<int> { 0, 1, 2, 3 }));
    ASSERT_TRUE (quad->isNetworkRunnable());

    quad->setAttribute (0, 2.0f, dispatch::dontDispatch);
    quad->setSoftBypass (true, true);   // the base's ramp takes no part in the direct path

    auto input = makeNoise (4, 256, 11);
    juce::AudioBuffer<float> output;
    output.makeCopyOf (input);
    quad->renderWholeBuffer (output);

    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ (output.getSample (c, 99), input.getSample (c, 99) * 2.0f) << "channel " << c;
}

TEST_F (HardcodedMasterFXTest, SwapExchangesNetworksOnlyWithTheSamePolyphony)
{
    auto other = std::make_unique<HardcodedMasterFX> (&mc, "Other");
    other->setNetworkFactory (std::make_unique<ProbeFactory>());
    ASSERT_TRUE (fx->setEffect ("Gain", false));
    fx->setAttribute (0, 0.5f, dispatch::dontDispatch);

    auto poly = std::make_unique<HardcodedPolyphonicFX> (&mc, "Poly", 8);
    EXPECT_FALSE (fx->swap (poly.get()));
    EXPECT_FALSE (fx->swap (nullptr));
    EXPECT_EQ (fx->getCurrentEffectId(), "Gain");

    EXPECT_TRUE (fx->swap (other.get()));
    EXPECT_EQ (other->getCurrentEffectId(), "Gain");
    EXPECT_EQ (other->getAttribute (0), 0.5f);
    EXPECT_EQ (fx->getCurrentEffectId(), "No network");
    EXPECT_FALSE (fx->hasLoadedNetwork());
}

} // namespace kobu::test

namespace kobu::test
{

namespace
{
    /** The host's audio thread for the exchange tests: blocks of noise through the slot, as
        fast as they come. It keeps the last blocks before a crossfade starts and every block
        from there to two blocks after it ends, input and output.
    */
    class ExchangeRecorder
    {
    public:
        static constexpr int blockSize = 256;
        static constexpr int numBlocksBefore = 4;
        static constexpr int maxBlocks = 64;

        explicit ExchangeRecorder (HardcodedMasterFX& slot)
            : inputs (2, maxBlocks * blockSize), outputs (2, maxBlocks * blockSize), fx (slot)
        {
            thread = std::thread ([this] { run(); });
        }

        ~ExchangeRecorder()
        {
            stop.store (true);
            thread.join();
        }

        int getNumBlocks() const noexcept           { return numBlocks.load(); }
        bool hasRecordedTheFade() const noexcept    { return recorded.load(); }

        /** The recorded samples: numBlocksBefore blocks before the one in which the fade
            started, that one, and those after it.
        */
        juce::AudioBuffer<float> inputs, outputs;

    private:
        void run()
        {
            juce::AudioBuffer<float> history[numBlocksBefore][2];
            int seed = 0, numRecorded = 0, blocksAfterFade = -1;

            while (! stop.load() && ! recorded.load())
            {
                auto input = makeNoise (2, blockSize, ++seed);
                juce::AudioBuffer<float> output;
                output.makeCopyOf (input);
                fx.renderWholeBuffer (output);
                numBlocks.fetch_add (1);

                if (numRecorded == 0 && ! fx.isCrossfading())
                {
                    // Not faded yet: the last blocks in a ring.
                    auto& slot = history[seed % numBlocksBefore];
                    slot[0].makeCopyOf (input);
                    slot[1].makeCopyOf (output);
                    continue;
                }

                // The ring holds the blocks seed - numBlocksBefore ... seed - 1, oldest first
                // from seed's own place on.
                if (numRecorded == 0)
                    for (int i = 0; i < numBlocksBefore; ++i)
                        append (history[(seed + i) % numBlocksBefore][0], history[(seed + i) % numBlocksBefore][1], numRecorded);

                append (input, output, numRecorded);

                if (blocksAfterFade < 0 && ! fx.isCrossfading())
                    blocksAfterFade = 0;

                if ((blocksAfterFade >= 0 && ++blocksAfterFade > 2) || numRecorded == maxBlocks)
                    recorded.store (true);
            }
        }

        void append (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int& numRecorded)
        {
            if (in.getNumSamples() != blockSize || numRecorded >= maxBlocks)
                return;

            for (int c = 0; c < 2; ++c)
            {
                inputs.copyFrom (c, numRecorded * blockSize, in, c, 0, blockSize);
                outputs.copyFrom (c, numRecorded * blockSize, out, c, 0, blockSize);
            }

            ++numRecorded;
        }

        HardcodedMasterFX& fx;
        std::atomic<bool> stop { false }, recorded { false };
        std::atomic<int> numBlocks { 0 };
        std::thread thread;
    };
} // namespace

// While the host plays, the loading thread hands the new network to the audio thread, which
// puts it in place at the start of a block and fades from the old network to the new one
// over 20 ms: no block passes unprocessed, none jumps from one network to the other. The old
// probe doubles the signal, the new one leaves it as it is.
TEST_F (HardcodedMasterFXTest, WhileTheHostPlaysTheAudioThreadExchangesTheNetworksWithACrossfade)
{
    ASSERT_TRUE (fx->setEffect ("Gain", false));
    fx->setAttribute (0, 2.0f, dispatch::dontDispatch);

    RunningAudio audio (mc);
    ASSERT_TRUE (fx->handsExchangesToAudioThread());

    ExchangeRecorder host (*fx);
    ASSERT_TRUE (waitUntil ("the host to play", [&] { return host.getNumBlocks() > ExchangeRecorder::numBlocksBefore; }));

    // The call hands the network over and returns; the audio thread takes it at a block's start.
    ASSERT_TRUE (fx->setEffect ("OneTable", false));
    EXPECT_EQ (fx->getCurrentEffectId(), "OneTable");
    ASSERT_TRUE (waitUntil ("the fade to be recorded", [&] { return host.hasRecordedTheFade(); }));

    const int fadeStart = ExchangeRecorder::numBlocksBefore * ExchangeRecorder::blockSize;
    const int fadeLength = NetworkCrossfade::getFadeLength (44100.0);
    ASSERT_EQ (fadeLength, 882);
    ASSERT_GE (host.inputs.getNumSamples(), fadeStart + fadeLength + ExchangeRecorder::blockSize);

    for (int c = 0; c < 2; ++c)
    {
        const auto* in = host.inputs.getReadPointer (c);
        const auto* out = host.outputs.getReadPointer (c);

        for (int i = 0; i < fadeStart; ++i)
            ASSERT_EQ (out[i], 2.0f * in[i]) << "before the fade, sample " << i;

        for (int i = 0; i < fadeLength; ++i)
        {
            const float g = (float) (i + 1) / (float) fadeLength;
            const float x = in[fadeStart + i];
            ASSERT_NEAR (out[fadeStart + i], x * g + 2.0f * x * (1.0f - g), 1.0e-6f) << "sample " << i << " of the fade";
        }

        for (int i = fadeStart + fadeLength; i < fadeStart + fadeLength + ExchangeRecorder::blockSize; ++i)
            ASSERT_EQ (out[i], in[i]) << "after the fade, sample " << i;
    }
}

namespace
{
    /** Renders blocks of noise through the slot on the calling thread, as the host's audio
        thread renders them one after another, and says where an output sample is not the
        gain that the expected function gives for the sample's position in the run (from 0).
    */
    ::testing::AssertionResult rendersGain (HardcodedMasterFX& fx, int numBlocks, const std::function<float (int)>& expectedGain,
                                            int& position)
    {
        constexpr int blockSize = 256;

        for (int b = 0; b < numBlocks; ++b)
        {
            auto input = makeNoise (2, blockSize, 100 + position / blockSize);
            juce::AudioBuffer<float> output;
            output.makeCopyOf (input);
            fx.renderWholeBuffer (output);

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto x = input.getSample (c, i);
                    const auto expected = x * expectedGain (position + i);

                    if (std::abs (output.getSample (c, i) - expected) > 1.0e-5f)
                        return ::testing::AssertionFailure() << "sample " << position + i << ": " << output.getSample (c, i)
                                                             << " for " << expected << " (input " << x << ")";
                }
            }

            position += blockSize;
        }

        return ::testing::AssertionSuccess();
    }

    /** The gain of the fade from one network's gain to the next's, n samples after its start. */
    float fadeGain (float from, float to, int n)
    {
        const int length = NetworkCrossfade::getFadeLength (44100.0);

        if (n >= length)
            return to;

        const float g = (float) (n + 1) / (float) length;
        return to * g + from * (1.0f - g);
    }
} // namespace

// The load hands the network over and returns at once, in real time and offline, and
// however long the host then takes for its next block: from then on the slot is the new
// network's for the host (its id, its values, the state it saves), a value set meanwhile
// goes to it, and the next block fades from the old network to it. Before, the load waited
// for that block, two blocks and 50 ms in real time and up to 5 s offline, and then made
// the exchange without a fade.
TEST_F (HardcodedMasterFXTest, AHandedOverNetworkIsTheHostsAtOnceAndTheNextBlockFadesToIt)
{
    for (const bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "in real time");

        // The host prepares for the render: the slot plays the doubling network.
        ASSERT_TRUE (fx->setEffect ("Gain", false));
        fx->setAttribute (0, 2.0f, dispatch::dontDispatch);

        mc.setNonRealtime (offline);
        const juce::ScopeGuard realtimeAgain { [this] { mc.setNonRealtime (false); } };
        owner->prepareToPlay (44100.0, 256);

        {
            RunningAudio audio (mc);
            ASSERT_TRUE (fx->handsExchangesToAudioThread());

            ASSERT_TRUE (fx->setEffect ("OneTable", false));
            EXPECT_EQ (fx->getCurrentEffectId(), "OneTable");
            EXPECT_EQ (fx->getAttribute (0), 1.0f) << "the new network's default";
            EXPECT_EQ (fx->storeAsValueTree()["Network"].toString(), "OneTable");

            fx->setAttribute (0, 0.5f, dispatch::dontDispatch);
            EXPECT_EQ (fx->getAttribute (0), 0.5f);
            EXPECT_EQ ((double) fx->storeAsValueTree()["Gain"], 0.5);

            int position = 0;
            EXPECT_TRUE (rendersGain (*fx, 6, [] (int n) { return fadeGain (2.0f, 0.5f, n); }, position));
        }
    }
}

// A load while the fade of the last exchange still runs hands its network over for the block
// in which that fade has ended, which fades from there; a load before the audio thread took
// the network of the last one replaces that network, which never plays. Once the fades have
// run, no network is left but the one that plays: the ones that the fades played out are
// destroyed on other threads than the audio thread.
TEST_F (HardcodedMasterFXTest, ALoadDuringAFadeWaitsForItsEndAndOneBeforeTheExchangeReplacesTheNetworkNotTaken)
{
    ASSERT_TRUE (fx->setEffect ("Gain", false));
    fx->setAttribute (0, 2.0f, dispatch::dontDispatch);

    RunningAudio audio (mc);
    ASSERT_TRUE (fx->handsExchangesToAudioThread());

    ASSERT_TRUE (fx->setEffect ("OneTable", false));
    fx->setAttribute (0, 0.25f, dispatch::dontDispatch);

    ASSERT_TRUE (fx->setEffect ("Gain", false));
    fx->setAttribute (0, 1.5f, dispatch::dontDispatch);

    const int fadeLength = NetworkCrossfade::getFadeLength (44100.0);
    int position = 0;
    ASSERT_TRUE (rendersGain (*fx, 1, [] (int n) { return fadeGain (2.0f, 1.5f, n); }, position)) << "the first fade";

    ASSERT_TRUE (fx->setEffect ("OneTable", false));
    fx->setAttribute (0, 0.5f, dispatch::dontDispatch);
    EXPECT_EQ (fx->getCurrentEffectId(), "OneTable");

    // The first fade ends inside the fourth block; the second starts with the fifth.
    const int secondStart = (fadeLength / 256 + 1) * 256;

    EXPECT_TRUE (rendersGain (*fx, 9, [&] (int n)
    {
        return n < secondStart ? fadeGain (2.0f, 1.5f, n) : fadeGain (1.5f, 0.5f, n - secondStart);
    }, position));

    EXPECT_TRUE (runMessageLoopUntil ("the networks that were played out to be destroyed", [] { return probeLog.numLive.load() == 1; }));
}

// A host restores its project after the slot handed over the network that the host chose a
// moment before, before the audio thread took it: the restored state is the last word, and
// the next blocks play the restored network (fading from the one that played, here the same
// gain), never the one chosen before.
TEST_F (HardcodedMasterFXTest, AStateRestoredBeforeTheAudioThreadTookAHandedOverNetworkIsTheLastWord)
{
    ASSERT_TRUE (fx->setEffect ("Gain", false));
    fx->setAttribute (0, 0.75f, dispatch::dontDispatch);
    const auto saved = fx->storeAsValueTree();

    RunningAudio audio (mc);
    ASSERT_TRUE (fx->handsExchangesToAudioThread());

    ASSERT_TRUE (fx->setEffect ("OneTable", false));
    fx->restoreFromValueTree (saved);
    EXPECT_EQ (fx->getCurrentEffectId(), "Gain");
    EXPECT_EQ (fx->getAttribute (0), 0.75f);

    int position = 0;
    EXPECT_TRUE (rendersGain (*fx, 6, [] (int) { return 0.75f; }, position));
}

// Work that silences the voices (a preset load), a bypassed slot, a host that has not started
// to play: the slot's blocks do not run, and the loading thread exchanges at once.
TEST_F (HardcodedMasterFXTest, ExchangesGoToTheAudioThreadOnlyWhileTheSlotsBlocksRun)
{
    ASSERT_TRUE (fx->setEffect ("Gain", false));
    EXPECT_FALSE (fx->handsExchangesToAudioThread()) << "no audio runs";

    RunningAudio audio (mc);
    EXPECT_TRUE (fx->handsExchangesToAudioThread());

    fx->setSoftBypass (true, false);
    EXPECT_FALSE (fx->handsExchangesToAudioThread()) << "bypassed";
    fx->setSoftBypass (false, false);

    {
        const SuspendHelpers::ScopedTicket ticket (&mc);
        EXPECT_FALSE (fx->handsExchangesToAudioThread()) << "work waits for the voices to be silenced";
    }

    EXPECT_TRUE (fx->handsExchangesToAudioThread());
}

} // namespace kobu::test
