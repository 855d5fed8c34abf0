#include "streaming/stretch/signal_smith_stretcher.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <vector>

namespace kobu
{

const juce::Identifier signal_smith_stretcher::engineId ("signalsmith");

namespace
{
    /** The library's sizes are given in milliseconds: at this rate they are the sample counts
        below, whatever the sample rate of the sound.
    */
    constexpr unsigned int libraryRate = 48000;

    /** Sequence, seek window and overlap (960, 480 and 240 samples): short enough that the
        library's delay stays below the engine's latency at every speed.
    */
    constexpr int sequenceMs = 20, seekWindowMs = 10, overlapMs = 5;

    /** The library's speeds. A change from the fastest to the slowest turns the input that
        the library holds back at the fastest (about 3,600 samples) into one burst of output of
        16 times its length, for which its buffers are sized beforehand.
    */
    constexpr double minLibrarySpeed = 1.0 / 16.0, maxLibrarySpeed = 4.0;

    /** Frames taken from the library per call. */
    constexpr int receiveSize = 4096;
}

signal_smith_stretcher::signal_smith_stretcher() : StretchEngineAdapter (outputGain) {}
signal_smith_stretcher::~signal_smith_stretcher() = default;

juce::Identifier signal_smith_stretcher::getEngineId() const
{
    return engineId;
}

void signal_smith_stretcher::createLibrary (int numChannels, double, int)
{
    numLibraryChannels = numChannels;
    library = std::make_unique<soundtouch::SoundTouch>();
    library->setSampleRate (libraryRate);
    library->setChannels ((unsigned int) numChannels);
    library->setSetting (SETTING_USE_AA_FILTER, 0);
    library->setSetting (SETTING_SEQUENCE_MS, sequenceMs);
    library->setSetting (SETTING_SEEKWINDOW_MS, seekWindowMs);
    library->setSetting (SETTING_OVERLAP_MS, overlapMs);
    library->setPitch (1.0);
    library->setRate (1.0);

    interleaved.allocate ((size_t) (numChannels * maxLibraryChunk), true);
    received.allocate ((size_t) (numChannels * receiveSize), true);
    deinterleaved.setSize (numChannels, receiveSize);

    // The library grows its buffers when a speed first needs them: run it at both ends of
    // the range, long enough for its input to fill what the fastest speed takes in at once
    // (16 sequences), so that later changes find them. The warm-up seeks the quick way: the
    // buffers are the same, and the full search made preparing a polyphonic node of many
    // voices take seconds. The sound itself is searched in full.
    library->setSetting (SETTING_USE_QUICKSEEK, 1);

    for (auto speed : { minLibrarySpeed, maxLibrarySpeed, 1.0 })
    {
        library->setTempo (speed);

        for (int i = 0; i < 64; ++i)
        {
            library->putSamples (interleaved.get(), (unsigned int) maxLibraryChunk);
            drainLibrary (false);
        }
    }

    // The largest burst: all the input the fastest speed holds back, given out at the slowest.
    constexpr int mostHeldBack = 16 * maxLibraryChunk;
    std::vector<float> silence ((size_t) (numChannels * mostHeldBack), 0.0f);
    library->clear();
    library->setTempo (maxLibrarySpeed);
    unsigned int heldBack = 0;

    for (int i = 0; i < mostHeldBack; ++i)
    {
        library->putSamples (silence.data(), 1);

        if (library->numSamples() > 0)
            break;

        heldBack = library->numUnprocessedSamples();
    }

    jassert (heldBack < (unsigned int) mostHeldBack);
    library->clear();
    library->putSamples (silence.data(), heldBack);
    library->setTempo (minLibrarySpeed);
    library->putSamples (interleaved.get(), (unsigned int) maxLibraryChunk);
    drainLibrary (false);

    library->clear();
    library->setTempo (1.0);
    library->setSetting (SETTING_USE_QUICKSEEK, 0);
}

void signal_smith_stretcher::clearLibrary() noexcept
{
    library->clear();
}

double signal_smith_stretcher::setLibraryRatios (double speed, double transposeFactor) noexcept
{
    const auto librarySpeed = std::clamp (speed / transposeFactor, minLibrarySpeed, maxLibrarySpeed);
    library->setTempo (librarySpeed);
    return speed / librarySpeed;
}

void signal_smith_stretcher::feedLibrary (const float* const* inputs, int numSamples) noexcept
{
    if (numLibraryChannels == 1)
    {
        library->putSamples (inputs[0], (unsigned int) numSamples);
    }
    else
    {
        auto* d = interleaved.get();

        for (int i = 0; i < numSamples; ++i)
        {
            d[2 * i] = inputs[0][i];
            d[2 * i + 1] = inputs[1][i];
        }

        library->putSamples (d, (unsigned int) numSamples);
    }

    drainLibrary (true);
}

void signal_smith_stretcher::drainLibrary (bool keep) noexcept
{
    for (;;)
    {
        const auto n = (int) library->receiveSamples (received.get(), (unsigned int) receiveSize);

        if (n <= 0)
            return;

        if (! keep)
            continue;

        if (numLibraryChannels == 1)
        {
            const float* channels[1] = { received.get() };
            queueLibraryOutput (channels, n);
            continue;
        }

        auto* left = deinterleaved.getWritePointer (0);
        auto* right = deinterleaved.getWritePointer (1);
        const auto* s = received.get();

        for (int i = 0; i < n; ++i)
        {
            left[i] = s[2 * i];
            right[i] = s[2 * i + 1];
        }

        queueLibraryOutput (deinterleaved.getArrayOfReadPointers(), n);
    }
}

} // namespace kobu
