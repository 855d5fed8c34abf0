/*
 * Turns the display's copy of a ring into a filled waveform over a three-line grid. A refresh only
 * updates the copy and asks for a repaint; the paths are built anew at each drawing, while the
 * ring's drawing lock is held. The number of samples to show is settled first, and it also decides
 * whether a channel may be drawn as an envelope. The path builders are static and work only on
 * what they are given.
 */
#include "complexdata/ui/OscilloscopeBase.h"

#include <cmath>

namespace kobu
{

OscilloscopeBase::OscilloscopeBase() = default;

OscilloscopeBase::~OscilloscopeBase() = default;

void OscilloscopeBase::refresh()
{
    // The result is not needed: after a failed copy the repaint shows the previous values, or none
    // without a ring.
    copyRingBuffer();
    repaintDisplay();
}

int OscilloscopeBase::getStride (int numSamples, float width) noexcept
{
    if (width <= 0.0f)
        return juce::jmax (1, numSamples);

    // 1024 samples over 256 pixels give 2 * 4 = 8, one point for every two pixels. With far fewer
    // samples than pixels the rounding gives 0, which the limit lifts to 1 so that loops stepping
    // by the stride advance.
    return juce::jmax (1, 2 * (int) std::nearbyint ((double) numSamples / width));
}

juce::Path OscilloscopeBase::buildWaveform (const float* samples, int numSamples, juce::Rectangle<float> area, bool wholeCopy)
{
    juce::Path p;

    if (samples == nullptr || numSamples <= 0)
        return p;

    // Sub-paths without lines draw nothing but widen the bounds to -1 ... 1, so that the final
    // scaling keeps a quiet signal quiet instead of stretching it to the full height.
    p.startNewSubPath (0.0f, 1.0f);
    p.startNewSubPath (0.0f, -1.0f);
    p.startNewSubPath (0.0f, 0.0f);

    const int stride = getStride (numSamples, area.getWidth());
    const bool envelope = wholeCopy && stride > 100;
    int last = 0;

    const auto finiteOrZero = [] (float v) { return std::isfinite (v) ? v : 0.0f; };

    for (int i = 0; i < numSamples; i += stride)
    {
        const int end = juce::jmin (i + stride, numSamples);
        float b = samples[i];

        for (int k = i + 1; k < end; ++k)
            b = juce::jmax (b, samples[k]);

        // A NaN or an infinity would spoil the path's bounds and with them the scaling.
        b = finiteOrZero (b);
        // Samples are negated because y grows downwards. The upper edge of an envelope is kept
        // from crossing the centre line, as the lower edge is on the way back.
        p.lineTo ((float) i, envelope ? -juce::jmax (b, 0.0f) : -b);
        last = i;
    }

    if (envelope)
    {
        // Runs from the last sample back to the left, so that the outline encloses the space
        // between maxima and minima.
        for (int i = numSamples - 1; i >= 0; i -= stride)
        {
            const int end = juce::jmin (i + stride, numSamples);
            float b = samples[i];

            for (int k = i + 1; k < end; ++k)
                b = juce::jmin (b, samples[k]);

            p.lineTo ((float) i, -juce::jmin (finiteOrZero (b), 0.0f));
            last = i;
        }
    }

    // Back to the centre line where the outline ended (the left end of a filled envelope).
    p.lineTo ((float) last, 0.0f);

    if (! area.isEmpty())
        p.scaleToFit (area.getX(), area.getY(), area.getWidth(), area.getHeight(), false);

    return p;
}

int OscilloscopeBase::getNumSamplesToShow (const SimpleRingBuffer* ring, const juce::AudioSampleBuffer& values)
{
    // A cycle of 441.4 samples shows 441; one that rounds to 0 leaves no waveform.
    int n = values.getNumSamples();

    // A ring locked to a note's cycle delivers that cycle only.
    if (ring != nullptr)
        if (const auto readSize = ring->getReadSize(); readSize > 0.0)
            n = juce::jmin (n, (int) std::nearbyint (readSize));

    return n;
}

juce::Path OscilloscopeBase::createGrid (juce::Rectangle<float> area)
{
    // The centre lines of the upper and the lower half and the line between them, each from 2
    // pixels inside the left edge to 2 inside the right one.
    const auto h = area.getHeight();
    const auto half = h / 2.0f;
    // Uses the insets of the two channel areas in createWaveformPath(), so that the line runs
    // through the middle of its channel.
    const auto upper = half - 4.0f > 0.0f ? 2.0f + (half - 4.0f) / 2.0f : 2.0f;
    const auto lower = h - half - 4.0f > 0.0f ? half + 2.0f + (h - half - 4.0f) / 2.0f : half + 2.0f;
    const auto left = area.getX() + 2.0f;
    const auto right = area.getX() + juce::jmax (2.0f, area.getWidth() - 2.0f);

    juce::Path grid;

    for (const auto y : { upper, lower, half })
    {
        grid.startNewSubPath (left, area.getY() + y);
        grid.lineTo (right, area.getY() + y);
    }

    return grid;
}

juce::Path OscilloscopeBase::createWaveformPath (const juce::AudioSampleBuffer& values, int numSamples, juce::Rectangle<float> b)
{
    const int n = juce::jmin (numSamples, values.getNumSamples());

    if (values.getNumChannels() == 0 || n <= 0)
        return {};

    const auto positive = [] (float v) { return juce::jmax (0.0f, v); };
    const bool wholeCopy = n == values.getNumSamples();

    // Any channel count other than two shows channel 0 alone.
    if (values.getNumChannels() != 2)
        return buildWaveform (values.getReadPointer (0), n, { b.getX() + 2.0f, b.getY() + 2.0f, positive (b.getWidth() - 4.0f), positive (b.getHeight() - 4.0f) }, wholeCopy);

    const float half = b.getHeight() * 0.5f;
    auto p = buildWaveform (values.getReadPointer (0), n, { b.getX() + 2.0f, b.getY() + 2.0f, positive (b.getWidth() - 4.0f), positive (half - 4.0f) }, wholeCopy);
    p.addPath (buildWaveform (values.getReadPointer (1), n, { b.getX() + 2.0f, b.getY() + half + 2.0f, positive (b.getWidth() - 4.0f), positive (b.getHeight() - half - 4.0f) }, wholeCopy));
    return p;
}

void OscilloscopeBase::drawWaveform (juce::Graphics& g)
{
    // Held until the drawing ends. canDraw() also vouches for the component, which is used below
    // without a check.
    const ScopedDrawingLock lock (*this);

    if (! lock.canDraw())
        return;

    auto& methods = getLookAndFeelMethods();
    const auto bounds = getComponent()->getLocalBounds().toFloat();

    methods.drawAnalyserBackground (g, *this, bounds);
    methods.drawAnalyserGrid (g, *this, createGrid (bounds));
    methods.drawAnalyserPath (g, *this, createWaveformPath (shownValues, getNumSamplesToShow (rb.get(), shownValues), bounds));
}

} // namespace kobu
