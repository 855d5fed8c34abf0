#include "modules/modulators/ui/mpe/MPEPanelFactory.h"

#include "update/MarkdownLinkHelpers.h"

namespace kobu
{

namespace mpeIconHelpers
{
    /** The icons, drawn in a 100 x 100 square. */
    juce::Path createIcon (const juce::String& id)
    {
        juce::Path p;

        if (id == "delete")
        {
            // A cross of two bars.
            p.addRectangle (-8.0f, -50.0f, 16.0f, 100.0f);
            p.addRectangle (-50.0f, -8.0f, 100.0f, 16.0f);
            p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 0.25f).translated (50.0f, 50.0f));
        }
        else if (id == "bypass")
        {
            // A power sign: an open ring with a bar through its gap.
            p.addCentredArc (50.0f, 55.0f, 40.0f, 40.0f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.6f, true);
            p.addCentredArc (50.0f, 55.0f, 28.0f, 28.0f, 0.0f, juce::MathConstants<float>::twoPi - 0.6f, 0.6f, false);
            p.closeSubPath();
            p.addRoundedRectangle (44.0f, 0.0f, 12.0f, 50.0f, 6.0f);
        }
        else if (id == "press")
        {
            // A finger tip pressing down on a plate.
            p.addEllipse (30.0f, 0.0f, 40.0f, 40.0f);
            p.addTriangle (35.0f, 50.0f, 65.0f, 50.0f, 50.0f, 72.0f);
            p.addRectangle (0.0f, 80.0f, 100.0f, 20.0f);
        }
        else if (id == "slide")
        {
            // A double arrow up and down.
            p.addTriangle (50.0f, 0.0f, 80.0f, 30.0f, 20.0f, 30.0f);
            p.addRectangle (42.0f, 30.0f, 16.0f, 40.0f);
            p.addTriangle (50.0f, 100.0f, 20.0f, 70.0f, 80.0f, 70.0f);
        }
        else if (id == "glide")
        {
            // A double arrow left and right.
            p.addTriangle (0.0f, 50.0f, 30.0f, 20.0f, 30.0f, 80.0f);
            p.addRectangle (30.0f, 42.0f, 40.0f, 16.0f);
            p.addTriangle (100.0f, 50.0f, 70.0f, 80.0f, 70.0f, 20.0f);
        }
        else if (id == "stroke")
        {
            // An arrow striking down onto a bar.
            p.addRectangle (42.0f, 0.0f, 16.0f, 45.0f);
            p.addTriangle (20.0f, 45.0f, 80.0f, 45.0f, 50.0f, 75.0f);
            p.addRectangle (0.0f, 84.0f, 100.0f, 16.0f);
        }
        else if (id == "lift")
        {
            // An arrow rising from a bar.
            p.addRectangle (0.0f, 84.0f, 100.0f, 16.0f);
            p.addTriangle (50.0f, 0.0f, 80.0f, 30.0f, 20.0f, 30.0f);
            p.addRectangle (42.0f, 30.0f, 16.0f, 45.0f);
        }

        return p;
    }
} // namespace mpeIconHelpers

juce::StringArray MPEPanelFactory::getIconIds()
{
    return { "delete", "bypass", "stroke", "press", "glide", "lift", "slide" };
}

juce::Path MPEPanelFactory::createPath (const juce::String& name) const
{
    const auto id = MarkdownLinkHelpers::toPathId (name);
    juce::Path result;

    for (const auto& iconId : getIconIds())
    {
        iconIds.addIfNotAlreadyThere (iconId);

        if (iconId == id)
            result = mpeIconHelpers::createIcon (iconId);
    }

    return result;
}

} // namespace kobu
