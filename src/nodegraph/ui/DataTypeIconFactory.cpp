#include "nodegraph/ui/DataTypeIconFactory.h"

namespace vantra::data::ui
{

juce::Path DataTypeIconFactory::createPath (const juce::String& name) const
{
    // Every kind's icon is listed whichever one is asked for.
    for (const auto* kind : { "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer" })
        iconIds.addIfNotAlreadyThere (kind);

    // By the kind's name as ExternalData gives it ("DisplayBuffer") or in lower case.
    const auto id = name.toLowerCase();
    juce::Path p;

    if (id == "table")
    {
        // A frame with a rising curve through two points.
        p.addRectangle (0.0f, 0.0f, 16.0f, 1.5f);
        p.addRectangle (0.0f, 14.5f, 16.0f, 1.5f);
        juce::Path curve;
        curve.startNewSubPath (1.0f, 13.0f);
        curve.quadraticTo (9.0f, 12.0f, 15.0f, 3.0f);
        juce::PathStrokeType (1.5f).createStrokedPath (p, curve);
        p.addEllipse (0.0f, 11.5f, 3.0f, 3.0f);
        p.addEllipse (13.5f, 1.5f, 3.0f, 3.0f);
    }
    else if (id == "sliderpack")
    {
        const float heights[] = { 6.0f, 11.0f, 8.0f, 14.0f };

        for (int i = 0; i < 4; ++i)
            p.addRectangle ((float) i * 4.0f, 16.0f - heights[i], 3.0f, heights[i]);
    }
    else if (id == "audiofile")
    {
        const float heights[] = { 4.0f, 10.0f, 16.0f, 8.0f, 12.0f, 6.0f, 2.0f };

        for (int i = 0; i < 7; ++i)
            p.addRoundedRectangle ((float) i * 2.4f, 8.0f - heights[i] * 0.5f, 1.6f, heights[i], 0.8f);
    }
    else if (id == "filter")
    {
        // A low-pass curve: flat, a small peak, then falling.
        juce::Path curve;
        curve.startNewSubPath (0.0f, 6.0f);
        curve.lineTo (8.0f, 6.0f);
        curve.quadraticTo (10.0f, 1.0f, 11.0f, 6.0f);
        curve.quadraticTo (12.0f, 12.0f, 16.0f, 16.0f);
        juce::PathStrokeType (1.5f).createStrokedPath (p, curve);
    }
    else if (id == "displaybuffer")
    {
        // A screen with a wave on it.
        juce::Path frame;
        frame.addRoundedRectangle (0.0f, 0.0f, 16.0f, 12.0f, 2.0f);
        juce::PathStrokeType (1.5f).createStrokedPath (p, frame);
        juce::Path wave;
        wave.startNewSubPath (3.0f, 6.0f);
        wave.quadraticTo (5.5f, 1.0f, 8.0f, 6.0f);
        wave.quadraticTo (10.5f, 11.0f, 13.0f, 6.0f);
        juce::PathStrokeType (1.2f).createStrokedPath (p, wave);
        p.addRectangle (5.0f, 14.0f, 6.0f, 2.0f);
    }

    return p;
}

} // namespace vantra::data::ui
