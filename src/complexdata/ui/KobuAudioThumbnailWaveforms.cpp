/*
 * Reduces a channel's samples to about the detail a pixel width can show, as a closed path or as
 * plain curve values. The path is built in sample or block units, and a second pass stretches it
 * into its lane, so the lone bounds points must still be in it when it is fitted. Curve values
 * become a path or bars only when painted. Every input arrives as an argument: the thumbnail's
 * fields are not used and its lock is not taken.
 */
#include "complexdata/ui/KobuAudioThumbnail.h"

#include <cmath>
#include <vector>

/*  The shapes of a thumbnail made from samples: the waveform outline and the curve. */

namespace kobu
{

//==============================================================================
int KobuAudioThumbnail::getOutlineStep (int numSamples, float width, const RenderOptions& options)
{
    // Below half a sample a pixel the samples a pixel round to none: a step of one.
    if (numSamples <= 0 || ! (width > 0.0f))
        return 1;

    const auto samplesPerPixel = (juce::int64) std::nearbyint ((double) numSamples / (double) width);

    // Wide thumbnails take coarser steps: twice from 1,500 pixels, three times from 2,500.
    const auto k = juce::jmin (3, (int) std::nearbyint ((double) width / 1000.0));
    juce::int64 factor = k >= 2 ? k : 1;

    // -1 leaves the factor to the width; any other value replaces it, on narrow thumbnails too.
    if (options.manualDownSampleFactor != -1.0f)
        factor = options.getStepFactor();

    // Never zero, which would stall the loops that advance by it. With the automatic factor,
    // 441,000 samples over 2,000 pixels give 220 (220.5 rounds to even), doubled to 440.
    return (int) juce::jlimit ((juce::int64) 1, (juce::int64) numSamples, samplesPerPixel * factor);
}

juce::Path KobuAudioThumbnail::createOutline (const float* data, int numSamples, float width, const std::function<bool()>& shouldStop)
{
    return createOutline (data, numSamples, width, shouldStop, RenderOptions());
}

// The gain is baked into the outline, so a new displayGain needs a new outline. On a stop the
// unfinished path is returned with nothing in it to tell the caller so. An empty function never
// stops the work.
juce::Path KobuAudioThumbnail::createOutline (const float* data, int numSamples, float width, const std::function<bool()>& shouldStop,
                                              const RenderOptions& options)
{
    juce::Path p;
    const bool hasData = data != nullptr && numSamples > 0 && width > 0.0f;
    const auto stop = [&shouldStop] { return shouldStop && shouldStop(); };

    // Lone points that fix the vertical bounds: full scale, or the channel's peak.
    if (options.scaleVertically && hasData)
    {
        const auto r = juce::FloatVectorOperations::findMinAndMax (data, numSamples);
        auto peak = juce::jmax (std::abs (r.getStart()), std::abs (r.getEnd()));
        // An infinite peak would make the bounds infinite and the later fit meaningless, so full
        // scale stands in.
        peak = std::isfinite (peak) ? peak : 1.0f;
        p.startNewSubPath (0.0f, peak);
        p.startNewSubPath (0.0f, -peak);
    }
    else
    {
        p.startNewSubPath (0.0f, -1.0f);
        p.startNewSubPath (0.0f, 1.0f);
    }

    if (! hasData)
        return p;

    const float gain = std::isfinite (options.displayGain) ? options.displayGain : 0.0f;
    auto v = [gain] (float x) { return std::isfinite (x) ? juce::jlimit (-1.0f, 1.0f, x * gain) : 0.0f; };
    p.startNewSubPath (0.0f, 0.0f);

    const int step = getOutlineStep (numSamples, width, options);
    // 0 decides by density, 2 forces the mirrored shape, and any other value keeps separate upper
    // and lower edges.
    const bool symmetric = options.forceSymmetry == 2 || (options.forceSymmetry == 0 && step > 60);

    if (symmetric)
    {
        // One point a block, ten times its peak high, mirrored around the middle.
        std::vector<juce::Point<float>> points;
        points.reserve ((size_t) (numSamples / step + 1));

        for (int start = 0; start < numSamples; start += step)
        {
            if (stop())
                return p;

            const auto r = juce::FloatVectorOperations::findMinAndMax (data + start, juce::jmin (step, numSamples - start));
            auto peak = juce::jmin (1.0f, juce::jmax (std::abs (r.getStart()), std::abs (r.getEnd())));
            peak = std::isfinite (peak) ? peak : 0.0f;
            const float a = peak * gain;
            // At a gain of 1, a peak of 0.05 becomes 0.5 and stays inside bounds of -1 to 1, half
            // the lane high. A peak above 0.1 pushes the bounds outwards, so the loudest block
            // then fills the lane.
            const float y = a > 1.0f ? 10.0f : (a < -1.0f ? -10.0f : 10.0f * a);
            points.push_back ({ (float) (start / step), y });
        }

        // Runs of silence collapse to their ends; the shape drops to the middle before the
        // next block that is not silent.
        if (points.size() >= 3)
        {
            bool removed = false;

            for (size_t j = 1; j + 1 < points.size();)
            {
                // After an erase j stays put, as the next point has moved into its place. Heights
                // 5, 0, 0, 0, 0, 7 at x 0 to 5 end up with points at x 0, 1, 4, 4, 5; the doubled
                // 4 is the inserted zero.
                if (points[j - 1].y == 0.0f && points[j + 1].y == 0.0f && points[j].y <= 0.0f)
                {
                    points.erase (points.begin() + (std::ptrdiff_t) j);
                    removed = true;
                    continue;
                }

                if (removed)
                    points.insert (points.begin() + (std::ptrdiff_t) j, { points[j].x, 0.0f });

                if (j + 1 < points.size() && (points[j - 1].y + points[j + 1].y) * 0.5f < 0.0f)
                    points.erase (points.begin() + (std::ptrdiff_t) j);

                removed = false;
                ++j;
            }
        }

        for (const auto& pt : points)
            p.lineTo (pt.x, pt.y);

        for (auto it = points.rbegin(); it != points.rend(); ++it)
            p.lineTo (it->x, -it->y);

        p.closeSubPath();
        return p;
    }

    if ((double) numSamples / (double) width <= 1.0)
    {
        // At most one sample per pixel: one vertex per sample.
        for (int i = 1; i < numSamples; ++i)
        {
            if (stop())
                return p;

            // The minus sign puts positive samples above the middle, as y grows downwards.
            p.lineTo ((float) i, -v (data[i]));
        }

        p.lineTo ((float) numSamples, 0.0f);
        p.closeSubPath();
        return p;
    }

    for (int i = step; i < numSamples; i += step)
    {
        if (stop())
            return p;

        const auto r = juce::FloatVectorOperations::findMinAndMax (data + i, juce::jmin (step, numSamples - i));
        p.lineTo ((float) i, -v (juce::jmax (r.getEnd(), 0.0f)));
    }

    // The way back starts at the last sample, so its blocks need not line up with those of the way
    // out: 10 samples at a step of 4 give x 4, 8, then 9, 5, 1.
    for (int i = numSamples - 1; i >= 0; i -= step)
    {
        if (stop())
            return p;

        const auto r = juce::FloatVectorOperations::findMinAndMax (data + i, juce::jmin (step, numSamples - i));
        p.lineTo ((float) i, -v (juce::jmin (r.getStart(), 0.0f)));
    }

    p.closeSubPath();
    return p;
}

void KobuAudioThumbnail::fitOutlineToArea (juce::Path& p, const float* data, int numSamples, juce::Rectangle<float> area)
{
    bool hasLines = false;

    for (juce::Path::Iterator it (p); it.next();)
        if (it.elementType != juce::Path::Iterator::startNewSubPath && it.elementType != juce::Path::Iterator::closePath)
            hasLines = true;

    const auto bounds = p.getBounds();

    // A path of bounds points alone is left as it is.
    if (! hasLines || bounds.getHeight() <= 0.0f || area.isEmpty())
        return;

    // The raw samples decide, since a steady 0.5 would otherwise become a filled block. A single
    // sample counts as constant; without data the path is only stretched.
    if (data != nullptr && numSamples > 0)
    {
        // Constant unless a sample differs from the first, which most material shows at once.
        const float first = data[0];
        bool constant = true;

        for (int i = 1; i < numSamples && constant; ++i)
            constant = data[i] == first;

        if (constant)
        {
            // A constant signal: a flat line through the middle.
            p.clear();
            p.startNewSubPath (area.getX(), area.getCentreY());
            p.lineTo (area.getRight(), area.getCentreY());
            p.closeSubPath();
            return;
        }
    }

    // The axes scale independently, so block indices and sample indices both fill the width.
    if (std::isfinite (area.getY()) && std::isfinite (area.getHeight()))
        p.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit).getTransformToFit (bounds, area));
}

int KobuAudioThumbnail::getCurveStep (int numSamples, float width, bool& bars)
{
    const auto spp = width > 0.0f ? (juce::int64) std::nearbyint ((double) numSamples / (double) width) : (juce::int64) numSamples;
    const auto c = (int) juce::jlimit ((juce::int64) 1, (juce::int64) juce::jmax (1, numSamples), spp);
    bars = c > 20;
    // Bars sit half a block apart: 100,000 samples over 1,000 pixels give c = 100, a step of 50
    // and 2,000 values.
    return bars ? c / 2 : c;
}

// The caller sizes the curve to numSamples / step beforehand; values past its end are dropped.
// Gain is left to createCurvePath. Rejected input leaves bars unchanged.
void KobuAudioThumbnail::createCurve (const float* data, int numSamples, float width, const RenderOptions&,
                                      juce::AudioSampleBuffer& curve, int channel, bool& bars)
{
    if (data == nullptr || numSamples <= 0 || ! juce::isPositiveAndBelow (channel, curve.getNumChannels()))
        return;

    const int cstep = getCurveStep (numSamples, width, bars);
    const int len = numSamples / cstep;
    const int span = cstep * (bars ? 2 : 1);
    auto* dest = curve.getWritePointer (channel);

    for (int b = 0, start = 0; start < numSamples; ++b, start += cstep)
    {
        // A remainder shorter than a step overwrites the last value: 105 samples at a step of 10
        // make 10 values, and the block at 100 goes to index 9.
        const int idx = juce::jmin (start / cstep, len - 1);
        const auto r = juce::FloatVectorOperations::findMinAndMax (data + start, juce::jmin (span, numSamples - start));
        const float lo = r.getStart(), hi = r.getEnd();
        float value;

        // Coarse steps alternate maximum and minimum so the curve swings between both extremes.
        // Finer ones keep the larger magnitude with its sign: -0.6 and 0.4 give -0.6.
        if (cstep > 9)
            value = (b % 2) == 0 ? hi : lo;
        else
            value = std::abs (lo) > std::abs (hi) ? lo : hi;

        if (juce::isPositiveAndBelow (idx, curve.getNumSamples()))
            dest[idx] = std::isfinite (value) ? juce::jlimit (-1.0f, 1.0f, value) : 0.0f;
    }
}

} // namespace kobu
