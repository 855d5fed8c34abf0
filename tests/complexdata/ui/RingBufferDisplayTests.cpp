// The ring-buffer displays' base: which object a display shows, its base colours, whose
// drawing methods it takes, and the goniometer's dots and their fading, painted.

#include "complexdata/GonioMeter.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/Table.h"
#include "complexdata/ui/simple_fft_display.h"
#include "complexdata/ui/simple_gon_display.h"
#include "complexdata/ui/simple_osc_display.h"

#include "support/ComponentImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu
{

namespace
{
    /** An oscilloscope that counts its refreshes. */
    struct RingDisplayCountingScope : public vantra::analyse::ui::simple_osc_display
    {
        void refresh() override
        {
            ++numRefreshes;
            simple_osc_display::refresh();
        }

        int numRefreshes = 0;
    };

    /** Draws ring displays and keeps what it was asked to draw, for whom. */
    struct RingDisplayRecordingLaf : public juce::LookAndFeel_V4,
                                     public RingBufferComponentBase::LookAndFeelMethods
    {
        void drawAnalyserBackground (juce::Graphics& g, RingBufferComponentBase& display, juce::Rectangle<float> area) override
        {
            calls.add ("background");
            backgroundArea = area;
            RingBufferComponentBase::LookAndFeelMethods::drawAnalyserBackground (g, display, area);
        }

        void drawAnalyserGrid (juce::Graphics& g, RingBufferComponentBase& display, const juce::Path& grid) override
        {
            calls.add ("grid");
            gridBounds = grid.getBounds();
            RingBufferComponentBase::LookAndFeelMethods::drawAnalyserGrid (g, display, grid);
        }

        void drawAnalyserPath (juce::Graphics& g, RingBufferComponentBase& display, const juce::Path& p) override
        {
            calls.add ("path");
            RingBufferComponentBase::LookAndFeelMethods::drawAnalyserPath (g, display, p);
        }

        juce::StringArray calls;
        juce::Rectangle<float> backgroundArea, gridBounds;
    };

    /** A ring of two channels of 8192 samples for the goniometer, holding l and r. */
    SimpleRingBuffer::Ptr makeStereoRing (float l, float r)
    {
        SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
        ring->setPropertyObject (new vantra::analyse::Helpers::GonioMeter (ring.get()));
        ring->setRingBufferSize (2, 8192);

        std::vector<float> left (8192, l), right (8192, r);
        const float* channels[] = { left.data(), right.data() };
        ring->write (channels, 2, 8192);
        return ring;
    }

    /** Writes a block of l and r into the ring. */
    void writeStereo (SimpleRingBuffer& ring, float l, float r)
    {
        std::vector<float> left ((size_t) ring.getRingBufferSize(), l), right ((size_t) ring.getRingBufferSize(), r);
        const float* channels[] = { left.data(), right.data() };
        ring.write (channels, 2, ring.getRingBufferSize());
    }
} // namespace

TEST (RingBufferDisplay, AnObjectOfAnotherKindLeavesTheDisplayWithoutRingAndRefreshesIt)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setRingBufferSize (1, 1024);
    writeStereo (*ring, 0.5f, 0.5f);

    RingDisplayCountingScope display;
    display.setComplexDataUIBase (ring.get());
    ASSERT_EQ (display.getRingBuffer(), ring.get());
    EXPECT_EQ (display.numRefreshes, 1);
    EXPECT_EQ (ring->getReferenceCount(), 2) << "the display holds the ring it shows";
    EXPECT_TRUE (test::isPaintedIn (test::paintIntoImage (display)));

    SampleLookupTable::Ptr table (new SampleLookupTable());
    display.setComplexDataUIBase (table.get());
    EXPECT_EQ (display.getRingBuffer(), nullptr);
    EXPECT_EQ (display.getComplexData(), nullptr);
    EXPECT_EQ (display.numRefreshes, 2) << "refreshed once more";
    EXPECT_EQ (ring->getReferenceCount(), 1) << "the ring is let go";
    EXPECT_FALSE (test::isPaintedIn (test::paintIntoImage (display))) << "an oscilloscope without a ring draws nothing";

    // The ring's events no longer reach the display.
    ring->setRingBufferSize (1, 2048);
    EXPECT_EQ (display.numRefreshes, 2);
}

TEST (RingBufferDisplay, TheBaseColoursAndTheDisplaysOwn)
{
    vantra::analyse::ui::simple_gon_display display;

    struct Case { int id; juce::uint32 base, goniometer; };

    for (const auto& c : { Case { 12, 0x00000000, 0xff333333 }, Case { 13, 0x0dffffff, 0xb2ffffff },
                           Case { 14, 0xe6ffffff, 0xffffffff }, Case { 20, 0x00000000, 0x00000000 } })
    {
        EXPECT_EQ (display.RingBufferComponentBase::getColourForAnalyserBase (c.id).getARGB(), c.base) << c.id;
        EXPECT_EQ (display.getColourForAnalyserBase (c.id).getARGB(), c.goniometer) << c.id;
    }

    display.setColour (RingBufferComponentBase::itemColour1, juce::Colour (0xff123456));
    EXPECT_EQ (display.getColourForAnalyserBase (13).getARGB(), 0xff123456u) << "a colour the component sets";
}

TEST (RingBufferDisplay, TheEditorsLookAndFeelComesFirstThenTheComponentsThenTheDefaults)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setPropertyObject (new vantra::analyse::Helpers::FFT (ring.get()));

    juce::Component parent;
    vantra::analyse::ui::simple_fft_display display;
    parent.addAndMakeVisible (display);
    display.setSize (105, 80);
    display.setComplexDataUIBase (ring.get());

    // Its own default look-and-feel, given to the editor base by the constructor.
    ASSERT_NE (dynamic_cast<RingBufferComponentBase::DefaultLookAndFeel*> (display.getEditorLookAndFeel()), nullptr);
    EXPECT_EQ (display.getOwnedLookAndFeel(), display.getEditorLookAndFeel());
    EXPECT_EQ (display.findLookAndFeelMethods(), dynamic_cast<RingBufferComponentBase::LookAndFeelMethods*> (display.getEditorLookAndFeel()));

    // A parent's look-and-feel that draws ring displays does not replace the editor's.
    RingDisplayRecordingLaf parentLaf, editorLaf;
    parent.setLookAndFeel (&parentLaf);
    test::paintIntoImage (display);
    EXPECT_TRUE (parentLaf.calls.isEmpty());

    // One given to the editor base draws: background, grid and the spectrum's path, the grid
    // spanning the display.
    display.setSpecialLookAndFeel (&editorLaf, false);
    test::paintIntoImage (display);
    EXPECT_EQ (editorLaf.calls.joinIntoString (" "), "background grid path");
    EXPECT_EQ (editorLaf.backgroundArea, juce::Rectangle<float> (0.0f, 0.0f, 105.0f, 80.0f));
    EXPECT_EQ (editorLaf.gridBounds, juce::Rectangle<float> (0.0f, 0.0f, 105.0f, 80.0f));
    EXPECT_TRUE (parentLaf.calls.isEmpty());

    // An editor look-and-feel without ring drawing passes to the component's (here inherited).
    juce::LookAndFeel_V4 plain;
    display.setSpecialLookAndFeel (&plain, false);
    display.setLookAndFeel (nullptr);
    test::paintIntoImage (display);
    EXPECT_EQ (parentLaf.calls.joinIntoString (" "), "background grid path");

    // Neither draws ring displays: the default drawing (the spectrum's temporary default).
    parent.setLookAndFeel (nullptr);
    EXPECT_EQ (display.findLookAndFeelMethods(), nullptr);
    display.setColour (RingBufferComponentBase::itemColour2, juce::Colours::white);
    EXPECT_TRUE (test::isPaintedIn (test::paintIntoImage (display), { 20, 10, 10, 60 })) << "the 100 Hz line at x = 25.8";

    display.setSpecialLookAndFeel (nullptr, false);
}

TEST (RingBufferDisplay, TheGoniometerPlacesItsDotsAndFadesTheFiveGenerationsBefore)
{
    struct Place { const char* name; float l, r; juce::Point<int> at; };

    // A square of 256: mono stands on the vertical centre line (x = 128), opposite phases lie
    // on the horizontal one (y = 128); l = r = 1 is the top centre, l = 1, r = -1 the left
    // centre. Each dot is 2 x 2 pixels at its place.
    const Place places[] = {
        { "top centre",  1.0f,  1.0f,  { 128, 0 } },
        { "left centre", 1.0f, -1.0f,  { 0, 128 } },
        { "mono at 0.25", 0.25f, 0.25f, { 128, 64 } },
    };

    for (const auto& p : places)
    {
        SCOPED_TRACE (p.name);
        auto ring = makeStereoRing (p.l, p.r);
        vantra::analyse::ui::simple_gon_display display;
        display.setColour (RingBufferComponentBase::bgColour, juce::Colours::transparentBlack);
        display.setColour (RingBufferComponentBase::itemColour1, juce::Colours::white);
        display.setColour (RingBufferComponentBase::itemColour2, juce::Colours::transparentBlack);
        display.setComplexDataUIBase (ring.get());

        const auto image = test::paintIntoImage (display);
        EXPECT_EQ (image.getPixelAt (p.at.x, p.at.y).getARGB(), 0xffffffffu);
        EXPECT_EQ (image.getPixelAt (p.at.x + 1, p.at.y + 1).getARGB(), 0xffffffffu);
        EXPECT_EQ (display.getGeneration (0).getNumRectangles(), GoniometerBase::numPairs) << "128 pairs, whatever the ring's length";
    }

    // Six paints of six mono levels, each a generation of its own: the newest is opaque, the
    // five before it fade with the alpha of the index the drawing hands them, which gives the
    // oldest index 1 (0.5) and the one before the newest index 5 (0.05).
    const float levels[] = { 1.0f, 0.25f, 0.0625f, 0.0f, -0.25f, -0.5625f };
    const int ys[] = { 0, 64, 96, 128, 192, 224 };
    const juce::uint8 alphas[] = { 128, 76, 51, 26, 13, 255 };

    auto ring = makeStereoRing (0.0f, 0.0f);
    vantra::analyse::ui::simple_gon_display display;
    display.setColour (RingBufferComponentBase::bgColour, juce::Colours::transparentBlack);
    display.setColour (RingBufferComponentBase::itemColour1, juce::Colours::white);
    display.setColour (RingBufferComponentBase::itemColour2, juce::Colours::transparentBlack);
    display.setComplexDataUIBase (ring.get());
    juce::Image image;

    for (const auto level : levels)
    {
        writeStereo (*ring, level, level);
        display.refresh();
        image = test::paintIntoImage (display);
    }

    EXPECT_EQ (display.getGenerationCounter(), 0u) << "six drawings around the ring of six slots (the first was slot 1)";

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (levels[i]);
        const auto dot = image.getPixelAt (128, ys[i]);
        EXPECT_EQ (dot.getAlpha(), alphas[i]);
        EXPECT_GT (dot.getBrightness(), 0.95f) << "in itemColour1";
    }

    const juce::uint8 byIndex[] = { 255, 128, 76, 51, 26, 13 };   // 76.5 rounds to even, as JUCE rounds alphas

    for (int index = 0; index < 6; ++index)
        EXPECT_EQ (RingBufferComponentBase::LookAndFeelMethods::getGenerationAlpha (index), byIndex[index]) << index;
}

TEST (RingBufferDisplay, AGoniometerOfFewerThan128SamplesPutsEveryDotAtTheFirstPair)
{
    // A ring kind that allows short rings (the analysers' own keep at least 512 samples).
    struct ShortRingProperties : public SimpleRingBuffer::PropertyObject
    {
        using PropertyObject::PropertyObject;
        bool validateInt (const juce::Identifier&, int&) const override { return true; }
    };

    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ring->setPropertyObject (new ShortRingProperties (ring.get()));
    ring->setRingBufferSize (2, 100);
    ASSERT_EQ (ring->getRingBufferSize(), 100);

    std::vector<float> left (100, -1.0f), right (100, 1.0f);
    left[0] = 1.0f;
    right[0] = 1.0f;
    const float* channels[] = { left.data(), right.data() };
    ring->write (channels, 2, 100);

    vantra::analyse::ui::simple_gon_display display;
    display.setComplexDataUIBase (ring.get());
    test::paintIntoImage (display);

    const auto& dots = display.getGeneration (0);
    ASSERT_EQ (dots.getNumRectangles(), 128);

    for (int i = 0; i < dots.getNumRectangles(); ++i)
        ASSERT_EQ (dots.getRectangle (i), juce::Rectangle<float> (128.0f, 0.0f, 2.0f, 2.0f)) << i;
}

TEST (RingBufferDisplay, ARingThatNoWriterHasSizedYetShowsTheGrid)
{
    // A plain ring stays empty (no channels) until its writer sizes it: the oscilloscope draws
    // its background and grid, the goniometer its diagonals, neither any signal. The scope
    // draws in its own colours (its background 0xff333333, whatever it is given), the
    // goniometer in those it is given.
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ASSERT_EQ (ring->getNumChannels(), 0);

    vantra::analyse::ui::simple_osc_display scope;
    vantra::analyse::ui::simple_gon_display goniometer;
    scope.setSize (300, 100);

    struct Case { juce::Component* display; juce::Point<int> gridPixel, emptyPixel; juce::Colour background; };
    const Case cases[] = {
        { &scope,      { 150, 50 },   { 150, 40 }, juce::Colour (0xff333333) },     // the divider between the halves
        { &goniometer, { 128, 128 },  { 128, 60 }, juce::Colours::transparentBlack },  // the crossing of the diagonals
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.display->getWidth());
        c.display->setColour (RingBufferComponentBase::bgColour, juce::Colours::transparentBlack);
        c.display->setColour (RingBufferComponentBase::itemColour1, juce::Colours::white);
        c.display->setColour (RingBufferComponentBase::itemColour2, juce::Colours::white);
        dynamic_cast<RingBufferComponentBase*> (c.display)->setComplexDataUIBase (ring.get());

        const auto image = test::paintIntoImage (*c.display);
        EXPECT_GT (image.getPixelAt (c.gridPixel.x, c.gridPixel.y).getBrightness(), 0.5f) << "the grid";
        EXPECT_EQ (image.getPixelAt (c.emptyPixel.x, c.emptyPixel.y), c.background) << "and nothing else";
    }
}

} // namespace kobu
