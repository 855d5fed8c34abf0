// The control-rate buffers of a chain: voice-start ramps, monophonic values, the value pointer
// and constant value that owners read, clipping, publishing, combined mode, voice-end tracking,
// monophonic envelopes shared by the voices of a block, expansion to audio rate, and the
// render path's freedom from allocation.

#include "ModulationTestHelpers.h"

#include "update/events/ControlRateExpansion.h"
#include "support/AllocationCounter.h"

#include <cstring>

namespace kobu::test
{

namespace
{
    // Holds one owner with a single chain in slot 0, so a test can work on the chain and its
    // buffers without passing an index.
    struct BufferFixture
    {
        BufferFixture (MainController& mc, Modulation::Mode mode, ModulatorChainList::Kind kind = ModulatorChainList::Kind::Normal,
                       int blockSize = 512)
            : owner (&mc, "Owner", 8)
        {
            // The chain has to exist before the owner is prepared, since preparation sets up the
            // buffers for the chains it finds and the given block size.
            owner.createChains ({ { "Chain", kind, mode } });
            owner.prepareToPlay (48000.0, blockSize);
        }

        ModulatorChain& chain()                         { return owner.chain (0); }
        ModulatorChain::ModulationBuffers& record()     { return owner.record (0); }

        // The pending value is the one the modulator takes when a voice is next started, so a test
        // sets it before it calls startVoice.
        TestVoiceStart* addVoiceStart (float value, float intensity = 1.0f)
        {
            auto* m = owner.add (0, new TestVoiceStart (owner.getMainController(), "V", chain().getMode()));
            m->setIntensity (intensity);
            m->setPending (value);
            return m;
        }

        TestSoundGeneratorOwner owner;
    };
} // namespace

TEST_F (ModulationTest, UnmodulatedChainsLeaveTheConstantValue)
{
    BufferFixture gain (mc, Modulation::Gain);
    gain.record().startVoice (0);
    gain.record().calculateMonophonicBlock (0, 64);
    gain.record().calculateVoiceBlock (0, 0, 64);

    EXPECT_EQ (gain.record().getValues(), nullptr);
    EXPECT_EQ (gain.record().constantValue, 1.0f);

    // A pan chain shows its 0 as the middle of the display.
    BufferFixture pan (mc, Modulation::Pan);
    // Pan values run from -1 to 1 while the display runs from 0 to 1, so the neutral 0 has to
    // appear as 0.5.
    pan.record().startVoice (0);
    pan.record().calculateVoiceBlock (0, 0, 64);
    EXPECT_EQ (pan.record().constantValue, 0.0f);
    EXPECT_EQ (pan.chain().getDisplayValue (1), 0.5f);
}

TEST_F (ModulationTest, ChainsWithNothingToComputeGiveTheirInitialValueEverywhere)
{
    // A chain that is empty, or whose modulators are bypassed with it, takes a short path for
    // every voice of every span: it must leave what the full path leaves, the initial value as
    // the constant, the voice's start value, the display and the published values.
    struct Case
    {
        const char* name;
        Modulation::Mode mode;
        float initialValue;         // set explicitly when not the neutral value
        bool bypassedEnvelope;      // an envelope in the chain, the chain bypassed
        float expectedConstant;
        float expectedDisplay;
    };

    // The pitch row sets its initial value in semitones but expects a factor: 12 semitones are 2
    // to the power of 12 / 12 = 2. The pan row differs between constant and display, because the
    // display is shifted into 0 to 1.
    const Case cases[] = {
        { "empty gain chain", Modulation::Gain, 1.0f, false, 1.0f, 1.0f },
        { "empty gain chain with an initial value", Modulation::Gain, 0.5f, false, 0.5f, 0.5f },
        { "empty pan chain", Modulation::Pan, 0.0f, false, 0.0f, 0.5f },
        { "empty pitch chain an octave up", Modulation::Pitch, 12.0f, false, 2.0f, 2.0f },
        { "bypassed gain chain with an envelope", Modulation::Gain, 1.0f, true, 1.0f, 1.0f },
        { "bypassed gain chain with an envelope and an initial value", Modulation::Gain, 0.25f, true, 0.25f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        BufferFixture f (mc, c.mode);

        // The setter is called just for values that differ from the neutral one, so the other rows
        // cover a chain whose initial value was never touched.
        if (c.initialValue != Modulation::getNeutralValue (c.mode))
            f.chain().setInitialValue (c.initialValue);

        if (c.bypassedEnvelope)
        {
            auto* e = f.owner.add (0, new TestEnvelope (&mc, "E", 8));
            // The value 0.3 differs from every expected constant in the table, so an envelope that
            // still ran under the bypass would be seen in the result.
            e->values[2] = 0.3f;
            f.chain().setBypassed (true, dispatch::dontDispatch);
        }

        auto& source = f.chain().getRuntimeTargetSource();
        // Without a connection there is no published buffer, and the check of the published values
        // further down would meet a null pointer.
        source.connect();

        f.record().startVoice (2);
        f.record().voiceStartValues[2] = -7.0f;     // whatever an earlier state left
        f.record().calculateMonophonicBlock (0, 64);
        // The span starts at sample 8 and is 32 samples long. With one control value for 8
        // samples, that covers the values 1 to 4, which is the part of the published buffer
        // compared below.
        f.record().calculateVoiceBlock (2, 8, 32);

        EXPECT_EQ (f.record().getValues(), nullptr);
        EXPECT_FLOAT_EQ (f.record().constantValue, c.expectedConstant);
        EXPECT_FLOAT_EQ (f.record().voiceStartValues[2], c.expectedConstant);
        EXPECT_FLOAT_EQ (f.chain().getDisplayValue (1), c.expectedDisplay);
        // The short path must also leave no voice marked as current, as code that asks the chain
        // for its voice after the block would otherwise see a stale one.
        EXPECT_EQ (f.chain().getCurrentVoice(), -1);

        ASSERT_NE (source.getPublishedValues(), nullptr);
        EXPECT_EQ (valuesOf (source.getPublishedValues(), 1, 4), std::vector<float> (4, f.record().constantValue));

        source.disconnect();
    }
}

TEST_F (ModulationTest, MonophonicValuesAreHandedOutOrCopied)
{
    for (const bool copy : { false, true })
    {
        BufferFixture f (mc, Modulation::Pan);
        auto* lfo = f.owner.add (0, new TestTimeVariant (&mc, "LFO", Modulation::Pan));
        lfo->value = 0.75f;

        f.record().alwaysCopyMonophonicValues = copy;
        f.record().startVoice (0);
        f.record().calculateMonophonicBlock (0, 64);
        f.record().calculateVoiceBlock (0, 0, 64);

        // By default the owner reads the monophonic buffer itself. With the copy flag the same
        // values must lie in the voice buffer, so that an owner may change them without touching
        // what the other voices read.
        auto* expected = copy ? f.record().getVoiceValues() : f.record().getMonophonicValues();
        EXPECT_EQ (f.record().getValues(), expected) << copy;
        EXPECT_EQ (f.record().constantValue, 0.0f) << copy;
        EXPECT_FLOAT_EQ (f.record().getValues()[3], 0.5f) << copy;   // bipolar 0.75 -> 0.5
    }
}

TEST_F (ModulationTest, VoiceStartChangesRampOrFill)
{
    struct Case
    {
        float from, to;
        // A first span below 8 samples is rendered as an extra block before the measured one; 64
        // means there is no extra block.
        int firstSpan;
        std::vector<float> expected;
    };

    // 64 samples hold 8 control values, so going from 0.2 to 0.8 takes steps of 0.6 / 8 = 0.075
    // and the last value is 0.725. The 0.8 itself belongs to the next block. A change as small as
    // 0.005 is not ramped: the block is filled with the new value.
    const std::vector<Case> cases =
    {
        { 0.2f, 0.8f, 64, { 0.2f, 0.275f, 0.35f, 0.425f, 0.5f, 0.575f, 0.65f, 0.725f } },
        { 0.2f, 0.205f, 64, { 0.205f, 0.205f, 0.205f, 0.205f, 0.205f, 0.205f, 0.205f, 0.205f } },
        { 0.2f, 0.8f, 4, { 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f } },   // the short span took the step
    };

    for (const auto& c : cases)
    {
        BufferFixture f (mc, Modulation::Gain);
        auto* v = f.addVoiceStart (c.from);

        f.record().startVoice (2);
        f.record().calculateVoiceBlock (2, 0, 64);

        v->setPending (c.to);
        // The modulator is started directly and not through the record. The record thus still
        // holds the old start value, which gives the next block something to ramp from.
        v->startVoice (2);

        // A span of 4 samples is too short for a single control value and writes nothing, yet it
        // moves the start value on. The block after it therefore finds no change left and fills
        // with 0.8.
        if (c.firstSpan < 8)
            f.record().calculateVoiceBlock (2, 0, c.firstSpan);

        f.record().calculateVoiceBlock (2, 0, 64);

        const auto written = valuesOf (f.record().getVoiceValues(), 0, 8);

        for (size_t i = 0; i < 8; ++i)
            EXPECT_NEAR (written[i], c.expected[i], 1.0e-5f) << c.from << " -> " << c.to << " at " << i;

        // The stored start value is already the target, although the last value written by a ramp
        // is still below it. The following block continues from there.
        EXPECT_FLOAT_EQ (f.record().voiceStartValues[2], c.to);
        EXPECT_FLOAT_EQ (f.record().constantValue, c.to);
    }
}

TEST_F (ModulationTest, ClippingLimitsStartAndBlockValues)
{
    BufferFixture f (mc, Modulation::Pitch);
    auto* e = f.owner.add (0, new TestEnvelope (&mc, "E", 8, Modulation::Pitch));
    e->setIntensity (1.0f);
    // Voices 0 and 1 get the same value, so the two halves of the test differ in the clip flag
    // alone.
    e->values[0] = 1.0f;
    e->values[1] = 1.0f;

    // A bipolar envelope value of 1 at full intensity starts the voice an octave up.
    f.record().clipToUnitRange = true;
    EXPECT_FLOAT_EQ (f.record().startVoice (0), 1.0f);
    EXPECT_FLOAT_EQ (f.record().startValues[0], 1.0f);

    f.record().calculateVoiceBlock (0, 0, 64);
    ASSERT_NE (f.record().getValues(), nullptr);
    EXPECT_EQ (valuesOf (f.record().getValues(), 0, 8), std::vector<float> (8, 1.0f));

    f.record().clipToUnitRange = false;
    // An envelope value of 1 in pitch mode is one octave, a factor of 2. It passes unchanged here,
    // where the clipped voice was held at 1 both at its start and in its block.
    EXPECT_FLOAT_EQ (f.record().startVoice (1), 2.0f);
    f.record().calculateVoiceBlock (1, 0, 64);
    EXPECT_FLOAT_EQ (f.record().getValues()[0], 2.0f);
}

TEST_F (ModulationTest, FirstMonophonicBlockRampsFromZero)
{
    BufferFixture f (mc, Modulation::Gain);
    auto* lfo = f.owner.add (0, new TestTimeVariant (&mc, "LFO"));
    lfo->value = 1.0f;

    f.record().calculateMonophonicBlock (0, 64);
    // The block's 8 values climb from 0 to 1 in steps of 1 / 8, so value i is i / 8 and the last
    // one is 0.875. The full 1 appears first at index 8, where the second block begins.
    EXPECT_EQ (valuesOf (f.record().getMonophonicValues(), 0, 8),
               (std::vector<float> { 0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f }));

    f.record().calculateMonophonicBlock (64, 64);
    EXPECT_EQ (valuesOf (f.record().getMonophonicValues(), 8, 8), std::vector<float> (8, 1.0f));
    EXPECT_EQ (f.record().currentMonophonicValue, 1.0f);
    EXPECT_EQ (lfo->getLastBlockStartValue(), 1.0f);
}

TEST_F (ModulationTest, VoiceValuesIncludeEnvelopesAndMonophonicValues)
{
    BufferFixture f (mc, Modulation::Gain);
    auto* v = f.addVoiceStart (0.5f);
    auto* e = f.owner.add (0, new TestEnvelope (&mc, "E", 8));
    auto* lfo = f.owner.add (0, new TestTimeVariant (&mc, "LFO"));
    e->values[1] = 0.5f;
    lfo->value = 0.5f;
    juce::ignoreUnused (v);

    std::vector<std::tuple<int, Modulator*, float>> hooked;
    // The hook notes the first value of the span at the moment of the call. The start it is given
    // is an index into the control values, not a sample position.
    f.record().voiceHook = [&hooked] (int voice, Modulator* m, float* values, int start, int)
    {
        hooked.emplace_back (voice, m, values[start]);
    };

    f.record().calculateMonophonicBlock (0, 64);   // the first block ramps from 0
    f.record().calculateMonophonicBlock (64, 64);
    f.record().startVoice (1);
    f.record().calculateVoiceBlock (1, 64, 64);

    ASSERT_EQ (f.record().getValues(), f.record().getVoiceValues());
    // Sample 64 lies at control index 64 / 8 = 8. The voice start, the envelope and the monophonic
    // value multiply to 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ (f.record().getValues()[8], 0.5f * 0.5f * 0.5f);
    // The voice-start and time-variant modulators do not reach the hook. It sees the envelope's
    // own 0.5, before the other factors are multiplied in.
    ASSERT_EQ (hooked.size(), 1u);
    EXPECT_EQ (std::get<0> (hooked[0]), 1);
    EXPECT_EQ (std::get<1> (hooked[0]), e);
    EXPECT_FLOAT_EQ (std::get<2> (hooked[0]), 0.5f);
    EXPECT_FLOAT_EQ (f.chain().getDisplayValue (1), 0.125f);
}

TEST_F (ModulationTest, SteadyEnvelopesDeliverWhatComputingTheirRunsDelivers)
{
    // Each case runs twice, on chains alike but for the envelopes' claim to be steady: the
    // values, constants and display must be the same bit for bit, and a run reported as
    // steady must be that one value throughout.
    struct Case
    {
        const char* name;
        Modulation::Mode mode;
        // One envelope is created for each intensity, and the steady list must have an entry for
        // each of them, as it is read with the same index.
        std::vector<float> intensities;
        std::vector<bool> steady;
        int numSamples;
        bool displayedVoice, gliding, hook, clip, voiceStartChange;
        bool expectSteadyRun;
    };

    // A run counts as steady when every envelope in it claims to be, and when no display, glide,
    // hook or clipping has to look at the single values. A span of 4 samples has no value to
    // report. In the last row the change comes in span 2, so the final span is steady again.
    const std::vector<Case> cases =
    {
        { "one steady envelope",                 Modulation::Gain,  { 1.0f },        { true },        64, false, false, false, false, false, true },
        { "two steady envelopes",                Modulation::Gain,  { 0.5f, 0.25f }, { true, true },  64, false, false, false, false, false, true },
        { "steady after a computed one",         Modulation::Gain,  { 1.0f, 0.5f },  { false, true }, 64, false, false, false, false, false, false },
        { "computed after a steady one",         Modulation::Gain,  { 0.5f, 1.0f },  { true, false }, 64, false, false, false, false, false, false },
        { "a whole block",                       Modulation::Gain,  { 0.75f },       { true },       512, false, false, false, false, false, true },
        { "an odd span",                         Modulation::Gain,  { 0.75f },       { true },        20, false, false, false, false, false, true },
        { "a span shorter than a value",         Modulation::Gain,  { 1.0f },        { true },         4, false, false, false, false, false, false },
        { "the displayed voice",                 Modulation::Gain,  { 1.0f },        { true },        64, true,  false, false, false, false, false },
        { "a gliding intensity",                 Modulation::Gain,  { 0.5f },        { true },        64, false, true,  false, false, false, false },
        { "a voice hook",                        Modulation::Gain,  { 1.0f },        { true },        64, false, false, true,  false, false, false },
        { "clipped values",                      Modulation::Gain,  { 1.0f },        { true },        64, false, false, false, true,  false, false },
        { "pitch",                               Modulation::Pitch, { 0.5f },        { true },        64, false, false, false, false, false, false },
        { "offset",                              Modulation::Offset,{ 0.5f },        { true },        64, false, false, false, false, false, false },
        { "after a voice-start ramp",            Modulation::Gain,  { 1.0f },        { true },        64, false, false, false, false, true,  true },
    };

    // Both voices are started, 5 after 3, so the display follows voice 5. Rendering voice 3 keeps
    // the display out of the way unless a case asks for it.
    constexpr int voice = 3, otherVoice = 5, numSpans = 4;

    struct Run
    {
        std::vector<std::vector<float>> values;
        std::vector<float> constants, displays, starts;
        std::vector<bool> steadyRuns;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto render = [&] (bool claimSteady)
        {
            BufferFixture f (mc, c.mode);
            auto* start = f.addVoiceStart (0.6f);
            std::vector<TestEnvelope*> envelopes;

            for (size_t i = 0; i < c.intensities.size(); ++i)
            {
                auto* e = f.owner.add (0, new TestEnvelope (&mc, "E" + juce::String ((int) i), 8, c.mode));
                // Prepared at its intensity, an envelope holds it; with the control rate's
                // ramp laid again, a later change glides.
                e->setIntensity (c.intensities[i]);
                e->prepareToPlay (48000.0, 512);

                if (c.gliding)
                {
                    // This order matters: the control-rate ramp is laid while the envelope is at
                    // its full intensity, so that halving it afterwards gives a glide over the
                    // rendered spans and not a jump.
                    e->prepareControlRate (48000.0);
                    e->setIntensity (c.intensities[i] * 0.5f);
                }

                e->values.assign (8, 0.3f + 0.2f * (float) i);
                // The envelope's values are constant in both runs. Just the claim differs, so any
                // difference in the results comes from the path taken and not from the input.
                e->steady = claimSteady && c.steady[i];
                envelopes.push_back (e);
            }

            f.record().clipToUnitRange = c.clip;

            if (c.hook)
                f.record().voiceHook = [] (int, Modulator*, float*, int, int) {};

            const int rendered = c.displayedVoice ? otherVoice : voice;
            f.record().startVoice (voice);
            f.record().startVoice (otherVoice);

            Run run;

            for (int span = 0; span < numSpans; ++span)
            {
                if (c.voiceStartChange && span == 2)
                {
                    // Changing the start value between spans forces a ramp in span 2. A steady
                    // envelope must not hide that ramp, and span 3 has to settle at the new value.
                    start->setPending (0.9f);
                    start->startVoice (rendered);
                }

                const int startSample = span * c.numSamples;
                f.record().calculateVoiceBlock (rendered, startSample, c.numSamples);

                const float* values = f.record().getValues();
                // A null pointer is stored as an empty list, so a run that delivers values and one
                // that delivers just a constant also differ in the comparison. For 20 samples, 20
                // / 8 gives 2 values in a span, read from the indices 0, 2, 5 and 7.
                run.values.push_back (values != nullptr ? valuesOf (values, startSample / 8, c.numSamples / 8) : std::vector<float>());
                run.constants.push_back (f.record().constantValue);
                run.starts.push_back (f.record().voiceStartValues[rendered]);
                run.displays.push_back (f.chain().getDisplayValue (1));

                float steadyValue = 0.0f;
                // The value is meaningful just when the call returns true, which is why it is used
                // under that condition alone.
                const bool steadyRun = f.record().isSteadyRun (steadyValue);
                run.steadyRuns.push_back (steadyRun);

                if (steadyRun)
                {
                    EXPECT_EQ (run.values.back(), std::vector<float> ((size_t) (c.numSamples / 8), steadyValue)) << "span " << span;
                }
            }

            return run;
        };

        const auto claimed = render (true);
        const auto computed = render (false);

        EXPECT_EQ (claimed.values, computed.values);
        EXPECT_EQ (claimed.constants, computed.constants);
        EXPECT_EQ (claimed.starts, computed.starts);
        EXPECT_EQ (claimed.displays, computed.displays);
        // The last span is the one checked, because earlier ones may still hold a voice-start
        // ramp.
        EXPECT_EQ (claimed.steadyRuns.back(), c.expectSteadyRun);

        // The values are equal throughout in this run as well, yet no run is reported as steady.
        // The report rests on the envelopes' claims and not on a comparison of the values.
        for (bool s : computed.steadyRuns)
            EXPECT_FALSE (s);
    }
}

TEST_F (ModulationTest, ARunTheOwnerHoldsIsLeftUnwrittenWithTheSameResult)
{
    // Each case runs on twin chains: one is given the value that the owner's expansion holds,
    // the other is not. After the owner's own step (a steady run equal to the held value
    // becomes that constant) the value pointer, values, constant, start value, display and
    // published values must be the same bit for bit. Where the held run is left unwritten,
    // the buffer keeps what it held before the block.
    struct Case
    {
        const char* name;
        std::vector<float> envelopeValues;
        // The held value stands for what the owner's audio-rate expansion already has. It is
        // compared with the chain's result by ==, so a zero of the other sign also counts as
        // equal.
        float held;
        int numSamples;
        bool passHeld, monophonic, clip, chainShowsVoice, connected, outsideConstant;
        bool expectUnwritten;
    };

    // Two envelopes at 0.5 give 0.25 without rounding, so the match is exact. The negative zero
    // equals 0.0 but has other bits: where the chain's display or a connected target reads the
    // values, the buffer has to be written, or the wrong sign would show up there.
    const std::vector<Case> cases =
    {
        { "the held value",                      { 0.3f },        0.3f,   64, true,  false, false, false, false, false, true },
        { "two envelopes",                       { 0.5f, 0.5f },  0.25f,  64, true,  false, false, false, false, false, true },
        { "a whole block",                       { 0.75f },       0.75f, 512, true,  false, false, false, false, false, true },
        { "an odd span",                         { 0.75f },       0.75f,  20, true,  false, false, false, false, false, true },
        { "a held negative zero",                { 0.0f },        -0.0f,  64, true,  false, false, false, false, false, true },
        { "no held value given",                 { 0.3f },        0.3f,   64, false, false, false, false, false, false, false },
        { "another held value",                  { 0.3f },        0.5f,   64, true,  false, false, false, false, false, false },
        { "a span shorter than a value",         { 0.3f },        0.3f,    4, true,  false, false, false, false, false, false },
        { "monophonic values",                   { 0.3f },        0.3f,   64, true,  true,  false, false, false, false, false },
        { "clipped values",                      { 1.5f },        1.5f,   64, true,  false, true,  false, false, false, false },
        { "the chain's displayed voice",         { 0.0f },        -0.0f,  64, true,  false, false, true,  false, false, false },
        { "a connected target",                  { 0.0f },        -0.0f,  64, true,  false, false, false, true,  false, false },
        { "an outside constant",                 { 0.3f },        0.3f,   64, true,  false, false, false, false, true,  true },
    };

    constexpr int voice = 3, otherVoice = 5, numSpans = 3;
    // No row's envelopes or held value gives 7, so finding it after a block means that nothing was
    // written there.
    constexpr float sentinel = 7.0f;

    // The floats are compared as bit patterns, because == would treat 0.0 and -0.0 as the same. A
    // count of zero skips the copy, since the empty vector may have no storage.
    auto bitsOf = [] (const float* data, int first, int count)
    {
        std::vector<uint32_t> bits ((size_t) count);

        if (count > 0)
            std::memcpy (bits.data(), data + first, sizeof (float) * (size_t) count);

        return bits;
    };

    auto bitOf = [&] (float v) { return bitsOf (&v, 0, 1)[0]; };

    struct Run
    {
        std::vector<std::vector<uint32_t>> values, published;
        std::vector<uint32_t> constants, starts, displays;
        std::vector<bool> unwritten;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto render = [&] (bool giveHeld)
        {
            BufferFixture f (mc, Modulation::Gain);
            std::vector<TestEnvelope*> envelopes;

            for (size_t i = 0; i < c.envelopeValues.size(); ++i)
            {
                auto* e = f.owner.add (0, new TestEnvelope (&mc, "E" + juce::String ((int) i), 8));
                e->setIntensity (1.0f);
                e->prepareToPlay (48000.0, 512);
                e->values.assign (8, c.envelopeValues[i]);
                // The claim is made in both runs here, unlike in the test above. What separates
                // the twins is the held value handed to the voice block.
                e->steady = true;
                envelopes.push_back (e);
            }

            if (c.monophonic)
                f.owner.add (0, new TestTimeVariant (&mc, "LFO"))->value = 0.5f;

            f.record().clipToUnitRange = c.clip;

            auto& source = f.chain().getRuntimeTargetSource();

            if (c.connected)
                source.connect();

            f.record().startVoice (voice);
            f.record().startVoice (otherVoice);

            // The chain's display may follow another voice than the envelopes' do.
            if (c.chainShowsVoice)
                f.chain().setLastStartedVoice (voice);

            if (c.outsideConstant)
                f.chain().setConstantValue (true, 0.125f);

            float held = c.held;
            Run run;

            for (int span = 0; span < numSpans; ++span)
            {
                const int startSample = span * c.numSamples;
                const int i0 = startSample / 8, k = c.numSamples / 8;

                auto* buffer = f.record().getVoiceValues();
                // The span is refilled just before its block, so that each span is judged by
                // itself and not by what an earlier one wrote.
                std::fill (buffer + i0, buffer + i0 + k, sentinel);

                // The monophonic values come first, because the voice block multiplies them into
                // its result.
                f.record().calculateMonophonicBlock (startSample, c.numSamples);
                f.record().calculateVoiceBlock (voice, startSample, c.numSamples, giveHeld && c.passHeld ? &held : nullptr);

                // The order of the conditions matters: the steady value is set by isSteadyRun, so
                // the comparison may read it only after that call has returned true.
                if (float steady; c.numSamples >= 8 && f.record().getValues() != nullptr && f.record().isSteadyRun (steady)
                                  && steady == held)
                {
                    // The constant takes the held value and not the steady one. The two compare
                    // equal but may differ in the sign of zero, and the twin that left its buffer
                    // unwritten delivers the held bits.
                    f.record().constantValue = held;
                    f.record().clearValuePointer();
                }

                const float* values = f.record().getValues();
                run.values.push_back (values != nullptr ? bitsOf (values, i0, k) : std::vector<uint32_t>());
                run.constants.push_back (bitOf (f.record().constantValue));
                run.starts.push_back (bitOf (f.record().voiceStartValues[voice]));
                run.displays.push_back (bitOf (f.chain().getDisplayValue (1)));
                run.published.push_back (c.connected ? bitsOf (source.getPublishedValues(), i0, k) : std::vector<uint32_t>());
                // With no values in the span the comparison of two empty lists would be true, so a
                // count of zero is ruled out first.
                run.unwritten.push_back (k > 0 && bitsOf (buffer, i0, k) == std::vector<uint32_t> ((size_t) k, bitOf (sentinel)));
            }

            return run;
        };

        const auto given = render (true);
        const auto notGiven = render (false);

        EXPECT_EQ (given.values, notGiven.values);
        EXPECT_EQ (given.constants, notGiven.constants);
        EXPECT_EQ (given.starts, notGiven.starts);
        EXPECT_EQ (given.displays, notGiven.displays);
        EXPECT_EQ (given.published, notGiven.published);
        EXPECT_EQ (given.unwritten, std::vector<bool> ((size_t) numSpans, c.expectUnwritten));

        // Without the held value every span with values is written. An untouched buffer in the
        // other run is therefore the effect of passing it.
        for (bool u : notGiven.unwritten)
            EXPECT_FALSE (u);
    }
}

TEST_F (ModulationTest, AnActiveConstantIsWhatTheChainDeliversUntilSwitchedOff)
{
    // Whatever the chain holds, its switched-on constant is the start value, the constant of
    // every block (no value pointer), the display and the published values; its modulators go
    // on running underneath. Switched off, the chain delivers its modulators again.
    struct Case
    {
        const char* name;
        bool voiceStart, envelope, lfo;
        // The factors of the switched-on modulators, 0.5 each, are multiplied: three of them give
        // 0.125, and an empty gain chain stays at 1.
        float modulatedValue;       // at the third block once the constant is off
        bool modulatedByPointer;
    };

    const Case cases[] = {
        { "an empty chain", false, false, false, 1.0f, false },
        { "a polyphonic envelope", false, true, false, 0.5f, true },
        { "a time-variant modulator", false, false, true, 0.5f, true },
        { "a voice start, an envelope and a time-variant modulator", true, true, true, 0.125f, true },
    };

    // The constant differs from every modulated value in the table, so each check tells which of
    // the two the chain delivered.
    constexpr float constant = 0.3f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        BufferFixture f (mc, Modulation::Gain);
        EXPECT_FALSE (f.chain().isConstantValueActive());
        EXPECT_EQ (f.chain().getConstantValue(), 0.0f);

        if (c.voiceStart)
            f.addVoiceStart (0.5f);

        TestEnvelope* e = nullptr;

        if (c.envelope)
        {
            e = f.owner.add (0, new TestEnvelope (&mc, "E", 8));
            e->values[1] = 0.5f;
        }

        if (c.lfo)
            f.owner.add (0, new TestTimeVariant (&mc, "LFO"))->value = 0.5f;

        auto& source = f.chain().getRuntimeTargetSource();
        source.connect();
        f.chain().setConstantValue (true, constant);

        f.record().calculateMonophonicBlock (0, 64);
        // The time-variant modulator climbs from 0 in its first block. A second block takes it to
        // its steady value, so that only the constant and not a ramp is at stake.
        f.record().calculateMonophonicBlock (64, 64);
        EXPECT_FLOAT_EQ (f.record().startVoice (1), constant);
        f.record().calculateVoiceBlock (1, 64, 64);

        EXPECT_EQ (f.record().getValues(), nullptr);
        EXPECT_FLOAT_EQ (f.record().constantValue, constant);
        EXPECT_FLOAT_EQ (f.chain().getDisplayValue (1), constant);
        ASSERT_NE (source.getPublishedValues(), nullptr);
        EXPECT_EQ (valuesOf (source.getPublishedValues(), 8, 8), std::vector<float> (8, constant));

        if (e != nullptr)
        {
            // One voice block was rendered, so a count of 1 shows that the envelope was computed
            // although its result was not heard. Otherwise it would jump when the constant is
            // switched off.
            EXPECT_EQ (e->numBlocks, 1) << "the envelope stopped under the constant";
            EXPECT_TRUE (f.chain().isPlaying (1));
        }

        // A monophonic owner's whole step delivers it too.
        f.owner.chains.calculateMonophonicModulation (128, 64);
        EXPECT_EQ (f.record().getValues(), nullptr);
        EXPECT_FLOAT_EQ (f.record().constantValue, constant);
        EXPECT_EQ (valuesOf (source.getPublishedValues(), 16, 8), std::vector<float> (8, constant));

        // Switched off, the modulators are heard again.
        f.chain().setConstantValue (false, constant);
        // The same block is computed again, now with the constant off. It starts at sample 128,
        // which is control index 16, where the value is read below.
        f.record().calculateMonophonicBlock (128, 64);
        f.record().calculateVoiceBlock (1, 128, 64);

        if (c.modulatedByPointer)
        {
            ASSERT_NE (f.record().getValues(), nullptr);
            EXPECT_FLOAT_EQ (f.record().getValues()[16], c.modulatedValue);
        }
        else
        {
            EXPECT_EQ (f.record().getValues(), nullptr);
            EXPECT_FLOAT_EQ (f.record().constantValue, c.modulatedValue);
        }

        source.disconnect();
    }
}

TEST_F (ModulationTest, VoiceStartOnlyChainsComputeNothing)
{
    // Such a chain gets no voice buffer. Its result is the start value alone, so an owner has to
    // read the constant and must not expect a value pointer.
    BufferFixture f (mc, Modulation::Gain, ModulatorChainList::Kind::VoiceStartOnly);
    f.addVoiceStart (0.5f);

    EXPECT_TRUE (f.chain().isVoiceStartOnly());
    EXPECT_EQ (f.record().getVoiceValues(), nullptr);

    auto& source = f.chain().getRuntimeTargetSource();
    source.connect();

    f.record().startVoice (0);
    f.record().calculateMonophonicBlock (0, 64);
    f.record().calculateVoiceBlock (0, 0, 64);

    EXPECT_EQ (f.record().getValues(), nullptr);
    // The target is connected but the chain has no block values to publish. The buffer is marked
    // as cleared, so a reader can tell it from one that holds values.
    EXPECT_TRUE (source.isPublishedBufferCleared());
    source.disconnect();
}

TEST_F (ModulationTest, PublishedValuesAreThoseOfTheLastVoice)
{
    BufferFixture f (mc, Modulation::Gain);
    auto* e = f.owner.add (0, new TestEnvelope (&mc, "E", 8));
    e->values[0] = 0.3f;
    e->values[1] = 0.6f;

    auto& source = f.chain().getRuntimeTargetSource();
    source.connect();

    f.record().startVoice (0);
    f.record().startVoice (1);
    f.record().calculateMonophonicBlock (0, 64);
    f.record().calculateVoiceBlock (0, 0, 64);
    // Voice 1 is both the last started and the last rendered, and its 0.6 replaces what voice 0
    // may have left. The other voice must not be mixed in.
    f.record().calculateVoiceBlock (1, 0, 64);

    EXPECT_FALSE (source.isPublishedBufferCleared());
    EXPECT_EQ (valuesOf (source.getPublishedValues(), 0, 8), std::vector<float> (8, 0.6f));

    // Without a connection nothing is published.
    source.disconnect();
    f.record().calculateVoiceBlock (0, 0, 64);
    EXPECT_EQ (source.getPublishedValues(), nullptr);
}

TEST_F (ModulationTest, CombinedModeAddsTheOffsets)
{
    BufferFixture f (mc, Modulation::Combined);

    auto* gainEnvelope = f.owner.add (0, new TestEnvelope (&mc, "Gain", 8));
    auto* offsetEnvelope = f.owner.add (0, new TestEnvelope (&mc, "Offset", 8));
    // The envelope is created in gain mode and switched afterwards, so that the combined chain
    // adds its value instead of multiplying it.
    offsetEnvelope->setMode (Modulation::Offset, juce::dontSendNotification);
    // A bipolar envelope would turn its 0.25 into 2 * 0.25 - 1 = -0.5. As a unipolar one it adds
    // the 0.25 as it is, and the chain gives 0.5 + 0.25 = 0.75, where a product would give 0.125.
    offsetEnvelope->setBipolar (false);
    gainEnvelope->values[0] = 0.5f;
    offsetEnvelope->values[0] = 0.25f;

    const float start = f.record().startVoice (0);
    EXPECT_FLOAT_EQ (start, 0.5f + 0.25f);

    f.record().calculateMonophonicBlock (0, 64);
    f.record().calculateVoiceBlock (0, 0, 64);

    ASSERT_NE (f.record().getValues(), nullptr);
    EXPECT_FLOAT_EQ (f.record().getValues()[0], 0.5f + 0.25f);
}

TEST_F (ModulationTest, VoiceEndsAreTrackedPerEventSlot)
{
    BufferFixture f (mc, Modulation::Gain);
    auto* e = f.owner.add (0, new TestEnvelope (&mc, "E", 8));
    f.chain().setTrackVoiceEnds (true);

    KobuEvent noteOn (KobuEvent::Type::NoteOn, 1, 60, 100);
    noteOn.setEventId (0x105);
    // The chain has to see the note-on before the voice starts, because that is how it links voice
    // 3 to the event. The id 0x105 is tracked in slot 5, which is its low byte.
    f.chain().handleKobuEvent (noteOn);
    f.record().startVoice (3);

    f.record().calculateVoiceBlock (3, 0, 64);
    EXPECT_EQ (f.chain().getEventState (5), 0);

    e->stopVoice (3);
    // Stopping the envelope does not change the slot by itself. The next voice block notices that
    // the voice has ended, updates the slot and unlinks the voice, whose own slot becomes -1.
    f.record().calculateVoiceBlock (3, 0, 64);
    EXPECT_EQ (f.chain().getEventState (5), 3);
    EXPECT_EQ (f.chain().getVoiceEventSlot (3), -1);
}

TEST_F (ModulationTest, MonophonicEnvelopesAreComputedOncePerBlock)
{
    BufferFixture f (mc, Modulation::Pitch);
    auto* e = f.owner.add (0, new TestEnvelope (&mc, "E", 8, Modulation::Pitch));
    e->setAttribute (EnvelopeModulator::Monophonic, 1.0f, dispatch::dontDispatch);
    e->setIntensity (1.0f);
    e->values[0] = 1.0f;

    // Changing the attribute must move the envelope into the chain's list of monophonic envelopes.
    // The monophonic block reads that list, so the counts below would mean nothing without it.
    ASSERT_TRUE (f.chain().getModulatorChainHandler().monoEnvelopesInUse.contains (e));

    // Voice 0 is rendered first: the envelope computes its values.
    f.owner.firstVoiceInBlock = 0;
    f.record().calculateMonophonicBlock (0, 64);
    f.record().calculateMonophonicBlock (64, 64);
    // The count is taken after two blocks and has to stay the same when block 64 is computed again
    // for another first voice.
    const int computedBlocks = e->numBlocks;
    EXPECT_FLOAT_EQ (f.record().getMonophonicValues()[8], 2.0f);

    // Another voice came first: the stored values are reused, and in pitch mode they give the
    // same factors again.
    f.owner.firstVoiceInBlock = 5;
    f.record().calculateMonophonicBlock (64, 64);
    EXPECT_EQ (e->numBlocks, computedBlocks);
    // The stored values must survive a second reading: a factor of 2 that was taken for octaves
    // and converted once more would give 4.
    EXPECT_FLOAT_EQ (f.record().getMonophonicValues()[8], 2.0f);
}

TEST_F (ModulationTest, MonophonicModulationExpandsToAudioRate)
{
    TestChainOwner effect (&mc, "Effect", 1);
    effect.createChains ({ { "Moving", ModulatorChainList::Kind::Normal, Modulation::Gain },
                           { "Still", ModulatorChainList::Kind::Normal, Modulation::Gain },
                           { "Empty", ModulatorChainList::Kind::Normal, Modulation::Gain } });
    effect.prepareToPlay (48000.0, 64);

    for (int i = 0; i < 3; ++i)
        effect.record (i).expandToAudioRate = true;

    auto* moving = effect.add (0, new TestTimeVariant (&mc, "Moving"));
    auto* still = effect.add (1, new TestTimeVariant (&mc, "Still"));
    moving->value = 0.0f;
    still->value = 1.0f;

    // The first block glides from 0 in both chains, the next one reaches the steady value;
    // afterwards a steady chain reports a constant.
    for (int i = 0; i < 3; ++i)
        effect.chains.calculateMonophonicModulation (0, 64);

    EXPECT_EQ (effect.record (1).getValues(), nullptr);
    EXPECT_FLOAT_EQ (effect.record (1).constantValue, 1.0f);

    // The jump after three blocks at 0 makes this block a ramp, so the chain has to deliver a
    // pointer again.
    moving->value = 1.0f;
    effect.chains.calculateMonophonicModulation (0, 64);

    auto* values = effect.record (0).getValues();
    ASSERT_NE (values, nullptr);
    EXPECT_FLOAT_EQ (effect.record (0).constantValue, 1.0f);
    // Index 63 exists because the block was expanded to 64 samples; at the control rate it would
    // hold just 8 values. The rise across the block shows that the jump was smoothed.
    EXPECT_LT (values[0], values[63]);

    EXPECT_EQ (effect.record (2).getValues(), nullptr);
    EXPECT_EQ (effect.record (2).constantValue, 1.0f);
}

TEST_F (ModulationTest, RenderingDoesNotAllocate)
{
    TestSoundGeneratorOwner owner (&mc, "Synth", 256);
    owner.createChains ({ { "Gain", ModulatorChainList::Kind::Normal, Modulation::Gain },
                          { "Pitch", ModulatorChainList::Kind::Normal, Modulation::Pitch },
                          { "Mixed", ModulatorChainList::Kind::Normal, Modulation::Combined } });
    owner.prepareToPlay (48000.0, 512);

    for (int c = 0; c < 3; ++c)
    {
        // Combined is a mode of the chain. Its modulators are created in gain mode here, while the
        // other two chains pass on their own mode.
        const auto mode = owner.chain (c).getMode() == Modulation::Combined ? Modulation::Gain : owner.chain (c).getMode();
        owner.add (c, new TestVoiceStart (&mc, "V", mode));
        owner.add (c, new TestEnvelope (&mc, "E", 256, mode));
        // This envelope is made for one voice beside the one for 256, so both kinds run in each
        // chain.
        owner.add (c, new TestEnvelope (&mc, "M", 1, mode));
        owner.add (c, new TestTimeVariant (&mc, "T", mode));
        owner.record (c).expandToAudioRate = true;
        // The targets are connected so that publishing is part of the measured path as well.
        owner.chain (c).getRuntimeTargetSource().connect();
    }

    // Everything above may allocate. The counter starts after the chains are built, filled,
    // prepared and connected, so it covers rendering alone.
    ScopedAllocationCounter allocations;

    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 3; ++c)
        {
            auto& r = owner.record (c);
            r.calculateMonophonicBlock (0, 512);

            for (int v = 0; v < 256; ++v)
            {
                // Voices are started in the first block and then go on, so the count includes both
                // the start of a voice and its continued rendering.
                if (block == 0)
                    r.startVoice (v);

                r.calculateVoiceBlock (v, 0, 512);

                if (auto* values = r.getValues(); values != nullptr && r.expandToAudioRate)
                    expandControlRateValues (values, 0, 512, r.startValues[v]);
            }
        }

        // The whole monophonic step runs as well, although the voices have been rendered, because
        // owners without voices use this path.
        owner.chains.calculateMonophonicModulation (0, 512);
    }

    // The count is read before the targets are disconnected and the owner is destroyed, so that
    // work done while tearing down is not counted.
    EXPECT_EQ (allocations.getCount(), 0);

    for (int c = 0; c < 3; ++c)
        owner.chain (c).getRuntimeTargetSource().disconnect();
}

} // namespace kobu::test
