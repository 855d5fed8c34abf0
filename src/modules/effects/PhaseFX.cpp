/*
 * Adds a six-stage allpass signal with feedback to each of up to two channels, its allpass
 * coefficient moving between two corner frequencies as the modulation chain says. Frequency
 * setters only store atomic targets; applyEffect picks them up, moves the two ramps one step per
 * block and hands the result to both phasers through setRange. The chain's value then chooses the
 * coefficient between the corners for each sample. prepareToPlay has to run with a valid rate
 * first, since ramp length and normalised corners both depend on it.
 */
#include "modules/effects/PhaseFX.h"

#include "complexdata/ValueToTextConverter.h"
#include "core/modulation/ModulationBuffers.h"

#include <cmath>

namespace kobu
{

// Sorting the corners keeps modulation 0 at the lower one: 1600 and 400 Hz give the same sweep as
// 400 and 1600.
void PhaseFX::Phaser::setRange (float lowHz, float highHz) noexcept
{
    lowFrequency = juce::jmin (lowHz, highHz);
    highFrequency = juce::jmax (lowHz, highHz);
    updateDelays();
}

// Corners become fractions of Nyquist: 400 Hz at 48 kHz gives 400 / 24000 = 0.0167, for which
// getCoefficient returns about 0.967. Until a rate is set, sampleRate is -1 and the corners stay
// as they are.
void PhaseFX::Phaser::updateDelays() noexcept
{
    if (sampleRate > 0.0)
    {
        // A negative corner would make the coefficient of d = -1 infinite.
        const float nyquist = (float) (sampleRate * 0.5);
        lowDelay = juce::jmax (0.0f, lowFrequency / nyquist);
        highDelay = juce::jmax (0.0f, highFrequency / nyquist);
    }
}

//==============================================================================
PhaseFX::PhaseFX (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.addDeclaration (this, "Phase Modulation", ModulatorChainList::Kind::Normal, Modulation::Combined);
    modChains.createChains();

    phaseChain = modChains.getChain (0);

    auto& record = modChains[0];
    // applyEffect reads one chain value per sample, so the values have to be expanded to audio
    // rate; clipping them to 0 ... 1 keeps the coefficient between the two corners.
    record.expandToAudioRate = true;
    record.alwaysCopyMonophonicValues = true;
    record.clipToUnitRange = true;

    // Shows the unsorted span: with 400 and 1600 Hz, a value of 0.5 reads as 1000 Hz.
    phaseChain->setTextConverter (effectText::makeConverter (this, [] (PhaseFX& e, float v)
    {
        const float f1 = e.getAttribute (Frequency1);
        const float f2 = e.getAttribute (Frequency2);
        return ValueToTextHelpers::frequencyToText ((double) (f1 + v * (f2 - f1)));
    }));

    addAttribute ("Frequency1", 400.0f);
    addAttribute ("Frequency2", 1600.0f);
    addAttribute ("Feedback", 0.7f);
    addAttribute ("Mix", 1.0f);

    addEditorStateId ("PhaseModulationChainShown");

    for (auto& r : ramps)
        r.setCurrentAndTargetValue (0.0f);

    // The scaling of the Feedback setter, so the initial 0.7 acts as 0.693.
    for (auto& p : phasers)
        p.setFeedback (0.7f * 0.99f);
}

PhaseFX::~PhaseFX() = default;

float PhaseFX::getAttribute (int index) const
{
    return attributes.contains (index) ? attributes.get (index) : 1.0f;
}

void PhaseFX::setInternalAttribute (int index, float value)
{
    // A NaN target would never equal the ramp's own target, so applyEffect would set it again in
    // every block.
    if (std::isnan (value))
        value = 0.0f;

    switch (index)
    {
        case Frequency1:
        case Frequency2:
            // Frequency1 and Frequency2 are 0 and 1 and so index the target array directly; their
            // order in the enum matters.
            frequencyTargets[index].store (value);

            // Before the first preparation there is no ramp length yet: the ramp jumps to it.
            if (! prepared.load())
                setBeforePreparation[index].store (true);

            break;
        case Feedback:
            for (auto& p : phasers)
                p.setFeedback (juce::jlimit (-1.0f, 1.0f, value) * 0.99f);
            break;
        case Mix:
            break;
        default:
            return;
    }

    attributes.set (index, value);
}

void PhaseFX::setRampTarget (Ramp& ramp, float target, int numSteps) noexcept
{
    if (numSteps <= 0)
    {
        ramp.reset (0);
        ramp.setCurrentAndTargetValue (target);
        return;
    }

    ramp.setTargetValue (target);
}

void PhaseFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<MasterEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);

    if (! (sampleRate > 0.0) || sampleRate == lastSampleRate)
        return;

    lastSampleRate = sampleRate;
    // Ramps move once per block, so 50 ms is counted in blocks: 48 kHz with 512 samples gives
    // 4.69, cut to 4 steps. Blocks longer than 50 ms give 0, which makes setRampTarget jump.
    rampSteps = (int) std::floor (0.05 * sampleRate / (double) juce::jmax (1, samplesPerBlock));

    for (int i = 0; i < 2; ++i)
    {
        // A frequency set before the first preparation is where its ramp starts; one never set
        // (the initial value) glides up from 0 Hz.
        if (! prepared.load() && setBeforePreparation[i].load())
            ramps[i].setCurrentAndTargetValue (frequencyTargets[i].load());

        // The value is read before reset(), which would otherwise move the ramp to its old target
        // and lose the point a running glide had reached.
        const float current = ramps[i].getCurrentValue();
        ramps[i].reset (juce::jmax (0, rampSteps));
        ramps[i].setCurrentAndTargetValue (current);
        setRampTarget (ramps[i], frequencyTargets[i].load(), rampSteps);
    }

    for (auto& p : phasers)
    {
        p.setSampleRate (sampleRate);
        p.setRange (ramps[0].getCurrentValue(), ramps[1].getCurrentValue());
    }

    // Set last, because the loop above reads it to tell the first preparation from later ones.
    prepared.store (true);
}

void PhaseFX::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    for (int i = 0; i < 2; ++i)
    {
        const float target = frequencyTargets[i].load (std::memory_order_relaxed);

        if (target != ramps[i].getTargetValue())
            setRampTarget (ramps[i], target, rampSteps);
    }

    // Taken once per block and outside the channel loop, so both channels share the same corners
    // and the glide keeps its length.
    const float a = ramps[0].getNextValue();
    const float b = ramps[1].getNextValue();

    for (auto& p : phasers)
        p.setRange (a, b);

    const float mix = attributes.get (Mix);
    const auto& record = modChains[0];
    const float* values = record.getValues();
    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    const int start = juce::jlimit (0, buffer.getNumSamples(), startSample);
    const int n = juce::jlimit (0, buffer.getNumSamples() - start, numSamples);

    for (int c = 0; c < numChannels; ++c)
    {
        // A mono view shows one channel twice: it is processed once.
        if (c == 1 && buffer.getReadPointer (1) == buffer.getReadPointer (0))
            break;

        auto& phaser = phasers[c];
        auto* d = buffer.getWritePointer (c, start);
        const float constantCoefficient = phaser.getCoefficient (juce::jlimit (0.0f, 1.0f, record.constantValue));

        for (int i = 0; i < n; ++i)
        {
            // Chain values are indexed from the start of the buffer, while d already points at
            // start; hence start + i here and i alone there.
            const float coefficient = values != nullptr ? phaser.getCoefficient (values[start + i]) : constantCoefficient;
            const float x = d[i];
            const float wet = phaser.processSample (x, coefficient);
            // Equals x + mix * wet: with x = 0.5, wet = 0.2 and mix = 0.5, the result is 0.6. The
            // dry signal stays at full level for every mix.
            d[i] = (wet + x) * mix + (1.0f - mix) * x;
        }
    }
}

} // namespace kobu
