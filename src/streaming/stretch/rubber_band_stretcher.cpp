#include "streaming/stretch/rubber_band_stretcher.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace kobu
{

const juce::Identifier rubber_band_stretcher::engineId ("rubberband");

namespace
{
    using RubberBandCore = RubberBand::RubberBandStretcher;

    /** The library's output of one retrieve call, per channel. */
    constexpr int retrieveSize = 4096;
}

rubber_band_stretcher::rubber_band_stretcher() : StretchEngineAdapter (outputGain) {}
rubber_band_stretcher::~rubber_band_stretcher() = default;

juce::Identifier rubber_band_stretcher::getEngineId() const
{
    return engineId;
}

void rubber_band_stretcher::createLibrary (int numChannels, double sampleRate, int blockSamples)
{
    // Where the time goes (callgrind, one stereo voice at ratio 1): Debian's library computes
    // its transforms with its own built-in double-precision FFT, almost half of all
    // instructions with the standard window, then phase (atan2), peak and median work. The
    // short window takes a quarter of the instructions (2.9 M instead of 11.7 M per 512-sample
    // block) and keeps the pitch and level of the tones the players make. The faster engine
    // loses level at slow speeds and allocates windows in real-time mode when the speed
    // changes. Channels apart keep the stereo image.
    juce::ignoreUnused (blockSamples);
    const auto options = RubberBandCore::OptionProcessRealTime
                       | RubberBandCore::OptionThreadingNever
                       | RubberBandCore::OptionEngineFiner
                       | RubberBandCore::OptionPitchHighQuality
                       | RubberBandCore::OptionWindowShort;

    library = std::make_unique<RubberBandCore> ((size_t) juce::roundToInt (sampleRate), (size_t) numChannels,
                                                options, 1.0, 1.0);
    library->setMaxProcessSize ((size_t) maxLibraryChunk);

    retrieved.setSize (numChannels, retrieveSize);
    silence.setSize (numChannels, maxLibraryChunk);
    silence.clear();

    // The library sizes some of its buffers only when a ratio first needs them: run it once
    // at the extreme ratios, so that later changes of speed or transposition find them.
    for (auto timeRatio : { 1.0 / minTimeRatio, 1.0 / maxTimeRatio })
    {
        for (auto factor : { minTransposeFactor, maxTransposeFactor })
        {
            library->setTimeRatio (timeRatio);
            library->setPitchScale (factor);

            for (int i = 0; i < 4; ++i)
            {
                library->process (silence.getArrayOfReadPointers(), (size_t) maxLibraryChunk, false);
                drainLibrary (false);
            }
        }
    }

    library->setTimeRatio (1.0);
    library->setPitchScale (1.0);
}

void rubber_band_stretcher::clearLibrary() noexcept
{
    library->reset();
    outputToDiscard = 0;
}

double rubber_band_stretcher::setLibraryRatios (double speed, double transposeFactor) noexcept
{
    library->setTimeRatio (1.0 / speed);
    library->setPitchScale (transposeFactor);
    return 1.0;
}

void rubber_band_stretcher::startLibrary() noexcept
{
    // Output index k then belongs to input position k * speed.
    outputToDiscard = (juce::int64) library->getStartDelay();

    for (auto pad = (int) library->getPreferredStartPad(); pad > 0;)
    {
        const auto chunk = std::min (pad, maxLibraryChunk);
        library->process (silence.getArrayOfReadPointers(), (size_t) chunk, false);
        drainLibrary (true);
        pad -= chunk;
    }
}

void rubber_band_stretcher::feedLibrary (const float* const* inputs, int numSamples) noexcept
{
    library->process (inputs, (size_t) numSamples, false);
    drainLibrary (true);
}

void rubber_band_stretcher::drainLibrary (bool keep) noexcept
{
    for (;;)
    {
        const auto available = library->available();

        if (available <= 0)
            return;

        const auto n = (int) library->retrieve (retrieved.getArrayOfWritePointers(),
                                                (size_t) std::min (available, retrieveSize));

        if (n <= 0)
            return;

        const auto discarded = (int) std::min ((juce::int64) n, outputToDiscard);
        outputToDiscard -= discarded;

        if (keep && n > discarded)
        {
            const float* kept[2] = {};

            for (int c = 0; c < retrieved.getNumChannels(); ++c)
                kept[c] = retrieved.getReadPointer (c, discarded);

            queueLibraryOutput (kept, n - discarded);
        }
    }
}

} // namespace kobu
