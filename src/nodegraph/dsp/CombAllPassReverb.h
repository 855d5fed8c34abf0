#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** A stereo reverb of eight parallel comb filters and four serial all-pass filters per
    channel, computing exactly what juce::Reverb computes, sample for sample, in less time.

    It takes juce::Reverb's parameters, tunings, gain glides and denormal guard unchanged; what
    differs is the work per sample: the filters step their positions with a comparison instead
    of an integer division, the filter states sit side by side in plain arrays that the loop
    walks in one pass, and a block whose gains are not gliding takes them out of the loop.
    Any change to the arithmetic here would change the output, so the order of every operation
    is kept as it is in JUCE's class (tests compare both bit for bit).

    setSampleRate() sizes the delay lines (it allocates: call it while not processing);
    processing, reset() and setParameters() never allocate.
*/
class CombAllPassReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    CombAllPassReverb();

    const Parameters& getParameters() const noexcept      { return parameters; }
    void setParameters (const Parameters& newParameters) noexcept;

    /** Sizes the filters for a rate and restarts the gain glides; the rate must be positive. */
    void setSampleRate (double sampleRate);

    /** Clears the filters' memories. */
    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

    /** The widest vectors that a block whose gains rest may use: eight samples at a time
        where the processor runs AVX, else four, or one at a time. All of them compute the same
        samples; the narrower ones are there for processors without the wider vectors (and for
        the tests that compare them).
    */
    enum class VectorWidth
    {
        one,
        four,
        eight
    };

    /** The widest vectors this processor runs. */
    static VectorWidth getWidestVectors() noexcept;

    /** Limits the vectors to a width (the processor's widest ones are used up to it). */
    void limitVectors (VectorWidth width) noexcept      { vectorLimit = width; }

private:
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;
    static constexpr int numChannels = 2;

    struct Line
    {
        void setSize (int newSize);
        void clear() noexcept;

        juce::HeapBlock<float> buffer;
        int size = 0;
        int index = 0;
    };

    static bool isFrozen (float freezeMode) noexcept    { return freezeMode >= 0.5f; }
    void updateDamping() noexcept;
    bool isGliding() const noexcept;

    /** The gains of one sample. */
    struct Gains
    {
        float damp = 0.0f, feedback = 0.0f, dry = 0.0f, wet1 = 0.0f, wet2 = 0.0f;
    };

    template <bool Stereo>
    void processSample (float* left, float* right, int index, const Gains& gains) noexcept;

    template <bool Stereo>
    void processGliding (float* left, float* right, int numSamples) noexcept;

    template <bool Stereo>
    void processSteady (float* left, float* right, int numSamples) noexcept;

    template <bool Stereo>
    void processSteadyInFours (float* left, float* right, int numSamples) noexcept;

    template <bool Stereo>
    void processSteadyInEights (float* left, float* right, int numSamples) noexcept;

    int getSamplesBeforeAWrap (int channels) const noexcept;

    Parameters parameters;
    float gain = 0.015f;

    Line combs[numChannels][numCombs];
    float combLast[numChannels][numCombs] = {};
    Line allPasses[numChannels][numAllPasses];

    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
    VectorWidth vectorLimit = VectorWidth::eight;

    JUCE_DECLARE_NON_COPYABLE (CombAllPassReverb)
};

} // namespace kobu
