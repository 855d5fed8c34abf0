/*
 * Plays notes on the sine, noise and silent generators and checks the sound, the attributes and
 * the life of the voices. The sine tests share a fixture that keeps one prepared generator; they
 * set its tuning, start a note and measure the frequency of the output. The order matters there,
 * since a tuning change reaches notes started after it and leaves a sounding one alone. The noise
 * and silent tests use the plain SynthTest fixture and build their own generators. The silent ones
 * look at buffers, channel counts and the number of active voices, as there is no sound to
 * measure.
 */
#include "../../core/synth/SynthTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/GainEffect.h"
#include "modules/effects/HarmonicFilter.h"
#include "modules/generators/NoiseSynth.h"
#include "modules/generators/SilentSynth.h"
#include "modules/generators/SineSynth.h"

#include <cmath>

namespace kobu::test
{

/** A sine wave generator (gain 1, an envelope that opens at once) prepared at 48 kHz. */
class SineSynthTest : public SynthTest
{
protected:
    void SetUp() override
    {
        sine = std::make_unique<SineSynth> (&mc, "Sine", 8);
        sine->addDefaultEnvelope();
        sine->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        prepare (*sine);
        setDefaultEnvelope (*sine, 0.0f, 0.0f);
    }

    // Plays 16384 samples, about a third of a second, and measures them; the note-off goes into a
    // further block that is not measured. The id is advanced there, so each call uses a new one
    // for its pair of events.
    double frequencyOfNote (int note)
    {
        const auto out = renderSamples (*sine, 16384, { noteOn (note, 0, nextId) });
        render (*sine, { noteOff (note, 0, nextId++) });
        return measureFrequency (out.data(), (int) out.size(), 48000.0);
    }

    std::unique_ptr<SineSynth> sine;
    uint16_t nextId = 1;
};

TEST_F (SineSynthTest, TuningModesSetTheFrequency)
{
    struct Case
    {
        float octave, semitones, useRatio, coarse, fine;
        // The factor on the frequency of the note played, which is 220 Hz for note 57.
        double expectedFactor;
    };

    // Musical mode multiplies 2^octave by 2^(semitones / 12): the third row gives 0.5 * 1.498 =
    // 0.749, about 164.8 Hz. Ratio mode adds the fine value to the factor of the coarse one: 3 +
    // 0.5 = 3.5, and for coarse -1, 0.25 + 0.25 = 0.5.
    const Case cases[] =
    {
        { 0, 0, 0, 1, 0, 1.0 },
        { 1, 12, 0, 1, 0, 4.0 },        // musical: an octave and 12 semitones, two octaves up
        { -1, 7, 0, 1, 0, 0.5 * std::exp2 (7.0 / 12.0) },
        { 0, 0, 1, 1, 0, 1.0 },         // harmonics: the root
        { 0, 0, 1, 2, 0, 2.0 },         // the octave
        { 0, 0, 1, 3, 0.5f, 3.5 },
        { 0, 0, 1, 0, 0, 0.5 },         // coarse 0: half the frequency
        { 0, 0, 1, -1, 0.25f, 0.5 },    // coarse -1: a quarter, plus the fine factor
    };

    for (const auto& c : cases)
    {
        // All five attributes are set for each row, so nothing is left over from the row before.
        sine->setAttribute (SineSynth::OctaveTranspose, c.octave, dispatch::dontDispatch);
        sine->setAttribute (SineSynth::SemiTones, c.semitones, dispatch::dontDispatch);
        sine->setAttribute (SineSynth::CoarseFreqRatio, c.coarse, dispatch::dontDispatch);
        sine->setAttribute (SineSynth::FineFreqRatio, c.fine, dispatch::dontDispatch);
        sine->setAttribute (SineSynth::UseFreqRatio, c.useRatio, dispatch::dontDispatch);

        EXPECT_NEAR (sine->getPitchRatio(), c.expectedFactor, 1.0e-9);
        // Checks that the computed ratio is also what a new note plays. The tolerance grows with
        // the factor: 0.08 Hz at 880 Hz.
        EXPECT_NEAR (frequencyOfNote (57), 220.0 * c.expectedFactor, 0.02 * c.expectedFactor)
            << c.octave << " " << c.semitones << " " << c.useRatio << " " << c.coarse << " " << c.fine;
    }
}

TEST_F (SineSynthTest, TuningChangesSoundFromTheNextNote)
{
    renderSamples (*sine, 1024, { noteOn (69, 0, 1) });
    sine->setAttribute (SineSynth::OctaveTranspose, 1.0f, dispatch::dontDispatch);

    // No new note-on here: the voice that was started before the change goes on at 440 Hz, not
    // 880.
    const auto held = renderSamples (*sine, 8192);
    EXPECT_NEAR (measureFrequency (held.data(), 8192, 48000.0), 440.0, 0.1);

    render (*sine, { noteOff (69, 0, 1) });
    EXPECT_NEAR (frequencyOfNote (69), 880.0, 0.1);
}

TEST_F (SineSynthTest, AttributesHaveTheirValuesAndDefaults)
{
    EXPECT_EQ (sine->getAttributeId (4).toString(), "OctaveTranspose");
    EXPECT_EQ (sine->getAttributeId (9).toString(), "SaturationAmount");
    EXPECT_FLOAT_EQ (sine->getDefaultValue (SineSynth::CoarseFreqRatio), 1.0f);
    // The generator has ten attributes, so index 10 is one past the last; both getters answer -1.
    EXPECT_FLOAT_EQ (sine->getAttribute (10), -1.0f);
    EXPECT_FLOAT_EQ (sine->getDefaultValue (10), -1.0f);

    // The octave is cut towards zero, so -1.7 becomes -1 and not -2, while the switch turns 0.6
    // into a full 1.
    sine->setAttribute (SineSynth::OctaveTranspose, -1.7f, dispatch::dontDispatch);
    sine->setAttribute (SineSynth::UseFreqRatio, 0.6f, dispatch::dontDispatch);
    EXPECT_FLOAT_EQ (sine->getAttribute (SineSynth::OctaveTranspose), -1.0f);
    EXPECT_FLOAT_EQ (sine->getAttribute (SineSynth::UseFreqRatio), 1.0f);

    // Stored and restored by id; a missing "CoarseFreqRatio" reads 0, that is half the root.
    auto v = sine->storeAsValueTree();
    EXPECT_DOUBLE_EQ ((double) v["OctaveTranspose"], -1.0);
    v.removeProperty ("CoarseFreqRatio", nullptr);

    SineSynth copy (&mc, "Sine", 2);
    copy.restoreFromValueTree (v);
    EXPECT_FLOAT_EQ (copy.getAttribute (SineSynth::CoarseFreqRatio), 0.0f);
    // The stored UseFreqRatio of 1 puts the copy into ratio mode, where a coarse value of 0 means
    // half the frequency.
    EXPECT_DOUBLE_EQ (copy.getPitchRatio(), 0.5);

    std::unique_ptr<ProcessorDocumentation> doc (sine->createDocumentation());
    // Asserted, as element 6 is read next.
    ASSERT_EQ (doc->attributes.size(), 10);
    EXPECT_EQ (doc->attributes[6].displayName, "Use Frequency Ratio");
    EXPECT_EQ (doc->name, "Sine Wave Generator");
}

TEST_F (SineSynthTest, SaturationShapesTheWave)
{
    // 1.0 shapes as 0.99: k = 198.
    sine->setAttribute (SineSynth::SaturationAmount, 1.0f, dispatch::dontDispatch);

    const auto out = renderSamples (*sine, 2048, { noteOn (69, 0, 1) });
    // Both values of k in this test fit 2a / (1 - a): 1.98 / 0.01 = 198 for 0.99 and 1.998 / 0.001
    // = 1998 for 0.999. An amount of exactly 1 would divide by zero.
    const float k = 198.0f;

    // Samples 3 and 20 lie in the positive half of the wave and 57, at 0.52 of a cycle, in the
    // negative half, where the absolute value in the divisor matters.
    for (const size_t i : { (size_t) 3, (size_t) 20, (size_t) 57 })
    {
        // The phase counts positions in a table of 2048 values per cycle; at 440 Hz each sample
        // moves it by about 18.77.
        const double phase = (double) i * 440.0 / 48000.0 * 2048.0;
        const float s = (float) std::sin (phase * juce::MathConstants<double>::twoPi / 2048.0);
        // The shape leaves 0 and the peaks at 1 and -1 where they are and pushes the values in
        // between outwards.
        EXPECT_NEAR (out[i], (1.0f + k) * s / (1.0f + k * std::abs (s)), 2.0e-3f) << i;
    }

    // The display shapes with 0.999 (k = 1998), one cycle of 128 values.
    const float* table = nullptr;
    int numValues = 0;
    float normalise = 0.0f;
    sine->getWaveformTableValues (0, &table, numValues, normalise);

    ASSERT_EQ (numValues, 128);
    EXPECT_EQ (normalise, 1.0f);
    const float s1 = std::sin (juce::MathConstants<float>::pi / 64.0f);
    // One step of 128 is an angle of 2 pi / 128 = pi / 64, with a sine of 0.0491. The shaping
    // lifts it to about 0.990, so the curve is almost a square wave.
    EXPECT_NEAR (table[1], 1999.0f * s1 / (1.0f + 1998.0f * s1), 1.0e-5f);
    // 96 is three quarters of the cycle, where the sine is -1 and stays -1 after shaping.
    EXPECT_NEAR (table[96], -1.0f, 1.0e-5f);
    EXPECT_TRUE (sine->isDisplayUpdatePending());
}

TEST_F (SineSynthTest, FrequencyStaysBelowHalfTheSampleRate)
{
    prepare (*sine, 22050.0, 512);
    sine->setAttribute (SineSynth::OctaveTranspose, 4.0f, dispatch::dontDispatch);

    // Note 127 is about 12544 Hz, and four octaves up it would be about 200700 Hz. Half the sample
    // rate is 11025 Hz, so the voice has to hold its frequency just below that.
    const auto out = renderSamples (*sine, 8192, { noteOn (127, 0, 1) });
    const double f = measureFrequency (out.data(), 8192, 22050.0);

    EXPECT_GT (f, 10000.0);
    EXPECT_LT (f, 11025.0);
}

TEST_F (SineSynthTest, LongNotesKeepTheirWave)
{
    // The note comes first, because starting it sets the phase; an uptime set before would be
    // lost.
    renderSamples (*sine, 512, { noteOn (69, 0, 1) });

    // Hours into a note the phase is far beyond any 32-bit table index.
    sine->getVoiceAt (0)->setUptime (1.0e11);

    // At 18.77 table positions per sample, 1e11 positions are about 5.3e9 samples, some 31 hours,
    // and far above the 2^31 that a signed 32-bit integer can reach.
    const auto out = renderSamples (*sine, 8192);
    EXPECT_NEAR (measureFrequency (out.data(), 8192, 48000.0), 440.0, 0.1);
    EXPECT_NEAR (peakOf (out, 0, out.size()), 1.0f, 1.0e-3f);
}

TEST_F (SineSynthTest, StartOffsetStartsThePhase)
{
    auto e = noteOn (69, 0, 1);
    e.setStartOffset (512);   // a quarter of the table: the cosine

    const auto out = renderSamples (*sine, 64, { e });
    // Without the offset the first sample would be the sine of 0, that is 0.
    EXPECT_NEAR (out[0], 1.0f, 1.0e-6f);
}

TEST_F (SineSynthTest, AVoiceStartedWithinABlockReadsItsOwnPitchModulation)
{
    // An envelope in the pitch chain sweeps each voice from its own start: a note that starts
    // later in a block plays the same wave from its start as one at the block's start.
    auto* pitch = sine->getPitchChain();
    // The envelope is made by the chain's own factory, from the index of its type name.
    auto* factory = pitch->getFactoryType();
    auto* sweep = factory->createProcessor (factory->getProcessorTypeIndex ("SimpleEnvelope"), "Sweep");
    ASSERT_NE (sweep, nullptr);
    pitch->getHandler()->add (sweep, nullptr);
    sweep->setAttribute (SimpleEnvelope::Attack, 30.0f, dispatch::dontDispatch);
    ASSERT_NE (dynamic_cast<Modulation*> (sweep), nullptr);
    dynamic_cast<Modulation*> (sweep)->setIntensity (1.0f);
    // Prepared again so that the envelope just added knows the sample rate and the block size.
    prepare (*sine);

    // Renders eight blocks with one note-on at the given sample and returns the left channel. The
    // note is then released and four more blocks are rendered, so that the next call starts from
    // rest.
    auto play = [this] (int onAt)
    {
        std::vector<float> result;

        for (int done = 0; done < 8 * blockSize; done += blockSize)
        {
            std::vector<KobuEvent> events;

            // The event's position counts from the start of its own block, so the note goes into
            // the block that contains onAt. With blocks of 512, 1000 would be sample 488 of the
            // second block.
            if (onAt >= done && onAt < done + blockSize)
                events.push_back (noteOn (81, onAt - done, nextId));

            auto out = render (*sine, events);
            result.insert (result.end(), out.getReadPointer (0), out.getReadPointer (0) + blockSize);
        }

        render (*sine, { noteOff (81, 0, nextId++) });
        renderSamples (*sine, 4 * blockSize);
        return result;
    };

    const auto reference = play (0);

    // The sweep is heard: at its end the note plays above its own 880 Hz.
    const int tail = 2048;
    // The attack of 30 ms is 1440 samples long. If the envelope did nothing, the comparisons below
    // would pass without testing any modulation.
    EXPECT_GT (measureFrequency (reference.data() + reference.size() - tail, tail, 48000.0), 1000.0);

    for (int onAt : { 96, 304, 1000 })
    {
        const auto shifted = play (onAt);
        float worst = 0.0f;

        // The shifted note has onAt fewer samples before the render ends, so the last onAt samples
        // of the reference are not compared.
        for (int k = 0; k + onAt < (int) shifted.size(); ++k)
            worst = juce::jmax (worst, std::abs (shifted[(size_t) (k + onAt)] - reference[(size_t) k]));

        EXPECT_LT (worst, 1.0e-3f) << "note on at " << onAt;
    }
}

TEST_F (SineSynthTest, PitchFadeGlidesTheFrequency)
{
    renderSamples (*sine, 2048, { noteOn (69, 0, 1) });

    KobuEvent fade (KobuEvent::Type::PitchFade, 1, 0, 0);
    // The fade finds its note by the event id, here that of the note-on above.
    fade.setEventId (1);
    fade.setCoarseDetune (12);
    fade.setFadeTime (0);

    // 12 semitones with a fade time of 0 put the sounding note an octave up at once.
    const auto up = renderSamples (*sine, 8192, { fade });
    EXPECT_NEAR (measureFrequency (up.data(), 8192, 48000.0), 880.0, 0.2);

    // A fade over 100 ms back down passes through the frequencies in between.
    fade.setCoarseDetune (0);
    // The detune is a target and not a step: 0 leads back to the note's own 440 Hz.
    fade.setFadeTime (100);

    // 100 ms at 48 kHz are 4800 samples, exactly the fade. Its first and last quarter are
    // measured, and both must lie strictly between the two end frequencies.
    const auto gliding = renderSamples (*sine, 4800, { fade });
    const double early = measureFrequency (gliding.data(), 1200, 48000.0);
    const double late = measureFrequency (gliding.data() + 3600, 1200, 48000.0);
    EXPECT_GT (early, late);
    EXPECT_LT (early, 880.0);
    EXPECT_GT (late, 440.0);

    const auto settled = renderSamples (*sine, 8192);
    EXPECT_NEAR (measureFrequency (settled.data(), 8192, 48000.0), 440.0, 0.2);
}

TEST_F (SineSynthTest, SineTableIsSharedWhileVoicesExist)
{
    auto* first = dynamic_cast<SineSynthVoice*> (sine->getVoiceAt (0));
    SineSynth other (&mc, "Other", 2);
    auto* second = dynamic_cast<SineSynthVoice*> (other.getVoiceAt (1));

    ASSERT_NE (first, nullptr);
    // The same pointer, although the voices belong to different generators and have different
    // indices.
    EXPECT_EQ (first->getSineTable(), second->getSineTable());
    // The peak at 512 and the zero at 1024 are a quarter and half a cycle of a table with 2048
    // values per cycle.
    EXPECT_NEAR (first->getSineTable()[512], 1.0f, 1.0e-6f);
    EXPECT_NEAR (first->getSineTable()[1024], 0.0f, 1.0e-6f);
}

//==============================================================================
TEST_F (SynthTest, NoiseIsUniformBetweenMinusOneAndOne)
{
    NoiseSynth noise (&mc, "Noise", 4);
    noise.addDefaultEnvelope();
    noise.setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
    prepare (noise);
    setDefaultEnvelope (noise, 0.0f, 0.0f);

    const auto out = renderSamples (noise, 48000, { noteOn (60, 0, 1) });

    double sum = 0.0, sumOfSquares = 0.0;
    int numBelowMinusHalf = 0;

    for (const float x : out)
    {
        ASSERT_LE (std::abs (x), 1.0f);
        sum += x;
        sumOfSquares += (double) x * (double) x;
        numBelowMinusHalf += x < -0.5f ? 1 : 0;
    }

    // Uniform values between -1 and 1 have a mean of 0, a mean square of 1/3 and a quarter of
    // their number below -0.5. Over 48000 values the mean strays by about 0.0026, so a tolerance
    // of 0.02 leaves ample room for chance.
    EXPECT_NEAR (sum / (double) out.size(), 0.0, 0.02);
    EXPECT_NEAR (sumOfSquares / (double) out.size(), 1.0 / 3.0, 0.02);
    EXPECT_NEAR ((double) numBelowMinusHalf / (double) out.size(), 0.25, 0.02);

    // The right channel is a copy of the left.
    auto block = render (noise);
    // The note is still held, so this compares noise and not silence.
    EXPECT_EQ (block.getSample (0, 7), block.getSample (1, 7));
}

TEST_F (SynthTest, NoiseVoicesDrawFromOneSharedSequence)
{
    NoiseSynth a (&mc, "A", 2);
    NoiseSynth b (&mc, "B", 2);

    for (auto* synth : { &a, &b })
    {
        synth->addDefaultEnvelope();
        synth->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        prepare (*synth, 48000.0, 64);
        setDefaultEnvelope (*synth, 0.0f, 0.0f);
    }

    // Two voices of two generators take consecutive values of the one sequence: their blocks
    // never repeat each other.
    auto outA = render (a, { noteOn (60, 0, 1) });
    auto outB = render (b, { noteOn (60, 0, 1) });

    int numEqual = 0;

    // Two generators that each ran the same sequence from its start would agree at all 64 samples.
    // Independent values hardly ever do, and fewer than four chance matches are let through.
    for (int i = 0; i < 64; ++i)
        numEqual += outA.getSample (0, i) == outB.getSample (0, i) ? 1 : 0;

    EXPECT_LT (numEqual, 4);
}

TEST_F (SynthTest, TheSilentGeneratorsChannelCountReachesItsVoicesAndItsEffects)
{
    SilentSynth silent (&mc, "Silent", 2);
    auto* gain = new GainEffect (&mc, "Gain");
    silent.getEffectChain()->getHandler()->add (gain, nullptr);
    prepare (silent, 48000.0, 64);

    EXPECT_TRUE (silent.getGainChain()->isBypassed());
    EXPECT_TRUE (silent.getPitchChain()->isBypassed());

    // A single call on the generator's matrix; the voices' buffers, the internal buffer and both
    // sides of the effect's matrix have to follow without being prepared again.
    silent.getMatrix().setNumSourceChannels (4);

    for (int i = 0; i < silent.getNumVoices(); ++i)
        EXPECT_EQ (silent.getVoiceAt (i)->getVoiceBuffer().getNumChannels(), 4) << i;

    EXPECT_EQ (silent.getInternalBuffer().getNumChannels(), 4);
    EXPECT_EQ (gain->getMatrix().getNumSourceChannels(), 4);
    EXPECT_EQ (gain->getMatrix().getNumDestinationChannels(), 4);
}

TEST_F (SynthTest, ASilentVoiceEndsAtItsFirstReleaseCheckUnlessAVoiceEffectsTailKeepsIt)
{
    SilentSynth silent (&mc, "Silent", 2);
    prepare (silent, 48000.0, 64);

    // Its one sound lets every note start a voice.
    auto* sound = dynamic_cast<ModulatorSynthSound*> (silent.getSound (0).get());
    ASSERT_NE (sound, nullptr);
    // The ends of the ranges stand for what lies between them: the lowest and highest note, the
    // last MIDI channel and velocity 0.
    EXPECT_TRUE (sound->appliesToNote (0) && sound->appliesToNote (127));
    EXPECT_TRUE (sound->appliesToChannel (16) && sound->appliesToVelocity (0));

    // The note starts a voice; nothing tails it, so the release check after its first span
    // frees it (a silent voice has no envelope that would keep it).
    render (silent, { noteOn (60, 0, 1) });
    EXPECT_EQ (silent.getNumActiveVoices(), 0);

    // A voice effect whose tail rings keeps the voice, also after its note-off; once the tail
    // is over the next release check frees it.
    auto* filter = new HarmonicFilter (&mc, "Filter", 2);
    silent.getEffectChain()->getHandler()->add (filter, nullptr);
    prepare (silent, 48000.0, 64);
    // The tail is switched by hand, so no signal has to ring out for the test.
    filter->setTailActive (true);

    render (silent, { noteOn (61, 0, 2) });
    EXPECT_EQ (silent.getNumActiveVoices(), 1);

    render (silent, { noteOff (61, 0, 2) });
    // The note-off alone does not free the voice while the tail is active.
    EXPECT_EQ (silent.getNumActiveVoices(), 1);

    filter->setTailActive (false);
    // Switching the tail off frees nothing by itself: the release check runs while a block is
    // rendered.
    render (silent);
    EXPECT_EQ (silent.getNumActiveVoices(), 0);

    // A bypassed one does not.
    filter->setTailActive (true);
    // The tail is still reported as active, so it is the bypass that decides here.
    filter->setBypassed (true);
    render (silent, { noteOn (62, 0, 3) });
    EXPECT_EQ (silent.getNumActiveVoices(), 0);
}

TEST_F (SynthTest, ASilentVoiceClearsWhatWasWrittenIntoItsBufferOnlyOverTheRenderedSpan)
{
    SilentSynth silent (&mc, "Silent", 2);
    prepare (silent, 48000.0, 64);

    // The voice is called directly, without a note or the generator's render, so that the test
    // chooses the span.
    auto* voice = silent.getVoiceAt (0);
    auto& b = voice->getVoiceBuffer();
    const auto length = b.getNumSamples();
    const auto half = length / 2;
    // Keeps half - 1 a valid index in the checks below.
    ASSERT_GT (half, 0);

    // Taking a write pointer also removes the JUCE buffer's cleared mark, so the buffer starts out
    // full of ones and not marked as clear.
    for (int c = 0; c < b.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, length);

    // Half the buffer: that half is cleared, the rest is left, and the buffer is not marked
    // clear, so that the next call clears again.
    voice->calculateBlock (0, half);

    // The samples on both sides of the border are read: half - 1 is the last one cleared and half
    // the first one kept. Reading with getSample leaves the cleared mark as it is.
    for (int c = 0; c < b.getNumChannels(); ++c)
    {
        EXPECT_EQ (b.getSample (c, 0), 0.0f);
        EXPECT_EQ (b.getSample (c, half - 1), 0.0f);
        EXPECT_EQ (b.getSample (c, half), 1.0f);
    }

    EXPECT_FALSE (b.hasBeenCleared());

    voice->calculateBlock (half, length - half);
    EXPECT_EQ (b.getSample (0, half), 0.0f);
    // By now the whole buffer is zero, yet it is not marked: two partial spans do not add up to a
    // full one.
    EXPECT_FALSE (b.hasBeenCleared());

    // The whole buffer at once marks it clear.
    voice->calculateBlock (0, length);
    EXPECT_TRUE (b.hasBeenCleared());
    EXPECT_EQ (juce::FloatVectorOperations::findMaximum (b.getReadPointer (b.getNumChannels() - 1), length), 0.0f);
}

} // namespace kobu::test
