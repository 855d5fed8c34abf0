/*
 * Splits audio into tonal, transient and noise buffers by masking short-time spectra and
 * overlap-adding the masked frames. Each channel is scaled to a common peak and runs through
 * analyse, calculateMasks and resynthesise, in that order, because a stage holds the spectra and
 * masks of one channel at a time. The slow stage extracts the tonal part; what it leaves becomes
 * the noise or is split again by the fast stage, which also records grains. Finally the lead-in is
 * removed and the remaining difference from the input is added to one buffer, so the three outputs
 * sum to the input, up to rounding.
 */
#include "nodegraph/dsp/SpectralTransientDecomposer.h"

#include "nodegraph/dsp/FallbackMedianFilter.h"

#include <cmath>
#include <cstring>

namespace kobu
{

namespace
{
    void readThresholds (const juce::var& value, double (&thresholds)[2])
    {
        auto* pair = value.getArray();

        // Anything but a two-element array leaves the defaults already in thresholds untouched.
        if (pair == nullptr || pair->size() != 2)
            return;

        auto high = juce::jlimit (0.0, 1.0, (double) pair->getReference (0));
        auto low = juce::jlimit (0.0, 1.0, (double) pair->getReference (1));

        // jlimit passes a NaN through, so it is caught here and replaced by the default of the
        // same slot.
        if (std::isnan (high)) high = thresholds[0];
        if (std::isnan (low))  low = thresholds[1];

        // The pair may come in either order: 0.7, 0.8 is stored as high 0.8 and low 0.7. The ramp
        // in calculateMasks relies on low <= high.
        if (low > high)
            std::swap (low, high);

        thresholds[0] = high;
        thresholds[1] = low;
    }

    int makeOdd (double v) noexcept
    {
        // Clamping before the cast keeps the conversion to int defined. Setting the lowest bit
        // makes the result odd, so the window has a middle element: 46 becomes 47, 17 stays 17 and
        // 0 becomes 1. The result lies in 1 to 65535.
        const auto rounded = std::isfinite (v) ? (int) juce::jlimit (0.0, 65535.0, std::round (v)) : 1;
        return rounded | 1;
    }
}

SpectralTransientDecomposer::Settings SpectralTransientDecomposer::Settings::fromJSON (const juce::var& json)
{
    Settings s;

    // JSON that is not an object yields the defaults, as does each property that is absent. Names
    // are matched exactly as spelled here.
    if (auto* o = json.getDynamicObject())
    {
        const auto has = [o] (const char* key) { return o->hasProperty (key); };

        // Orders 5 to 15 give sizes from 32 to 32768, so the hop of an eighth of the size is
        // always a whole number.
        if (has ("SlowFFTOrder"))         s.slowOrder = juce::jlimit (5, 15, (int) o->getProperty ("SlowFFTOrder"));
        if (has ("FastFFTOrder"))         s.fastOrder = juce::jlimit (5, 15, (int) o->getProperty ("FastFFTOrder"));
        if (has ("FreqResolution"))       s.freqResolution = (double) o->getProperty ("FreqResolution");
        if (has ("TimeResolution"))       s.timeResolution = (double) o->getProperty ("TimeResolution");
        if (has ("CalculateTransients"))  s.calculateTransients = (bool) o->getProperty ("CalculateTransients");
        if (has ("SlowTransientTreshold")) readThresholds (o->getProperty ("SlowTransientTreshold"), s.slowThresholds);
        if (has ("FastTransientTreshold")) readThresholds (o->getProperty ("FastTransientTreshold"), s.fastThresholds);
    }

    // Windows of less than one frame or bin make no median: such resolutions count as none.
    if (! (s.freqResolution >= 0.0) || ! std::isfinite (s.freqResolution)) s.freqResolution = 0.0;
    // The negated comparison is also true for NaN, which a plain test for < 0 would miss.
    if (! (s.timeResolution >= 0.0) || ! std::isfinite (s.timeResolution)) s.timeResolution = 0.0;

    return s;
}

//==============================================================================
SpectralTransientDecomposer::StftStage::StftStage (int order, double rate)
    : fft (order), size (1 << order), numBins (size / 2 + 1), hop (size / 8), sampleRate (rate),
      window ((size_t) size), work ((size_t) size)
{
    // A Hann window that is zero at both ends. It is applied twice, in analyse and again in
    // resynthesise, and the scaling there depends on this shape and on the hop of size / 8.
    const auto pi = juce::MathConstants<float>::pi;

    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (2.0f * pi * (float) i / (float) (size - 1));
}

int SpectralTransientDecomposer::StftStage::getTimeWindow (double timeResolution) const noexcept
{
    // Converts seconds to frames: 0.2 s at 44100 Hz with a hop of 512 is 17.2 frames, giving 17.
    return makeOdd (sampleRate * timeResolution / hop);
}

int SpectralTransientDecomposer::StftStage::getFreqWindow (double freqResolution) const noexcept
{
    // Converts hertz to bins: 500 Hz with a size of 4096 at 44100 Hz is 46.4 bins, giving 47.
    return makeOdd (freqResolution * size / sampleRate);
}

//==============================================================================
SpectralTransientDecomposer::SpectralTransientDecomposer (const Settings& s, double sampleRate)
    : settings (s), slow (s.slowOrder, sampleRate), fast (s.fastOrder, sampleRate)
{
}

void SpectralTransientDecomposer::analyse (StftStage& stage, const float* samples, int n)
{
    const auto size = stage.size;
    // Counts whole frames only: 12288 samples with size 4096 and hop 512 give 17. Input shorter
    // than one frame gives none, and the later steps then add nothing to their targets.
    stage.numFrames = n >= size ? (n - size) / stage.hop + 1 : 0;

    const auto numFrames = (size_t) stage.numFrames;
    stage.spectra.assign (numFrames * (size_t) size, {});
    stage.freqSmoothed.assign (numFrames * (size_t) stage.numBins, 0.0f);
    stage.timeSmoothed.assign (numFrames * (size_t) stage.numBins, 0.0f);

    std::vector<std::complex<float>> in ((size_t) size);

    for (int f = 0; f < stage.numFrames; ++f)
    {
        const auto* s = samples + (size_t) f * (size_t) stage.hop;

        for (int i = 0; i < size; ++i)
            in[(size_t) i] = { s[i] * stage.window[(size_t) i], 0.0f };

        auto* row = stage.spectra.data() + (size_t) f * (size_t) size;
        stage.fft.perform (in.data(), row, false);

        for (int k = 0; k < stage.numBins; ++k)
        {
            const auto m = std::hypot (row[k].real(), row[k].imag());
            // Both arrays start with the same magnitudes; calculateMasks then smooths each in
            // place along its own axis.
            stage.freqSmoothed[(size_t) f * (size_t) stage.numBins + (size_t) k] = m;
            stage.timeSmoothed[(size_t) f * (size_t) stage.numBins + (size_t) k] = m;
        }
    }
}

void SpectralTransientDecomposer::calculateMasks (StftStage& stage, const double (&thresholds)[2])
{
    const auto numFrames = stage.numFrames;
    const auto numBins = stage.numBins;
    const auto size = stage.size;

    // Across time: one run per bin over its column.
    {
        // A median over time keeps steady partials and removes short peaks, so timeSmoothed
        // becomes the tonal estimate.
        FallbackMedianFilter filter (stage.getTimeWindow (settings.timeResolution), numFrames);
        std::vector<float> column ((size_t) numFrames), smoothed ((size_t) numFrames);

        for (int k = 0; k < numBins; ++k)
        {
            for (int f = 0; f < numFrames; ++f)
                column[(size_t) f] = stage.timeSmoothed[(size_t) f * (size_t) numBins + (size_t) k];

            // The filter is shared by all bins, so it is reset before each column to start without
            // the previous bin's values.
            filter.reset();
            filter.process (column.data(), smoothed.data());

            for (int f = 0; f < numFrames; ++f)
                stage.timeSmoothed[(size_t) f * (size_t) numBins + (size_t) k] = smoothed[(size_t) f];
        }
    }

    // Across frequency: one run per frame over its row.
    {
        // A median over neighbouring bins keeps broadband clicks and flattens narrow partials, so
        // freqSmoothed becomes the transient estimate.
        FallbackMedianFilter filter (stage.getFreqWindow (settings.freqResolution), numBins);
        std::vector<float> row ((size_t) numBins);

        for (int f = 0; f < numFrames; ++f)
        {
            auto* r = stage.freqSmoothed.data() + (size_t) f * (size_t) numBins;
            // The result is written back over r, so the filter reads from a copy.
            std::copy (r, r + numBins, row.begin());
            filter.reset();
            filter.process (row.data(), r);
        }
    }

    const auto high = thresholds[0], low = thresholds[1];
    const auto pi = (double) juce::MathConstants<float>::pi;

    // A quarter-sine ramp from 0 at low to 1 at high. With 0.8 and 0.7, x = 0.75 gives 0.707,
    // which is 0.5 once squared. If both thresholds are equal, the first two tests cover every
    // number and the division by zero is not reached.
    const auto weight = [high, low, pi] (double x)
    {
        if (x >= high) return 1.0;
        if (x < low)   return 0.0;
        return std::sin ((x - low) * pi / (2.0 * (high - low)));
    };

    for (auto& m : stage.masks)
        m.assign ((size_t) numFrames * (size_t) size, 0.0f);

    for (int f = 0; f < numFrames; ++f)
    {
        const auto rowOffset = (size_t) f * (size_t) size;

        for (int k = 0; k < numBins; ++k)
        {
            const auto p = stage.freqSmoothed[(size_t) f * (size_t) numBins + (size_t) k];
            const auto h = stage.timeSmoothed[(size_t) f * (size_t) numBins + (size_t) k];
            // r is the transient share of the bin, from 0 for tonal to 1 for transient. A silent
            // bin gets 0 and therefore a tonal mask of 1.
            auto r = (h + p) != 0.0f ? p / (h + p) : 0.0f;

            if (! std::isnormal (r))
                r = 0.0f;

            const auto t = weight ((double) (1.0f - r));
            const auto u = weight ((double) r);

            stage.masks[tonalMask][rowOffset + (size_t) k] = (float) (t * t);
            stage.masks[transientMask][rowOffset + (size_t) k] = (float) (u * u);
            // The rest goes to noise, so the three masks add up to 1 in each bin.
            stage.masks[noiseMask][rowOffset + (size_t) k] = (float) (1.0 - t * t - u * u);
        }

        // Mirrors the masks onto the upper half of the spectrum: with size 1024, bin 513 takes the
        // value of bin 511. Equal gains on mirrored bins keep the inverse transform real, and
        // resynthesise reads only its real part.
        for (int k = numBins; k < size; ++k)
            for (auto& m : stage.masks)
                m[rowOffset + (size_t) k] = m[rowOffset + (size_t) (size - k)];
    }
}

void SpectralTransientDecomposer::resynthesise (StftStage& stage, int mask, juce::AudioBuffer<float>& target,
                                                int channel, bool withGrains)
{
    const auto size = stage.size;
    std::vector<std::complex<float>> masked ((size_t) size);
    auto* out = target.getWritePointer (channel);

    // Adds to the target instead of replacing it: the caller clears the channel first and may sum
    // several masks into it.
    for (int f = 0; f < stage.numFrames; ++f)
    {
        const auto rowOffset = (size_t) f * (size_t) size;

        for (int k = 0; k < size; ++k)
            masked[(size_t) k] = stage.spectra[rowOffset + (size_t) k] * stage.masks[mask][rowOffset + (size_t) k];

        stage.fft.perform (masked.data(), stage.work.data(), true);

        juce::AudioBuffer<float>* grain = nullptr;

        if (withGrains)
        {
            // Channel 0 creates one grain per frame with room for all channels, and later channels
            // fill in the same grains by frame index. Channel 0 must therefore be processed first.
            if (channel == 0)
                grain = grains.add (new juce::AudioBuffer<float> (target.getNumChannels(), size));
            else
                grain = grains[f];
        }

        const auto start = (size_t) f * (size_t) stage.hop;

        for (int i = 0; i < size; ++i)
        {
            // The squared Hann window averages 3/8, and eight frames overlap at each point, so the
            // sum is about 3 and is divided out here.
            const auto v = stage.work[(size_t) i].real() * stage.window[(size_t) i] / 3.0f;
            out[start + (size_t) i] += v;

            if (grain != nullptr && channel < grain->getNumChannels())
                grain->setSample (channel, i, v);
        }
    }
}

void SpectralTransientDecomposer::applyGain (juce::AudioBuffer<float>& b, int channel, float gain)
{
    if (gain == 1.0f)
        return;

    // Clearing on a non-finite gain keeps infinities and NaN out of the buffer. Such a gain arises
    // when the peak is so small that 0.95 / peak overflows.
    if (gain == 0.0f || ! std::isfinite (gain))
        b.clear (channel, 0, b.getNumSamples());
    else
        b.applyGain (channel, 0, b.getNumSamples(), gain);
}

void SpectralTransientDecomposer::process (const juce::AudioBuffer<float>& input)
{
    const auto numChannels = input.getNumChannels();
    const auto length = input.getNumSamples();
    const auto ns = slow.size, hs = slow.hop;

    auto padded = hs + length;
    // Rounds up to a multiple of the slow size and always adds at least one sample: with ns = 4096
    // and hs = 512, a length of 3584 gives 8192, not 4096.
    padded += ns - (padded % ns);

    for (auto* b : { &tonal, &transients, &noise, &work })
    {
        b->setSize (numChannels, padded);
        b->clear();
    }

    inputCopy.makeCopyOf (input);
    gains.assign ((size_t) numChannels, 1.0f);
    grains.clear();

    for (int c = 0; c < numChannels; ++c)
    {
        // Starting one hop late puts the first input sample where the window of frame 0 is above
        // zero.
        work.copyFrom (c, hs, input, c, 0, length);
        const auto peak = work.getMagnitude (c, 0, padded);

        // A silent channel keeps its (zero) samples: it has nothing to scale.
        gains[(size_t) c] = peak > 0.0f ? 0.95f / peak : 1.0f;
        applyGain (work, c, gains[(size_t) c]);
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto inverse = 1.0f / gains[(size_t) c];

        analyse (slow, work.getReadPointer (c), padded);
        calculateMasks (slow, settings.slowThresholds);
        resynthesise (slow, tonalMask, tonal, c, false);
        applyGain (tonal, c, inverse);

        // The slow spectra are already stored in the stage, so work can be overwritten and serve
        // as the fast stage's input.
        auto& residual = settings.calculateTransients ? work : noise;
        residual.clear (c, 0, padded);
        resynthesise (slow, transientMask, residual, c, false);
        resynthesise (slow, noiseMask, residual, c, false);

        if (! settings.calculateTransients)
        {
            applyGain (noise, c, inverse);
            continue;
        }

        analyse (fast, work.getReadPointer (c), padded);
        calculateMasks (fast, settings.fastThresholds);
        // The fast tonal mask is not resynthesised; its share reaches the transients through the
        // final difference.
        resynthesise (fast, noiseMask, noise, c, true);
        resynthesise (fast, transientMask, transients, c, false);

        // The residual was analysed at the channel's working level: the fast parts and their
        // grains go back to the input's level like the tonal part.
        applyGain (noise, c, inverse);
        applyGain (transients, c, inverse);

        // The grains hold all channels, so each pass scales only its own channel, by its own
        // inverse.
        for (auto* g : grains)
            if (c < g->getNumChannels())
                applyGain (*g, c, inverse);
    }

    // Drops the lead-in so that index 0 matches the input again; the ranges overlap, hence
    // memmove. Grains are not shifted: grain f starts at f * fast.hop - slow.hop on the input's
    // time axis.
    for (auto* b : { &tonal, &transients, &noise })
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto* d = b->getWritePointer (c);
            std::memmove (d, d + hs, sizeof (float) * (size_t) (padded - hs));
            juce::FloatVectorOperations::clear (d + padded - hs, hs);
        }
    }

    // The chosen buffer is also one of the three being summed, so adding the difference makes it
    // the input minus the other two. With input 0.5, tonal 0.3, noise 0.1 and transients 0.05, the
    // transients become 0.1. This also makes up for the incomplete window overlap near the start.
    auto& rest = settings.calculateTransients ? transients : noise;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* in = inputCopy.getReadPointer (c);
        const auto* t = tonal.getReadPointer (c);
        const auto* nz = noise.getReadPointer (c);
        const auto* tr = transients.getReadPointer (c);
        auto* d = rest.getWritePointer (c);

        for (int i = 0; i < length; ++i)
            d[i] += in[i] - (t[i] + nz[i] + tr[i]);
    }
}

} // namespace kobu
