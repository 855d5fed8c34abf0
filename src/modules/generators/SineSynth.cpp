/*
 * Plays a sine by stepping through a shared single-cycle table, and converts the tuning attributes
 * into the frequency ratio that the voices use. A tuning change stores an atomic and pushes a new
 * ratio into the voices; startNote() turns that ratio into a table increment, and calculateBlock()
 * advances the phase by it. Saturation takes another path: the voices read the amount for each
 * span, while a separately stored shaper factor feeds the waveform display.
 */
#include "modules/generators/SineSynth.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/dsp/SharedSineTable.h"

#include <cmath>

namespace kobu
{

// The voices scale their increment by tableSize and mask their index with tableSize - 1, so a
// table of another length would be read at the wrong pitch or past its end.
static_assert (SineSynthVoice::tableSize == SharedSineTable::size, "the voices read the shared sine table");

namespace sineSynthHelpers
{
    /** The shaper: (1 + k) x / (1 + k |x|). */
    inline float shape (float x, float k) noexcept
    {
        // For k of 0 or more, full scale stays full scale: 1 maps to 1 and -1 to -1. Values
        // between are lifted: with k = 2, an x of 0.5 becomes 1.5 / 2 = 0.75. k = 0 returns x
        // unchanged.
        return (1.0f + k) * x / (1.0f + k * std::abs (x));
    }

    // The order must match SpecialParameters, because storing and restoring find an id by
    // subtracting OctaveTranspose from the attribute index.
    const juce::Identifier attributeIds[] = { "OctaveTranspose", "SemiTones", "UseFreqRatio",
                                              "CoarseFreqRatio", "FineFreqRatio", "SaturationAmount" };
} // namespace sineSynthHelpers

//==============================================================================
SineSynthVoice::SineSynthVoice (SineSynth* ownerSynth)
    : ModulatorSynthVoice (ownerSynth),
      sineOwner (*ownerSynth)
{
    sineTable = SharedSineTable::acquire();
    voiceBuffer.setSize (2, 0);
}

SineSynthVoice::~SineSynthVoice()
{
    // The table belongs to SharedSineTable, so the voice drops its pointer and does not delete it.
    // This release() pairs with the one acquire() in the constructor.
    sineTable = nullptr;
    SharedSineTable::release();
}

void SineSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheelPosition);

    voiceUptime = (double) getCurrentEvent().getStartOffset();

    // Equal temperament around note 69 at 440 Hz: note 81 without transposition gives exp2 (1) *
    // 440 = 880 Hz.
    const double frequency = std::exp2 ((double) (midiNoteNumber + getTransposeAmount() - 69) / 12.0) * 440.0;
    const double globalPitchFactor = sineOwner.getMainController()->getGlobalPitchFactor();

    // The increment is in table entries per output sample. 440 Hz at 44100 Hz, with both factors
    // at 1, gives 440 / 44100 * 2048, about 20.43.
    uptimeDelta = frequency / getSampleRate() * (double) tableSize * getPitchRatio() * globalPitchFactor;

    // Below half the sample rate: half the table per sample would be the Nyquist frequency.
    uptimeDelta = juce::jmin (uptimeDelta, (double) tableSize * 0.499);
}

void SineSynthVoice::calculateBlock (int startSample, int numSamples)
{
    // The mask works as a modulo because tableSize is a power of two: 2048 & 2047 is 0, so the
    // last entry interpolates towards the first.
    constexpr int64_t tableMask = tableSize - 1;

    const float* pitchValues = getPitchValues();
    float* out = voiceBuffer.getWritePointer (0, startSample);

    double phase = voiceUptime;
    const double delta = uptimeDelta;

    // The phase is never wrapped; only the table index is. A 64-bit index keeps long notes in
    // range.
    const auto read = [table = sineTable] (double p) noexcept
    {
        const auto index = (int64_t) p;
        const auto fraction = (float) (p - (double) index);

        const float a = table[index & tableMask];
        const float b = table[(index + 1) & tableMask];
        return (1.0f - fraction) * a + fraction * b;
    };

    if (pitchValues != nullptr)
    {
        // The pitch values are indexed from the block's start, so the pointer moves to the span to
        // let n count from 0.
        const float* pitch = pitchValues + startSample;

        for (int n = 0; n < numSamples; ++n)
        {
            out[n] = read (phase);
            phase += delta * (double) pitch[n];
        }
    }
    else
    {
        for (int n = 0; n < numSamples; ++n)
        {
            out[n] = read (phase);
            phase += delta;
        }
    }

    // Written back so that the next span continues at this phase without a jump.
    voiceUptime = phase;

    // Loaded once, so one amount shapes the whole span even if the attribute changes meanwhile. At
    // 0 the shaper would return its input, so the loop is skipped.
    if (float amount = sineOwner.getSaturationAmount(); amount != 0.0f)
    {
        // An amount of exactly 1 would divide by zero below; 0.99 gives k = 1.98 / 0.01 = 198.
        if (amount == 1.0f)
            amount = 0.99f;

        const float k = 2.0f * amount / (1.0f - amount);

        for (int n = 0; n < numSamples; ++n)
            out[n] = sineSynthHelpers::shape (out[n], k);
    }

    // The gain follows the shaper, so gain modulation changes the level and not the amount of
    // distortion.
    applyGainModulation (startSample, numSamples, 1);
    finishMonoSpan (startSample, numSamples);
}

//==============================================================================
SineSynth::Documentation::Documentation()
{
    name = "Sine Wave Generator";
    description = "A simple and lightweight sine wave generator. It can be used to drive a FM Synthesiser, or stacked together for Additive Synthesis or used as simple enhancement of another sound.\n"
                  "It has two operating modes for the pitch definition :\n"
                  "\n"
                  "- **Musical**: in octaves / semitones.\n"
                  "- **Harmonics**: as harmonics compared to the root frequency.Use this mode for additive synthesis(it will allow to define the harmonic structure of the resulting sound more clearly.)\n"
                  "\n"
                  "> It also has a internal Wave - Shaper effect, that allows to quickly add some harmonics to dirten up the sound.\n";

    auto add = [this] (int index, const char* id, const char* displayName, const char* text)
    {
        attributes.add ({ index, juce::Identifier (id), displayName, text, {} });
    };

    // The id strings repeat those in attributeIds, so a renamed attribute has to be changed in
    // both places.
    add (OctaveTranspose, "OctaveTranspose", "Octave Transpose", "If the mode is set to Musical, this defines the coarse frequency.");
    add (SemiTones, "SemiTones", "Semitones", "If the mode is set to Musical, this defines the fine frequency in semitones.");
    add (UseFreqRatio, "UseFreqRatio", "Use Frequency Ratio", "Toggles between the two modes for the pitch definition.");
    add (CoarseFreqRatio, "CoarseFreqRatio", "Coarse Ratio", "If the mode is set to Harmonics, this defines the harmonic index(1 being the root frequency).");
    add (FineFreqRatio, "FineFreqRatio", "Fine Ratio", "If the mode is set to Harmonics, this defines the fine frequency(as factor).");
    add (SaturationAmount, "SaturationAmount", "Saturation", "The saturation amount for the internal wave shaper.Use this to quickly add some harmonics.");
}

//==============================================================================
SineSynth::SineSynth (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    finaliseModChains();

    for (const auto& attributeId : sineSynthHelpers::attributeIds)
        addAttributeIds ({ attributeId });

    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new SineSynthVoice (this));

    addModulatorSynthSound (new SineWaveSound());

    // Going through the setter also computes the display's shaper factor and flags a first display
    // update.
    setInternalAttribute (SaturationAmount, 0.0f);
}

SineSynth::~SineSynth() = default;

ProcessorDocumentation* SineSynth::createDocumentation() const
{
    return new Documentation();
}

//==============================================================================
juce::ValueTree SineSynth::storeAsValueTree() const
{
    auto v = ModulatorSynth::storeAsValueTree();

    for (int i = OctaveTranspose; i < numSineSynthParameters; ++i)
        v.setProperty (sineSynthHelpers::attributeIds[i - OctaveTranspose], (double) getAttribute (i), nullptr);

    return v;
}

void SineSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);

    // A property that the tree lacks is restored as 0, whichever attribute it belongs to.
    for (int i = OctaveTranspose; i < numSineSynthParameters; ++i)
        setInternalAttribute (i, (float) (double) v.getProperty (sineSynthHelpers::attributeIds[i - OctaveTranspose], 0.0));
}

float SineSynth::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case OctaveTranspose:   return (float) octaveTranspose.load();
        case SemiTones:         return (float) semiTones.load();
        case UseFreqRatio:      return useFreqRatio.load() ? 1.0f : 0.0f;
        case CoarseFreqRatio:   return coarseFreqRatio.load();
        case FineFreqRatio:     return fineFreqRatio.load();
        case SaturationAmount:  return saturationAmount.load();
        default:                return -1.0f;
    }
}

float SineSynth::getDefaultValue (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    switch (index)
    {
        case OctaveTranspose:
        case SemiTones:
        case UseFreqRatio:
        case FineFreqRatio:
        case SaturationAmount:  return 0.0f;
        case CoarseFreqRatio:   return 1.0f;
        default:                return -1.0f;
    }
}

void SineSynth::setInternalAttribute (int index, float newValue)
{
    triggerWaveformUpdate();

    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::setInternalAttribute (index, newValue);
        return;
    }

    switch (index)
    {
        // The cast truncates towards zero: 2.9 is stored as 2 and -0.5 as 0.
        case OctaveTranspose:   octaveTranspose.store ((int) newValue); break;
        case SemiTones:         semiTones.store ((int) newValue); break;
        case UseFreqRatio:      useFreqRatio.store (newValue > 0.5f); break;
        case CoarseFreqRatio:   coarseFreqRatio.store (newValue); break;
        case FineFreqRatio:     fineFreqRatio.store (newValue); break;

        case SaturationAmount:
        {
            // The display reads the factor on the message thread while attributes are set on any.
            saturationAmount.store (newValue);
            // The cap keeps the divisor above zero: an amount of 1 becomes 0.999 and gives a
            // factor of about 1998.
            const auto amount = juce::jmin (newValue, 0.999f);
            displayShaperFactor.store (2.0f * amount / (1.0f - amount));
            // Set after the factor, so a display that sees the flag also finds the new factor.
            displayUpdatePending.store (true);
            // Saturation is no part of the pitch ratio, so the refresh below is skipped.
            return;
        }

        default:
            break;
    }

    refreshPitchRatio();
}

double SineSynth::getPitchRatio() const noexcept
{
    if (useFreqRatio.load())
    {
        const double coarse = (double) coarseFreqRatio.load();
        const double fine = (double) fineFreqRatio.load();
        // Harmonics mode: from 1 upwards the coarse value is the harmonic itself, so 3 with a fine
        // value of 0.5 gives 3.5. Below 1, each step down halves the ratio: coarse 0 gives exp2
        // (-1) = 0.5 and coarse -1 gives 0.25, with the fine value added on top.
        const double e = coarse - 1.0;

        if (e == 0.0)
            return fine + 1.0;

        if (e > 0.0)
            return coarse + fine;

        return fine + std::exp2 (e);
    }

    // Musical mode adds both controls up in octaves: 7 semitones with -1 octave give exp2 (7 / 12
    // - 1), about 0.749.
    return std::exp2 ((double) semiTones.load() / 12.0 + (double) octaveTranspose.load());
}

void SineSynth::refreshPitchRatio()
{
    const double ratio = getPitchRatio();

    // The ratio is an atomic of each voice, so no voice lock is needed; a playing voice keeps
    // its increment until its next note.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = dynamic_cast<SineSynthVoice*> (getVoiceAt (i)))
            v->setPitchRatio (ratio);
}

// Recomputes the member table on each call and hands out a pointer to it, so the values that a
// caller holds are overwritten by the next call.
void SineSynth::getWaveformTableValues (int, const float** tableValues, int& numValues, float& normalizeValue)
{
    const auto factor = displayShaperFactor.load();

    for (int i = 0; i < displayTableSize; ++i)
    {
        // Steps of pi / 64 spread one full cycle over the 128 entries, with the positive peak at
        // entry 32.
        const float s = std::sin ((float) i * juce::MathConstants<float>::pi / 64.0f);
        displayTable[i] = sineSynthHelpers::shape (s, factor);
    }

    *tableValues = displayTable;
    numValues = displayTableSize;
    normalizeValue = 1.0f;
}

} // namespace kobu
