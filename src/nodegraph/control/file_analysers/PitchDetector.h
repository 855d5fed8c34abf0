#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** Finds the fundamental frequency of recorded audio with a time-domain wavelet method: a
    lifting wavelet transform halves the signal level by level, and at each level the most
    common distance between the signal's peaks after zero crossings is measured; two levels
    that agree give the pitch.

    The functions keep no state between calls and may run on any thread. They allocate their
    work buffers per call, so they belong to analysis (a file being loaded), never to the
    audio callback.

    @code
    const double hz = PitchDetector::trackPitch (buffer.getReadPointer (0), buffer.getNumSamples(), 44100.0);
    @endcode
*/
struct PitchDetector
{
    /** The lowest and highest sample rates trackPitch() accepts (its analysis window needs
        44100 / rate x 50 to lie within 1 ... 132300); outside them it returns 0.
    */
    static constexpr double minTrackingSampleRate = 44100.0 * 50.0 / 132300.0;
    static constexpr double maxTrackingSampleRate = 44100.0 * 50.0;

    /** The pitch in Hz of count samples from start, taken as a 44.1 kHz signal; 0 when none
        is found. Only the largest power of two of samples up to count is analysed.
    */
    static double waveletPitch (const float* samples, int start, int count);

    /** The pitch of a window of a buffer (the mean of two channels, else channel 0 alone),
        corrected for its sample rate; 0 when none is found.
    */
    static double detectPitch (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples, double sampleRate);

    /** The pitch of a whole recording of one channel: overlapping windows of about 60 ms,
        followed with a confidence that bridges short gaps and corrects octave jumps, reduced
        to their median. 0 when the recording is not longer than one window, when no window
        has a pitch often enough, and for a sample rate outside the accepted range.
    */
    static double trackPitch (const float* samples, int numSamples, double sampleRate);
};

} // namespace kobu
