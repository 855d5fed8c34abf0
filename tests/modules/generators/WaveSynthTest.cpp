/*
 * Renders notes of a two-oscillator generator and checks the samples against sines, known periods
 * and the same note rendered another way. The fixture builds and prepares one generator; its note
 * player renders block by block, then ends the note so that the next one starts from rest. Tests
 * set attributes first and play afterwards, and some compare two notes sample by sample, which
 * relies on a note starting at the same phase each time. One test needs no fixture and drives two
 * bare oscillators, one by blocks and one by samples.
 */
#include "../../core/synth/SynthTestHelpers.h"

#include "modules/generators/WaveSynth.h"
#include "modules/modulators/SimpleEnvelope.h"

#include <cmath>
#include <vector>

namespace kobu::test
{

/** A waveform generator (gain 1, an envelope that opens at once) prepared at 44 kHz, where
    note 69 has a period of exactly 100 samples.
*/
class WaveSynthTest : public SynthTest
{
protected:
    void SetUp() override
    {
        wave = std::make_unique<WaveSynth> (&mc, "Wave", 8);
        wave->addDefaultEnvelope();
        set (ModulatorSynth::Gain, 1.0f);
        prepare (*wave, 44000.0, 512);
        setDefaultEnvelope (*wave, 0.0f, 0.0f);
    }

    void set (int index, float value)
    {
        wave->setAttribute (index, value, dispatch::dontDispatch);
    }

    /** Both channels of one note of the given length (the note ends afterwards). */
    juce::AudioBuffer<float> playNote (int note, int numSamples)
    {
        juce::AudioBuffer<float> result (2, numSamples);
        result.clear();

        for (int done = 0; done < numSamples; done += blockSize)
        {
            auto out = render (*wave, done == 0 ? std::vector<KobuEvent> { noteOn (note, 0, nextId) } : std::vector<KobuEvent>());
            const int n = juce::jmin (blockSize, numSamples - done);

            for (int c = 0; c < 2; ++c)
                result.copyFrom (c, done, out, c, 0, n);
        }

        // The note-off carries the id of the note-on and only then moves nextId on, so the pair
        // matches and the next note gets a new id. The extra block without events lets the
        // released voice run out before another note starts.
        render (*wave, { noteOff (note, 0, nextId++) });
        render (*wave);
        return result;
    }

    std::unique_ptr<WaveSynth> wave;
    uint16_t nextId = 1;
};

TEST_F (WaveSynthTest, NotesAtAQuarterOfTheSampleRatePlayASineInEveryWaveform)
{
    set (WaveSynth::EnableSecondOscillator, 0.0f);

    // Note 124 is 10,548 Hz below a quarter of 44 kHz, one octave up lies above it.
    set (WaveSynth::OctaveTranspose1, 1.0f);
    // Note 124 is 55 semitones above 440 Hz, and the octave doubles its 10,548 Hz to 21,096 Hz:
    // above the quarter of 11,000 Hz, yet below the 22,000 Hz that a rate of 44 kHz can carry.
    const double frequency = 440.0 * std::exp2 ((124.0 - 69.0) / 12.0) * 2.0;
    ASSERT_GE (frequency, 11000.0);

    for (int w = 1; w <= 9; ++w)
    {
        set (WaveSynth::WaveForm1, (float) w);
        const auto out = playNote (124, 2048);

        float worst = 0.0f;

        for (int i = 0; i < 2048; ++i)
        {
            // The angle is computed in double: by sample 2,047 it is above 6,100 radians, where
            // neighbouring floats lie about 0.0005 apart, a quarter of the tolerance below.
            const auto expected = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44000.0);
            worst = juce::jmax (worst, std::abs (out.getSample (0, i) - expected), std::abs (out.getSample (1, i) - expected));
        }

        EXPECT_LT (worst, 2.0e-3f) << "waveform " << w;
    }
}

TEST_F (WaveSynthTest, EveryWaveformBelowAQuarterIsBandLimitedAndBounded)
{
    set (WaveSynth::EnableSecondOscillator, 0.0f);

    for (int w = 1; w <= 9; ++w)
    {
        set (WaveSynth::WaveForm1, (float) w);
        set (WaveSynth::PulseWidth1, 0.3f);

        const auto out = playNote (96, 4096);
        const auto peak = out.getMagnitude (0, 0, 4096);

        EXPECT_GT (peak, 0.2f) << "waveform " << w;
        EXPECT_LT (peak, 2.5f) << "waveform " << w;

        // A sine is the only shape without harmonics; the band-limited ones still have a
        // fundamental at the note's frequency (noise has none).
        if (w != 5)
        {
            // Note 96 is 27 semitones above 440 Hz, which is 2,093 Hz, so 4,096 samples hold about
            // 195 periods.
            EXPECT_NEAR (measureFrequency (out.getReadPointer (0), 4096, 44000.0), 2093.0, 40.0) << "waveform " << w;
        }
    }
}

TEST (PolyBLEPRender, ABlockAtOneIncrementMatchesTheOscillatorSampleBySample)
{
    // Every mode, at increments from a low bass note to just below where the sine takes over,
    // from phases just before and after the jumps, in blocks of several sizes.
    const int modes[] = { PolyBLEP::Sine, PolyBLEP::Triangle, PolyBLEP::Pulse, PolyBLEP::Sawtooth,
                          PolyBLEP::TwoSquareStep, PolyBLEP::TriangularPulse, PolyBLEP::Trapezoid,
                          PolyBLEP::VariableTrapezoid };
    // Increments are cycles per sample: 440 / 48000 is about 0.0092, a cycle of 109 samples, and
    // 0.2 is a cycle of 5 samples.
    const double increments[] = { 27.5 / 48000.0, 440.0 / 48000.0, 3520.0 / 48000.0, 0.1, 0.124, 0.2 };
    const double phases[] = { 0.0, 0.4999, 0.5, 0.75, 0.9999 };
    // Blocks of 1 carry the state over after each sample, and 7 does not divide 2,048: 292 blocks
    // cover 2,044 samples and a last one of 4 follows.
    const int blockSizes[] = { 1, 7, 512 };

    for (auto mode : modes)
        for (auto dt : increments)
            for (auto startPhase : phases)
                for (auto blockSize : blockSizes)
                {
                    PolyBLEP block, single;

                    for (auto* o : { &block, &single })
                    {
                        o->setMode (mode);
                        o->setBaseIncrement (dt);
                        o->setPhase (startPhase);
                    }

                    std::vector<float> rendered (2048);

                    for (int start = 0; start < 2048; start += blockSize)
                        block.render (rendered.data() + start, juce::jmin (blockSize, 2048 - start), 1.0, nullptr);

                    for (int i = 0; i < 2048; ++i)
                    {
                        // The sample is read before the phase moves on, so sample 0 belongs to the
                        // start phase; the other order would compare values one step apart.
                        const auto expected = single.getSample();
                        single.advance();
                        ASSERT_NEAR (rendered[(size_t) i], expected, 1.0e-5f)
                            << "mode " << mode << ", increment " << dt << ", phase " << startPhase
                            << ", blocks of " << blockSize << ", sample " << i;
                    }

                    EXPECT_NEAR (block.getPhase(), single.getPhase(), 1.0e-9);
                }
}

TEST_F (WaveSynthTest, PanGainsAreUnityAtTheCentreAndEqualPowerElsewhere)
{
    struct Case { float pan, left, right; };

    // The gains are sqrt(2) times the cosine and sine of (pan / 100 + 1) * pi / 4. Pan 50 gives an
    // angle of 0.375 pi, hence about 0.541 and 1.307, whose squares add up to 2 as they do at the
    // centre. Pan 250 must act like 100.
    const Case cases[] =
    {
        { 0.0f, 1.0f, 1.0f },
        { 100.0f, 0.0f, std::sqrt (2.0f) },
        { 250.0f, 0.0f, std::sqrt (2.0f) },
        { -100.0f, std::sqrt (2.0f), 0.0f },
        { 50.0f, std::sqrt (2.0f) * std::cos (0.375f * juce::MathConstants<float>::pi),
                 std::sqrt (2.0f) * std::sin (0.375f * juce::MathConstants<float>::pi) },
    };

    for (const auto& c : cases)
    {
        float l = -1.0f, r = -1.0f;
        WaveSynth::getPanGains (c.pan, l, r);
        EXPECT_NEAR (l, c.left, 1.0e-6f) << c.pan;
        EXPECT_NEAR (r, c.right, 1.0e-6f) << c.pan;
    }

    // Through a voice: oscillator 1 alone (mix 0), panned hard right.
    set (WaveSynth::Mix, 0.0f);
    const auto centre = playNote (69, 1024);
    set (WaveSynth::Pan1, 100.0f);
    // Both notes start at the same phase, so this one can be compared with the centred note sample
    // by sample; hard right, its right channel is sqrt(2) times as loud.
    const auto right = playNote (69, 1024);

    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_NEAR (right.getSample (0, i), 0.0f, 1.0e-6f) << i;
        ASSERT_NEAR (right.getSample (1, i), std::sqrt (2.0f) * centre.getSample (0, i), 1.0e-5f) << i;
    }
}

TEST_F (WaveSynthTest, HardSyncRestartsOscillatorTwoOnEveryWrapOfOscillatorOne)
{
    // Oscillator 2 alone is heard (mix 1); oscillator 1 plays 440 Hz, a period of 100 samples.
    set (WaveSynth::Mix, 1.0f);

    struct Case { float semitones, cents; };
    // 3.5 semitones up is about 538.6 Hz, a period of 81.7 samples, so oscillator 2 is in its
    // second cycle when it is restarted. 4.7 semitones down is about 335.4 Hz, a period of 131.2
    // samples, so it is restarted before its first cycle ends.
    const Case cases[] = { { 0.0f, 350.0f }, { -5.0f, 30.0f } };   // faster, and slower

    for (const auto& c : cases)
    {
        set (WaveSynth::SemiTones2, c.semitones);
        set (WaveSynth::Detune2, c.cents);

        for (const bool sync : { true, false })
        {
            set (WaveSynth::HardSync, sync ? 1.0f : 0.0f);
            const auto out = playNote (69, 2048);

            float worst = 0.0f;

            // A restart every 100 samples makes the output repeat with that period although
            // oscillator 2 has another pitch. The first 200 samples are skipped, and the upper
            // limit keeps i + 100 inside the buffer.
            for (int i = 200; i + 100 < 2048; ++i)
                worst = juce::jmax (worst, std::abs (out.getSample (0, i + 100) - out.getSample (0, i)));

            if (sync)
            {
                EXPECT_LT (worst, 1.0e-3f) << c.semitones << " " << c.cents;
            }
            else
            {
                // Without sync oscillator 2 keeps its own period, so samples 100 apart must differ
                // clearly; this shows that the check for the synced case is able to fail.
                EXPECT_GT (worst, 0.1f) << c.semitones << " " << c.cents;
            }
        }
    }
}

TEST_F (WaveSynthTest, WithoutTheSecondOscillatorBothSidesGetOscillatorOneUnmixed)
{
    // With both oscillators on, mix 1 would drop oscillator 1 and the pan would empty the left
    // side. Switching oscillator 2 off must bypass both settings.
    set (WaveSynth::Mix, 1.0f);
    set (WaveSynth::Pan1, 100.0f);
    set (WaveSynth::EnableSecondOscillator, 0.0f);

    const auto out = playNote (69, 512);

    // Two silent channels would also be equal, so the level is checked first.
    EXPECT_GT (out.getMagnitude (0, 0, 512), 0.5f);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
}

TEST_F (WaveSynthTest, AttributesStoreAndRestore)
{
    EXPECT_EQ (wave->getAttribute (WaveSynth::WaveForm1), 3.0f);
    EXPECT_EQ (wave->getAttribute (WaveSynth::HardSync), 0.0f);
    EXPECT_EQ (wave->getAttribute (WaveSynth::EnableSecondOscillator), 1.0f);
    EXPECT_EQ (wave->getAttribute (WaveSynth::Mix), 0.5f);
    EXPECT_EQ (wave->getDefaultValue (WaveSynth::HardSync), -1.0f);
    EXPECT_EQ (wave->getAttribute (19), -1.0f);
    EXPECT_EQ (wave->getNumChildProcessors(), 6);
    EXPECT_EQ (wave->getChildProcessor (WaveSynth::MixModulation)->getId(), "Mix Modulation");
    EXPECT_EQ (wave->getChildProcessor (WaveSynth::Osc2PitchModulation)->getId(), "Osc2 Pitch Modulation");

    // The values are exact in binary, so they can be compared without a tolerance after the round
    // trip.
    const std::pair<int, float> values[] =
    {
        { WaveSynth::OctaveTranspose1, -2.0f }, { WaveSynth::WaveForm1, 7.0f }, { WaveSynth::Detune1, 12.5f },
        { WaveSynth::Pan1, -40.0f }, { WaveSynth::OctaveTranspose2, 1.0f }, { WaveSynth::WaveForm2, 2.0f },
        { WaveSynth::Detune2, -3.0f }, { WaveSynth::Pan2, 60.0f }, { WaveSynth::Mix, 0.75f },
        { WaveSynth::EnableSecondOscillator, 0.0f }, { WaveSynth::PulseWidth1, 0.25f },
        { WaveSynth::PulseWidth2, 0.875f }, { WaveSynth::HardSync, 1.0f }, { WaveSynth::SemiTones1, 5.0f },
        { WaveSynth::SemiTones2, -7.0f },
    };

    for (const auto& [index, value] : values)
        set (index, value);

    const auto stored = wave->storeAsValueTree();

    WaveSynth restored (&mc, "Restored", 8);
    restored.restoreFromValueTree (stored);

    for (const auto& [index, value] : values)
        EXPECT_EQ (restored.getAttribute (index), value) << index;

    // Missing properties read as 0: the pulse width becomes 0 and oscillator 2 goes off.
    auto partial = stored.createCopy();
    partial.removeProperty ("PulseWidth1", nullptr);
    partial.removeProperty ("EnableSecondOscillator", nullptr);
    // The target still holds 0.25 from the first restore, so reading 0 shows that a missing
    // property overwrites the old pulse width.
    restored.restoreFromValueTree (partial);
    EXPECT_EQ (restored.getAttribute (WaveSynth::PulseWidth1), 0.0f);
    EXPECT_EQ (restored.getAttribute (WaveSynth::EnableSecondOscillator), 0.0f);
}

TEST_F (WaveSynthTest, AWaveformOutsideTheListIsStoredButKeepsTheVoicesAndShowsNoTable)
{
    // Waveform 4 selects the pulse, which makes it visible that the values outside 1 to 9 leave
    // the oscillator mode as it was.
    set (WaveSynth::WaveForm1, 4.0f);

    for (const float outside : { 0.0f, 10.0f })
    {
        set (WaveSynth::WaveForm1, outside);
        EXPECT_EQ (wave->getAttribute (WaveSynth::WaveForm1), outside);
        EXPECT_EQ (wave->getOscillatorMode (0), (int) PolyBLEP::Pulse);

        // The table pointer starts at a local marker: if it still points there afterwards, the
        // call left it alone, while size and normalise, which start at 0, were written.
        const float marker = 0.0f;
        const float* table = &marker;
        int size = 0;
        float normalise = 0.0f;
        wave->getWaveformTableValues (0, &table, size, normalise);
        EXPECT_EQ (table, &marker);
        EXPECT_EQ (size, 512);
        EXPECT_EQ (normalise, 1.0f);
    }

    set (WaveSynth::WaveForm2, 1.0f);
    const float* table = nullptr;
    int size = 0;
    float normalise = 0.0f;
    wave->getWaveformTableValues (1, &table, size, normalise);
    ASSERT_NE (table, nullptr);
    EXPECT_NEAR (table[0], 1.0f, 1.0e-6f);     // the cosine table
    EXPECT_NEAR (table[256], 0.0f, 1.0e-6f);
}

TEST_F (WaveSynthTest, TheOscillatorTwoPitchChainAndTuningDetuneOnlyOscillatorTwo)
{
    set (WaveSynth::Mix, 1.0f);
    set (WaveSynth::WaveForm2, 1.0f);
    set (WaveSynth::OctaveTranspose2, 1.0f);

    const auto out = playNote (57, 8192);
    EXPECT_NEAR (measureFrequency (out.getReadPointer (0), 8192, 44000.0), 440.0, 0.5);

    set (WaveSynth::Mix, 0.0f);
    set (WaveSynth::WaveForm1, 1.0f);
    const auto first = playNote (57, 8192);
    EXPECT_NEAR (measureFrequency (first.getReadPointer (0), 8192, 44000.0), 220.0, 0.5);
}

TEST_F (WaveSynthTest, ANoteStartedWithinABlockReadsThePitchOfItsOwnSamples)
{
    // A pitch envelope rises an octave over 50 ms from the note's start: a note that starts
    // halfway through a block must sound as the same note started at a block's start, shifted,
    // with one oscillator and with two in hard sync.
    struct Case { float secondOscillator, hardSync; };

    for (const auto c : { Case { 0.0f, 0.0f }, Case { 1.0f, 1.0f } })
    {
        const auto play = [this, c] (int timestamp)
        {
            WaveSynth synth (&mc, "Pitched", 8);
            synth.addDefaultEnvelope();
            synth.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
            synth.setAttribute (WaveSynth::WaveForm1, 1.0f, dispatch::dontDispatch);
            synth.setAttribute (WaveSynth::EnableSecondOscillator, c.secondOscillator, dispatch::dontDispatch);
            synth.setAttribute (WaveSynth::HardSync, c.hardSync, dispatch::dontDispatch);
            // Oscillator 2 runs an octave below oscillator 1, so with hard sync it is restarted
            // halfway through its cycle.
            synth.setAttribute (WaveSynth::OctaveTranspose2, -1.0f, dispatch::dontDispatch);

            auto* rise = new SimpleEnvelope (&mc, "Rise", 8, Modulation::Pitch);
            synth.getPitchChain()->getHandler()->add (rise, nullptr);
            // 50 ms are 2,200 samples at 44 kHz, so the pitch is still rising throughout the 1,024
            // samples compared. A voice that read the pitch from the start of the block would be
            // 256 samples out.
            rise->setAttribute (SimpleEnvelope::Attack, 50.0f, dispatch::dontDispatch);
            rise->setIntensity (1.0f);

            prepare (synth, 44000.0, 512);
            setDefaultEnvelope (synth, 0.0f, 0.0f);
            return renderSamples (synth, 2048, { noteOn (69, timestamp, 1) });
        };

        const auto early = play (0);
        const auto late = play (256);

        float largest = 0.0f;

        for (int k = 0; k < 1024; ++k)
            largest = juce::jmax (largest, std::abs (late[(size_t) (256 + k)] - early[(size_t) k]));

        EXPECT_LT (largest, 1.0e-3f) << "second oscillator " << c.secondOscillator;
    }
}

} // namespace kobu::test
