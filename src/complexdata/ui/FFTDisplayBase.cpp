#include "complexdata/ui/FFTDisplayBase.h"

#include "complexdata/SimpleRingBuffer.h"

#include <cmath>
#include <vector>

namespace kobu
{

FFTDisplayBase::FFTDisplayBase() = default;

FFTDisplayBase::~FFTDisplayBase() = default;

void FFTDisplayBase::refresh()
{
    // The copy runs the transform, which belongs to the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        RingBufferComponentBase::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, {});
        return;
    }

    copyRingBuffer();
    repaintDisplay();
}

double FFTDisplayBase::getSamplerate() const
{
    if (rb != nullptr && rb->getSamplerate() > 0.0)
        return rb->getSamplerate();

    return 44100.0;
}

float FFTDisplayBase::getXForFrequency (double frequency, float x, float w)
{
    return (float) (std::log (juce::jmax (frequency, 0.0) / 20.0) / std::log (1000.0) * (double) (x + w - 5.0f) + 2.5);
}

float FFTDisplayBase::getYForValue (const vantra::analyse::Helpers::FFT& p, float value, float h)
{
    float v = value;

    if (p.useDecibelScale && p.decibelMin != p.decibelMax)
    {
        const float q = value <= 0.0f ? -100.0f : juce::jmax (20.0f * std::log10 (value), -100.0f);
        v = (juce::jlimit (p.decibelMin, p.decibelMax, q) - p.decibelMin) / (p.decibelMax - p.decibelMin);
    }

    const float y = (1.0f - std::pow (v, p.yGamma)) * h;
    return std::isfinite (y) ? y : 0.0f;
}

juce::Path FFTDisplayBase::buildPath (const vantra::analyse::Helpers::FFT& p, const float* values, int numValues,
                                          double sampleRate, juce::Rectangle<float> area)
{
    juce::Path path;
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (values == nullptr || numValues <= 0 || w <= 5.0f)
    {
        path.startNewSubPath (x, y + h);
        path.lineTo (x + w, y + h);
        path.closeSubPath();
        return path;
    }

    // Two empty sub-paths at the left edge, at the area's top and at its height, keep both in
    // the path's bounds whatever the values (a look-and-feel that places the path by its
    // bounds sees the whole range).
    path.startNewSubPath (x, y);
    path.startNewSubPath (x, h);

    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    const auto valueY = [&] (float t) { return getYForValue (p, t, h); };

    std::vector<juce::Point<float>> points;
    points.reserve ((size_t) numValues + (size_t) w);

    // One point per bin while bins stand at least 2 pixels apart.
    float previousX = -1000.0f;
    float switchX = -1.0f;

    for (int i = 0; i < numValues; ++i)
    {
        const float x0 = getXForFrequency (sr * i / numValues, x, w);
        const float x1 = getXForFrequency (sr * (i + 1) / numValues, x, w);
        const float xi = std::isfinite (x0) ? x0 + (juce::jmax (x1, x0 + 1.0f) - x0) * 0.5f : x0;

        if (std::isfinite (previousX) && std::isfinite (xi) && xi - previousX < 2.0f)
        {
            switchX = xi;
            break;
        }

        points.push_back ({ (std::isfinite (xi) && xi > 0.0f) ? xi : 0.0f, valueY (values[i]) });
        previousX = xi;
    }

    // Then one point every two pixels, the loudest bin since the previous one.
    if (switchX >= 0.0f)
    {
        int previousBin = -1;

        for (int g = juce::roundToInt (points.back().x); (float) g < x + w; g += 2)
        {
            const double f = 20.0 * std::pow (1000.0, ((double) g - x - 2.5) / (w - 5.0));
            const int bin = juce::jlimit (0, numValues - 1, juce::roundToInt (f / sr * numValues));
            float v = values[bin];

            if (previousBin >= 0 && bin > previousBin + 1)
                for (int k = previousBin + 1; k < bin; ++k)
                    v = juce::jmax (v, values[k]);

            points.push_back ({ (float) g, valueY (v) });
            previousBin = bin;
        }
    }

    // Thinning: inner points within 0.19 pixels of the line through their neighbours go.
    std::vector<juce::Point<float>> kept;

    if (points.size() >= 3)
    {
        kept.reserve (points.size());
        kept.push_back (points.front());

        for (size_t i = 1; i + 1 < points.size(); ++i)
        {
            const auto a = points[i - 1], b = points[i + 1], c = points[i];
            const auto ab = b - a;
            const float length = ab.getDistanceFromOrigin();
            const float distance = length < 1.0e-6f ? c.getDistanceFrom (a)
                                                     : std::abs (ab.x * (c.y - a.y) - ab.y * (c.x - a.x)) / length;

            if (distance > 0.19f)
                kept.push_back (c);
        }

        kept.push_back (points.back());
    }

    path.startNewSubPath (x, y + h);

    if (kept.empty())
    {
        path.lineTo (x + w, y + h);
        path.closeSubPath();
        return path;
    }

    path.lineTo (kept.front());

    for (size_t i = 1; i + 1 < kept.size(); ++i)
    {
        const auto prev = kept[i - 1], cur = kept[i];

        if (cur.x < switchX)
        {
            const float dx = cur.x - prev.x;
            path.quadraticTo (prev.x + dx / 3.0f, prev.y, cur.x - dx / 3.0f, cur.y);
        }
        else
        {
            path.lineTo (cur);
        }
    }

    path.lineTo (x + w, kept.back().y);
    path.lineTo (x + w, y + h);
    path.closeSubPath();
    return path;
}

juce::Path FFTDisplayBase::createGrid (float w, float h)
{
    // Two points fix the bounds of the grid; the lines stand at the places of 100 Hz, 1 kHz and
    // 10 kHz on the axis from 20 Hz to 20 kHz, from the top to the bottom, where they fall (not
    // moved onto pixel columns). The grid is then scaled to the display.
    juce::Path grid;
    grid.startNewSubPath (0.0f, 0.0f);
    grid.startNewSubPath (w, 1.0f);

    for (const float f : { 0.23299001f, 0.56632334f, 0.89965668f })
    {
        const auto x = (w - 5.0f) * f + 2.5f;
        grid.startNewSubPath (x, 0.0f);
        grid.lineTo (x, 1.0f);
    }

    if (w > 0.0f && h > 0.0f)
        grid.scaleToFit (0.0f, 0.0f, w, h, false);

    return grid;
}

juce::Path FFTDisplayBase::createSpectrumPath (juce::Rectangle<float> area) const
{
    auto* properties = rb != nullptr ? dynamic_cast<const vantra::analyse::Helpers::FFT*> (rb->getPropertyObject()) : nullptr;

    if (properties == nullptr || shownValues.getNumChannels() == 0 || shownValues.getNumSamples() == 0)
        return {};

    const int numValues = juce::jmin (shownValues.getNumSamples(), properties->getFrameSize (shownValues.getNumSamples()));
    return buildPath (*properties, shownValues.getReadPointer (0), numValues, getSamplerate(), area);
}

void FFTDisplayBase::drawSpectrum (juce::Graphics& g)
{
    auto* c = getComponent();

    if (c == nullptr)
        return;

    auto& methods = getLookAndFeelMethods();
    const auto w = (float) c->getWidth(), h = (float) c->getHeight();

    methods.drawAnalyserBackground (g, *this, { 0.0f, 0.0f, w, h });
    methods.drawAnalyserGrid (g, *this, createGrid (w, h));
    methods.drawAnalyserPath (g, *this, createSpectrumPath ({ 0.0f, 0.0f, w, h }));
}

} // namespace kobu
