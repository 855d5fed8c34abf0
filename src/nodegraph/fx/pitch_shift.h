#pragma once

#include "nodegraph/core/KobuDspBase.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "streaming/stretch/TimeStretcher.h"

#include <cmath>

namespace vantra::fx
{

/** Transposes a stereo signal by a frequency ratio and keeps its duration: each block is
    resampled by the ratio (pitch and length change), then the framework's time stretcher
    stretches the resampled block back to the block's length.

    "FreqRatio" (0.25 ... 4, clamped; 0 and values that are not finite are ignored) takes
    effect once the node is prepared; the network applies it again after each prepare.

    The resampling reads at positions phase + k x ratio with linear interpolation against the
    previous sample, so its output runs one sample late (at ratio 1 it is the input delayed by
    one sample); the read phase carries from block to block.

    Channels: the first two channels are shifted; further channels pass unchanged. A single
    channel, and frames, pass unchanged. A block longer than prepared is shifted in pieces of
    the prepared length.

    In the 256-voice form each voice has its own ratio, phase and stretcher; the resample memory
    is shared. Processing never allocates: the memory is allocated by prepare() (for two
    channels of four times the block at the lowest ratio), and the stretchers only try their
    lock (a block that meets a stretcher busy on another thread passes unchanged).
*/
template <int NV>
class pitch_shift : public KobuDspBase,
                    public polyphonic_base
{
public:
    static constexpr double minRatio = 0.25;
    static constexpr double maxRatio = 4.0;

    struct Voice
    {
        double ratio = 1.0;
        double phase = 0.0;
        float lastLeft = 0.0f, lastRight = 0.0f;
        kobu::TimeStretcher stretcher { true };

        void clear() noexcept
        {
            phase = 0.0;
            lastLeft = lastRight = 0.0f;
        }
    };

    pitch_shift() : polyphonic_base ("pitch_shift") {}

    static constexpr bool isPolyphonic()        { return NV > 1; }
    static juce::String getDescription()        { return "A pitch shifting node using the signalsmith timestretcher"; }

    /** The number of read positions phase + k x ratio (k = 0, 1, ...) below numSamples. */
    static int getNumResampled (double phase, double ratio, int numSamples) noexcept
    {
        auto m = juce::jmax (0, (int) std::ceil (((double) numSamples - phase) / ratio));

        // Rounding must never let the last position reach the end of the block.
        while (m > 0 && phase + (double) (m - 1) * ratio >= (double) numSamples)
            --m;

        return m;
    }

    /** Resamples one channel: out[k] interpolates between in[i - 1] (previous for i = 0) and
        in[i] at q = phase + k x ratio, i = floor (q). Returns the number of samples written.
    */
    static int resample (const float* in, int numSamples, float previous, double phase, double ratio, float* out) noexcept
    {
        const auto m = getNumResampled (phase, ratio, numSamples);

        for (int k = 0; k < m; ++k)
        {
            const auto q = phase + (double) k * ratio;
            const auto i = (int) q;
            const auto f = (float) q - (float) i;
            const auto before = i == 0 ? previous : in[i - 1];
            out[k] = in[i] * f + before * (1.0f - f);
        }

        return m;
    }

    void prepare (PrepareSpecs specs)
    {
        voices.prepare (specs);
        sampleRate = specs.sampleRate;
        blockSize = specs.blockSize;
        numChannels = specs.numChannels;

        const auto needed = (size_t) juce::jmax (0, 2 * (4 * blockSize + 1));

        if (resampleBuffer.size() < needed)
            resampleBuffer.assign (needed, 0.0f);

        voices.forEach ([this] (Voice& v)
        {
            v.stretcher.configure (2, sampleRate > 0.0 ? sampleRate : 44100.0);
            v.stretcher.setResampleBuffer (1.0, nullptr, 0);

            if (isPrepared())
                v.ratio = 1.0;

            v.stretcher.reset();
            v.clear();
        });
    }

    void reset() noexcept
    {
        voices.forEach ([] (Voice& v)
        {
            v.stretcher.tryReset();
            v.clear();
        });
    }

    template <typename PD>
    void process (PD& d) noexcept
    {
        if (d.numChannels < 2 || ! isPrepared())
            return;

        auto& v = voices.get();

        for (int offset = 0; offset < d.numSamples; offset += blockSize)
            processPiece (v, d.channels[0] + offset, d.channels[1] + offset, juce::jmin (blockSize, d.numSamples - offset));
    }

    template <typename FD>
    void processFrame (FD&) noexcept {}

    void setFreqRatio (double x) noexcept
    {
        if (x == 0.0 || ! std::isfinite (x) || ! isPrepared())
            return;

        const auto r = juce::jlimit (minRatio, maxRatio, x);
        voices.forEach ([r] (Voice& v) { v.ratio = r; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setFreqRatio (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<pitch_shift> b (*this, list);
        b.template add<0> ("FreqRatio", 0.25f, 4.0f, 0.0f, 0.4306765f, 1.0f);
    }

    bool isPrepared() const noexcept
    {
        return ! resampleBuffer.empty() && numChannels > 0 && sampleRate > 0.0 && blockSize > 0;
    }

    Voice& getVoice (int voice = 0) noexcept    { return voices[voice]; }

    /** The input samples the stretcher holds back (its latency at a time ratio of 1). */
    double getLatency() noexcept                { return voices[0].stretcher.getLatency (1.0); }

private:
    void processPiece (Voice& v, float* left, float* right, int n) noexcept
    {
        const auto half = resampleBuffer.size() / 2;
        float* resampled[2] = { resampleBuffer.data(), resampleBuffer.data() + half };

        const auto m = resample (left, n, v.lastLeft, v.phase, v.ratio, resampled[0]);
        resample (right, n, v.lastRight, v.phase, v.ratio, resampled[1]);

        v.lastLeft = left[n - 1];
        v.lastRight = right[n - 1];

        const float* inputs[2] = { resampled[0], resampled[1] };
        float* outputs[2] = { left, right };
        v.stretcher.process (inputs, m, outputs, n);

        const auto next = v.phase + (double) m * v.ratio;
        v.phase = next - std::floor (next);
    }

    PolyData<Voice, NV> voices;
    double sampleRate = 0.0;
    int blockSize = 0;
    int numChannels = 0;
    std::vector<float> resampleBuffer;
};

} // namespace vantra::fx
