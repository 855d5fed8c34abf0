#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace vantra::jdsp
{

/** A peak compressor with the ballistics and the gain law of JUCE's compressor
    (juce::dsp::Compressor) that also keeps the gain it applied to its last sample, for a node
    that sends the amount of gain reduction.

    Per sample of channel c: the level |x| pulls the channel's envelope with the attack
    coefficient while it rises and with the release coefficient otherwise; below the threshold
    the gain is 1, above it (envelope / threshold) ^ (1 / ratio - 1). A coefficient is
    exp (-2 pi 1000 / (rate x time in ms)), 0 below 0.001 ms.

    The envelopes are sized by prepare(), one per channel; processing uses the channels it was
    prepared for and leaves further channels unchanged. Processing never allocates. The
    setters may run on another thread than the processing; each value is one float.
*/
class GainReportingCompressor
{
public:
    GainReportingCompressor() { update(); }

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    /** The juce::dsp processing form (used by the jdsp wrapper). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    float processSample (int channel, float x) noexcept
    {
        auto& e = envelope[(size_t) channel];
        const auto level = std::abs (x);
        const auto c = level > e ? attackCoefficient : releaseCoefficient;
        e = level + c * (e - level);

        // At the threshold the law gives 1 as well; "not above" also keeps a threshold of 0
        // (below -200 dB) from dividing silence by zero.
        const auto gain = ! (e > threshold) ? 1.0f : std::pow (e * thresholdInverse, ratioInverse - 1.0f);
        lastGain = gain;
        return x * gain;
    }

    void setThreshold (float dB) noexcept   { thresholdDb = dB; update(); }
    void setRatio (float r) noexcept        { ratio = juce::jmax (1.0f, r); update(); }
    void setAttack (float ms) noexcept      { attackMs = ms; update(); }
    void setRelease (float ms) noexcept     { releaseMs = ms; update(); }

    /** The gain applied to the most recent sample (1 before any). */
    float getLastGain() const noexcept      { return lastGain; }
    int getNumChannels() const noexcept     { return (int) envelope.size(); }
    float getThreshold() const noexcept     { return threshold; }
    float getRatio() const noexcept         { return ratio; }
    float getAttackCoefficient() const noexcept  { return attackCoefficient; }
    float getReleaseCoefficient() const noexcept { return releaseCoefficient; }

private:
    void update() noexcept;

    float thresholdDb = 0.0f, ratio = 1.0f, attackMs = 1.0f, releaseMs = 100.0f;
    float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f;
    std::vector<float> envelope;
    double sampleRate = 44100.0;
    double expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / 44100.0;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;
    float lastGain = 1.0f;
};

} // namespace vantra::jdsp
