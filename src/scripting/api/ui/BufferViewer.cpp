#include "scripting/api/ui/BufferViewer.h"

#include "identifiers/StaticTypefaces.h"
#include "scripting/processors/VariantBuffer.h"

#include <cmath>
#include <limits>

namespace kobu
{

namespace
{
    constexpr int maxWalkDepth = 64;

    void collect (const juce::var& value, juce::Array<float>& target, int depth)
    {
        if (target.size() >= BufferViewer::maxSamples || depth > maxWalkDepth)
            return;

        if (auto* b = juce::VariantBuffer::fromVar (value))
        {
            if (auto* data = b->getReadPointer())
                target.addArray (data, juce::jmin (b->size(), BufferViewer::maxSamples - target.size()));

            return;
        }

        if (auto* a = value.getArray())
        {
            for (const auto& element : *a)
                collect (element, target, depth + 1);

            return;
        }

        if (auto* o = value.getDynamicObject())
        {
            for (const auto& p : o->getProperties())
                collect (p.value, target, depth + 1);

            return;
        }

        if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
            target.add ((float) (double) value);
    }
}

BufferViewer::BufferViewer (const juce::String& name, ValueSource valueSource)
    : source (std::move (valueSource))
{
    setName (name);
    setSize (defaultWidth, defaultHeight);
    refresh();
    startTimer (refreshIntervalMs);
}

BufferViewer::~BufferViewer()
{
    stopTimer();
}

void BufferViewer::collectSamples (const juce::var& value, juce::Array<float>& target)
{
    target.clearQuick();
    collect (value, target, 0);
}

void BufferViewer::refresh()
{
    if (! source)
        return;

    const auto value = source();

    if (value.isVoid())
        return;

    juce::Array<float> next;
    collectSamples (value, next);

    if (next != samples)
    {
        samples.swapWith (next);
        repaint();
    }
}

void BufferViewer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF222222));

    const auto area = getLocalBounds().toFloat().reduced (8.0f);
    const auto font = juce::Font (StaticTypefaces::get (StaticTypefaces::Face::code)).withHeight (13.0f);
    g.setFont (font);

    if (samples.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawText ("No data", area, juce::Justification::centred);
        return;
    }

    auto minValue = std::numeric_limits<float>::infinity();
    auto maxValue = -std::numeric_limits<float>::infinity();

    for (auto s : samples)
    {
        if (std::isfinite (s))
        {
            minValue = juce::jmin (minValue, s);
            maxValue = juce::jmax (maxValue, s);
        }
    }

    // Only values that are not finite: they are drawn at 0.
    if (minValue > maxValue)
        minValue = maxValue = 0.0f;

    if (maxValue - minValue < 1.0e-6f)
    {
        minValue -= 1.0f;
        maxValue += 1.0f;
    }

    const auto graph = area.withTrimmedTop (20.0f);
    const auto toY = [&] (float s)
    {
        const auto v = std::isfinite (s) ? s : 0.0f;
        return juce::jmap (v, minValue, maxValue, graph.getBottom(), graph.getY());
    };

    // The zero line, when it is in range.
    if (minValue < 0.0f && maxValue > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.drawHorizontalLine ((int) toY (0.0f), graph.getX(), graph.getRight());
    }

    juce::Path p;
    const auto numSamples = samples.size();
    const auto xStep = numSamples > 1 ? graph.getWidth() / (float) (numSamples - 1) : 0.0f;

    p.startNewSubPath (graph.getX(), toY (samples.getFirst()));

    for (int i = 1; i < numSamples; ++i)
        p.lineTo (graph.getX() + xStep * (float) i, toY (samples.getUnchecked (i)));

    g.setColour (juce::Colour (0xFF90FFB1));
    g.strokePath (p, juce::PathStrokeType (2.0f));

    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.drawText (juce::String (numSamples) + " values, " + juce::String (minValue, 3) + " to " + juce::String (maxValue, 3),
                area.withHeight (18.0f), juce::Justification::centredLeft);
}

} // namespace kobu
