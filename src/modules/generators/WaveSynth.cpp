/*
 * Renders one or two oscillators per voice, each into its own channel of the voice buffer, then
 * mixes and pans the pair into stereo. Attribute setters store atomics: tuning is folded into a
 * ratio per oscillator that a voice applies at its next note, while waveform, pulse width, pan,
 * mix and hard sync are read for each span and so reach sounding notes too. Two further modulation
 * chains act on the mix and on the pitch of oscillator 2. A span runs in a fixed order:
 * oscillators, gain, mix and pan, then the polyphonic effects.
 */
#include "modules/generators/WaveSynth.h"

#include "frontend/controller/MainController.h"
#include "modules/modulators/LfoModulator.h"

#include <cmath>

namespace kobu
{

namespace waveSynthHelpers
{
    /** The attribute ids from index 4 on, in index order. */
    const juce::Identifier attributeIds[] = { "OctaveTranspose1", "WaveForm1", "Detune1", "Pan1",
                                              "OctaveTranspose2", "WaveForm2", "Detune2", "Pan2",
                                              "Mix", "EnableSecondOscillator", "PulseWidth1", "PulseWidth2",
                                              "HardSync", "SemiTones1", "SemiTones2" };

    /** The order in which the stored tree holds them. */
    const int storedOrder[] = { WaveSynth::OctaveTranspose1, WaveSynth::SemiTones1, WaveSynth::OctaveTranspose2,
                                WaveSynth::SemiTones2, WaveSynth::Detune1, WaveSynth::Detune2, WaveSynth::WaveForm1,
                                WaveSynth::WaveForm2, WaveSynth::Pan1, WaveSynth::Pan2, WaveSynth::Mix,
                                WaveSynth::EnableSecondOscillator, WaveSynth::PulseWidth1, WaveSynth::PulseWidth2,
                                WaveSynth::HardSync };

    // Accepts only indices from OctaveTranspose1 on; an index of the base class would give a
    // negative array position.
    const juce::Identifier& getId (int index)
    {
        return attributeIds[index - WaveSynth::OctaveTranspose1];
    }

    // Rounding down keeps the result in the range from 0 up to 1 for negative input too: -0.25
    // becomes 0.75.
    inline double fraction (double x) noexcept       { return x - std::floor (x); }
} // namespace waveSynthHelpers

//==============================================================================
WaveSynthVoice::WaveSynthVoice (WaveSynth* ownerSynth)
    : ModulatorSynthVoice (ownerSynth),
      waveOwner (*ownerSynth)
{
    // Two channels are required, as calculateBlock() renders oscillator 1 into channel 0 and
    // oscillator 2 into channel 1.
    voiceBuffer.setSize (2, 0);

    for (auto& o : oscillators)
        o.setMode (PolyBLEP::Sawtooth);
}

void WaveSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheelPosition);

    // The pitch chain and the event's pitch factor reach the oscillators through the uptime
    // delta that the generator computes per span from this base of 1.
    voiceUptime = 0.0;
    uptimeDelta = 1.0;

    const double frequency = 440.0 * std::exp2 ((double) (midiNoteNumber + getTransposeAmount() - 69) / 12.0)
                             * waveOwner.getMainController()->getGlobalPitchFactor();

    // Read once per note: a sounding note keeps its number of oscillators when the attribute
    // changes. The rendering and the mix stage both go by this flag, so they agree for the whole
    // note.
    secondOscillatorActive = waveOwner.getAttribute (WaveSynth::EnableSecondOscillator) > 0.5f;

    const auto offset = (double) getCurrentEvent().getStartOffset();

    for (int i = 0; i < (secondOscillatorActive ? 2 : 1); ++i)
    {
        auto& o = oscillators[i];
        // The base increment is in cycles per sample: 441 Hz at 44100 Hz gives 0.01. Pitch
        // modulation is left out here and multiplied in while rendering.
        o.setBaseIncrement (getPitchRatio (i) * frequency / o.getSampleRate());

        const auto increment = o.getBaseIncrement();
        o.setPhase (increment > 0.0 ? waveSynthHelpers::fraction (offset / o.getSampleRate() / increment) : 0.0);
    }
}

void WaveSynthVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // startNote() divides by the oscillators' own sample rate, so they have to be told about a new
    // one as well as the base class.
    for (auto& o : oscillators)
        o.changeSampleRate (sampleRate);

    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);
}

void WaveSynthVoice::calculateBlock (int startSample, int numSamples)
{
    auto& osc1 = oscillators[0];
    auto& osc2 = oscillators[1];

    // Set for each span, so a new waveform or pulse width is also heard in notes that are already
    // playing.
    for (int i = 0; i < 2; ++i)
    {
        oscillators[i].setMode (waveOwner.getOscillatorMode (i));
        oscillators[i].setPulseWidth (waveOwner.getPulseWidth (i));
    }

    auto& chains = waveOwner.getModulationChains();
    auto& osc2PitchRecord = chains[WaveSynth::osc2PitchRecord];

    // Both value arrays are indexed from the block's start; the span starts at startSample.
    const float* pitchValues = getPitchValues();
    const float* osc2Pitch = osc2PitchRecord.getValues();
    // Stands in for the array when getValues() returns null, in which case one factor holds for
    // the whole span.
    const double osc2Constant = (double) osc2PitchRecord.constantValue;
    const double voicePitch = uptimeDelta;

    if (pitchValues != nullptr)
        pitchValues += startSample;

    if (osc2Pitch != nullptr)
        osc2Pitch += startSample;

    float* left = voiceBuffer.getWritePointer (0, startSample);
    float* right = voiceBuffer.getWritePointer (1, startSample);

    const bool sync = waveOwner.isHardSyncEnabled();
    // These products serve the hard sync loop only; render() receives the voice pitch and the
    // pitch values as separate arguments.
    const double base1 = osc1.getBaseIncrement() * voicePitch;
    const double base2 = osc2.getBaseIncrement() * voicePitch;

    if (! secondOscillatorActive || ! sync)
    {
        // Without hard sync the oscillators run apart: one block each, the shape chosen once.
        osc1.render (left, numSamples, voicePitch, pitchValues);

        // With a single oscillator both channels carry the same signal, and the mix and pan stage
        // further down is skipped.
        if (secondOscillatorActive)
            osc2.render (right, numSamples, voicePitch, pitchValues, osc2Pitch, osc2Constant);
        else
            juce::FloatVectorOperations::copy (right, left, numSamples);
    }
    else
    {
        // Hard sync: oscillator 2 restarts whenever oscillator 1 wraps.
        for (int i = 0; i < numSamples; ++i)
        {
            // Both oscillators follow the voice's pitch; oscillator 2 is multiplied by its own
            // modulation on top of that.
            const double p = pitchValues != nullptr ? (double) pitchValues[i] : 1.0;
            osc1.setCurrentIncrement (base1 * p);
            osc2.setCurrentIncrement (base2 * p * (osc2Pitch != nullptr ? (double) osc2Pitch[i] : osc2Constant));

            left[i] = osc1.getSample();
            right[i] = osc2.getSample();

            // Oscillator 2 advances before a possible reset, so it starts its next sample at phase
            // 0 exactly. In the reverse order it would already be one increment into the new
            // cycle.
            osc2.advance();

            if (osc1.advance())
                osc2.setPhase (0.0);
        }
    }

    // The oscillators keep their own phases, so this count does not shape the waveform.
    voiceUptime += voicePitch * (double) numSamples;

    applyGainModulation (startSample, numSamples);

    if (secondOscillatorActive)
    {
        auto& mixRecord = chains[WaveSynth::mixRecord];
        const float* mixValues = mixRecord.getValues();

        float l1, r1, l2, r2;
        // The pan is fetched once per span, and both oscillators get their own pair of gains.
        WaveSynth::getPanGains (waveOwner.getPan (0), l1, r1);
        WaveSynth::getPanGains (waveOwner.getPan (1), l2, r2);

        if (mixValues != nullptr)
        {
            mixValues += startSample;

            for (int i = 0; i < numSamples; ++i)
            {
                // The channels are both input and output here, so a and b are taken before either
                // is overwritten. With a mix of 0.25 and both pans at the centre, each side
                // becomes 0.75 of oscillator 1 plus 0.25 of oscillator 2.
                const float a = left[i] * (1.0f - mixValues[i]);
                const float b = right[i] * mixValues[i];
                left[i] = a * l1 + b * l2;
                right[i] = a * r1 + b * r2;
            }
        }
        else
        {
            auto* mixChain = mixRecord.getChain();
            // The mix attribute is handed to the chain as its initial value, so the constant of an
            // active chain is used alone and not multiplied by the attribute. With no chain, a
            // bypassed one or no active modulators, the attribute itself is the mix.
            const bool chainActive = mixChain != nullptr && ! mixChain->isBypassed() && mixChain->hasActiveModulators().load();
            const float m = chainActive ? mixRecord.constantValue : waveOwner.getMixValue();

            for (int i = 0; i < numSamples; ++i)
            {
                const float a = left[i] * (1.0f - m);
                const float b = right[i] * m;
                left[i] = a * l1 + b * l2;
                right[i] = a * r1 + b * r2;
            }
        }
    }

    // Comes last, so the effects process the finished stereo signal; before the mix, the two
    // channels would still be separate oscillators.
    renderPolyphonicEffects (startSample, numSamples);
}

//==============================================================================
WaveSynth::WaveSynth (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    // The displays show the shared LFO tables (0 ... 1) as a wave around the centre line.
    valueMapper = [] (float v) { return 2.0f * v - 1.0f; };

    // Both chains are declared ahead of finaliseModChains(), and the lines after it look them up
    // by their record index.
    modChains.addDeclaration (this, "Mix Modulation", ModulatorChainList::Kind::Normal, Modulation::Combined);
    modChains.addDeclaration (this, "Osc2 Pitch Modulation", ModulatorChainList::Kind::Normal, Modulation::Pitch);
    finaliseModChains();

    // The voices read both chains sample by sample.
    modChains[mixRecord].expandToAudioRate = true;
    modChains[osc2PitchRecord].expandToAudioRate = true;
    modChains.getChain (mixRecord)->setColour (juce::Colour (0xff4d54b3));

    for (const auto& attributeId : waveSynthHelpers::attributeIds)
        addAttributeIds ({ attributeId });

    LfoModulator::getSharedTable (LfoModulator::Sine);   // builds the shared display tables
    addEditorStateId ("MixChainShown");

    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new WaveSynthVoice (this));

    addModulatorSynthSound (new WaveSound());

    // Runs after the voices have been added, because the tuning setters write their ratio into the
    // voices that exist at that moment. Using the setter also passes the default mix on to its
    // chain. The four excluded attributes keep the values they have from construction.
    for (int i = OctaveTranspose1; i < numWaveSynthParameters; ++i)
        if (i != WaveForm1 && i != WaveForm2 && i != HardSync && i != EnableSecondOscillator)
            setInternalAttribute (i, getDefaultValue (i));
}

WaveSynth::~WaveSynth() = default;

//==============================================================================
Processor* WaveSynth::getChildProcessor (int index)
{
    // The two additional chains answer to their own child indices; any other index is left to the
    // base class.
    if (index == MixModulation)
        return modChains.getChain (mixRecord);

    if (index == Osc2PitchModulation)
        return modChains.getChain (osc2PitchRecord);

    return ModulatorSynth::getChildProcessor (index);
}

const Processor* WaveSynth::getChildProcessor (int index) const
{
    return const_cast<WaveSynth*> (this)->getChildProcessor (index);
}

ModulationDisplayValue::QueryFunction::Ptr WaveSynth::getModulationQueryFunction (int attributeIndex) const
{
    // The mix is the one attribute with a modulation display, so callers get null for the rest.
    if (attributeIndex == Mix)
        return new ModulatorChain::GetModulationOutput<MixModulation>();

    return nullptr;
}

//==============================================================================
juce::ValueTree WaveSynth::storeAsValueTree() const
{
    auto v = ModulatorSynth::storeAsValueTree();

    // The order decides only how the properties are laid out in the tree; each name is still
    // looked up by its attribute index.
    for (const int index : waveSynthHelpers::storedOrder)
        v.setProperty (waveSynthHelpers::getId (index), (double) getAttribute (index), nullptr);

    return v;
}

void WaveSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);

    // A property that the tree lacks is restored as 0, whichever attribute it belongs to.
    for (const int index : waveSynthHelpers::storedOrder)
        setInternalAttribute (index, (float) (double) v.getProperty (waveSynthHelpers::getId (index), 0.0));
}

float WaveSynth::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case OctaveTranspose1:          return (float) octaveTranspose[0].load();
        case OctaveTranspose2:          return (float) octaveTranspose[1].load();
        case SemiTones1:                return (float) semiTones[0].load();
        case SemiTones2:                return (float) semiTones[1].load();
        case WaveForm1:                 return (float) waveForm[0].load();
        case WaveForm2:                 return (float) waveForm[1].load();
        case Detune1:                   return detune[0].load();
        case Detune2:                   return detune[1].load();
        case Pan1:                      return pan[0].load();
        case Pan2:                      return pan[1].load();
        case Mix:                       return mix.load();
        case EnableSecondOscillator:    return enableSecondOscillator.load() ? 1.0f : 0.0f;
        case PulseWidth1:               return (float) pulseWidth[0].load();
        case PulseWidth2:               return (float) pulseWidth[1].load();
        case HardSync:                  return hardSync.load() ? 1.0f : 0.0f;
        default:                        return -1.0f;
    }
}

float WaveSynth::getDefaultValue (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    switch (index)
    {
        case OctaveTranspose1:
        case OctaveTranspose2:
        case SemiTones1:
        case SemiTones2:
        case Detune1:
        case Detune2:
        case Pan1:
        case Pan2:                      return 0.0f;
        case WaveForm1:
        case WaveForm2:                 return 3.0f;
        case Mix:
        case PulseWidth1:
        case PulseWidth2:               return 0.5f;
        case EnableSecondOscillator:    return 1.0f;
        case HardSync:                  return -1.0f;
        default:                        return -1.0f;
    }
}

void WaveSynth::setInternalAttribute (int index, float newValue)
{
    triggerWaveformUpdate();

    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::setInternalAttribute (index, newValue);
        return;
    }

    switch (index)
    {
        // Each tuning attribute recomputes the ratio of its own oscillator only. Octaves and
        // semitones are truncated towards zero, so 1.9 semitones are stored as 1, while the detune
        // keeps its fraction.
        case OctaveTranspose1:  octaveTranspose[0].store ((int) newValue); refreshPitchRatios (0); break;
        case Detune1:           detune[0].store (newValue); refreshPitchRatios (0); break;
        case SemiTones1:        semiTones[0].store ((int) newValue); refreshPitchRatios (0); break;
        case OctaveTranspose2:  octaveTranspose[1].store ((int) newValue); refreshPitchRatios (1); break;
        case Detune2:           detune[1].store (newValue); refreshPitchRatios (1); break;
        case SemiTones2:        semiTones[1].store ((int) newValue); refreshPitchRatios (1); break;

        case WaveForm1:
        case WaveForm2:
        {
            const int oscillator = index == WaveForm1 ? 0 : 1;
            const int w = (int) newValue;
            waveForm[oscillator].store (w);

            // An index without a mode, such as 0, is still stored as the attribute's value, but
            // the oscillator keeps the shape it had.
            if (const int mode = getModeForWaveform (w); mode >= 0)
                modes[oscillator].store (mode);

            displayUpdatePending.exchange (true);
            break;
        }

        case Pan1:              pan[0].store (newValue); break;
        case Pan2:              pan[1].store (newValue); break;

        case Mix:
            mix.store (newValue);

            // Keeps the chain's starting value equal to the attribute, since the voices take the
            // mix from the chain once it has active modulators.
            if (auto* chain = modChains.getChain (mixRecord))
                chain->setInitialValue (newValue);

            break;

        case EnableSecondOscillator:    enableSecondOscillator.store (newValue > 0.5f); break;
        case HardSync:                  hardSync.store (newValue > 0.5f); break;
        // The clamped value is what getAttribute() reports afterwards: 1.2 is stored and read back
        // as 1.
        case PulseWidth1:               pulseWidth[0].store (juce::jlimit (0.0, 1.0, (double) newValue)); break;
        case PulseWidth2:               pulseWidth[1].store (juce::jlimit (0.0, 1.0, (double) newValue)); break;
        default:                        break;
    }
}

//==============================================================================
int WaveSynth::getModeForWaveform (int waveformIndex) noexcept
{
    // Waveform indices start at 1. The result -1 tells the setter to leave the current mode alone.
    switch (waveformIndex)
    {
        case 1:     return PolyBLEP::Sine;
        case 2:     return PolyBLEP::Triangle;
        case 3:     return PolyBLEP::Sawtooth;
        case 4:     return PolyBLEP::Pulse;
        case 5:     return PolyBLEP::WhiteNoise;
        case 6:     return PolyBLEP::TriangularPulse;
        case 7:     return PolyBLEP::TwoSquareStep;
        case 8:     return PolyBLEP::Trapezoid;
        case 9:     return PolyBLEP::VariableTrapezoid;
        default:    return -1;
    }
}

void WaveSynth::getPanGains (float panValue, float& left, float& right) noexcept
{
    // The centre is answered directly with a gain of exactly 1. The formula below arrives at the
    // same value, sqrt2 * cos (pi / 4), apart from rounding.
    if (panValue == 0.0f)
    {
        left = right = 1.0f;
        return;
    }

    // A constant power curve over the pan range -100 to 100, which becomes an angle from 0 to pi /
    // 2. A pan of 50 gives a = 0.5 and an angle of 3 pi / 8, so left is about 0.541 and right
    // about 1.307. The squares of both gains add up to 2 at any position, and a pan beyond the
    // range is held at its end.
    const float a = panValue / 100.0f;
    float angle;

    if (a < -1.0f)
        angle = 0.0f;
    else if (a > 1.0f)
        angle = juce::MathConstants<float>::halfPi;
    else
        angle = (a + 1.0f) * juce::MathConstants<float>::pi * 0.25f;

    left = juce::MathConstants<float>::sqrt2 * std::cos (angle);
    right = juce::MathConstants<float>::sqrt2 * std::sin (angle);
}

double WaveSynth::getPitchRatio (int oscillator) const noexcept
{
    // Only the lowest bit counts, so the array index is 0 or 1 whatever is passed. The detune is
    // in cents: 1200 cents double the frequency, and 1 octave with -12 semitones cancels out to a
    // ratio of 1.
    const int o = oscillator & 1;
    return std::exp2 ((double) detune[o].load() / 1200.0) * std::exp2 ((double) octaveTranspose[o].load())
           * std::exp2 ((double) semiTones[o].load() / 12.0);
}

void WaveSynth::refreshPitchRatios (int oscillator)
{
    const double ratio = getPitchRatio (oscillator);

    // The ratios are atomics of each voice: no lock is needed, and a playing voice keeps its
    // increments until its next note.
    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = dynamic_cast<WaveSynthVoice*> (getVoiceAt (i)))
            v->setPitchRatio (oscillator, ratio);
}

void WaveSynth::getWaveformTableValues (int displayIndex, const float** tableValues, int& numValues, float& normalizeValue)
{
    // Display index 1 shows the second oscillator, any other index the first.
    const int w = waveForm[displayIndex == 1 ? 1 : 0].load();
    numValues = LfoModulator::tableSize;
    normalizeValue = 1.0f;

    int table;

    // The display borrows LFO tables, so several waveforms share a picture: 2 and 6 both appear as
    // a triangle. The table is therefore an approximation of the sound, and pulse width and detune
    // do not show in it.
    switch (w)
    {
        case 1:             table = LfoModulator::Sine; break;
        case 2: case 6:     table = LfoModulator::Triangle; break;
        case 3: case 8:
        case 9:             table = LfoModulator::Saw; break;
        case 4: case 7:     table = LfoModulator::Square; break;
        case 5:             table = LfoModulator::Random; break;
        default:            return;
    }

    *tableValues = LfoModulator::getSharedTable (table);
}

} // namespace kobu
