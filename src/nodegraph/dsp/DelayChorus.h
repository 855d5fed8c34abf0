#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace kobu
{

/** A chorus that computes exactly what juce::dsp::Chorus<float> computes, sample for sample,
    in less time: a sine oscillator sweeps the delay of a linearly interpolated delay line with
    feedback, and the delayed signal is mixed with the dry one by a linear dry/wet rule.

    The settings, their limits and the glides of depth, feedback, rate and mix are JUCE's, and
    so is the order of every operation (tests compare both classes bit for bit). What differs is
    the work per sample: the delay line steps its position with a comparison instead of two
    integer divisions and is read inline, and the dry signal is kept in a plain buffer.

    prepare() sizes the buffers (it allocates: call it while not processing); processing,
    reset() and the setters never allocate. A block longer than the prepared block size is
    processed in pieces of that size, and one with more channels than prepared is left as it is.
*/
class DelayChorus
{
public:
    DelayChorus();

    /** The modulation rate in Hz (0 up to, not including, 100). */
    void setRate (float newRateHz);

    /** The modulation depth, 0 ... 1. */
    void setDepth (float newDepth);

    /** The centre delay in milliseconds, kept within 1 ... 100. */
    void setCentreDelay (float newDelayMs);

    /** The feedback, -1 ... 1. */
    void setFeedback (float newFeedback);

    /** The share of the delayed signal, 0 ... 1. */
    void setMix (float newMix);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        const auto& inputBlock = context.getInputBlock();
        auto& outputBlock = context.getOutputBlock();
        const auto numChannels = (int) outputBlock.getNumChannels();
        const auto numSamples = (int) outputBlock.getNumSamples();

        if (numChannels > numPreparedChannels)
            return;

        float* channels[maxChannels];

        for (int c = 0; c < numChannels; ++c)
        {
            channels[c] = outputBlock.getChannelPointer ((size_t) c);

            if (context.usesSeparateInputAndOutputBlocks())
                juce::FloatVectorOperations::copy (channels[c], inputBlock.getChannelPointer ((size_t) c), numSamples);
        }

        if (context.isBypassed)
            return;

        processInPlace (channels, numChannels, numSamples);
    }

    /** Processes the channels in place. */
    void processInPlace (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    static constexpr int maxChannels = 16;

    void update();
    void processBlock (float* const* channels, int numChannels, int numSamples) noexcept;
    void makeDelayTimes (int numSamples) noexcept;

    // The oscillator, as JUCE's.
    juce::SmoothedValue<float> frequency { 440.0f };
    float oscillatorRate = 48000.0f;
    float phase = 0.0f;

    // The delay line of all channels, each totalSize samples; every channel's read position
    // is its write position (both step back one sample per sample).
    std::vector<float> lineData;
    std::vector<int> linePosition;
    int totalSize = 4;

    juce::SmoothedValue<float> oscVolume;
    std::vector<juce::SmoothedValue<float>> feedbackVolume { 2 };
    std::vector<float> lastOutput { 2 };

    // The mixer's gains and the dry copy of a block.
    juce::SmoothedValue<float> dryVolume, wetVolume;
    juce::AudioBuffer<float> dryBuffer;
    float wetProportion = 1.0f;

    std::vector<float> delayTimes;
    std::vector<int> delayInts;
    std::vector<float> delayFracs;

    double sampleRate = 44100.0;
    int numPreparedChannels = 0;
    int maxBlockSize = 0;
    float rate = 1.0f, depth = 0.25f, feedback = 0.0f, mix = 0.5f, centreDelay = 7.0f;

    static constexpr float maxDepth = 1.0f;
    static constexpr float maxCentreDelayMs = 100.0f;
    static constexpr float oscVolumeMultiplier = 0.5f;
    static constexpr float maximumDelayModulation = 20.0f;

    JUCE_DECLARE_NON_COPYABLE (DelayChorus)
};

} // namespace kobu
