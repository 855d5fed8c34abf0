#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vantra::jdsp
{

/** A fractional delay line with linear interpolation that computes exactly what JUCE's
    juce::dsp::DelayLine<float, DelayLineInterpolationTypes::Linear> computes, sample for
    sample, with the same interface, but whose per-sample calls are defined here and so inline
    into a network that modulates its delay every sample.

    Everything follows JUCE's class: the ring of getMaximumDelayInSamples() + 1 samples (at
    least 4), written backwards; a delay clamped to 0 ... the maximum and split into whole
    samples and a fraction; the output value1 + fraction * (value2 - value1) of the two samples
    around the read position; the buffer's sizing (a smaller maximum keeps the allocation) and
    clearing. A line can stand in for JUCE's wherever a node is templated on the delay class.
    Where JUCE steps its positions and folds the read index with an integer division, this line
    compares and subtracts: every position stays within the ring, and the read index within
    twice its size, so both give the same index.

    Memory: prepare() and a larger maximum than any before allocate; a smaller or equal one, the
    delay and the processing never do.
*/
class InlineLinearDelayLine
{
public:
    using Interpolation = juce::dsp::DelayLineInterpolationTypes::Linear;

    InlineLinearDelayLine()                              : InlineLinearDelayLine (0) {}

    explicit InlineLinearDelayLine (int maximumDelayInSamples)
    {
        setMaximumDelayInSamples (maximumDelayInSamples);
    }

    //==============================================================================
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        bufferData.setSize ((int) spec.numChannels, totalSize, false, false, true);
        writePos.resize (spec.numChannels);
        readPos.resize (spec.numChannels);
        sampleRate = spec.sampleRate;
        reset();
    }

    /** Sets the longest delay and clears the line (see the class comment for its memory). */
    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        totalSize = juce::jmax (4, maxDelayInSamples + 1);
        bufferData.setSize (bufferData.getNumChannels(), totalSize, false, false, true);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept       { return totalSize - 1; }

    void reset() noexcept
    {
        std::fill (writePos.begin(), writePos.end(), 0);
        std::fill (readPos.begin(), readPos.end(), 0);
        bufferData.clear();
    }

    //==============================================================================
    void setDelay (float newDelayInSamples) noexcept
    {
        const auto upperLimit = (float) getMaximumDelayInSamples();
        delay = juce::jlimit (0.0f, upperLimit, newDelayInSamples);
        delayInt = static_cast<int> (delay);   // the clamped delay is not negative: floor it by truncation
        delayFrac = delay - (float) delayInt;
    }

    float getDelay() const noexcept                     { return delay; }

    double getSampleRate() const noexcept               { return sampleRate; }

    //==============================================================================
    void pushSample (int channel, float sample) noexcept
    {
        auto& position = writePos[(size_t) channel];
        bufferData.setSample (channel, position, sample);
        position = stepBack (position);
    }

    float popSample (int channel, float delayInSamples = -1.0f, bool updateReadPointer = true) noexcept
    {
        if (delayInSamples >= 0)
            setDelay (delayInSamples);

        auto index1 = readPos[(size_t) channel] + delayInt;
        auto index2 = index1 + 1;

        // The read position lies in the ring and the delay, once set, below its size, so one
        // subtraction folds each index as the division would. Only a maximum made smaller
        // after the delay was set (which leaves that delay as it was) needs the division.
        if (index2 >= totalSize)
        {
            if (index2 < 2 * totalSize)
            {
                index1 = index1 >= totalSize ? index1 - totalSize : index1;
                index2 -= totalSize;
            }
            else
            {
                index1 %= totalSize;
                index2 %= totalSize;
            }
        }

        const auto value1 = bufferData.getSample (channel, index1);
        const auto value2 = bufferData.getSample (channel, index2);
        const auto result = value1 + delayFrac * (value2 - value1);

        if (updateReadPointer)
            readPos[(size_t) channel] = stepBack (readPos[(size_t) channel]);

        return result;
    }

    /** Each channel of the context in turn, sample by sample: push, then pop. */
    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        const auto& inputBlock = context.getInputBlock();
        auto& outputBlock = context.getOutputBlock();
        const auto numChannels = outputBlock.getNumChannels();
        const auto numSamples = outputBlock.getNumSamples();

        if (context.isBypassed)
        {
            outputBlock.copyFrom (inputBlock);
            return;
        }

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto* inputSamples = inputBlock.getChannelPointer (channel);
            auto* outputSamples = outputBlock.getChannelPointer (channel);

            for (size_t i = 0; i < numSamples; ++i)
            {
                pushSample ((int) channel, inputSamples[i]);
                outputSamples[i] = popSample ((int) channel);
            }
        }
    }

private:
    /** The position before one in the ring, which is written backwards. */
    int stepBack (int position) const noexcept          { return (position == 0 ? totalSize : position) - 1; }

    juce::AudioBuffer<float> bufferData;
    std::vector<int> writePos, readPos;
    double sampleRate = 44100.0;
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0, totalSize = 4;
};

} // namespace vantra::jdsp
