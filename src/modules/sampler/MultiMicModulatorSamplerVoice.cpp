/*
 * Plays all microphone positions of one sound together, with one streaming voice per position,
 * each rendering into its own stereo pair of a single voice buffer. A note start picks one offset
 * and pitch from the sound and hands them to each usable position. Every block then gives the
 * playing positions the same pitch data, so they stay in step, and shapes all pairs with the same
 * gains. The voice lives until its last position has ended, then resets itself. The inherited
 * single streaming voice is connected and reset here but never started.
 */
#include "modules/sampler/MultiMicModulatorSamplerVoice.h"

#include "frontend/controller/MainController.h"

#include <cmath>

namespace kobu
{

MultiMicModulatorSamplerVoice::MultiMicModulatorSamplerVoice (ModulatorSampler* ownerSampler, int numMicPositions)
    : ModulatorSamplerVoice (ownerSampler)
{
    auto* pool = &ownerSampler->getMainController()->getSampleManager().getGlobalSampleThreadPool();

    // At least one streaming voice exists even for zero positions, so the voice buffer never has
    // fewer than two channels.
    for (int i = 0; i < juce::jmax (1, numMicPositions); ++i)
    {
        wrappers.push_back (std::make_unique<StreamingSamplerVoice> (pool));
        setUpStreamingVoice (*wrappers.back());
    }

    // Only the channel count is set here, e.g. 6 for three positions; prepareToPlay() gives the
    // buffer its length.
    voiceBuffer.setSize (2 * (int) wrappers.size(), 0);
}

MultiMicModulatorSamplerVoice::~MultiMicModulatorSamplerVoice()
{
    // The last position goes first.
    while (! wrappers.empty())
        wrappers.pop_back();
}

void MultiMicModulatorSamplerVoice::connectToSharedBuffers()
{
    ModulatorSamplerVoice::connectToSharedBuffers();

    for (auto& w : wrappers)
    {
        // All positions can share these buffers because calculateBlock() renders them one after
        // another.
        w->setWorkBuffers (&sampler->getTemporaryVoiceBuffer(), &sampler->getTemporaryStereoBuffer());
        w->setStretchBuffer (&sampler->getTemporaryStretchBuffer());
        w->setVoiceIndex (getVoiceIndex());
    }
}

//==============================================================================
void MultiMicModulatorSamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int pitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, s, pitchWheelPosition);
    clearReleaseStartStateOfNote();

    // On false the sample has to be loaded first, and startVoiceInternal() runs later from the
    // play-from-purge job.
    if (startNoteCommon (midiNoteNumber, velocity, s))
        startVoiceInternal (startedNote, velocity);
}

void MultiMicModulatorSamplerVoice::startVoiceInternal (int noteNumber, float velocity)
{
    auto* sound = currentlyPlayingSamplerSound;
    // The first position sets the start offset for all of them, so the microphones stay aligned.
    // Without it nothing starts.
    auto* first = sound != nullptr ? sound->getReferenceToSound (0) : nullptr;

    if (first == nullptr)
        return;

    const int offset = getSampleStartOffset (sampleStartModValue, first->getSampleStartModulation());
    const double delta = getNotePitch (noteNumber);
    // Only samples held entirely in memory may go beyond the streaming limit; the others depend on
    // disk reads keeping up.
    const double capped = juce::jmin (delta, StreamingSamplerVoice::maxStreamingPitch);
    // The sound may have fewer positions than the voice, or more; surplus ones on either side are
    // left out.
    const int numMics = juce::jmin ((int) wrappers.size(), sound->getNumMultiMicSamples());

    for (int i = 0; i < numMics; ++i)
    {
        auto* mic = sound->getReferenceToSound (i);

        // An unusable position is skipped on its own: its pair stays silent while the others play.
        if (mic == nullptr || mic->isMissing() || mic->isPurged())
            continue;

        auto& w = *wrappers[(size_t) i];
        w.setUptimeDelta (mic->isEntireSampleLoaded() ? delta : capped);
        w.setSampleStartModValue (offset);
        w.startNote (noteNumber, velocity, mic, 0);

        if (w.isActive())
        {
            // The last position that started supplies the uptime and the base pitch from which
            // calculateBlock() works for all positions.
            voiceUptime = w.getVoiceUptime();
            uptimeDelta = w.getUptimeDelta();
        }
    }
}

//==============================================================================
void MultiMicModulatorSamplerVoice::calculateBlock (int startSample, int numSamples)
{
    restartEnvelopesIfPending();

    // This must come before the check for playing positions: a waiting voice has none yet and
    // would be reset before its sample arrives.
    if (renderSilenceIfWaiting (startSample, numSamples))
        return;

    auto* sound = currentlyPlayingSamplerSound;

    if (sound == nullptr)
    {
        voiceBuffer.clear (startSample, numSamples);
        resetVoice();
        return;
    }

    const double pitchFactor = applyPitchEnvelope ((double) (float) sound->getPitchFactor());
    // uptimeDelta keeps the note's base pitch and only the product goes to the positions, so
    // factors don't pile up: 1.5 with a factor of 2 gives 3.0 in every block.
    const double pitch = uptimeDelta * pitchFactor;

    double totalAdvance = 0.0;
    const float* pitchValues = preparePitchValues (pitch, startSample, numSamples, totalAdvance);

    if (! voiceBuffer.hasBeenCleared())
        voiceBuffer.clear();

    // Kept before the loop overwrites voiceUptime, since the gain envelope needs both ends of the
    // block.
    const double uptimeBefore = voiceUptime;
    const int numPairs = juce::jmin ((int) wrappers.size(), voiceBuffer.getNumChannels() / 2);
    bool anyPlaying = false;
    bool anyRendered = false;

    for (int i = 0; i < numPairs; ++i)
    {
        auto& w = *wrappers[(size_t) i];

        if (w.getLoader().getSound() == nullptr || ! w.isActive())
            continue;

        w.setPitchData (pitchValues);
        w.setBlockAdvance (totalAdvance);
        w.setUptimeDelta (pitch);

        // The view refers to the voice buffer's own channels without copying, e.g. 4 and 5 for the
        // third position. The pointers begin at sample 0 because renderNextBlock() gets
        // startSample itself.
        float* pair[2] = { voiceBuffer.getWritePointer (2 * i), voiceBuffer.getWritePointer (2 * i + 1) };
        juce::AudioBuffer<float> view (pair, 2, voiceBuffer.getNumSamples());
        w.renderNextBlock (view, startSample, numSamples);

        anyRendered = true;
        voiceUptime = w.getVoiceUptime();
        // A position that ends in this block no longer counts as playing, but anyRendered still
        // lets its last samples get their gains.
        anyPlaying = anyPlaying || w.isActive();
    }

    if (anyRendered)
    {
        // The gain values are indexed from the start of the buffer, the fade values in scratch
        // from the start of the span.
        if (const float* gains = getOwnerSynth()->getGainValuesForVoice())
            for (int c = 0; c < 2 * numPairs; ++c)
                juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), gains + startSample, numSamples);

        bool fadeVaries = false;
        const float groupGain = getGroupGain (startSample, numSamples, fadeVaries);

        if (fadeVaries)
            for (int c = 0; c < 2 * numPairs; ++c)
                juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), scratch.getReadPointer (1), numSamples);

        // A peak of -1 means there is none to normalise with, so the factor stays 1.
        const float normalisation = sound->isNormalizedEnabled() && sound->getNormalizedPeak() != -1.0f ? sound->getNormalizedPeak() : 1.0f;
        // Modulation already applied per sample above must not be applied again as a constant.
        const float constantGainMod = getOwnerSynth()->getGainValuesForVoice() != nullptr ? 1.0f : getOwnerSynth()->getConstantGainModValue();
        // applyGainEnvelope() may write a ramp into the voice buffer and return 1, so it has to
        // run after rendering. With a product of 0.5 and balances of 0.8 and 1.2, the sides get
        // 0.4 and 0.6.
        const float gain = sound->getGain() * applyGainEnvelope (uptimeBefore, voiceUptime, startSample, numSamples) * constantGainMod * groupGain * normalisation * velocityXFadeGain;
        const float left = gain * sound->getBalance (true);
        const float right = gain * sound->getBalance (false);

        for (int i = 0; i < numPairs; ++i)
        {
            if (left != 1.0f)
                juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (2 * i, startSample), left, numSamples);

            if (right != 1.0f)
                juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (2 * i + 1, startSample), right, numSamples);
        }
    }

    renderPolyphonicEffects (startSample, numSamples);

    if (sampler->getLastStartedVoice() == this && ! wrappers.empty() && wrappers[0]->getLoader().getSound() != nullptr)
        updateDisplayedPosition (*wrappers[0]);

    // The reset comes last, so the final block still passes through the effects and the position
    // display.
    if (! anyPlaying)
        resetVoice();
}

//==============================================================================
void MultiMicModulatorSamplerVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const int numChannels = 2 * (int) wrappers.size();

    if (samplesPerBlock > 0 && (voiceBuffer.getNumSamples() < samplesPerBlock || voiceBuffer.getNumChannels() != numChannels))
    {
        // The length only grows: going from 1024 to 512 samples keeps 1024, even when the channel
        // count forces a new size.
        voiceBuffer.setSize (numChannels, juce::jmax (samplesPerBlock, voiceBuffer.getNumSamples()));
        voiceBuffer.clear();
    }

    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);

    if (samplesPerBlock > 0 && scratch.getNumSamples() < samplesPerBlock)
        scratch.setSize (2, samplesPerBlock);

    if (sampleRate != -1.0)
    {
        for (auto& w : wrappers)
        {
            // Each loader buffer holds at least eight blocks, e.g. 4096 samples for blocks of 512.
            w->getLoader().setMinimumBufferSize (juce::jmax (1, samplesPerBlock) * 8);
            w->setCurrentPlaybackSampleRate (sampleRate);
        }
    }
}

void MultiMicModulatorSamplerVoice::resetVoice()
{
    resetSamplerState();

    for (auto& w : wrappers)
        w->resetVoice();

    wrapper.resetVoice();
    ModulatorSynthVoice::resetVoice();
}

//==============================================================================
void MultiMicModulatorSamplerVoice::triggerReleaseStart()
{
    if (getReleaseStartState() != releaseStartAllowed)
        return;

    for (auto& w : wrappers)
    {
        auto* sound = w->getLoader().getSound();

        if (sound == nullptr)
            continue;

        // Counted from the sample start, as the voice's uptime is.
        const int r = sound->getReleaseStartPosition() - sound->getSampleStart();
        const int p = juce::roundToInt (w->getVoiceUptime());

        // With a sample start of 1000 and a release start of 5000, r is 4000: unlooped, position
        // 3000 jumps and 4500 doesn't. With a loop start of 9000, positions 4000 to 8000 stay,
        // while 8500, already in the loop, jumps.
        if (! sound->isLoopEnabled() ? p < r : ! (r <= p && p <= sound->getLoopStart() - sound->getSampleStart()))
            w->setReleaseStartPending();
    }
}

void MultiMicModulatorSamplerVoice::setNonRealtime (bool shouldBeNonRealtime)
{
    // The voice's own flag stays off: a play-from-purge job of this voice is always queued.
    for (auto& w : wrappers)
        w->getLoader().setNonRealtime (shouldBeNonRealtime);
}

void MultiMicModulatorSamplerVoice::setLoaderBufferSize (int numSamples)
{
    for (auto& w : wrappers)
        w->setLoaderBufferSize (numSamples);
}

double MultiMicModulatorSamplerVoice::getDiskUsage()
{
    double sum = 0.0;

    for (auto& w : wrappers)
        sum += (double) w->getLoader().getDiskUsage();

    return sum;
}

int MultiMicModulatorSamplerVoice::getStreamingBufferSize() const
{
    int sum = 0;

    for (auto& w : wrappers)
        sum += w->getLoader().getStreamingBufferSize() * 4;

    return sum;
}

void MultiMicModulatorSamplerVoice::setStreamingBufferDataType (bool shouldBeFloat)
{
    for (auto& w : wrappers)
        w->getLoader().setStreamingBufferDataType (shouldBeFloat);
}

void MultiMicModulatorSamplerVoice::setTimestretchOptions (const ModulatorSampler::TimestretchOptions& options)
{
    for (auto& w : wrappers)
        applyTimestretchOptions (*w, options, false);
}

void MultiMicModulatorSamplerVoice::setTimestretchRatio (double ratio) noexcept
{
    // One ratio for all positions; different ones would let the microphones drift apart.
    for (auto& w : wrappers)
        w->setStretchRatio (ratio);
}

} // namespace kobu
