#include "modules/effects/ConvolutionEffect.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "core/effects/EffectHelpers.h"
#include "frontend/controller/DebugLogger.h"
#include "nodegraph/dsp/ParameterLimits.h"

#include <cmath>

namespace kobu
{

namespace convolutionEffectHelpers
{
    float decibelsToFactor (double decibels) noexcept
    {
        return decibels > -100.0 ? (float) std::pow (10.0, 0.05 * decibels) : 0.0f;
    }

    float factorToDecibels (float factor) noexcept
    {
        return factor > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (factor)) : -100.0f;
    }

    /** The largest sample value (not magnitude) of a channel's span. */
    float getLargestValue (const float* data, int numSamples) noexcept
    {
        return numSamples > 0 ? juce::FloatVectorOperations::findMaximum (data, numSamples) : 0.0f;
    }
}

ConvolutionEffect::ConvolutionEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      AudioSampleProcessor (mc)
{
    followAudioFile (*this);

    modChains.createChains();

    // The values live in the engine (or, for Latency, in the effect); the set holds the
    // places and the defaults.
    addAttribute ("DryGain", -100.0f);
    addAttribute ("WetGain", 0.0f);
    addAttribute ("Latency", 0.0f);
    addAttribute ("ImpulseLength", 1.0f);
    addAttribute ("ProcessInput", 1.0f);
    addAttribute ("UseBackgroundThread", 0.0f);
    addAttribute ("Predelay", 0.0f);
    addAttribute ("HiCut", 20000.0f);
    addAttribute ("Damping", 0.0f);
    addAttribute ("FFTType", 5.0f, 0.0f);
}

ConvolutionEffect::~ConvolutionEffect()
{
    stopFollowingAudioFile();

    cancelPendingUpdate();
}

const MultiChannelAudioBuffer* ConvolutionEffect::getImpulseSource() const
{
    return const_cast<ConvolutionEffect*> (this)->getAudioFile (0);
}

//==============================================================================
float ConvolutionEffect::getAttribute (int index) const
{
    using namespace convolutionEffectHelpers;

    switch (index)
    {
        case DryGain:               return factorToDecibels (getDryGain());
        case WetGain:               return factorToDecibels (getWetGain());
        case Latency:               return (float) latency.load();
        case ImpulseLength:         return 1.0f;
        case ProcessInput:          return isProcessingInput() ? 1.0f : 0.0f;
        // The setting, not what the convolvers do now: offline they compute their tails in
        // the call, and a host that writes back the value it read there must not switch the
        // background thread off for good.
        case UseBackgroundThread:   return isUsingBackgroundThread() ? 1.0f : 0.0f;
        case Predelay:              return getPredelay();
        case HiCut:                 return (float) getHighCut();
        case Damping:               return factorToDecibels (getDampingGain());
        case FFTType:               return (float) getFFTType();
        default:                    return 1.0f;
    }
}

float ConvolutionEffect::getDefaultValue (int index) const
{
    return attributes.contains (index) ? attributes.getDefault (index) : 1.0f;
}

void ConvolutionEffect::setInternalAttribute (int index, float value)
{
    using namespace convolutionEffectHelpers;

    switch (index)
    {
        case DryGain:               setDryGain (decibelsToFactor (value)); break;
        case WetGain:               setWetGain (decibelsToFactor (value)); break;
        case Latency:
            latency.store (ParameterLimits::toInt (value));

            if (isPrepared())
                requestImpulseUpdate();

            break;

        case ImpulseLength:
            if (isPrepared())
                requestImpulseUpdate();

            break;

        case ProcessInput:          setProcessInput (value >= 0.5f); break;
        case UseBackgroundThread:   setUseBackgroundThread (value > 0.5f); break;
        case Predelay:              setPredelay (value); break;
        case HiCut:                 setHighCut ((double) value); break;
        case Damping:               setDamping ((double) value); break;

        case FFTType:
        {
            // Every type uses the same convolver. The rebuild is posted like the others: this
            // may be the audio thread.
            const int type = ParameterLimits::toInt (value);

            if (type != defaultFFTType)
            {
                setFFTType (type);

                if (isPrepared())
                    requestImpulseUpdate();
            }

            break;
        }

        default:
            break;
    }
}

juce::ValueTree ConvolutionEffect::storeAsValueTree() const
{
    auto v = BuiltInEffect<MasterEffectProcessor>::storeAsValueTree();

    // The attribute answers whether the convolvers use the thread now, which they never do
    // while the host renders offline: the state keeps the setting itself.
    v.setProperty (getAttributeId (UseBackgroundThread), isUsingBackgroundThread() ? 1.0 : 0.0, nullptr);
    saveAudioFileState (v);
    return v;
}

void ConvolutionEffect::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);

    for (int i = 0; i < numParameters; ++i)
    {
        const bool usesDefault = i == Predelay || i == HiCut || i == FFTType;
        const auto fallback = usesDefault ? (double) getDefaultValue (i) : 0.0;
        setInternalAttribute (i, (float) v.getProperty (getAttributeId (i), fallback));
    }

    // States written before the file was part of them leave the impulse alone.
    if (v.hasProperty ("FileName"))
        restoreAudioFileState (v);
}

//==============================================================================
void ConvolutionEffect::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    BuiltInEffect<MasterEffectProcessor>::prepareToPlay (sampleRate, samplesPerBlock);
    prepareEngine (sampleRate, samplesPerBlock);
}

void ConvolutionEffect::bufferWasLoaded()
{
    if (isPrepared())
        rebuildImpulseNow();
}

void ConvolutionEffect::bufferWasModified()
{
    bufferWasLoaded();
}

void ConvolutionEffect::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    using namespace convolutionEffectHelpers;

    if (numSamples <= 0)
        return;

    // The convolution is timed on its own, besides the effect chain that renders it.
    const DebugLogger::ScopedPerformanceWarning timing (this, DebugLogger::Location::ConvolutionRendering);

    // A one-channel routing is convolved with the left channel of the impulse alone.
    const int numChannels = effectHelpers::hasSeparateRightChannel (buffer) ? 2 : 1;
    float* channels[2] = { buffer.getWritePointer (0, startSample), numChannels > 1 ? buffer.getWritePointer (1, startSample) : nullptr };

    buffer.setNotClear();

    setDisplayValue (0, getLargestValue (channels[0], numSamples));

    if (numChannels > 1)
        setDisplayValue (2, getLargestValue (channels[1], numSamples));

    processEngine (channels, numChannels, numSamples);

    const auto& wet = getWetBuffer();
    const int numWet = juce::jmin (numSamples, wet.getNumSamples());

    setDisplayValue (1, getLargestValue (wet.getReadPointer (0), numWet));

    if (numChannels > 1)
        setDisplayValue (3, getLargestValue (wet.getReadPointer (1), numWet));
}

} // namespace kobu
