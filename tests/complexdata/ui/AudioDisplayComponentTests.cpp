// The audio display's sample and pixel positions, its areas laid out from their ranges, and
// an edge drag that sets a range and tells the listeners.

#include "complexdata/ui/AudioDisplayComponent.h"

#include "complexdata/ui/DarkBackdrop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kobu
{

namespace audiodisplaytest
{
    struct Display : public AudioDisplayComponent
    {
        void updateRanges (SampleArea* skip) override   { refreshSampleAreaBounds (skip); }
        double getSampleRate() const override           { return 44100.0; }
    };

    struct RangeListener : public AudioDisplayComponent::Listener
    {
        void rangeChanged (AudioDisplayComponent*, int index) override    { indices.add (index); }
        juce::Array<int> indices;
    };

    bool takesClicks (juce::Component& c)
    {
        bool self = false, children = false;
        c.getInterceptsMouseClicks (self, children);
        return self;
    }

    juce::MouseEvent eventFrom (juce::Component& edge, juce::Component& area)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &area, &edge, now, {}, now, 1, false);
    }

    /** Shows n silent samples (a flat line through the middle), computed at once, on a
        display of the size.
    */
    void showSilence (AudioDisplayComponent& display, int numSamples, int width, int height)
    {
        KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
        m->buffer.setSize (1, numSamples);
        m->buffer.clear();
        display.getThumbnail().setMultithreadThreshold (1 << 30);
        display.getThumbnail().setMaterial (m);
        display.setSize (width, height);
    }

    /** A display of 500 x 80 over 1001 silent samples (a flat line through its middle), with
        one area of the type over pixels 100 to 300.
    */
    struct OneAreaDisplay
    {
        explicit OneAreaDisplay (int areaType)
        {
            showSilence (display, 1001, 500, 80);
            area = display.addArea (areaType);
            area->setAreaEnabled (true);
            area->setSampleRange ({ 200, 600 });
            display.refreshSampleAreaBounds (nullptr);
        }

        juce::Image paint (float scale = 1.0f)
        {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (500 * scale), juce::roundToInt (80 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            display.paintEntireComponent (g, true);
            return image;
        }

        Display display;
        AudioDisplayComponent::SampleArea* area = nullptr;
    };
} // namespace audiodisplaytest

using namespace audiodisplaytest;

TEST (AudioDisplayComponent, SamplesAndPixelsConvertBothWaysAndAreasFollowTheirRanges)
{
    Display display;
    showSilence (display, 176400, 1000, 80);    // the positions need no outline

    EXPECT_EQ (display.getXForSample (88200), 500);
    EXPECT_EQ (display.getSampleForX (500), 88200);
    EXPECT_EQ (display.getXForSample (176399), 1000);
    EXPECT_EQ (display.getXForSample (400000), 1000);
    EXPECT_EQ (display.getSampleForX (0), 0);

    auto* area = display.addArea (0);
    area->setAreaEnabled (true);
    area->setSampleRange ({ 44100, 132300 });
    display.refreshSampleAreaBounds (nullptr);
    EXPECT_EQ (area->getBounds(), juce::Rectangle<int> (250, 0, 500, 80));
    EXPECT_EQ (area->getRightEdge().getTooltip(), "132300");

    // The first area is the range the thumbnail highlights: 250 from the left, 250 from the right.
    EXPECT_EQ (display.getThumbnail().getLeftBound(), 250);
    EXPECT_EQ (display.getThumbnail().getRightBound(), 250);

    // The right edge dragged to 900, then released: the range ends at the sample there.
    RangeListener listener;
    display.addAreaListener (&listener);
    area->mouseDown (eventFrom (area->getRightEdge(), *area));
    area->setBounds (250, 0, 650, 80);
    area->mouseUp (eventFrom (area->getRightEdge(), *area));

    EXPECT_EQ (area->getSampleRange(), juce::Range<int> (44100, 158760));
    EXPECT_EQ (listener.indices, juce::Array<int> ({ 0 }));

    // Never narrower than 16 pixels, anchored at the side that is not dragged; never outside.
    area->mouseDown (eventFrom (area->getLeftEdge(), *area));
    area->setBounds (895, 0, 5, 80);
    area->mouseUp (eventFrom (area->getLeftEdge(), *area));
    EXPECT_EQ (area->getBounds(), juce::Rectangle<int> (884, 0, 16, 80));

    area->setBounds (-20, 0, 1100, 80);
    area->limitBounds();
    EXPECT_EQ (area->getBounds(), juce::Rectangle<int> (0, 0, 1000, 80));

    display.removeAreaListener (&listener);
}

TEST (AudioDisplayComponent, EdgeLimitsComeFromTheAllowedSampleRanges)
{
    Display display;
    KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
    m->buffer.setSize (1, 1001);
    m->buffer.clear();
    display.getThumbnail().setMultithreadThreshold (1 << 30);
    auto* area = display.addArea (0);

    // No material: no sample has a position, so nothing is limited.
    area->setEdgeLimits ({ 0, 100 }, { 200, 300 });
    EXPECT_FALSE (area->areEdgesLimited());

    display.getThumbnail().setMaterial (m);
    display.setSize (500, 80);

    struct Case { juce::Range<int> left, right; juce::Range<int> leftPixels, rightPixels; };
    const Case cases[] = {
        { { 0, 100 }, { 500, 1000 }, { 0, 50 }, { 250, 500 } },
        { { 100, 100 }, { 500, 5000 }, { 50, 50 }, { 250, 500 } },       // empty left collapses; beyond the end: right edge
        { juce::Range<int> (300, 100), { 0, 1 }, { 150, 150 }, { 0, 0 } }, // an end before its start
    };

    for (const auto& c : cases)
    {
        area->setEdgeLimits (c.left, c.right);
        EXPECT_TRUE (area->areEdgesLimited());
        EXPECT_EQ (area->getLeftEdgeLimit(), c.leftPixels);
        EXPECT_EQ (area->getRightEdgeLimit(), c.rightPixels);
    }

    area->setEdgeLimits ({ 7, 7 }, { 9, 9 });
    EXPECT_FALSE (area->areEdgesLimited());
    EXPECT_EQ (area->getLeftEdgeLimit(), juce::Range<int> (150, 150));

    // Positions are taken in the area's parent: a display inside a scaled, moved holder.
    juce::Component holder;
    holder.addAndMakeVisible (display);
    display.setTopLeftPosition (0, 0);
    display.removeChildComponent (area);
    holder.addAndMakeVisible (area);
    display.setTransform (juce::AffineTransform::scale (2.0f).translated (10.0f, 0.0f));
    area->setEdgeLimits ({ 0, 100 }, { 500, 1000 });
    EXPECT_EQ (area->getLeftEdgeLimit(), juce::Range<int> (10, 110));
    EXPECT_EQ (area->getRightEdgeLimit(), juce::Range<int> (510, 1010));

    // The drag keeps the left edge inside its limit.
    area->setBounds (0, 0, 300, 80);
    area->limitBounds();
    EXPECT_EQ (area->getX(), 10);
    holder.removeChildComponent (area);
    display.addAndMakeVisible (area);
}

/** A drag step limits the bounds it left: each rule reads those bounds (with a left border
    before the display's start moved to 0), and the last rule that applies sets the result. */
TEST (AudioDisplayComponent, ADragStepLimitsTheBoundsTheDragLeft)
{
    struct Case { const char* name; bool leftEdge; juce::Rectangle<int> dragged, limited; };
    const Case cases[] = {
        { "narrow, right edge",                 false, { 200, 0, 10, 80 }, { 200, 0, 16, 80 } },
        { "narrow, left edge",                  true,  { 200, 0, 10, 80 }, { 194, 0, 16, 80 } },
        { "narrow before the start",            false, { -5, 0, 10, 80 },  { 0, 0, 5, 80 } },
        { "narrow past the end, left edge",     true,  { 495, 0, 10, 80 }, { 495, 0, 5, 80 } },
        { "over both ends",                     false, { -20, 0, 600, 80 }, { 0, 0, 500, 80 } },
    };

    for (const auto& c : cases)
    {
        OneAreaDisplay d (0);
        auto* area = d.area;
        auto& edge = c.leftEdge ? area->getLeftEdge() : area->getRightEdge();

        area->mouseDown (eventFrom (edge, *area));
        area->setBounds (c.dragged);
        area->mouseDrag (eventFrom (edge, *area));
        EXPECT_EQ (area->getBounds(), c.limited) << c.name;
        area->mouseUp (eventFrom (edge, *area));
    }
}

TEST (AudioDisplayComponent, AnAreaIsDisabledAtFirstAndItsSwitchGatesItsEdges)
{
    Display display;
    showSilence (display, 1001, 500, 80);

    auto* area = display.addArea (0);
    area->setSampleRange ({ 100, 500 });
    display.refreshSampleAreaBounds (nullptr);

    // The area itself never takes the mouse, its edges only while it is enabled.
    EXPECT_FALSE (area->isAreaEnabled());
    EXPECT_FALSE (takesClicks (*area));
    EXPECT_FALSE (takesClicks (area->getLeftEdge()) || takesClicks (area->getRightEdge()));

    RangeListener listener;
    display.addAreaListener (&listener);
    area->mouseDown (eventFrom (area->getRightEdge(), *area));
    area->setBounds (50, 0, 400, 80);
    area->mouseUp (eventFrom (area->getRightEdge(), *area));
    EXPECT_EQ (area->getSampleRange(), juce::Range<int> (100, 500));
    EXPECT_TRUE (listener.indices.isEmpty());

    area->setAreaEnabled (true);
    EXPECT_TRUE (takesClicks (area->getLeftEdge()) && takesClicks (area->getRightEdge()));

    display.refreshSampleAreaBounds (nullptr);
    area->mouseDown (eventFrom (area->getRightEdge(), *area));
    area->setBounds (area->getX(), 0, 300, 80);
    area->mouseUp (eventFrom (area->getRightEdge(), *area));
    EXPECT_EQ (listener.indices, juce::Array<int> (0));

    area->setAreaEnabled (false);
    EXPECT_FALSE (takesClicks (area->getLeftEdge()) || takesClicks (area->getRightEdge()));
    display.removeAreaListener (&listener);
}

TEST (AudioDisplayComponent, AnAreasTypeGivesItsColourAndItsRangeIsAFaintFillWithAnOutline)
{
    // Inside the area (at 200, 10) the fill, on its left border (100, 10) the outline over it.
    struct Case { int type; bool enabled; juce::uint32 colour; int fill; int outline; };
    const Case cases[] = {
        { 0, true,  0xffffffff, 0x1a, 94 }, { 1, true, 0xff5e892f, 0x1a, 94 }, { 2, true, 0xff59a2b1, 0x1a, 94 },
        { 2, false, 0xff59a2b1, 0x05, 80 }, { 7, true, 0x00000000, 0x1a, 94 },    // black: the drawing gives the alpha
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + (c.enabled ? " enabled" : " disabled"));
        OneAreaDisplay d (c.type);
        d.area->setAreaEnabled (c.enabled);
        EXPECT_EQ (d.area->getAreaColour().getARGB(), c.colour);
        ASSERT_EQ (d.area->getBounds(), juce::Rectangle<int> (100, 0, 200, 80));

        const auto image = d.paint();
        EXPECT_EQ ((int) image.getPixelAt (200, 10).getAlpha(), c.fill);
        EXPECT_NEAR ((int) image.getPixelAt (100, 10).getAlpha(), c.outline, 2);
        EXPECT_EQ ((int) image.getPixelAt (102, 10).getAlpha(), c.fill) << "the outline is one pixel wide";

        if (c.fill == 0x1a)
        {
            EXPECT_NEAR ((int) image.getPixelAt (200, 10).getGreen(), (int) juce::Colour (c.colour).getGreen(), 10);
        }
    }

    // At twice the size the outline is still one physical pixel wide.
    OneAreaDisplay d (2);
    const auto image = d.paint (2.0f);
    EXPECT_NEAR ((int) image.getPixelAt (200, 20).getAlpha(), 94, 2);
    EXPECT_EQ ((int) image.getPixelAt (201, 20).getAlpha(), 0x1a);
}

TEST (AudioDisplayComponent, ACrossfadeAreaFillsItsFadeCurve)
{
    // The area of type 3 is 200 x 80 at x 100: its fade, filled faintly and outlined.
    struct Case { bool falling; float gamma; bool enabled; juce::Point<int> inside, outside; };
    const Case cases[] = {
        { false, 1.0f, true,  { 190, 70 }, { 10, 10 } },      // rising to the right
        { true,  1.0f, true,  { 10, 70 },  { 190, 10 } },     // falling
        { false, 2.0f, true,  { 100, 70 }, { 100, 50 } },     // bent: at half its width a quarter high
        { false, 1.0f, false, { 190, 70 }, { 10, 10 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.falling ? "falling " : "rising ") + juce::String (c.gamma) + (c.enabled ? "" : " disabled"));
        OneAreaDisplay d (3);
        d.area->setFalling (c.falling);
        d.area->setGamma (c.gamma);
        d.area->setAreaEnabled (c.enabled);

        const auto image = d.paint();
        const auto inside = image.getPixelAt (100 + c.inside.x, c.inside.y);
        EXPECT_EQ ((int) inside.getAlpha(), c.enabled ? 0x1a : 0x0d);
        EXPECT_NEAR ((int) inside.getRed(), 0xcf, 12);
        EXPECT_EQ ((int) image.getPixelAt (100 + c.outside.x, c.outside.y).getAlpha(), 0);
    }
}

TEST (AudioDisplayComponent, TheEdgesAreEightPixelsWideAndShowTheirDragAndHover)
{
    OneAreaDisplay d (2);
    auto& left = d.area->getLeftEdge();
    auto& right = d.area->getRightEdge();
    EXPECT_EQ (left.getBounds(), juce::Rectangle<int> (0, 0, 8, 80));
    EXPECT_EQ (right.getBounds(), juce::Rectangle<int> (192, 0, 8, 80));

    auto* methods = dynamic_cast<AudioDisplayComponent::SampleArea::AreaEdge::LookAndFeelMethods*> (&left.getLookAndFeel());
    ASSERT_NE (methods, nullptr) << "the edges draw themselves";
    EXPECT_EQ (&right.getLookAndFeel(), &left.getLookAndFeel());

    // While dragged: 0x4cffffff, with a line of 0xb2ffffff over it (0xc9 together) on the
    // border of the pressed edge's side; hovered: the area's colour at alpha 0x33; else nothing.
    struct Case { const char* what; bool pressLeft, hover, drag; juce::uint32 atLeft, atMiddle, atRight; };
    const Case cases[] = {
        { "the left edge dragged",  true,  true,  true,  0xc9ffffff, 0x4cffffff, 0x4cffffff },
        { "the right edge dragged", false, true,  true,  0x4cffffff, 0x4cffffff, 0xc9ffffff },
        { "hovered",                false, true,  false, 0x3359a2b1, 0x3359a2b1, 0x3359a2b1 },
        { "neither",                false, false, false, 0x00000000, 0x00000000, 0x00000000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        d.area->mouseDown (eventFrom (c.pressLeft ? left : right, *d.area));

        juce::Image image (juce::Image::ARGB, 8, 80, true);
        {
            juce::Graphics g (image);
            methods->drawStretchableLayoutResizerBar (g, left, 8, 80, false, c.hover, c.drag);
        }

        for (auto [x, expected] : { std::pair<int, juce::uint32> { 0, c.atLeft }, { 4, c.atMiddle }, { 7, c.atRight } })
        {
            const auto p = image.getPixelAt (x, 40);
            EXPECT_EQ ((int) p.getAlpha(), (int) juce::Colour (expected).getAlpha()) << x;
            EXPECT_NEAR ((int) p.getBlue(), (int) juce::Colour (expected).getBlue(), p.getAlpha() == 0 ? 255 : 8) << x;
        }
    }
}

TEST (AudioDisplayComponentLook, ThePlayedRangeWithItsModulationLoopAndCrossfade)
{
    // A fading tone of 4,000 samples on 400 pixels: the played range 400 ... 3600 (enabled),
    // the sample-start modulation 400 ... 1000, the loop 2000 ... 3200 and its crossfade
    // before it, bent with a gamma of 2 (the three disabled, as a sampler shows them).
    Display display;
    KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
    m->buffer.setSize (1, 4000);

    for (int i = 0; i < 4000; ++i)
        m->buffer.setSample (0, i, 0.8f * (1.0f - (float) i / 5000.0f) * std::sin ((float) i * 0.05f));

    display.getThumbnail().setMultithreadThreshold (1 << 30);
    display.getThumbnail().setMaterial (m);
    display.setSize (400, 100);

    const std::pair<int, juce::Range<int>> areas[] = { { 0, { 400, 3600 } }, { 1, { 400, 1000 } },
                                                       { 2, { 2000, 3200 } }, { 3, { 1400, 2000 } } };

    for (const auto& [type, range] : areas)
    {
        auto* a = display.addArea (type);
        a->setAreaEnabled (type == 0);
        a->setSampleRange (range);
    }

    display.getSampleArea (3)->setGamma (2.0f);
    display.refreshSampleAreaBounds (nullptr);
    ASSERT_TRUE (display.getThumbnail().isUpToDate());

    test::DarkBackdrop backdrop (display);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "audio-display-areas");
}

TEST (AudioDisplayComponent, ThePlaybackRulerStandsAtItsShareOfTheFirstArea)
{
    Display display;
    showSilence (display, 44100, 400, 60);

    // Without a first area there is nothing to take a share of.
    display.setPlaybackPosition (0.5);
    EXPECT_EQ (display.getPlaybackRulerX(), -1);

    // The first area spans pixels 100 to 300 of the 400.
    auto* area = display.addArea (0);
    area->setSampleRange ({ 11025, 33075 });
    display.refreshSampleAreaBounds (nullptr);
    ASSERT_EQ (area->getBounds(), juce::Rectangle<int> (100, 0, 200, 60));

    // A position of 0 draws no ruler, as none does; above 1 it stands at the area's right
    // border; the pixel is truncated (151.5 gives 151).
    const std::vector<std::pair<double, int>> cases { { -1.0, -1 }, { 0.0, -1 }, { 0.25, 150 }, { 0.2575, 151 },
                                                      { 1.0, 300 }, { 3.0, 300 } };

    for (const auto& [position, x] : cases)
    {
        display.setPlaybackPosition (position);
        EXPECT_EQ (display.getPlaybackRulerX(), x) << position;
    }

    const auto paint = [&display]
    {
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
        return image;
    };

    // Painting keeps a position above 1 as 1.
    paint();
    EXPECT_EQ (display.getPlaybackPosition(), 1.0);

    // The ruler is a line over the waveform at the area's middle, nothing at position 0.
    display.setPlaybackPosition (0.0);
    const auto without = paint();
    EXPECT_EQ (display.getPlaybackRulerX(), -1);

    display.setPlaybackPosition (0.5);
    const auto with = paint();
    // (Above the silent waveform's centre line.)
    EXPECT_NE (with.getPixelAt (200, 10), without.getPixelAt (200, 10)) << "the ruler at the middle of the area";
    EXPECT_EQ (with.getPixelAt (250, 10), without.getPixelAt (250, 10));
    EXPECT_EQ (with.getPixelAt (50, 10), without.getPixelAt (50, 10));

    // An area of no width shows no ruler.
    area->setSampleRange ({ 11025, 11025 });
    display.refreshSampleAreaBounds (nullptr);
    EXPECT_EQ (display.getPlaybackRulerX(), -1);
}

TEST (AudioDisplayComponent, ZoomedInToTenPixelsPerSampleItDrawsALinePerSample)
{
    struct Case { int numSamples; bool lines; };

    for (const auto& c : { Case { 40, true }, Case { 41, false }, Case { 4, true } })
    {
        Display display;
        showSilence (display, c.numSamples, 400, 60);
        display.setPlaybackPosition (-1.0);

        juce::Image image (juce::Image::ARGB, 400, 60, true);
        {
            juce::Graphics g (image);
            display.paintOverChildren (g);
        }

        // Sample 1 lies at the pixel of 400 / (n - 1), rounded.
        const int x = display.getXForSample (1);
        EXPECT_EQ (image.getPixelAt (x, 30).getAlpha() == 0x0d, c.lines) << c.numSamples;
        EXPECT_EQ (image.getPixelAt (x, 0).getAlpha() == 0x0d, c.lines) << c.numSamples;
        EXPECT_EQ (image.getPixelAt (x + 3, 30).getAlpha(), 0) << c.numSamples;
    }
}

} // namespace kobu
