#pragma once

// Headless checks of editors: a component painted, with its children, into an image.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu::test
{

/** The component and its children painted into a transparent ARGB image of its size (at
    least 1 by 1).
*/
inline juce::Image paintIntoImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);

    {
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
    }

    return image;
}

/** The brightest pixel of an area of the image (0 ... 1, weighted by its alpha); the whole
    image when the area is empty. 0 when nothing is painted there.
*/
inline float maxBrightness (const juce::Image& image, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();

    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    float result = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = pixels.getPixelColour (x, y);
            result = juce::jmax (result, p.getBrightness() * p.getFloatAlpha());
        }

    return result;
}

/** True when any pixel of an area of the image is not fully transparent. */
inline bool isPaintedIn (const juce::Image& image, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();

    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
                return true;

    return false;
}

/** True when any pixel of the component's painting is not fully transparent. */
inline bool paintsSomething (juce::Component& c)
{
    return c.getWidth() > 0 && c.getHeight() > 0 && isPaintedIn (paintIntoImage (c));
}

} // namespace kobu::test
