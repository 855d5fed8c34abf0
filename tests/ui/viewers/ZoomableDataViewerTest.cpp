/*
 * Drives a ZoomableDataViewer without a window or a real mouse: data goes in through setData, menu
 * choices through handleMenuResult and hovering through hand-made mouse events. The results are
 * read back as ranges, formatted text, tooltips, menu items or painted pixels. Several tests share
 * one geometry: a viewer 520 wide has its plot from x = 10 to 510, starting at y = 52 and ending
 * 10 pixels above the bottom. A change to those margins shifts the expected numbers in the tooltip
 * and painting tests alike.
 */
#include "ui/viewers/ZoomableDataViewer.h"

#include "identifiers/StaticTypefaces.h"
#include "support/ComponentImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using kobu::ZoomableDataViewer;

// Builds the description that setData expects: "index" decides which graph is replaced, "graph" is
// the name shown. The var holds a reference to the object, which frees it with the last var.
juce::var dataViewerDescription (int index, const juce::String& name)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("index", index);
    o->setProperty ("graph", name);
    return juce::var (o);
}

// The samples are taken by value and are gone when this returns, yet later tooltips and paints
// still show them, so the viewer must not depend on the pointer after setData.
void dataViewerSet (ZoomableDataViewer& v, int index, const juce::String& name, std::vector<float> samples)
{
    v.setData (dataViewerDescription (index, name), samples.data(), (int) samples.size());
}

// The position is relative to the viewer, and the event has no buttons, no clicks and no drag, so
// passing it to mouseMove is a plain hover.
juce::MouseEvent dataViewerMove (ZoomableDataViewer& v, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &v, &v, now, { x, y }, now, 0, false);
}

TEST (ZoomableDataViewerTest, GraphsAreReplacedByTheirIndexAndTheRangesFollow)
{
    struct Case { std::vector<float> samples; juce::Range<float> yRange; };
    // The y range takes in zero: three samples of 3 give 0 to 3, two of -2 give -2 to 0, and no
    // samples give an empty range at 0. The x range runs from 0 to the number of samples.
    const Case cases[] = { { { 3, 3, 3 }, { 0, 3 } }, { { -2, -2 }, { -2, 0 } }, { { -1, 4 }, { -1, 4 } }, { {}, { 0, 0 } } };

    for (const auto& c : cases)
    {
        ZoomableDataViewer v;
        dataViewerSet (v, 0, "g", c.samples);
        EXPECT_EQ (v.getYRange(), c.yRange);
        EXPECT_EQ (v.getXRange(), juce::Range<float> (0.0f, (float) c.samples.size()));
    }

    ZoomableDataViewer v;
    v.setSize (520, 300);
    dataViewerSet (v, 1, "first", { 1, 2, 3 });
    dataViewerSet (v, 2, "second", { 0, 1, 2, 3, 4, 5 });
    // Item 30 stands for the first graph in the list. Hiding it before its data is replaced shows
    // that the replacement keeps the visibility.
    v.handleMenuResult (30);
    // getGraph takes the position in the list, 0, and not the index 1 the data was sent with.
    auto* first = v.getGraph (0);
    ASSERT_NE (first, nullptr);
    ASSERT_FALSE (first->visible);

    // A zoom gesture comes before the new data, so that the factor of 1.0 and the range 0 to 1
    // below are more than untouched starting values.
    v.handleMouseWheel (0, juce::ModifierKeys::ctrlModifier, 1.0f);
    dataViewerSet (v, 1, "renamed", { -1, 7 });

    ASSERT_EQ (v.getNumGraphs(), 2);
    // The same pointer means the graph was updated in place; a removed and newly added graph would
    // lose its place and its hidden state.
    EXPECT_EQ (v.getGraph (0), first);
    EXPECT_EQ (first->name, "renamed");
    EXPECT_EQ (first->numSamples, 2);
    EXPECT_FALSE (first->visible);
    // A hidden graph still counts for the ranges: -1 and 7 come from the hidden one, as the
    // visible samples span 0 to 5. The 6 of the x range is the longer graph's sample count.
    EXPECT_EQ (v.getYRange(), juce::Range<float> (-1, 7));
    EXPECT_EQ (v.getXRange(), juce::Range<float> (0, 6));
    EXPECT_EQ (v.getZoomFactor(), 1.0) << "new data shows everything";
    EXPECT_EQ (v.getVisibleRange(), juce::Range<double> (0.0, 1.0));
    EXPECT_EQ (v.getTextForXValue (11.6f), "12");
}

TEST (ZoomableDataViewerTest, DomainsWriteValuesAndPositions)
{
    using V = ZoomableDataViewer;
    const juce::Range<float> values (-1.0f, 1.0f), positions (0.0f, 2048.0f);

    struct Case { juce::String text, expected; };
    // Decibels are 20 * log10 of the value, so 0.5 gives -6.0, while 0.000001 would be -120 and
    // stops at the floor of -100. A relative value is its place in the range: 0 in -1 to 1 is (0 +
    // 1) / 2 = 50%, and 5 is held at 100%. Position 512 of 2048 is a quarter, hence 250ms and
    // 25.0%.
    const Case cases[] = {
        { V::formatY (V::yDecibel, 0.0f, values), "-100.0dB" },
        { V::formatY (V::yDecibel, 0.000001f, values), "-100.0dB" },
        { V::formatY (V::yDecibel, -0.000001f, values), "-100.0dB" },
        { V::formatY (V::yDecibel, 0.5f, values), "-6.0dB" },
        { V::formatY (V::yRelative, 0.0f, values), "50.0%" },
        { V::formatY (V::yRelative, 5.0f, values), "100.0%" },
        { V::formatY (V::yAbsolute, 0.25f, values), "0.25" },
        { V::formatX (V::xTime, 2048.0f, positions), "1000ms" },
        { V::formatX (V::xTime, 512.0f, positions), "250ms" },
        { V::formatX (V::xRelative, 512.0f, positions), "25.0%" },
        { V::formatX (V::xAbsolute, 256.0f, positions), "256.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}

TEST (ZoomableDataViewerTest, TheNearestPointWithinThirtyPixelsIsTheTooltip)
{
    ZoomableDataViewer v;
    v.setSize (520, 300);
    std::vector<float> gain (20, 0.5f);
    dataViewerSet (v, 0, "gain", gain);
    // The second curve lies at value 0, the bottom of the plot at y = 290, far from the mouse; it
    // makes the viewer choose between graphs.
    dataViewerSet (v, 1, "other", std::vector<float> (5, 0.0f));

    // Width 500, 20 samples: index 12 lies at 10 + 500 * 12 / 19; the value 0.5 is the top of
    // the range, at the plot's top (10 + 42).
    const float x = 10.0f + 500.0f * 12.0f / 19.0f;
    // The mouse is 3 pixels below the curve at y = 52, well within reach.
    v.mouseMove (dataViewerMove (v, x, 55.0f));
    EXPECT_EQ (v.getTooltip(), "gain[12] = 0.5");

    v.handleMenuResult (22);
    // The text follows the new y domain at once, without another mouse move.
    EXPECT_EQ (v.getTooltip(), "gain[12] = -6.0dB");

    v.mouseMove (dataViewerMove (v, x, 52.0f + 30.0f));
    EXPECT_EQ (v.getTooltip(), "");

    // Outside the plot there is no hover at all.
    v.mouseMove (dataViewerMove (v, 5.0f, 55.0f));
    // At y = 55 the curve is near enough again, but x = 5 lies left of the plot's edge at 10.
    EXPECT_EQ (v.getTooltip(), "");
}

// The read-out is centred 30 pixels below the point it describes (odd sizes halve toward
// zero); with nothing hovered the tooltip keeps the place the window chose.
TEST (ZoomableDataViewerTest, TheTooltipIsCentredBelowTheHoveredPoint)
{
    ZoomableDataViewer v;
    v.setSize (520, 300);
    dataViewerSet (v, 0, "gain", std::vector<float> (20, 0.5f));

    // The odd position shows whether the rectangle was left alone, and the odd sizes fix the
    // rounding: 81 / 2 = 40 and 25 / 2 = 12.
    juce::Rectangle<int> area (7, 9, 81, 25);
    v.getTooltipPosition ({ 100, 200 }, area);
    EXPECT_EQ (area, juce::Rectangle<int> (7, 9, 81, 25)) << "nothing hovered";

    // Index 12 snaps to x = 10 + round (500 * 12 / 19) = 326; the value lies at the plot's top, y = 52.
    v.mouseMove (dataViewerMove (v, 10.0f + 500.0f * 12.0f / 19.0f, 55.0f));
    ASSERT_EQ (v.getTooltip(), "gain[12] = 0.5");

    v.getTooltipPosition ({ 100, 200 }, area);
    // Worked out, the corner is at x = 386 and y = 270; the size stays as passed in, since the
    // method only moves the rectangle.
    EXPECT_EQ (area, juce::Rectangle<int> (100 + 326 - 40, 200 + 52 - 12 + 30, 81, 25));
}

// The viewer's own tooltip window shows the read-out of the hovered point, centred 30 pixels
// below it and kept inside the viewer; the tooltips of other components are not its business.
TEST (ZoomableDataViewerTest, ItsTooltipWindowShowsTheReadOutBelowTheHoveredPoint)
{
    ZoomableDataViewer v;
    v.setSize (520, 300);
    dataViewerSet (v, 0, "gain", std::vector<float> (20, 0.5f));
    // With both curves the range is -0.5 to 0.5, which puts one at the very top of the plot and
    // the other at the very bottom.
    dataViewerSet (v, 1, "floor", std::vector<float> (20, -0.5f));

    juce::TooltipWindow* window = nullptr;

    for (auto* c : v.getChildren())
        if (auto* w = dynamic_cast<juce::TooltipWindow*> (c))
            window = w;

    ASSERT_NE (window, nullptr) << "the viewer holds no tooltip window";

    juce::Label other;
    other.setTooltip ("not mine");
    EXPECT_EQ (window->getTipFor (other), "");
    EXPECT_EQ (window->getTipFor (v), "") << "nothing hovered";

    struct Case { float mouseY; const char* tip; int pointY; };

    // Index 12 snaps to x = 326; 0.5 lies at the plot's top (y = 52), -0.5 at its bottom (y = 290).
    for (const auto& c : { Case { 55.0f, "gain[12] = 0.5", 52 }, Case { 285.0f, "floor[12] = -0.5", 290 } })
    {
        SCOPED_TRACE (c.tip);
        v.mouseMove (dataViewerMove (v, 10.0f + 500.0f * 12.0f / 19.0f, c.mouseY));
        const auto tip = window->getTipFor (v);
        ASSERT_EQ (tip, c.tip);

        // displayTip takes a screen position, hence the conversion, while the bounds read next are
        // relative to the viewer, the window's parent.
        window->displayTip (v.localPointToGlobal (juce::Point<int> (326, c.pointY)), tip);
        const auto b = window->getBounds();
        EXPECT_TRUE (window->isVisible());
        EXPECT_FALSE (b.isEmpty());
        EXPECT_EQ (b.getX(), 326 - b.getWidth() / 2);
        // For the lower curve the wanted top is 290 + 30 less half the height, which would run
        // past the bottom at 300, so the limit applies. For the upper one it is 82 less half the
        // height, and the centring decides.
        EXPECT_EQ (b.getY(), juce::jmin (c.pointY - b.getHeight() / 2 + 30, v.getHeight() - b.getHeight())) << "inside the viewer";
        // Hidden again so that the next case cannot pass on a window left visible by this one.
        window->hideTip();
    }
}

TEST (ZoomableDataViewerTest, TheMenuTicksTheGraphsAndTheDomains)
{
    ZoomableDataViewer v;
    dataViewerSet (v, 0, "a", { 1 });
    // Item numbers come in groups: 10 to 12 choose the x domain, 20 to 22 the y domain, and 30
    // onwards toggle graphs. The 5 belongs to no group and must change nothing.
    v.handleMenuResult (21);
    v.handleMenuResult (12);
    v.handleMenuResult (30);
    v.handleMenuResult (5);

    EXPECT_EQ (v.getYDomain(), ZoomableDataViewer::yRelative);
    EXPECT_EQ (v.getXDomain(), ZoomableDataViewer::xTime);

    juce::StringArray ticked, all;

    const auto menu = v.createMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Headers are written as their text behind a "#", so one string checks the grouping and
        // the order of the items together.
        all.add (item.isSectionHeader ? "#" + item.text : juce::String (item.itemID));

        if (item.isTicked)
            ticked.add (juce::String (item.itemID));
    }

    EXPECT_EQ (all.joinIntoString (" "), "#Toggle graphs 30 #Select X Domain 10 11 12 #Select Y Domain 20 21 22");
    // Item 30 is missing here because the graph was toggled off above; a visible graph would be
    // ticked.
    EXPECT_EQ (ticked, juce::StringArray ({ "12", "21" }));
}

TEST (ZoomableDataViewerTest, PaintsCurvesBarsAndNothingWithoutARange)
{
    ZoomableDataViewer v;
    v.setSize (520, 200);
    // Without data both ranges are empty, and the viewer must leave the image untouched, its
    // background included.
    EXPECT_FALSE (kobu::test::isPaintedIn (kobu::test::paintIntoImage (v)));

    std::vector<float> sine (100000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin ((float) i * 0.0005f);

    dataViewerSet (v, 0, "sine", sine);
    dataViewerSet (v, 1, "ramp", { 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.5f, 0.0f, -0.5f, -1.0f });

    const auto image = kobu::test::paintIntoImage (v);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff1d1d1d));

    // The sine's colour shows in the plot (as bars, 200 samples per pixel).
    const auto colour = ZoomableDataViewer::getGraphColour ("sine");
    // Only pixels of exactly the graph's colour count; soft edges blended with the background do
    // not, so the threshold is far below the plot's 500 x 138 pixels.
    int matching = 0;

    for (int y = 52; y < 190; ++y)
        for (int x = 10; x < 510; ++x)
            matching += image.getPixelAt (x, y) == colour ? 1 : 0;

    EXPECT_GT (matching, 200);
}

// Gives every font found by its name the embedded Oxygen Bold, as a system without the
// embedded families would give another face: only text drawn with the embedded faces
// themselves keeps its looks.
struct DataViewerForeignFonts : public juce::LookAndFeel_V4
{
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override
    {
        return kobu::StaticTypefaces::get (kobu::StaticTypefaces::Face::oxygenBold);
    }
};

TEST (ZoomableDataViewerTest, RulerAndLegendAreWrittenInTheEmbeddedFaces)
{
    DataViewerForeignFonts foreign;
    auto& previous = juce::LookAndFeel::getDefaultLookAndFeel();
    // Typefaces looked up earlier stay in JUCE's cache and would bypass the foreign look-and-feel,
    // so the cache is emptied before the switch.
    juce::Typeface::clearTypefaceCache();
    juce::LookAndFeel::setDefaultLookAndFeel (&foreign);

    ZoomableDataViewer v;
    v.setSize (520, 200);
    dataViewerSet (v, 0, "ramp", { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f });
    const auto painted = kobu::test::paintIntoImage (v);

    // The font is made from the typeface itself and not from its name, so the foreign
    // look-and-feel cannot replace it in the expected image.
    const auto mono = juce::Font (kobu::StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (14.0f);

    struct Case
    {
        const char* what;
        juce::String text;
        juce::Font font;
        float alpha;
        juce::Rectangle<int> area;     // where the text stands alone
    };

    // Ten samples over 500 pixels: a ruler label per sample, 55.6 pixels apart, the first
    // one 5 pixels right of its line at the top of the body; the legend's name right of
    // its 24-pixel swatch cell and a 5-pixel gap, in the header.
    const Case cases[] = {
        { "ruler label", "0", kobu::StaticTypefaces::getRegularFont (13.0f), 0.3f, { 15, 34, 45, 18 } },
        { "legend name", "ramp", mono, 0.7f, { 39, 10, mono.getStringWidth ("ramp"), 24 } },
    };

    for (const auto& c : cases)
    {
        juce::Image expected (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);

        {
            juce::Graphics g (expected);
            // The same opaque background as the viewer's, since see-through text blends with what
            // lies below and is compared pixel by pixel.
            g.fillAll (juce::Colour (0xff1d1d1d));
            g.setColour (juce::Colours::white.withAlpha (c.alpha));
            g.setFont (c.font);
            // The text gets 200 pixels of width so that it is not shortened to fit, while the
            // comparison stays within the narrower area.
            g.drawText (c.text, c.area.toFloat().withWidth (200.0f), juce::Justification::centredLeft, true);
        }

        // Counting the inked pixels guards against a match of two empty areas.
        int differing = 0, inked = 0;

        for (int y = c.area.getY(); y < c.area.getBottom(); ++y)
            for (int x = c.area.getX(); x < c.area.getRight(); ++x)
            {
                differing += painted.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
                inked += expected.getPixelAt (x, y) != juce::Colour (0xff1d1d1d) ? 1 : 0;
            }

        EXPECT_GT (inked, 10) << c.what;
        EXPECT_EQ (differing, 0) << c.what;
    }

    // The default look-and-feel is a pointer to a local object and must be put back before that
    // object goes, and the cache cleared of the faces it supplied. The checks above use EXPECT and
    // not ASSERT, which would return early and skip this.
    juce::LookAndFeel::setDefaultLookAndFeel (&previous);
    juce::Typeface::clearTypefaceCache();
}

} // namespace
