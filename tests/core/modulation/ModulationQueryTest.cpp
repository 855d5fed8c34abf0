// The modulation pictures that controls draw and the intensity drags of the modulation ring:
// each chain mode, the gain and pitch functions of a sound generator, and the extra chains
// that a network host offers to its network.

#include "ModulationTestHelpers.h"
#include "nodegraph/modulation/SignalSource.h"

namespace kobu::test
{

namespace
{
    // A sound generator with three chains whose order matters: GetModulationOutput<1> picks the
    // chain under test by its index, and the gain and pitch functions read chains 1 and 2. The
    // mode argument affects only chain 1.
    struct QueryFixture
    {
        QueryFixture (MainController& mc, Modulation::Mode mode)
            : owner (&mc, "Synth", 8)
        {
            owner.createChains ({ { "Midi", ModulatorChainList::Kind::Normal, Modulation::Gain },
                                  { "Gain", ModulatorChainList::Kind::Normal, mode },
                                  { "Pitch", ModulatorChainList::Kind::Normal, Modulation::Pitch } });
        }

        TestVoiceStart* add (int chainIndex, float intensity, bool bipolar, Modulation::Mode mode)
        {
            auto* m = owner.add (chainIndex, new TestVoiceStart (owner.getMainController(), "V", mode));
            m->setIntensity (intensity);
            m->setBipolar (bipolar);
            return m;
        }

        TestSoundGeneratorOwner owner;
    };

    const juce::NormalisableRange<double> unitRange { 0.0, 1.0 };
} // namespace

TEST_F (ModulationTest, InactiveOrMissingChainsDrawNothing)
{
    QueryFixture f (mc, Modulation::Gain);
    ModulatorChain::GetModulationOutput<1> query;

    // A chain without modulators still reports the control's position, and its scale of 1 is
    // neutral.
    auto empty = query.getModulationDisplayValue (&f.owner, unitRange, 0.3);
    EXPECT_FALSE (empty.modulationActive);
    EXPECT_DOUBLE_EQ (empty.valueNormalized, 0.3);
    EXPECT_EQ (empty.scaledValue, 1.0);

    f.add (1, 0.5f, false, Modulation::Gain);
    f.owner.chain (1).setBypassed (true, dispatch::dontDispatch);

    auto bypassed = query.getModulationDisplayValue (&f.owner, unitRange, 0.3);
    EXPECT_FALSE (bypassed.modulationActive);
    EXPECT_EQ (bypassed.scaledValue, 1.0);
    EXPECT_FALSE (query.dragModulationIntensities (&f.owner, true, 0.0f));

    // A child that is no modulator chain: defaults with the position, and no drag.
    ModulatorChain::GetModulationOutput<5> missing;
    auto none = missing.getModulationDisplayValue (&f.owner, unitRange, 0.6);
    EXPECT_DOUBLE_EQ (none.valueNormalized, 0.6);
    EXPECT_FALSE (none.modulationActive);
    EXPECT_FALSE (missing.dragModulationIntensities (&f.owner, true, 0.1f));
}

TEST_F (ModulationTest, GainChainsShowTheReachableBand)
{
    QueryFixture f (mc, Modulation::Gain);
    f.add (1, 0.5f, false, Modulation::Gain);
    f.add (1, 0.25f, false, Modulation::Gain);
    f.owner.chain (1).setDisplayValue (1, 0.7f);

    auto v = ModulatorChain::GetModulationOutput<1>().getModulationDisplayValue (&f.owner, unitRange, 0.8);
    EXPECT_TRUE (v.modulationActive);
    // The lower end is 0.8 * (1 - 0.5) = 0.4. Only the intensity of 0.5 counts: multiplying both
    // floors would give 0.8 * 0.5 * 0.75 = 0.3. The upper end is the control position itself,
    // since these gains can only reduce it.
    EXPECT_NEAR (v.modMinValue, 0.4, 1.0e-6);
    EXPECT_NEAR (v.modMaxValue, 0.8, 1.0e-6);
    EXPECT_NEAR (v.scaledValue, 0.7, 1.0e-6);

    // The value is normalised by the control's range.
    auto ranged = ModulatorChain::GetModulationOutput<1>().getModulationDisplayValue (&f.owner, { 0.0, 200.0 }, 100.0);
    EXPECT_NEAR (ranged.valueNormalized, 0.5, 1.0e-9);
}

TEST_F (ModulationTest, AdditiveChainsGrowTheBandBothWays)
{
    QueryFixture f (mc, Modulation::Pan);
    f.add (1, 0.3f, false, Modulation::Pan);
    f.add (1, 0.2f, true, Modulation::Pan);
    f.owner.chain (1).setDisplayValue (1, 1.2f);

    auto v = ModulatorChain::GetModulationOutput<1>().getModulationDisplayValue (&f.owner, unitRange, 0.5);
    // The bipolar 0.2 reaches both ways, the unipolar 0.3 only upwards: 0.5 - 0.2 = 0.3 below and
    // 0.5 + 0.3 + 0.2 = 1.0 above.
    EXPECT_NEAR (v.modMinValue, 0.3, 1.0e-6);
    EXPECT_NEAR (v.modMaxValue, 1.0, 1.0e-6);
    EXPECT_NEAR (v.scaledValue, 1.2, 1.0e-6);
    EXPECT_NEAR (v.addValue, -0.2, 1.0e-6);
    EXPECT_LE (v.modMinValue, v.modMaxValue);
}

TEST_F (ModulationTest, PitchChainsAreActiveWithoutABand)
{
    QueryFixture f (mc, Modulation::Pitch);
    f.add (1, 1.0f, true, Modulation::Pitch);

    auto v = ModulatorChain::GetModulationOutput<1>().getModulationDisplayValue (&f.owner, unitRange, 0.5);
    // The modulation is reported as active while scale and band keep neutral values, so a caller
    // can't take the active flag as a sign that there is a band to draw.
    EXPECT_TRUE (v.modulationActive);
    EXPECT_EQ (v.scaledValue, 1.0);
    EXPECT_EQ (v.modMinValue, 0.0);
    EXPECT_EQ (v.modMaxValue, 0.0);
}

TEST_F (ModulationTest, CombinedChainsMultiplyAroundThePivotAndAddOffsets)
{
    QueryFixture f (mc, Modulation::Combined);
    f.owner.prepareToPlay (48000.0, 64);

    auto* gain = f.add (1, 0.5f, false, Modulation::Gain);
    auto* offset = f.add (1, 0.25f, true, Modulation::Offset);
    // In a combined chain the display values come from the modulators, not from the chain, so this
    // one is set on the gain modulator. The offset gets none and adds nothing to scaledValue.
    gain->setDisplayValue (1, 0.5f);
    juce::ignoreUnused (offset);

    auto& chain = f.owner.chain (1);
    chain.setGainOrigin (0.0f);

    auto v = ModulatorChain::GetModulationOutput<1>().getModulationDisplayValue (&f.owner, unitRange, 0.5);
    EXPECT_TRUE (v.modulationActive);
    EXPECT_NEAR (v.scaledValue, 0.75, 1.0e-6);    // (1 - 0.5) + 0.5 * 0.5
    EXPECT_NEAR (v.modMinValue, 0.25, 1.0e-6);    // 0.5 times 1, then 0.25 off for the bipolar offset
    EXPECT_NEAR (v.modMaxValue, 1.0, 1.0e-6);     // 1 + 0.25, clamped
}

TEST_F (ModulationTest, DraggingMovesEveryIntensityTogether)
{
    QueryFixture f (mc, Modulation::Gain);
    auto* unipolar = f.add (1, 0.5f, false, Modulation::Gain);
    auto* bipolar = f.add (1, 0.5f, true, Modulation::Gain);

    ModulatorChain::GetModulationOutput<1> query;
    // The call with true starts the drag from the present intensities. Later calls with false pass
    // the total distance since then, not the step since the last call.
    ASSERT_TRUE (query.dragModulationIntensities (&f.owner, true, 0.0f));

    ASSERT_TRUE (query.dragModulationIntensities (&f.owner, false, 0.9f));
    // One unit of distance moves the intensity by 0.333: 0.5 + 0.9 * 0.333 = 0.7997.
    EXPECT_NEAR (unipolar->getIntensity(), 0.7997f, 1.0e-5f);
    EXPECT_NEAR (bipolar->getIntensity(), 0.7997f, 1.0e-5f);

    query.dragModulationIntensities (&f.owner, false, 3.0f);
    EXPECT_EQ (unipolar->getIntensity(), 1.0f);

    // Measured from the start this gives 0.5 - 6 * 0.333 = -1.498, cut to 0 for the unipolar and
    // to -1 for the bipolar modulator. Measured from the current intensity of 1 it would be
    // -0.998, so the exact -1 shows that the start values are used.
    query.dragModulationIntensities (&f.owner, false, -6.0f);
    EXPECT_EQ (unipolar->getIntensity(), 0.0f);
    EXPECT_EQ (bipolar->getIntensity(), -1.0f);
}

TEST_F (ModulationTest, GainModulationShowsDecibels)
{
    QueryFixture f (mc, Modulation::Gain);
    f.add (1, 1.0f, false, Modulation::Gain);
    ModulatorChain::SpecialQueryFunctions::GainModulation query;
    const juce::NormalisableRange<double> decibels (-100.0, 0.0);

    f.owner.chain (1).setDisplayValue (1, 0.0f);
    auto silent = query.getModulationDisplayValue (&f.owner, decibels, -50.0);
    EXPECT_TRUE (silent.modulationActive);
    EXPECT_NEAR (silent.scaledValue, 0.0, 1.0e-9);

    // At the bottom of the range the result is the neutral 1, even though the display value is
    // still 0.
    auto atBottom = query.getModulationDisplayValue (&f.owner, decibels, -100.0);
    EXPECT_EQ (atBottom.scaledValue, 1.0);

    f.owner.chain (1).setDisplayValue (1, 1.0f);
    // A factor of 1 is 0 dB, so the control stays at -50 dB, and scaledValue is its position
    // between -100 and 0, which is 0.5.
    auto full = query.getModulationDisplayValue (&f.owner, decibels, -50.0);
    EXPECT_NEAR (full.scaledValue, 0.5, 1.0e-6);

    // The lookup takes the name of the query function, not of a chain: "Gain" is a chain in this
    // fixture but yields null.
    EXPECT_NE (ModulatorChain::SpecialQueryFunctions::createForName ("GainModulation"), nullptr);
    EXPECT_EQ (ModulatorChain::SpecialQueryFunctions::createForName ("Gain"), nullptr);
}

TEST_F (ModulationTest, PitchModulationNeedsSoundingVoices)
{
    QueryFixture f (mc, Modulation::Gain);
    f.add (2, 0.5f, true, Modulation::Pitch);
    ModulatorChain::SpecialQueryFunctions::PitchModulation query;
    const juce::NormalisableRange<double> semitones (-24.0, 24.0);

    f.owner.numActiveVoices = 0;
    auto quiet = query.getModulationDisplayValue (&f.owner, semitones, 0.0);
    // The band follows from the intensity and is given without voices too; the active flag and
    // addValue need a sounding voice.
    EXPECT_FALSE (quiet.modulationActive);
    EXPECT_EQ (quiet.addValue, 0.0);
    EXPECT_NEAR (quiet.modMinValue, 0.5 - 0.125, 1.0e-6);   // 0.5 * 12 / 48 either way
    EXPECT_NEAR (quiet.modMaxValue, 0.5 + 0.125, 1.0e-6);

    f.owner.numActiveVoices = 2;
    // The display value of a pitch chain is a frequency ratio, not a number of semitones.
    f.owner.chain (2).setDisplayValue (1, 2.0f);
    auto playing = query.getModulationDisplayValue (&f.owner, semitones, 0.0);
    EXPECT_TRUE (playing.modulationActive);
    EXPECT_NEAR (playing.addValue, 0.25, 1.0e-6);   // an octave up: 12 of 48 semitones
}

//==============================================================================
TEST_F (ModulationTest, ExtraChainsFollowTheNetworkSettings)
{
    TestChainOwner host (&mc, "Host", 8);
    host.createChains ({ { "Own", ModulatorChainList::Kind::Normal, Modulation::Gain },
                         { "Extra1", ModulatorChainList::Kind::Normal, Modulation::Gain },
                         { "Extra2", ModulatorChainList::Kind::Normal, Modulation::Gain } });
    host.prepareToPlay (48000.0, 512);

    ModulatorChain::ExtraModulatorRuntimeTargetSource source;
    // The second argument is the index of the first extra chain in the host's list, so source
    // index 0 means host chain 1. The extra chains are set to clip and to compute at all times;
    // the host's own chain 0 is not made to compute at all times.
    source.setChains (host.chains, 1);
    ASSERT_EQ (source.getNumChains(), 2);
    EXPECT_TRUE (host.record (1).clipToUnitRange && host.record (1).alwaysCompute && host.record (1).alwaysCopyMonophonicValues);
    EXPECT_FALSE (host.record (0).alwaysCompute);

    ModulatorChain::ExtraModulatorRuntimeTargetSource::ParameterProperties properties;
    properties.addModulatedParameter (3, vantra::modulation::TargetMode::Pan, true, 0);

    // The callback describes the parameter in its own units, while the chain works from 0 to 1:
    // the value 50 in 0 to 200 becomes 0.25, and the chain's text converter turns 0.5 back into
    // 100 before formatting it.
    source.updateModulationProperties (properties, [] (int)
    {
        ModulatorChain::ExtraModulatorRuntimeTargetSource::ParameterInitData init;
        init.range = { 0.0, 200.0 };
        init.value = 50.0;
        init.textConverter = [] (double v) { return juce::String (v, 0) + " units"; };
        return init;
    });

    auto& connected = host.chain (1);
    auto& unconnected = host.chain (2);

    EXPECT_FALSE (connected.isBypassed());
    EXPECT_TRUE (unconnected.isBypassed());
    EXPECT_TRUE (source.isConnected (0));
    EXPECT_FALSE (source.isConnected (1));
    // The chain was created in Gain mode. Having a parameter makes it Combined, so its modulators
    // can each have a mode of their own.
    EXPECT_EQ (connected.getMode(), Modulation::Combined);
    EXPECT_EQ (connected.getGainOrigin(), 0.5f);
    EXPECT_TRUE (connected.hasExplicitInitialValue());
    EXPECT_FLOAT_EQ (connected.getInitialValue(), 0.25f);
    EXPECT_EQ (connected.getTextConverter() (0.5f), "100 units");

    ModulatorChain::ExtraModulatorRuntimeTargetSource::SignalSourceList target;
    ASSERT_TRUE (source.connect (target, 48000.0, 512));
    // Both extra chains count here, the bypassed one included. The rate and block size are the
    // host's divided by 8: 48000 / 8 = 6000 and 512 / 8 = 64.
    EXPECT_EQ (target.outputs.size(), 2);
    EXPECT_EQ (target.controlRate, 6000.0);
    EXPECT_EQ (target.controlBlockSize, 64);
    EXPECT_EQ (connected.getRuntimeTargetSource().getNumConnections(), 1);

    ASSERT_TRUE (source.disconnect (target));
    EXPECT_TRUE (target.outputs.isEmpty());
    EXPECT_EQ (target.controlRate, -1.0);
    EXPECT_EQ (connected.getRuntimeTargetSource().getNumConnections(), 0);

    ModulatorChain::ExtraModulatorRuntimeTargetSource none;
    EXPECT_FALSE (none.connect (target, 48000.0, 512));
    EXPECT_FALSE (none.disconnect (target));
}

// A network's extra-modulation pickup follows the host's source through its connection
// message: a host with chains hands it their table, one without chains refuses it.
TEST_F (ModulationTest, ExtraChainsConnectionIsRefusedWithoutChains)
{
    struct Pickup : public vantra::modulation::signal_target
    {
        Pickup() : signal_target (ModulatorChain::ExtraModulatorRuntimeTargetSource::getTargetKind(),
                                  ModulatorChain::ExtraModulatorRuntimeTargetSource::getSourceHash()) {}

        // Runs on disconnection as well as on connection. As lastRate starts at 0.0, a later -1
        // can only come from a reported disconnection.
        void onValue (const vantra::modulation::SignalSource& s) override  { ++numValues; lastRate = s.sampleRate; }

        int numValues = 0;
        double lastRate = 0.0;
    };

    TestChainOwner host (&mc, "Host", 8);
    host.createChains ({ { "Own", ModulatorChainList::Kind::Normal, Modulation::Gain },
                         { "Extra1", ModulatorChainList::Kind::Normal, Modulation::Gain } });
    host.prepareToPlay (48000.0, 512);

    ModulatorChain::ExtraModulatorRuntimeTargetSource source;
    source.setChains (host.chains, 1);

    Pickup withChains;
    withChains.handleConnectionMessage (true, source.createConnection());
    EXPECT_EQ (withChains.getCurrentConnection().source, &source);
    EXPECT_EQ (withChains.numValues, 1);
    EXPECT_EQ (host.chain (1).getRuntimeTargetSource().getNumConnections(), 1);

    // A newly created connection can end the first one, since both refer to the same source
    // object.
    withChains.handleConnectionMessage (false, source.createConnection());
    EXPECT_EQ (withChains.getCurrentConnection().source, nullptr);
    EXPECT_EQ (withChains.lastRate, -1.0);
    EXPECT_EQ (host.chain (1).getRuntimeTargetSource().getNumConnections(), 0);

    ModulatorChain::ExtraModulatorRuntimeTargetSource none;
    Pickup withoutChains;
    // The refusal leaves the pickup as it was: no source is kept and onValue() is not called.
    withoutChains.handleConnectionMessage (true, none.createConnection());
    EXPECT_EQ (withoutChains.getCurrentConnection().source, nullptr);
    EXPECT_EQ (withoutChains.numValues, 0);
}

} // namespace kobu::test
