#include "ui/widgets/ImageComponentWithMouseCallback.h"

#include "support/ComponentImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (ImageComponentWithMouseCallback, DrawsTheWindowAtItsOffsetWithItsOpacity)
{
    // An image of 200 x 1000 whose rows 300 ... 399 are red, the rest blue.
    juce::Image source (juce::Image::ARGB, 200, 1000, true);
    {
        juce::Graphics g (source);
        g.fillAll (juce::Colours::blue);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 300, 200, 100);
    }

    ImageComponentWithMouseCallback c;
    c.setSize (100, 50);
    EXPECT_FALSE (isPaintedIn (paintIntoImage (c)));   // no image: nothing

    c.setImage (source);
    c.setOffset (300);
    EXPECT_EQ (c.getSourceArea(), juce::Rectangle<int> (0, 300, 200, 100));

    struct Case { float alpha; juce::uint8 expectedAlpha; };

    for (const auto& k : { Case { 1.7f, 255 }, Case { -0.2f, 0 } })
    {
        c.setAlpha (k.alpha);
        const auto painted = paintIntoImage (c);
        const auto centre = painted.getPixelAt (50, 25);
        EXPECT_EQ (centre.getAlpha(), k.expectedAlpha) << k.alpha;

        if (k.expectedAlpha == 255)
        {
            EXPECT_EQ (centre, juce::Colours::red);
        }
    }

    // The scale is only kept.
    c.setAlpha (1.0f);
    const auto before = paintIntoImage (c);
    c.setScale (2.0);
    EXPECT_EQ (paintIntoImage (c).getPixelAt (10, 10), before.getPixelAt (10, 10));
}

} // namespace kobu::test
