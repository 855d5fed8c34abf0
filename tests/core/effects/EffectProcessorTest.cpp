/*
 * Checks single effects outside a full render: how long they wait in silence, how their soft
 * bypass moves between states, what they store and restore, and how they split spans and track
 * voices. Most tests build an effect on the fixture's main controller, prepare it, drive it by
 * hand and read its getters. The modulation tests add the effect to the fixture's owner instead
 * and prepare the owner, which passes rate and block size on to its chain. A second, table-driven
 * part calls the silence check directly with one chosen sample among quiet noise.
 */
#include "EffectTestHelpers.h"

#include "core/effects/EffectHelpers.h"
#include "identifiers/ProcessorIds.h"
#include "support/MessageLoop.h"
#include "support/TestCaseName.h"

#include <cmath>
#include <limits>

namespace kobu::test
{

TEST_F (EffectTest, SilentBlocksToWaitCoverHalfASecond)
{
    struct Case
    {
        double sampleRate;
        int blockSize;
        int expected;
    };

    // Half a second is 0.5 x rate / block size in blocks: 44100 / 512 gives 43.07, expected as 43,
    // and 96000 / 8192 gives 5.86, expected as 6. At 48000 / 16 it would be 1500 blocks, but the
    // expected count is held at 500, about 0.17 s.
    const Case cases[] = {
        { 44100.0, 512, 43 },
        { 44100.0, 256, 86 },
        { 48000.0, 16, 500 },   // blocks of a third of a millisecond
        { 96000.0, 8192, 6 },
    };

    TestMasterEffect fx (&mc, "FX");
    // Before any preparation the count is already 86, the figure for 256-sample blocks at 44100
    // Hz.
    EXPECT_EQ (fx.getNumSilentBlocksToWait(), 86);

    for (const auto& c : cases)
    {
        fx.prepareToPlay (c.sampleRate, c.blockSize);
        EXPECT_EQ (fx.getNumSilentBlocksToWait(), c.expected) << c.sampleRate << " Hz, " << c.blockSize;
    }

    // A negative rate must still give a usable count. The 6 is also what the last case left
    // behind, so this line does not tell a lower limit from a kept value.
    fx.prepareToPlay (-1.0, 512);
    EXPECT_EQ (fx.getNumSilentBlocksToWait(), 6);
}

// The second argument of setSoftBypass asks for a ramp. Without prepareToPlay there is no block
// rate to derive ramp steps from, so the request is expected to land in the final state with the
// wet gain at 0.
TEST_F (EffectTest, SoftBypassSwitchesAtOnceWithoutPreparation)
{
    TestMasterEffect fx (&mc, "FX");

    fx.setSoftBypass (true, true);

    EXPECT_EQ (fx.getSoftBypassState(), MasterEffectProcessor::Bypassed);
    EXPECT_EQ (fx.getBypassGain(), 0.0f);
}

TEST_F (EffectTest, SoftBypassRampsOverAHundredMilliseconds)
{
    TestMasterEffect fx (&mc, "FX");
    // One step per block of the prepared size: floor (44100 / 256 x 0.1) = 17 of them.
    fx.prepareToPlay (44100.0, 256);
    EXPECT_EQ (fx.getNumRampSteps(), 17);

    // Jumping to bypassed without a ramp puts the gain at 0, so the ramp below has all 17 steps to
    // climb.
    fx.setSoftBypass (true, false);
    ASSERT_EQ (fx.getSoftBypassState(), MasterEffectProcessor::Bypassed);

    fx.setSoftBypass (false, true);

    // Ramping is the state for both directions; isFadingOut tells them apart.
    EXPECT_EQ (fx.getSoftBypassState(), MasterEffectProcessor::Ramping);
    EXPECT_FALSE (fx.isFadingOut());
    EXPECT_EQ (fx.getBypassGain(), 0.0f);

    juce::AudioBuffer<float> b (2, 256);

    // Sixteen of the 17 steps leave the gain short of 1, so the state must still be ramping. The
    // next block takes the last step, and the gain must then be exactly 1, not just close to it.
    for (int i = 0; i < 16; ++i)
        fx.renderWholeBuffer (b);

    EXPECT_EQ (fx.getSoftBypassState(), MasterEffectProcessor::Ramping);

    fx.renderWholeBuffer (b);
    EXPECT_EQ (fx.getSoftBypassState(), MasterEffectProcessor::Active);
    EXPECT_EQ (fx.getBypassGain(), 1.0f);
}

TEST_F (EffectTest, SameBypassFlagSendsNothingButStillRamps)
{
    struct Listener : public Processor::BypassListener
    {
        using BypassListener::BypassListener;
        // The listener is declared after the effect and so is destroyed first, which lets it
        // deregister while the effect still exists.
        ~Listener() override { removeAllBypassListeners(); }
        void bypassStateChanged (Processor*, bool) override { ++numCalls; }
        int numCalls = 0;
    };

    TestMasterEffect fx (&mc, "FX");
    fx.prepareToPlay (44100.0, 256);

    Listener listener (mc.getRootDispatcher());
    listener.addBypassListenerTo (fx, dispatch::dispatchSync);

    fx.setBypassed (true, dispatch::dispatchSync);
    dispatchPendingMessages();
    EXPECT_EQ (listener.numCalls, 1);
    EXPECT_TRUE (fx.isFadingOut());

    // The crossfade is forced back to active while the flag stays set.
    fx.setSoftBypass (false, false);
    ASSERT_EQ (fx.getSoftBypassState(), MasterEffectProcessor::Active);

    // The flag is already true, so listeners hear nothing new and the count stays at 1. The
    // crossfade is compared with its own state instead: it was forced to active, so the same call
    // has to start a fade out again.
    fx.setBypassed (true, dispatch::dispatchSync);
    dispatchPendingMessages();

    EXPECT_EQ (listener.numCalls, 1);
    EXPECT_EQ (fx.getSoftBypassState(), MasterEffectProcessor::Ramping);
    EXPECT_TRUE (fx.isFadingOut());
}

TEST_F (EffectTest, StateTreeCarriesTheRoutingMatrixLast)
{
    // The gain chain gives the tree a child besides the matrix; with the matrix alone, being last
    // would prove nothing.
    TestMasterEffect fx (&mc, "FX", nullptr, true);
    // Four source channels are needed before channels 2 and 3 can be connected. They go to
    // destinations 0 and 1, so left reads source 2 and right reads source 3.
    fx.getMatrix().setNumSourceChannels (4);
    fx.getMatrix().restoreFromValueTree (juce::ValueTree ("RoutingMatrix").setProperty ("NumSourceChannels", 4, nullptr)
                                                                         .setProperty ("Channel2", 0, nullptr)
                                                                         .setProperty ("Channel3", 1, nullptr));

    const auto v = fx.storeAsValueTree();
    ASSERT_GT (v.getNumChildren(), 1);
    EXPECT_TRUE (v.getChild (v.getNumChildren() - 1).hasType ("RoutingMatrix"));

    TestMasterEffect restored (&mc, "FX", nullptr, true);
    restored.restoreFromValueTree (v);
    EXPECT_EQ (restored.getLeftSourceChannel(), 2);
    EXPECT_EQ (restored.getRightSourceChannel(), 3);

    // A tree without a matrix leaves the matrix alone.
    auto withoutMatrix = v.createCopy();
    // The tree was duplicated with createCopy because a plain ValueTree copy shares its data, and
    // removing the child would then change v as well.
    withoutMatrix.removeChild (withoutMatrix.getChildWithName ("RoutingMatrix"), nullptr);
    restored.restoreFromValueTree (withoutMatrix);
    EXPECT_EQ (restored.getLeftSourceChannel(), 2);
}

TEST_F (EffectTest, MasterEffectComputesItsModulationPerSpan)
{
    // The gain chain is requested because the test indexes modulation chain 0, which exists only
    // when it was declared.
    auto* fx = owner->add (new TestMasterEffect (&mc, "FX", nullptr, true));
    owner->prepareToPlay (44100.0, 256);

    auto* lfo = new TestTimeVariant (&mc, "LFO");
    lfo->value = 0.25f;
    fx->getModulationChains()[0].getChain()->getHandler()->add (lfo, nullptr);

    juce::AudioBuffer<float> b (2, 256);
    b.clear();

    // The first span ramps in from 0; the next one holds the modulator's value.
    fx->renderNextBlock (b, 0, 64);
    fx->renderNextBlock (b, 64, 128);

    auto& record = fx->getModulationChains()[0];
    ASSERT_NE (record.getValues(), nullptr);
    // There is one modulation value for 8 samples, indexed from the start of the buffer and not of
    // the span. The span from 64 with 128 samples therefore fills indices 8 to 23, and the two
    // checks read its first and last value.
    EXPECT_FLOAT_EQ (record.getValues()[64 / 8], 0.25f);
    EXPECT_FLOAT_EQ (record.getValues()[64 / 8 + 15], 0.25f);
}

TEST_F (EffectTest, ResettingTheMonophonicVoiceClearsItsStartValue)
{
    auto* fx = owner->add (new TestMasterEffect (&mc, "FX", nullptr, true));
    owner->prepareToPlay (44100.0, 256);

    auto* envelope = new TestEnvelope (&mc, "Env", 1);
    envelope->values[0] = 0.5f;
    fx->getModulationChains()[0].getChain()->getHandler()->add (envelope, nullptr);

    // Starting the voice must reach the envelope as voice 0 and store its first value, 0.5, as the
    // start value of the chain. The reset below has to undo both: the start value returns to 0 and
    // the envelope is reset exactly once.
    fx->startMonophonicVoice();
    auto& record = fx->getModulationChains()[0];
    EXPECT_FLOAT_EQ (record.startValues[0], 0.5f);
    EXPECT_TRUE (envelope->isPlaying (0));

    fx->resetMonophonicVoice();
    EXPECT_EQ (record.startValues[0], 0.0f);
    EXPECT_EQ (envelope->numResets, 1);
}

TEST_F (EffectTest, MonophonicEffectWorksInPiecesOfSixtyFourSamples)
{
    TestMonoEffect fx (&mc, "Mono");
    fx.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> b (2, 256);
    b.clear();
    // The span covers samples 8 to 137. The two peaks sit on its last sample in the left channel
    // and its first in the right, so a peak search that misses either end fails.
    b.setSample (0, 8 + 129, 0.5f);
    b.setSample (1, 8, -0.25f);

    fx.renderNextBlock (b, 8, 130);

    // 130 samples split into 64 + 64 + 2. The starts are positions in the buffer, so they include
    // the offset of 8.
    ASSERT_EQ (fx.numPieces, 3);
    EXPECT_EQ (fx.pieces[0], std::make_pair (8, 64));
    EXPECT_EQ (fx.pieces[1], std::make_pair (72, 64));
    EXPECT_EQ (fx.pieces[2], std::make_pair (136, 2));

    // The display covers the whole span, its last sample included.
    EXPECT_EQ (fx.getDisplayValue (1), 0.5f);
    EXPECT_EQ (fx.getDisplayValue (3), 0.25f);
}

// An effect counts as suspended when it can be suspended and has no voice that is active but not
// suspended. Inactive voices do not matter, so an empty list passes, while a single awake voice is
// enough to keep it running.
TEST_F (EffectTest, VoiceEffectIsSuspendedWhenNoVoiceIsAwake)
{
    struct Case
    {
        const char* name;
        bool suspendable;
        std::vector<std::pair<bool, bool>> voices;   // active, suspended
        bool expected;
    };

    const Case cases[] = {
        { "no voice active", true, {}, true },
        { "one voice awake", true, { { true, false } }, false },
        { "every active voice suspended", true, { { true, true }, { true, true } }, true },
        { "awake among suspended", true, { { true, true }, { true, false } }, false },
        { "cannot be suspended", false, {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A new effect per case keeps voice states from leaking into the next one; voices not
        // listed stay as constructed.
        TestVoiceEffect fx (&mc, "Poly", 4);
        fx.suspendable = c.suspendable;

        for (size_t i = 0; i < c.voices.size(); ++i)
        {
            fx.getVoiceState ((int) i).active = c.voices[i].first;
            fx.getVoiceState ((int) i).suspended = c.voices[i].second;
        }

        EXPECT_EQ (fx.isCurrentlySuspended(), c.expected);
    }
}

TEST_F (EffectTest, VoiceStartAndResetKeepTheSuspensionState)
{
    TestVoiceEffect fx (&mc, "Poly", 4);
    fx.suspendable = true;
    // The leftover count of 40 silent blocks must not survive into the new note, or the voice
    // could be suspended too early.
    fx.getVoiceState (2) = { 40, true, false };

    fx.startVoice (2, makeEvent (KobuEvent::Type::NoteOn, 1, 60, 0));
    EXPECT_EQ (fx.getVoiceState (2).numSilentBlocks, 0);
    EXPECT_FALSE (fx.getVoiceState (2).suspended);
    EXPECT_TRUE (fx.getVoiceState (2).active);
    EXPECT_FALSE (fx.isCurrentlySuspended());

    fx.resetVoice (2);
    EXPECT_FALSE (fx.getVoiceState (2).active);
    EXPECT_TRUE (fx.isCurrentlySuspended());
}

} // namespace kobu::test

//==============================================================================
// The silence check of the effects: a buffer counts as silent when no sample of its first
// samples, in any channel, rises above -90 dB, wherever the loud sample sits (inside a group that
// is looked at in one go or in the samples after the last group) and whatever its neighbours.

namespace kobu::effect_helpers_test
{

// With loudChannel at -1 the index and value are ignored. A checkedLength below bufferLength
// leaves samples at the end that the check must not look at.
struct SilenceCase
{
    const char* name;
    int numChannels;
    int bufferLength;
    int checkedLength;
    int loudChannel;        // -1: none
    int loudIndex;
    float loudValue;
    bool silent;
};

inline const float quiet = effectHelpers::silenceThreshold;   // at the threshold still counts as silent
// Comparisons with NaN are false, so it does not count as above the threshold and its case expects
// silence.
inline const float nan = std::numeric_limits<float>::quiet_NaN();

// Indices 15 and 16 lie on either side of a group border, and 99 and 100 on either side of a
// checked length of 100. The value 0.001 is -60 dB, well above the threshold, and std::nextafter
// gives the smallest float that must count as loud.
inline const SilenceCase silenceCases[] =
{
    { "all zero",                              2, 512, 512, -1, 0, 0.0f, true },
    { "no samples",                            2, 512, 0, 0, 0, 1.0f, true },
    { "a loud first sample",                   1, 512, 512, 0, 0, 0.5f, false },
    { "a loud last sample of a group",         1, 512, 512, 0, 15, -0.5f, false },
    { "a loud first sample of a group",        1, 512, 512, 0, 16, 0.5f, false },
    { "a loud last sample",                    2, 512, 512, 1, 511, 0.001f, false },
    { "a loud sample after the last group",    1, 37, 37, 0, 35, 0.25f, false },
    { "a loud sample past the checked part",   1, 512, 100, 0, 100, 1.0f, true },
    { "a loud sample in the last checked one", 1, 512, 100, 0, 99, 1.0f, false },
    { "a sample at the threshold",             2, 512, 512, 0, 200, quiet, true },
    { "a sample just above the threshold",     2, 512, 512, 0, 200, std::nextafter (quiet, 1.0f), false },
    { "a negative one just above",             2, 512, 512, 1, 7, -std::nextafter (quiet, 1.0f), false },
    { "not a number",                          2, 512, 512, 0, 40, nan, true },
    { "an infinite sample",                    2, 512, 512, 1, 300, -std::numeric_limits<float>::infinity(), false },
    { "a short buffer",                        1, 5, 5, 0, 4, 0.3f, false },
};

// GoogleTest finds this operator through the namespace of the type and prints the case name on
// failure instead of raw bytes.
inline std::ostream& operator<< (std::ostream& os, const SilenceCase& c)   { return os << c.name; }

class EffectSilence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P (EffectSilence, CountsTheLoudSampleWhereverItIs)
{
    const auto& c = GetParam();
    juce::AudioBuffer<float> b (c.numChannels, c.bufferLength);
    b.clear();

    // Quiet noise below the threshold around the one sample that is set.
    juce::Random r (3);

    // The noise stays within 0.9 of the threshold on both sides and comes from a fixed seed, so
    // runs are repeatable. Even the all zero case gets it.
    for (int ch = 0; ch < c.numChannels; ++ch)
        for (int i = 0; i < c.bufferLength; ++i)
            b.setSample (ch, i, 0.9f * quiet * (2.0f * r.nextFloat() - 1.0f));

    // This has to follow the noise loop, which would otherwise overwrite the chosen sample.
    if (c.loudChannel >= 0)
        b.setSample (c.loudChannel, c.loudIndex, c.loudValue);

    EXPECT_EQ (effectHelpers::isSilent (b, c.checkedLength), c.silent);
}

// GoogleTest allows only letters, digits and underscores in these names and needs them unique, so
// case names must still differ once converted.
INSTANTIATE_TEST_SUITE_P (Cases, EffectSilence, ::testing::ValuesIn (silenceCases),
                          [] (const auto& info) { return kobu::test::toTestCaseName (info.param.name); });

} // namespace kobu::effect_helpers_test
