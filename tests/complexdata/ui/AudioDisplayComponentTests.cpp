// The audio display's sample and pixel positions, its areas laid out from their ranges, and
// an edge drag that sets a range and tells the listeners.

#include "complexdata/ui/AudioDisplayComponent.h"

#include <gtest/gtest.h>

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
} // namespace audiodisplaytest

using namespace audiodisplaytest;

TEST (AudioDisplayComponent, SamplesAndPixelsConvertBothWaysAndAreasFollowTheirRanges)
{
    Display display;
    KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
    m->buffer.setSize (1, 176400);
    m->buffer.clear();
    display.getThumbnail().setMultithreadThreshold (1 << 30);    // the positions need no outline
    display.getThumbnail().setMaterial (m);
    display.setSize (1000, 80);

    EXPECT_EQ (display.getXForSample (88200), 500);
    EXPECT_EQ (display.getSampleForX (500), 88200);
    EXPECT_EQ (display.getXForSample (176399), 1000);
    EXPECT_EQ (display.getXForSample (400000), 1000);
    EXPECT_EQ (display.getSampleForX (0), 0);

    auto* area = display.addArea (0);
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

TEST (AudioDisplayComponent, ARangeSwitchedOffIgnoresTheMouseButStillShows)
{
    Display display;
    KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
    m->buffer.setSize (1, 1001);
    m->buffer.clear();
    display.getThumbnail().setMultithreadThreshold (1 << 30);
    display.getThumbnail().setMaterial (m);
    display.setSize (500, 80);

    auto* area = display.addArea (0);
    area->setSampleRange ({ 100, 500 });
    display.refreshSampleAreaBounds (nullptr);
    EXPECT_FALSE (area->isAreaEnabled());

    RangeListener listener;
    display.addAreaListener (&listener);
    area->setRangeEnabled (false);
    EXPECT_FALSE (takesClicks (area->getLeftEdge()) || takesClicks (area->getRightEdge()));

    area->mouseDown (eventFrom (area->getRightEdge(), *area));
    area->setBounds (50, 0, 400, 80);
    area->mouseUp (eventFrom (area->getRightEdge(), *area));
    EXPECT_EQ (area->getSampleRange(), juce::Range<int> (100, 500));
    EXPECT_TRUE (listener.indices.isEmpty());

    area->setRangeEnabled (true);
    EXPECT_TRUE (takesClicks (area->getLeftEdge()));
    display.removeAreaListener (&listener);
}

TEST (AudioDisplayComponent, ThePlaybackRulerStandsAtItsShareOfTheFirstArea)
{
    Display display;
    KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
    m->buffer.setSize (1, 44100);
    m->buffer.clear();
    display.getThumbnail().setMultithreadThreshold (1 << 30);
    display.getThumbnail().setMaterial (m);
    display.setSize (400, 60);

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
        KobuAudioThumbnail::Material::Ptr m (new KobuAudioThumbnail::Material());
        m->buffer.setSize (1, c.numSamples);
        m->buffer.clear();
        display.getThumbnail().setMultithreadThreshold (1 << 30);
        display.getThumbnail().setMaterial (m);
        display.setSize (400, 60);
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
