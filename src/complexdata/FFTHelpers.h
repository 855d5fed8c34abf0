#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** The analysis windows of the spectrogram, the script FFT object and the FFT analyser, and
    the scaling of FFT magnitudes.

    The window tables are JUCE's windowing-function tables; Kaiser always uses beta 15.
*/
struct FFTHelpers
{
    /** The analysis window types, by the index that scripts and stored properties use. */
    enum WindowType
    {
        Rectangle = 0,
        Triangle,
        Hamming,
        Hann,
        BlackmanHarris,
        Kaiser,
        FlatTop,
        numWindowTypes
    };

    /** The beta of the Kaiser window. */
    static constexpr float kaiserBeta = 15.0f;

    /** The magnitude floor in decibels of scaleMagnitudes(). */
    static constexpr float minDecibels = -100.0f;

    /** "Rectangle", "Triangle", "Hamming", "Hann", "Blackman Harris", "Kaiser", "FlatTop";
        an empty text for any other type.
    */
    static juce::String getWindowTypeName (int windowType);

    /** The seven names, in index order. */
    static juce::StringArray getWindowTypeNames();

    /** Multiplies data[0 ... size) in place by the window of the type: a rectangle leaves the
        data unchanged, an unknown type clears it.
    */
    static void applyFFTWindow (int windowType, float* data, int size, bool normalise);

    /** Channel 0 of the buffer, in place (nothing for an empty buffer). Forward: multiplied by
        2 / n (n = the buffer's samples), then, with decibels, 20 log10 x floored at -100 dB.
        Inverse: with decibels each value back to a gain (-100 dB and below become 0), then
        multiplied by n / 4.
    */
    static void scaleMagnitudes (juce::AudioSampleBuffer& buffer, bool decibels, bool inverse);
};

} // namespace kobu
