/*
 * Multiplies sample blocks by analysis windows and converts FFT magnitudes between linear values
 * and decibels, in place and without state between calls. A window type is an index that serves
 * both as enum value and as position in the name list, and getWindowingMethod() maps it to the
 * JUCE table that applyFFTWindow() multiplies in.
 */
#include "complexdata/FFTHelpers.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace kobu
{

namespace fftwindows
{
    using Window = juce::dsp::WindowingFunction<float>;

    /** The JUCE method of a window type (the rectangle and unknown types have none). */
    bool getWindowingMethod (int windowType, Window::WindowingMethod& method)
    {
        // On false the method stays unset, so the caller has to test the result before using it.
        switch (windowType)
        {
            case FFTHelpers::Triangle:        method = Window::triangular;     return true;
            case FFTHelpers::Hamming:         method = Window::hamming;        return true;
            case FFTHelpers::Hann:            method = Window::hann;           return true;
            case FFTHelpers::BlackmanHarris:  method = Window::blackmanHarris; return true;
            case FFTHelpers::Kaiser:          method = Window::kaiser;         return true;
            case FFTHelpers::FlatTop:         method = Window::flatTop;        return true;
            default:                          return false;
        }
    }
} // namespace fftwindows

juce::StringArray FFTHelpers::getWindowTypeNames()
{
    // The order has to follow the WindowType enum, because a name's position is used as its type.
    return { "Rectangle", "Triangle", "Hamming", "Hann", "Blackman Harris", "Kaiser", "FlatTop" };
}

juce::String FFTHelpers::getWindowTypeName (int windowType)
{
    const auto names = getWindowTypeNames();
    return juce::isPositiveAndBelow (windowType, names.size()) ? names[windowType] : juce::String();
}

void FFTHelpers::applyFFTWindow (int windowType, float* data, int size, bool normalise)
{
    // The rectangle has to leave here: getWindowingMethod() has no method for it, and the branch
    // below would clear the data.
    if (data == nullptr || size <= 0 || windowType == Rectangle)
        return;

    fftwindows::Window::WindowingMethod method;

    if (! fftwindows::getWindowingMethod (windowType, method))
    {
        juce::FloatVectorOperations::clear (data, size);
        return;
    }

    juce::HeapBlock<float> table ((size_t) size);
    fftwindows::Window::fillWindowingTables (table.get(), (size_t) size, method, normalise, kaiserBeta);
    juce::FloatVectorOperations::multiply (data, table.get(), size);
}

void FFTHelpers::scaleMagnitudes (juce::AudioSampleBuffer& buffer, bool decibels, bool inverse)
{
    const int n = buffer.getNumSamples();

    if (n == 0 || buffer.getNumChannels() == 0)
        return;

    auto* data = buffer.getWritePointer (0);
    const float factor = 2.0f / (float) n;

    if (! inverse)
    {
        juce::FloatVectorOperations::multiply (data, factor, n);

        // Zero is tested first because its logarithm is minus infinity; 0.5 gives about -6 dB.
        if (decibels)
            for (int i = 0; i < n; ++i)
                data[i] = data[i] > 0.0f ? juce::jmax (minDecibels, 20.0f * std::log10 (data[i])) : minDecibels;
    }
    else
    {
        if (decibels)
            for (int i = 0; i < n; ++i)
                data[i] = data[i] > minDecibels ? std::pow (10.0f, data[i] * 0.05f) : 0.0f;

        // Equals n / 4: for n = 1024 the factor is 1 / 512, so this is 512 * 0.5 = 256. Forward
        // and inverse together therefore halve a value.
        juce::FloatVectorOperations::multiply (data, (1.0f / factor) * 0.5f, n);
    }
}

} // namespace kobu
