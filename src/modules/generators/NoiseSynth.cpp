/*
 * Fills the voices with white noise from one atomic generator state that they all share, so two
 * voices rendering at once do not draw the same stretch of the sequence. A voice computes its span
 * on a local copy of the state, then publishes the copy's end state in one compare-and-exchange.
 * The pitch of a note has no influence on the samples.
 */
#include "modules/generators/NoiseSynth.h"

#include <atomic>

namespace kobu
{

namespace noiseSynthHelpers
{
    /** The state of the process-wide noise sequence (a 64-bit linear congruential generator). */
    std::atomic<uint64_t> noiseState { 0x853c49e6748fea9bull };

    inline uint32_t nextValue (uint64_t& state) noexcept
    {
        // Advances the caller's variable in place; callers pass a copy, so a failed exchange can
        // start over.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t) (state >> 33);   // the top 31 bits: 0 to 2^31 - 1
    }
} // namespace noiseSynthHelpers

//==============================================================================
NoiseVoice::NoiseVoice (ModulatorSynth* ownerSynth)
    : ModulatorSynthVoice (ownerSynth)
{
    voiceBuffer.setSize (2, 0);
}

uint32_t NoiseVoice::getNextRandomValue() noexcept
{
    auto state = noiseSynthHelpers::noiseState.load (std::memory_order_relaxed);
    uint64_t next;
    uint32_t value;

    do
    {
        next = state;
        value = noiseSynthHelpers::nextValue (next);
    }
    while (! noiseSynthHelpers::noiseState.compare_exchange_weak (state, next, std::memory_order_relaxed));

    return value;
}

void NoiseVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheelPosition);

    voiceUptime = 0.0;
    uptimeDelta = 1.0;
}

void NoiseVoice::calculateBlock (int startSample, int numSamples)
{
    float* out = voiceBuffer.getWritePointer (0, startSample);

    // The span's values are drawn in one go: the shared state moves on once per span.
    auto state = noiseSynthHelpers::noiseState.load (std::memory_order_relaxed);
    uint64_t next;

    // If another thread moved the state meanwhile, or the weak exchange fails spuriously, state is
    // reloaded and the whole span is written again from there.
    do
    {
        next = state;

        // A draw of 2^30 scales to 0.5 and ends at 0; a draw of 0 gives -1, and the largest rounds
        // to exactly 1 as a float.
        for (int n = 0; n < numSamples; ++n)
            out[n] = (float) noiseSynthHelpers::nextValue (next) * 4.656612873077393e-10f * 2.0f - 1.0f;
    }
    while (! noiseSynthHelpers::noiseState.compare_exchange_weak (state, next, std::memory_order_relaxed));

    voiceUptime += uptimeDelta * (double) numSamples;

    applyGainModulation (startSample, numSamples, 1);
    finishMonoSpan (startSample, numSamples);
}

//==============================================================================
NoiseSynth::NoiseSynth (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices)
{
    finaliseModChains();

    getPitchChain()->setBypassed (true, dispatch::dontDispatch);

    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new NoiseVoice (this));

    addModulatorSynthSound (new NoiseSound());
}

} // namespace kobu
