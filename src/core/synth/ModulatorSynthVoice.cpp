#include "core/synth/ModulatorSynthVoice.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/VoiceSpanAdder.h"

#include <cmath>

namespace kobu
{

namespace
{
// The voices' gained spans are added by a loop of their own: a processor with 256-bit vectors
// gets its own copy of it, chosen once when the program loads (plain multiplications and adds,
// so both copies give the same results). The sanitizers' builds keep the one plain copy (their
// run-time is not ready when the choice is made).
#if defined (__x86_64__) && defined (__GNUC__)
 #define KOBU_VOICE_ADD_CLONES 1
 #if defined (__SANITIZE_THREAD__) || defined (__SANITIZE_ADDRESS__)
  #undef KOBU_VOICE_ADD_CLONES
 #elif defined (__has_feature)
  #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (realtime_sanitizer)
   #undef KOBU_VOICE_ADD_CLONES
  #endif
 #endif
#endif

/** The level every voice adds its plain spans at, taken once as the program loads: AVX2
    wherever the processor runs it, beside AVX-512 too, whose form measured slower on the
    spans the voices add (BM_VoiceSpanAdder: 12.8 against 6.7 ns for 8 samples, 159 against
    131 ns for 512, on a processor that splits 512-bit work in two halves).
*/
const VoiceSpanAdder::Level spanAddLevel = (int) VoiceSpanAdder::getBestLevel() >= (int) VoiceSpanAdder::Level::avx2
                                             ? VoiceSpanAdder::Level::avx2
                                             : VoiceSpanAdder::Level::plain;

template <bool withValues, bool withGain, bool withEventGain>
inline __attribute__ ((always_inline)) void addGainedSpan (float* output, const float* source, const float* values, float gain,
                                                           float eventGain, int numSamples) noexcept
{
    float* __restrict out = output;

    for (int i = 0; i < numSamples; ++i)
    {
        // Each multiplication rounds on its own, in the order of the passes it replaces, and a
        // statement of its own keeps the compiler from joining any of them to the add.
        float y = source[i];

        if constexpr (withValues)
            y = y * values[i];

        if constexpr (withGain)
            y = y * gain;

        if constexpr (withEventGain)
            y = y * eventGain;

        out[i] += y;
    }
}

/** Adds one channel of a span times its deferred gains and a constant event gain: the
    per-sample values (unless null), then the channel's gain, then the event gain, each left
    out where the pass it replaces was left out (a gain of 1).
*/
#ifdef KOBU_VOICE_ADD_CLONES
__attribute__ ((target_clones ("avx2", "default")))
#endif
void addGainedSpan (float* output, const float* source, const float* values, float gain, float eventGain, int numSamples) noexcept
{
    const bool withGain = gain != 1.0f;
    const bool withEvent = eventGain != 1.0f;

    if (values != nullptr)
    {
        if (withGain && withEvent)  addGainedSpan<true, true, true>    (output, source, values, gain, eventGain, numSamples);
        else if (withGain)          addGainedSpan<true, true, false>   (output, source, values, gain, eventGain, numSamples);
        else if (withEvent)         addGainedSpan<true, false, true>   (output, source, values, gain, eventGain, numSamples);
        else                        addGainedSpan<true, false, false>  (output, source, values, gain, eventGain, numSamples);
    }
    else
    {
        if (withGain && withEvent)  addGainedSpan<false, true, true>   (output, source, values, gain, eventGain, numSamples);
        else if (withGain)          addGainedSpan<false, true, false>  (output, source, values, gain, eventGain, numSamples);
        else if (withEvent)         addGainedSpan<false, false, true>  (output, source, values, gain, eventGain, numSamples);
        else                        addGainedSpan<false, false, false> (output, source, values, gain, eventGain, numSamples);
    }
}
} // namespace

ModulatorSynthVoice::ModulatorSynthVoice (ModulatorSynth* ownerSynth)
    : owner (ownerSynth)
{
}

ModulatorSynthVoice::~ModulatorSynthVoice() = default;

//==============================================================================
void ModulatorSynthVoice::startNote (int, float, juce::SynthesiserSound*, int)
{
    killed = false;
    released = false;
    uptimeDelta = 0.0;
    baseUptimeDelta = 0.0;
    voiceUptime = 0.0;
    active = true;
}

void ModulatorSynthVoice::stopNote (float, bool)
{
    // JUCE stops every voice of a channel (also the idle ones) on an all-notes-off; a voice that
    // does not play has nothing to stop.
    if (! active)
        return;

    released = true;
    owner->stopVoiceModulation (voiceIndex);
    checkRelease();
}

void ModulatorSynthVoice::deactivate()
{
    uptimeDelta = 0.0;
    active = false;
}

void ModulatorSynthVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    setCurrentPlaybackSampleRate (sampleRate);

    if (samplesPerBlock > 0 && voiceBuffer.getNumSamples() < samplesPerBlock)
    {
        voiceBuffer.setSize (voiceBuffer.getNumChannels(), samplesPerBlock, true, true, false);
        voiceBuffer.clear();
    }
}

bool ModulatorSynthVoice::canRenderAcrossEvents (int) const noexcept
{
    return false;
}

void ModulatorSynthVoice::prefetchRenderState() const noexcept
{
    prefetchBaseState (this);
}

void ModulatorSynthVoice::prefetchRenderData() const noexcept
{
}

void ModulatorSynthVoice::prefetchFirstSamples() const noexcept
{
}

//==============================================================================
void ModulatorSynthVoice::resetVoice()
{
    clearCurrentNote();

    for (auto* chain : { owner->getGainChain(), owner->getPitchChain() })
    {
        if (chain == nullptr || chain->isBypassed())
            continue;

        auto& h = chain->getModulatorChainHandler();

        if (h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load())
            chain->reset (voiceIndex);
    }

    if (auto* fx = owner->getEffectChain(); fx != nullptr && ! fx->isBypassed())
        fx->resetVoice (voiceIndex);

    uptimeDelta = 0.0;
    voiceUptime = 0.0;
    startTime = std::numeric_limits<double>::max();
    released = false;
    active = false;
    killed = false;
    killFadeValue = 1.0f;
    stopPosition = -1.0;
    stopFadeTime = 0.0;
    volumeFade.rest (1.0f);
    pitchFade.rest (1.0);

    owner->addToPendingRemoval (this);
    currentEvent = KobuEvent();
}

void ModulatorSynthVoice::checkRelease()
{
    if (killed && killFadeValue > -0.001f && killFadeValue < 0.001f)
    {
        resetVoice();
        return;
    }

    if (auto* gainChain = owner->getGainChain(); gainChain != nullptr && ! gainChain->isBypassed())
    {
        auto& h = gainChain->getModulatorChainHandler();

        if ((h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load()) && gainChain->isPlaying (voiceIndex))
            return;
    }

    if (auto* fx = owner->getEffectChain(); fx != nullptr && fx->hasTailingVoiceEffects())
        return;

    resetVoice();
}

//==============================================================================
void ModulatorSynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! active)
        return;

    monoSpan = false;
    deferredGains.pending = false;
    calculateBlock (startSample, numSamples);

    applyStopPosition();

    const int numChannels = juce::jmin (outputBuffer.getNumChannels(), voiceBuffer.getNumChannels());

    // Deferred gains, a constant event gain and the add in one pass over the span: without a
    // volume or kill fade (a gain of 0 starts the kill fade), into a buffer that holds sound.
    const float scriptGain = getScriptGainFactor();

    if (deferredGains.pending)
    {
        const float g = eventGain;

        if (numChannels == 2 && voiceBuffer.getNumChannels() == 2 && ! monoSpan && ! outputBuffer.hasBeenCleared()
            && ! volumeFade.isRunning() && ! killed && g != 0.0f)
        {
            deferredGains.pending = false;
            addGainedSpan (outputBuffer.getWritePointer (0, startSample), voiceBuffer.getReadPointer (0, startSample),
                           deferredGains.values, deferredGains.left, g * scriptGain, numSamples);
            addGainedSpan (outputBuffer.getWritePointer (1, startSample), voiceBuffer.getReadPointer (1, startSample),
                           deferredGains.values, deferredGains.right, g * scriptGain, numSamples);
            checkRelease();
            return;
        }

        applyDeferredGains (startSample, numSamples);
    }

    // Most spans play at a steady event gain of 1, without a kill fade: nothing to apply.
    if (volumeFade.isRunning() || eventGain != 1.0f)
        applyEventGain (startSample, numSamples);

    // A script's gain only scales the voice: a gain of 0 silences it without ending it.
    if (scriptGain != 1.0f)
        applyScriptGain (startSample, numSamples);

    if (killed)
        applyKillFade (startSample, numSamples);

    // The usual case, a stereo span into a buffer that holds sound already, adds both channels
    // in one loop: the spans between events are often a few samples long, too short for a
    // vector call per channel to pay. A cleared buffer takes addFrom(), which copies.
    if (numChannels == 2 && ! outputBuffer.hasBeenCleared())
    {
        VoiceSpanAdder::addStereo (spanAddLevel, outputBuffer.getWritePointer (0, startSample), outputBuffer.getWritePointer (1, startSample),
                                   voiceBuffer.getReadPointer (0, startSample), voiceBuffer.getReadPointer (monoSpan ? 0 : 1, startSample),
                                   numSamples);
    }
    else
    {
        for (int c = 0; c < numChannels; ++c)
            outputBuffer.addFrom (c, startSample, voiceBuffer.getReadPointer (monoSpan ? 0 : c, startSample), numSamples);
    }

    checkRelease();
}

void ModulatorSynthVoice::renderForContainer (int startSample, int numSamples) noexcept
{
    if (! active || numSamples <= 0)
        return;

    monoSpan = false;
    deferredGains.pending = false;
    calculateBlock (startSample, numSamples);
    applyDeferredGains (startSample, numSamples);

    if (getScriptGainFactor() != 1.0f)
        applyScriptGain (startSample, numSamples);

    applyKillFade (startSample, numSamples);

    if (monoSpan && voiceBuffer.getNumChannels() > 1)
        voiceBuffer.copyFrom (1, startSample, voiceBuffer, 0, startSample, numSamples);

    monoSpan = false;
}

void ModulatorSynthVoice::finishMonoSpan (int startSample, int numSamples)
{
    auto* fx = owner->getEffectChain();
    const bool withEffects = fx != nullptr && ! fx->isBypassed() && ! fx->getVoiceEffects().isEmpty();

    // A stereo buffer only: further channels keep what they hold, as the second is the only
    // copy made.
    if (voiceBuffer.getNumChannels() == 2 && ! withEffects)
    {
        monoSpan = true;
        return;
    }

    if (voiceBuffer.getNumChannels() > 1)
        voiceBuffer.copyFrom (1, startSample, voiceBuffer, 0, startSample, numSamples);

    if (withEffects)
        fx->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);
}

void ModulatorSynthVoice::applyStopPosition() noexcept
{
    if (! (stopPosition > 0.0 && stopPosition < voiceUptime))
        return;

    if (stopFadeTime != 0.0)
    {
        volumeFade.start (0.0f, (int) std::floor (stopFadeTime * getSampleRate()));

        if (! volumeFade.isRunning())
            eventGain = volumeFade.current;
    }
    else
    {
        eventGain = 0.0f;
        volumeFade.rest (0.0f);
    }

    stopPosition = -1.0;
    stopFadeTime = 0.0;
}

void ModulatorSynthVoice::applyEventGain (int startSample, int numSamples) noexcept
{
    const int numChannels = monoSpan ? juce::jmin (1, voiceBuffer.getNumChannels()) : voiceBuffer.getNumChannels();

    if (! volumeFade.isRunning())
    {
        const float g = eventGain;

        if (g == 1.0f)
            return;

        if (g == 0.0f)
            killed = true;

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), g, numSamples);

        return;
    }

    if (numChannels == 0)
    {
        for (int i = 0; i < numSamples; ++i)
            eventGain = volumeFade.next();

        return;
    }

    float* channels[RoutableProcessor::maxNumChannels] {};
    const int numUsed = juce::jmin (numChannels, RoutableProcessor::maxNumChannels);

    for (int c = 0; c < numUsed; ++c)
        channels[c] = voiceBuffer.getWritePointer (c, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        eventGain = volumeFade.next();

        for (int c = 0; c < numUsed; ++c)
            channels[c][i] *= eventGain;
    }
}

void ModulatorSynthVoice::applyScriptGain (int startSample, int numSamples) noexcept
{
    const float g = getScriptGainFactor();
    const int numChannels = monoSpan ? juce::jmin (1, voiceBuffer.getNumChannels()) : voiceBuffer.getNumChannels();

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), g, numSamples);
}

void ModulatorSynthVoice::applyKillFade (int startSample, int numSamples) noexcept
{
    if (! killed || numSamples <= 0)
        return;

    const float factor = getKillFadeFactor();
    const int numChannels = juce::jmin (monoSpan ? 1 : voiceBuffer.getNumChannels(), RoutableProcessor::maxNumChannels);

    if (numChannels == 0)
    {
        killFadeValue *= std::pow (factor, (float) numSamples);
        return;
    }

    // The fade value is kept in a local: as a member it could alias the samples, and would be
    // stored and read again for every sample.
    float value = killFadeValue;

    if (numChannels == 1)
    {
        float* data = voiceBuffer.getWritePointer (0, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            value *= factor;
            data[i] *= value;
        }

        killFadeValue = value;
        return;
    }

    float* channels[RoutableProcessor::maxNumChannels] {};

    for (int c = 0; c < numChannels; ++c)
        channels[c] = voiceBuffer.getWritePointer (c, startSample);

    for (int i = 0; i < numSamples; ++i)
    {
        value *= factor;

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= value;
    }

    killFadeValue = value;
}

//==============================================================================
void ModulatorSynthVoice::applyGainModulation (int startSample, int numSamples, int numChannelsToProcess) noexcept
{
    const int numChannels = numChannelsToProcess < 0 ? voiceBuffer.getNumChannels()
                                                     : juce::jmin (numChannelsToProcess, voiceBuffer.getNumChannels());

    if (const float* values = owner->getGainValuesForVoice())
    {
        // A plain loop: spans are often too short for a vector call to pay.
        for (int c = 0; c < numChannels; ++c)
        {
            float* data = voiceBuffer.getWritePointer (c, startSample);
            const float* gains = values + startSample;

            for (int i = 0; i < numSamples; ++i)
                data[i] *= gains[i];
        }

        return;
    }

    const float g = owner->getConstantGainModValue();

    if (g != 1.0f)
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), g, numSamples);
}

void ModulatorSynthVoice::renderPolyphonicEffects (int startSample, int numSamples)
{
    if (hasPolyphonicEffects())
        owner->getEffectChain()->renderVoice (voiceIndex, voiceBuffer, startSample, numSamples);
}

bool ModulatorSynthVoice::hasPolyphonicEffects() const noexcept
{
    auto* fx = owner->getEffectChain();
    return fx != nullptr && ! fx->isBypassed() && ! fx->getVoiceEffects().isEmpty();
}

void ModulatorSynthVoice::deferSpanGains (const float* values, float leftGain, float rightGain) noexcept
{
    deferredGains = { values, leftGain, rightGain, true };
}

void ModulatorSynthVoice::applyDeferredGains (int startSample, int numSamples) noexcept
{
    if (! deferredGains.pending)
        return;

    deferredGains.pending = false;

    if (numSamples <= 0 || voiceBuffer.getNumChannels() < 2)
        return;

    float* channels[2] = { voiceBuffer.getWritePointer (0, startSample), voiceBuffer.getWritePointer (1, startSample) };

    if (deferredGains.values != nullptr)
        for (auto* c : channels)
            juce::FloatVectorOperations::multiply (c, deferredGains.values, numSamples);

    if (deferredGains.left != 1.0f)
        juce::FloatVectorOperations::multiply (channels[0], deferredGains.left, numSamples);

    if (deferredGains.right != 1.0f)
        juce::FloatVectorOperations::multiply (channels[1], deferredGains.right, numSamples);
}

const float* ModulatorSynthVoice::getPitchValues() const noexcept
{
    return owner->getPitchValuesForVoice();
}

} // namespace kobu
