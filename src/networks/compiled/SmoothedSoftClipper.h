#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/core/SmoothedFloat.h"

#include <array>
#include <cmath>

namespace project
{

/** The soft-clipping curve of the saturating networks, one drive value k per channel of a
    stereo signal:

        y = (1 + k) x / (1 + k |x|)

    k = 0 passes the signal unchanged; for every k >= 0 the curve is odd, maps +1 and -1 onto
    themselves and bends harder towards a clip as k grows. A new drive glides from the value in
    use to the new one over one second of samples (it jumps before the first prepare with a
    positive sample rate); reset() ends a glide at once.

    It is the expression of a core::brel_shaper, which calls op() for every sample of channel 0
    and then of channel 1; each call moves that channel's glide on by one sample.
*/
class SmoothedSoftClipper
{
public:
    static constexpr int numChannels = 2;
    static constexpr double glideMilliseconds = 1000.0;

    /** The glide length in samples at a sample rate (rounded, halves to even; 0 when the rate
        is not positive).
    */
    static int glideSteps (double sampleRate) noexcept
    {
        if (! (sampleRate > 0.0))
            return 0;

        return (int) std::nearbyint (glideMilliseconds / (1000.0 / sampleRate));
    }

    void prepare (vantra::PrepareSpecs specs) noexcept
    {
        const auto steps = glideSteps (specs.sampleRate);

        for (auto& d : drive)
            d.setNumSteps (steps);
    }

    void reset() noexcept
    {
        for (auto& d : drive)
            d.jumpTo (d.target);
    }

    /** Starts both channels' glides towards a new drive. */
    void setDrive (float k) noexcept
    {
        for (auto& d : drive)
            d.setTarget (k);
    }

    float op (int channel, float x) noexcept
    {
        const auto k = drive[channel > 0 ? 1 : 0].advance();
        return curve (k, x);
    }

    /** The samples of a channel, as op() one after the other: while the drive glides, sample
        by sample; once it rests, with the drive out of the loop, which then has no branch and
        no state and is vectorised.
    */
    void processChannel (int channel, float* samples, int numSamples) noexcept
    {
        auto& d = drive[channel > 0 ? 1 : 0];
        int i = 0;

        for (; i < numSamples && d.isSmoothing(); ++i)
            samples[i] = curve (d.advance(), samples[i]);

        const auto k = d.current;

        for (; i < numSamples; ++i)
            samples[i] = curve (k, samples[i]);
    }

    /** The glide of a channel (0 or 1). */
    const vantra::SmoothedFloat& getDrive (int channel) const noexcept { return drive[channel > 0 ? 1 : 0]; }

private:
    static float curve (float k, float x) noexcept  { return (1.0f + k) * x / (1.0f + k * std::abs (x)); }

    std::array<vantra::SmoothedFloat, numChannels> drive;
};

} // namespace project
