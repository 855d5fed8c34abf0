/*
 * Measures the peak and RMS of each block and merges them into stored levels that scripts poll
 * through getParameter(). The fall per block depends on the block duration from prepareToPlay()
 * and on the two decay factors, so updateDecayPerBlock() runs when either of them is set.
 */
#include "scripting/dsp/modules/PeakMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu::ScriptingDsp
{

namespace
{
    // The order must match the Parameter enum, since the base class pairs names and parameters by
    // index.
    const char* const peakMeterParameterNames[] = {
        "EnablePeak", "EnableRMS", "StereoMode", "PeakDecayFactor", "RMSDecayFactor",
        "PeakLevelLeft", "PeakLevelRight", "RMSLevelLeft", "RMSLevelRight"
    };

    // A louder block replaces the level; a quieter one lets it fall, but not below the block's own
    // value. With level 0.8 and decay 0.3, a block of 0.1 gives 0.24 and the next one 0.1, because
    // 0.072 is lower.
    float followLevel (float current, float level, float decay) noexcept
    {
        return current > level ? current : juce::jmax (current, level * decay);
    }

    float peakOf (const float* samples, int numSamples) noexcept
    {
        if (numSamples < 1)
            return 0.0f;

        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);
        // The negated minimum covers the negative half: a range of -0.9 to 0.4 gives 0.9.
        return juce::jmax (-range.getStart(), range.getEnd());
    }

    float rmsOf (const float* samples, int numSamples) noexcept
    {
        // Avoids a division by zero; an empty block counts as silence, so the level just decays.
        if (numSamples < 1)
            return 0.0f;

        float sum = 0.0f;

        for (int i = 0; i < numSamples; ++i)
            sum += samples[i] * samples[i];

        return std::sqrt (sum / (float) numSamples);
    }
}

PeakMeter::PeakMeter()
    : NamedParameterModule (peakMeterParameterNames, numParameters)
{
}

void PeakMeter::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A zero block size or sample rate keeps the last known duration.
    if (samplesPerBlock != 0 && sampleRate > 0.0)
        blockDuration = samplesPerBlock / sampleRate;

    updateDecayPerBlock();
}

void PeakMeter::updateDecayPerBlock()
{
    // Until a duration is known both factors per block stay 0, and a level is simply the latest
    // block's value.
    if (blockDuration <= 0.0)
        return;

    // The decay factors are stated per block of 512 samples at 44100 Hz.
    const auto exponent = std::pow (2.0, std::log2 (blockDuration) + 6.428491035332245);
    // The exponent is the block duration divided by that of the reference block. 1024 samples at
    // 44100 Hz give 2, so 0.3 becomes 0.09: the same fall over time as two blocks of 512.
    peakDecayPerBlock = (float) std::pow ((double) peakDecay, exponent);
    rmsDecayPerBlock = (float) std::pow ((double) rmsDecay, exponent);
}

void PeakMeter::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels < 1)
        return;

    // Otherwise only the first channel is measured, and the right levels hold their last values.
    const bool stereo = numChannels == 2 && stereoMode;

    if (peakEnabled)
    {
        peakLeft = followLevel (peakOf (channels[0], numSamples), peakLeft, peakDecayPerBlock);

        if (stereo)
            peakRight = followLevel (peakOf (channels[1], numSamples), peakRight, peakDecayPerBlock);
    }

    if (rmsEnabled)
    {
        rmsLeft = followLevel (rmsOf (channels[0], numSamples), rmsLeft, rmsDecayPerBlock);

        if (stereo)
            rmsRight = followLevel (rmsOf (channels[1], numSamples), rmsRight, rmsDecayPerBlock);
    }
}

float PeakMeter::getParameter (int index) const
{
    switch (index)
    {
        case EnablePeak:        return peakEnabled ? 1.0f : 0.0f;
        case EnableRMS:         return rmsEnabled ? 1.0f : 0.0f;
        case StereoMode:        return stereoMode ? 1.0f : 0.0f;
        case PeakDecayFactor:   return peakDecay;
        case RMSDecayFactor:    return rmsDecay;
        case PeakLevelLeft:     return peakLeft;
        case PeakLevelRight:    return peakRight;
        case RMSLevelLeft:      return rmsLeft;
        case RMSLevelRight:     return rmsRight;
        default:                return 0.0f;
    }
}

void PeakMeter::setParameter (int index, float value)
{
    switch (index)
    {
        // Any write to this switch, even of the same value, clears both peak levels.
        case EnablePeak:        peakEnabled = value > 0.5f; peakLeft = peakRight = 0.0f; break;
        case EnableRMS:         rmsEnabled = value > 0.5f; rmsLeft = rmsRight = 0.0f; break;
        case StereoMode:        stereoMode = value > 0.5f; break;
        case PeakDecayFactor:   peakDecay = value; updateDecayPerBlock(); break;
        case RMSDecayFactor:    rmsDecay = value; updateDecayPerBlock(); break;
        // Writes to the level parameters end here and are ignored.
        default:                break;
    }
}

} // namespace kobu::ScriptingDsp
