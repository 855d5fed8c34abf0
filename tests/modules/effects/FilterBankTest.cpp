// The filter banks of the polyphonic filter: which filters a mode selects, the limits of the
// parameters, what a rebuilt bank carries over, the ramps, the spare voice filter and the
// display curve.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/FilterBank.h"

namespace kobu::test
{

namespace
{
    /** The internal bank of a bank, under its lock. */
    FilterBank::InternalBank* internalOf (FilterBank& bank)
    {
        // The pointer outlives the lock: the lambda only copies it out. That works here because
        // each bank stays on the test's own thread, and the pointer is good only until a mode
        // change rebuilds the bank.
        FilterBank::InternalBank* result = nullptr;
        bank.withInternalBank ([&] (FilterBank::InternalBank* b) { result = b; });
        return result;
    }

    template <class SubType>
    MultiChannelFilter<SubType>* monoFilterOf (FilterBank& bank)
    {
        // The cast gives null when the bank holds another filter type or is polyphonic, so callers
        // build a one-voice bank and assert the result before using it.
        auto* b = dynamic_cast<FilterBank::InternalMonoBank<SubType>*> (internalOf (bank));
        return b != nullptr ? &b->filter : nullptr;
    }

    // Starts on the state-variable filters, submode 0, so a test can reach a filter without
    // choosing a mode first.
    std::unique_ptr<FilterBank> makeBank (int numVoices)
    {
        auto bank = std::make_unique<FilterBank> (numVoices);
        bank->setType (FilterBank::StateVariableSubtype, 0);
        return bank;
    }
}

TEST (FilterBank, EveryModeSelectsTheFiltersOfItsCurve)
{
    struct Case { int mode; int subtype; int submode; };

    const Case cases[] = {
        { FilterBank::LowPass, FilterBank::BiquadSubtype, 0 },
        { FilterBank::ResoLow, FilterBank::BiquadSubtype, 5 },
        { FilterBank::StateVariableHP, FilterBank::StateVariableSubtype, 1 },
        { FilterBank::MoogLP, FilterBank::MoogSubtype, 0 },
        { FilterBank::OnePoleHighPass, FilterBank::OnePoleSubtype, 1 },
        { FilterBank::StateVariablePeak, FilterBank::StateVariableEqSubtype, 4 },     // a peak, as drawn
        { FilterBank::StateVariableNotch, FilterBank::StateVariableSubtype, 3 },
        { FilterBank::StateVariableBandPass, FilterBank::StateVariableSubtype, 2 },
        { FilterBank::Allpass, FilterBank::AllpassSubtype, 0 },
        { FilterBank::LadderFourPoleLP, FilterBank::LadderSubtype, 0 },
        { FilterBank::LadderFourPoleHP, FilterBank::StateVariableSubtype, 1 },        // a high pass, as drawn
        { FilterBank::RingMod, FilterBank::RingModSubtype, 0 },
    };

    for (const auto& c : cases)
    {
        FilterBank bank (1);
        // No row expects the Moog filters with submode 2, so a setMode that changed nothing would
        // fail every case, MoogLP included, which expects submode 0.
        bank.setType (FilterBank::MoogSubtype, 2);
        bank.setMode (c.mode);
        EXPECT_EQ (bank.getSubtype(), c.subtype) << c.mode;
        EXPECT_EQ (bank.getSubmode(), c.submode) << c.mode;
    }
}

TEST (FilterBank, TheFourPoleHighPassRunsAtTwiceTheQ)
{
    auto holder = makeBank (1);
    auto& bank = *holder;
    // Q is set before the mode, so the 4.0 expected below also shows that the stored value reaches
    // the newly selected filters, doubled.
    bank.setQ (2.0);
    bank.setMode (FilterBank::LadderFourPoleHP);

    auto* f = monoFilterOf<StateVariableFilterSubType> (bank);
    ASSERT_NE (f, nullptr);
    EXPECT_DOUBLE_EQ (f->getTargetQ(), 4.0);

    // The state-variable high pass with the same filters: its own Q.
    bank.setMode (FilterBank::StateVariableHP);
    // The pointer f may still be used after this second setMode: both modes map to the
    // state-variable subtype with submode 1, so the filters are kept and only their Q changes.
    EXPECT_DOUBLE_EQ (f->getTargetQ(), 2.0);
}

TEST (FilterBank, TheSameModeKeepsTheFiltersAndANewSubmodeRebuildsThem)
{
    auto holder = makeBank (1);
    auto& bank = *holder;
    bank.setMode (FilterBank::LowPass);
    // Kept purely as an address to compare; it must not be dereferenced once the submode has
    // changed.
    auto* first = internalOf (bank);

    bank.setMode (FilterBank::LowPass);
    EXPECT_EQ (internalOf (bank), first);

    bank.setMode (FilterBank::HighPass);
    EXPECT_NE (internalOf (bank), first);
    EXPECT_EQ (bank.getSubmode(), 1);
}

TEST (FilterBank, SettersLimitFrequencyQAndGain)
{
    struct Case { double frequency, q, gain; double expectedFrequency, expectedQ, expectedGain; };

    // The first row goes below the frequency floor and above the Q and gain ceilings, the second
    // above the frequency ceiling and below the Q floor, and the third must pass unchanged.
    const Case cases[] = {
        { 10.0, 12.0, 30.0, 20.0, 9.999, 18.0 },
        { 25000.0, 0.1, 0.5, 20000.0, 0.3, 0.5 },
        { 440.0, 1.0, 1.0, 440.0, 1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        auto holder = makeBank (1);
        auto& bank = *holder;
        bank.setFrequency (c.frequency);
        bank.setQ (c.q);
        bank.setGain (c.gain);

        auto* f = monoFilterOf<StateVariableFilterSubType> (bank);
        ASSERT_NE (f, nullptr);
        // Targets are read, not current values, so no block has to be rendered before the check.
        EXPECT_DOUBLE_EQ (f->getTargetFrequency(), c.expectedFrequency);
        EXPECT_DOUBLE_EQ (f->getTargetQ(), c.expectedQ);
        EXPECT_DOUBLE_EQ (f->getTargetGain(), c.expectedGain);
    }
}

TEST (FilterBank, ARebuiltBankRunsAtTheLastRateWithTheStoredValues)
{
    auto holder = makeBank (1);
    auto& bank = *holder;
    bank.setFrequency (800.0);

    // No sample rate has been set yet, so this rebuild shows the default of 44100.
    bank.setMode (FilterBank::LowPass);
    ASSERT_NE (monoFilterOf<StaticBiquadSubType> (bank), nullptr);
    EXPECT_DOUBLE_EQ (monoFilterOf<StaticBiquadSubType> (bank)->getSampleRate(), 44100.0);

    bank.setSampleRate (48000.0);
    bank.setMode (FilterBank::MoogLP);

    // The filter is fetched again because the subtype changed. Its 800 Hz was set two rebuilds
    // earlier, so it can only come from the bank's stored values.
    auto* moog = monoFilterOf<MoogFilterSubType> (bank);
    ASSERT_NE (moog, nullptr);
    EXPECT_DOUBLE_EQ (moog->getSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ (moog->getTargetFrequency(), 800.0);
}

TEST (FilterBank, TheFirstChangeAfterAResetJumpsAndALaterOneRamps)
{
    auto holder = makeBank (1);
    auto& bank = *holder;
    bank.setSampleRate (44100.0);
    bank.setFrequency (1000.0);

    auto* f = monoFilterOf<StateVariableFilterSubType> (bank);
    ASSERT_NE (f, nullptr);
    // 44100 / 64 is 689.06, times 0.03 is 20.67, rounded down to 20 steps.
    EXPECT_EQ (f->getRampLength(), 20);   // floor (44100 / 64 * 0.03)

    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    FilterRenderData r (b, 0, 64);

    bank.process (r);
    EXPECT_DOUBLE_EQ (f->getCurrentFrequency(), 1000.0);

    bank.setFrequency (2000.0);
    bank.process (r);
    // Each processed block advances the ramp by one step: (2000 - 1000) / 20 = 50 Hz, so the first
    // block reaches 1050. The 19 blocks below complete the 20 steps.
    EXPECT_NEAR (f->getCurrentFrequency(), 1050.0, 1.0e-9);

    for (int i = 0; i < 19; ++i)
        bank.process (r);

    EXPECT_DOUBLE_EQ (f->getCurrentFrequency(), 2000.0);

    // After a reset the next change jumps again.
    bank.reset (-1);
    // Without the reset, one block would move only (500 - 2000) / 20 = -75 Hz, to 1925, instead of
    // landing on 500.
    bank.setFrequency (500.0);
    bank.process (r);
    EXPECT_DOUBLE_EQ (f->getCurrentFrequency(), 500.0);
}

TEST (FilterBank, VoicesBeyondTheCountShareTheSpareFilterAtTheBanksRate)
{
    FilterBank bank (300);
    bank.setType (FilterBank::StateVariableSubtype, 0);
    bank.setSampleRate (96000.0);
    bank.setFrequency (300.0);

    auto* poly = dynamic_cast<FilterBank::InternalPolyBank<StateVariableFilterSubType>*> (internalOf (bank));
    ASSERT_NE (poly, nullptr);
    // 300 voices are asked for but 256 are kept, so indices 0 to 255 have their own filters and
    // 256 upwards share the spare.
    EXPECT_EQ (poly->getNumVoices(), 256);
    EXPECT_EQ (&poly->getFilter (256), &poly->getFilter (299));
    EXPECT_NE (&poly->getFilter (255), &poly->getFilter (256));
    // The spare must receive the rate and parameters like the others, or voices beyond the count
    // would sound different.
    EXPECT_DOUBLE_EQ (poly->getFilter (300).getSampleRate(), 96000.0);
    EXPECT_DOUBLE_EQ (poly->getFilter (300).getTargetFrequency(), 300.0);

    // A voice beyond the count is filtered by the spare (a 10 kHz sine well below the
    // cutoff's level after a few cycles).
    auto sine = makeSine (2048, 1.0f, 10000.0, 96000.0);
    FilterRenderData r (sine, 0, 64);
    r.voiceIndex = 280;

    // One render data object is moved along the buffer, 32 blocks of 64 samples, so the filter's
    // state carries on from block to block.
    for (int s = 0; s < 2048; s += 64)
    {
        r.startSample = s;
        bank.process (r);
    }

    // Only the second half is measured, leaving the first 1024 samples for the filter to settle.
    // The limit is 40 dB below the input's amplitude of 1.
    EXPECT_LT (sine.getMagnitude (0, 1024, 1024), 0.01f);
    EXPECT_TRUE (poly->getFilter (280).hasProcessed());
    EXPECT_FALSE (poly->getFilter (0).hasProcessed());
}

TEST (FilterBank, DisplayCurvesLimitTheirFrequencyAndRate)
{
    // 30000 Hz lies above half the rate, so the curve must equal one drawn at 44100 / 2 = 22050
    // Hz.
    const auto atNyquist = FilterBank::getDisplayCoefficients (FilterBank::StateVariableLP, 30000.0, 1.0, 1.0, 44100.0);
    const auto expected = BiquadCoefficients::lowPass (44100.0, 22050.0, 1.0);

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (atNyquist.coefficients.coefficients[i], expected.coefficients[i]) << i;

    // A rate of zero falls back to 44100, which keeps the coefficients from being computed with a
    // division by zero.
    const auto noRate = FilterBank::getDisplayCoefficients (FilterBank::HighPass, 1000.0, 2.0, 1.0, 0.0);
    const auto atDefault = BiquadCoefficients::highPass (44100.0, 1000.0, 2.0);

    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (noRate.coefficients.coefficients[i], atDefault.coefficients[i]) << i;

    EXPECT_EQ (noRate.numStages, 1);
    EXPECT_TRUE (FilterBank::getDisplayCoefficients (18, 1000.0, 1.0, 1.0, 44100.0).isOff());

    // The notch has no gain at its centre and passes far away from it.
    const auto notch = FilterBank::getDisplayCoefficients (FilterBank::StateVariableNotch, 1000.0, 1.0, 1.0, 48000.0);
    // getMagnitude takes the frequency as a fraction of the sample rate, here 1000 / 48000, about
    // 0.0208.
    EXPECT_LT (notch.getMagnitude (1000.0 / 48000.0), 1.0e-6);
    // 50 Hz is a twentieth of the centre frequency; the response there only approaches 1, hence
    // the wider tolerance.
    EXPECT_NEAR (notch.getMagnitude (50.0 / 48000.0), 1.0, 0.01);
}

} // namespace kobu::test
