#include "ui/widgets/ImageComponentWithMouseCallback.h"

#include "support/ComponentImage.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/StyleSheetLookAndFeel.h"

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

namespace kobu::test
{

/** A style-sheet interface with the style-sheet look-and-feel. */
struct ImageComponentStyleRoot : public juce::Component,
                                 public simple_css::CSSRootComponent
{
    ImageComponentStyleRoot()           { setLookAndFeel (&laf); }
    ~ImageComponentStyleRoot() override { setLookAndFeel (nullptr); }

    simple_css::StyleSheetLookAndFeel laf { *this };
};

TEST (ImageComponentWithMouseCallback, AnImgRuleDrawsTheWholeImageByItsFitting)
{
    // 200 x 1000: the upper half red, the lower half blue.
    juce::Image picture (juce::Image::ARGB, 200, 1000, true);
    {
        juce::Graphics g (picture);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, 200, 500);
        g.setColour (juce::Colours::blue);
        g.fillRect (0, 500, 200, 500);
    }

    const struct { const char* css; bool sheetLaf; juce::uint32 atSide, atCentreBelow; } cases[] = {
        // Contained: a 10 x 50 strip in the middle, red above, blue below, nothing beside it.
        { "img { object-fit: contain; }", true, 0x00000000, 0xff0000ff },
        // No rule for images, or another look-and-feel: the red window at the offset.
        { "div { background-color: #00FF00; }", true, 0xffff0000, 0xffff0000 },
        { "img { object-fit: contain; }", false, 0xffff0000, 0xffff0000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.css + std::string (c.sheetLaf ? "" : " (plain look-and-feel)"));
        ImageComponentStyleRoot root;
        root.setSize (200, 100);

        if (! c.sheetLaf)
            root.setLookAndFeel (nullptr);

        ASSERT_TRUE (root.setStyleSheets (juce::String (c.css)).wasOk());

        ImageComponentWithMouseCallback component;
        root.addAndMakeVisible (component);
        component.setBounds (0, 0, 100, 50);
        component.setImage (picture);

        const auto painted = paintIntoImage (component);
        EXPECT_EQ (painted.getPixelAt (10, 25).getARGB(), c.atSide);
        EXPECT_EQ (painted.getPixelAt (50, 40).getARGB(), c.atCentreBelow);
    }
}

} // namespace kobu::test
