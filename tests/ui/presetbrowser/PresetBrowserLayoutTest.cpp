// The preset browser's layout: the tool row, the notes label and the columns, as the options
// place them in a browser of 600 x 400 pixels without tags.

#include "PresetBrowserTestHelpers.h"

namespace kobu::test
{

namespace
{
    using R = juce::Rectangle<int>;

    // Turns plain numbers into the array of juce::var that the options take for ratios, bounds and
    // paddings. Whole numbers become doubles too.
    juce::Array<juce::var> list (std::initializer_list<double> values)
    {
        juce::Array<juce::var> l;

        for (auto v : values)
            l.add (v);

        return l;
    }
} // namespace

// Each test changes a few of baseOptions(), lets layOut() build a browser with them and compares
// the bounds of its parts with fixed rectangles. All the numbers rest on the size of 600 x 400 and
// on there being no tags.
class PresetBrowserLayoutTest : public PresetBrowserTest
{
protected:
    /** Options that show the tool row and no notes label. */
    static PresetBrowser::Options baseOptions()
    {
        PresetBrowser::Options o;
        o.backgroundColour = juce::Colours::black;
        o.showNotesLabel = false;
        return o;
    }

    // Makes a new browser on each call and returns a reference to it. The size is set before the
    // options, so setOptions has to lay the browser out again by itself. The tag count is checked
    // with EXPECT because GoogleTest's ASSERT macros need a function that returns void.
    PresetBrowser& layOut (const PresetBrowser::Options& o)
    {
        auto& b = makeBrowser();
        b.setSize (600, 400);
        b.setOptions (o);
        EXPECT_EQ (b.getTagList().getNumTags(), 0);
        return b;
    }
};

// The ratios are taken of the full 600 pixels, but the columns share only x 3 to 597, and each
// list is inset by 2 pixels. In the first case 0.2 gives 120, so 3 to 123, and the list is 116
// wide from 5. 0.3 gives 180, up to 303. 0.5 would give 300, but only 294 are left, so the last
// list is 290 wide. Once nothing is left, as after a ratio of 1, the width is 0 at x = 599.
TEST_F (PresetBrowserLayoutTest, ColumnWidthsFollowTheRatiosClampedAndTakeAtMostWhatIsLeft)
{
    struct Case
    {
        const char* name;
        int numColumns;
        juce::Array<juce::var> ratios;
        R bank, category, preset;
    };

    // The tool row takes 40 pixels: the lists start at 42 and are 400 - 40 - 3 - 4 high.
    const Case cases[] = {
        { "ratios of the three columns", 3, list ({ 0.2, 0.3, 0.5 }), { 5, 42, 116, 353 }, { 125, 42, 176, 353 }, { 305, 42, 290, 353 } },
        { "above 1 counts as 1, negative as 0", 3, list ({ 1.5, -0.2, 0.5 }), { 5, 42, 590, 353 }, { 599, 42, 0, 353 }, { 599, 42, 0, 353 } },
        { "another count gives equal widths", 3, list ({ 0.5, 0.5 }), { 5, 42, 196, 353 }, { 205, 42, 196, 353 }, { 405, 42, 190, 353 } },
        { "two columns", 2, list ({ 0.25, 0.75 }), { 5, 42, 146, 353 }, {}, { 155, 42, 440, 353 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto o = baseOptions();
        o.numColumns = c.numColumns;
        o.columnWidthRatios = c.ratios;
        auto& b = layOut (o);

        EXPECT_EQ (b.getColumn (0)->getBounds(), c.bank);
        EXPECT_EQ (b.getColumn (1)->isVisible(), c.numColumns == 3);

        // With two columns the category column is hidden, its rectangle in the table is left empty
        // and its bounds do not matter.
        if (c.numColumns == 3)
        {
            EXPECT_EQ (b.getColumn (1)->getBounds(), c.category);
        }

        EXPECT_EQ (b.getColumn (2)->getBounds(), c.preset);
    }
}

TEST_F (PresetBrowserLayoutTest, TheToolRowPlacesTheButtonsFromTheRightAndLeftAndTheSearchBarBetween)
{
    struct Case
    {
        const char* name;
        bool showFavourites;
        juce::Array<juce::var> saveBounds, moreBounds, searchBounds;
        R save, more, favourite, search;
    };

    // The row runs from x 3 to 597. By default the save button takes the right 100 pixels, the
    // other two stand at the left up to 133, and the search bar starts 10 pixels further, giving
    // 497 - 143 = 354. Without the favourite button it starts at 113 and is 384 wide. A save
    // button with fixed bounds leaves its place to the search bar: 597 - 143 = 454.
    const Case cases[] = {
        { "defaults", true, {}, {}, {}, { 497, 6, 100, 30 }, { 3, 6, 100, 30 }, { 103, 6, 30, 30 }, { 143, 6, 354, 30 } },
        { "no favourites: no space for them", false, {}, {}, {}, { 497, 6, 100, 30 }, { 3, 6, 100, 30 }, {}, { 113, 6, 384, 30 } },
        { "fixed save bounds take no space; three numbers are no bounds", true, list ({ 10, 20, 30, 40 }), list ({ 1, 2, 3 }), {},
          { 10, 20, 30, 40 }, { 3, 6, 100, 30 }, { 103, 6, 30, 30 }, { 143, 6, 454, 30 } },
        { "fixed search bounds", true, {}, {}, list ({ 50, 60, 70, 80 }),
          { 497, 6, 100, 30 }, { 3, 6, 100, 30 }, { 103, 6, 30, 30 }, { 50, 60, 70, 80 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto o = baseOptions();
        o.showFavoritesButton = c.showFavourites;
        o.saveButtonBounds = c.saveBounds;
        o.moreButtonBounds = c.moreBounds;
        o.searchBarBounds = c.searchBounds;
        auto& b = layOut (o);

        EXPECT_EQ (b.getSaveButton().getBounds(), c.save);
        EXPECT_EQ (b.getMoreButton().getBounds(), c.more);
        EXPECT_EQ (b.getFavoriteButton().isVisible(), c.showFavourites);

        // A hidden button has no rectangle in the table, so its bounds are compared only while it
        // is shown.
        if (c.showFavourites)
        {
            EXPECT_EQ (b.getFavoriteButton().getBounds(), c.favourite);
        }

        EXPECT_EQ (b.getSearchBar().getBounds(), c.search);
        EXPECT_EQ (b.getColumn (0)->getY(), 42) << "the columns start below the tool row";
    }
}

TEST_F (PresetBrowserLayoutTest, WithoutAnyToolTheColumnsStartAtTheTopAndTheNotesLabelTakesFortyPixels)
{
    auto o = baseOptions();
    o.showSaveButton = o.showMoreButton = o.showFavoritesButton = o.showSearchBar = false;
    auto& b = layOut (o);
    // Without the tool row the list starts at the inset of 2 and is 400 - 3 - 4 = 393 high. The
    // label switched on below takes 40 pixels of that, which leaves 353.
    EXPECT_EQ (b.getColumn (0)->getBounds(), R (5, 2, 196, 393));

    o.showNotesLabel = true;
    // The same browser gets options a second time without a change of size, so a layout done only
    // on resizing would fail here.
    b.setOptions (o);
    EXPECT_EQ (b.getNoteLabel().getBounds(), R (6, 5, 588, 30));
    EXPECT_EQ (b.getColumn (0)->getBounds(), R (5, 42, 196, 353));
}

TEST_F (PresetBrowserLayoutTest, RowPaddingsCountTheExpansionColumnFirstAlsoWhenThereIsNone)
{
    // Entry 0 belongs to the expansion column and the bank column takes entry 1, even though no
    // expansion column is shown. With { 1, 2.5 } the bank gets 2.5, and the columns without an
    // entry get 0.
    struct Case { juce::Array<juce::var> paddings; double bank, category, preset; };

    const Case cases[] = {
        { list ({ 1, 2, 3, 4 }), 2.0, 3.0, 4.0 },
        { list ({ 1, 2.5 }), 2.5, 0.0, 0.0 },
        { {}, 0.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.paddings.size());
        auto o = baseOptions();
        o.rowPaddings = c.paddings;
        auto& b = layOut (o);

        EXPECT_EQ (b.getColumn (0)->rowPadding, c.bank);
        EXPECT_EQ (b.getColumn (1)->rowPadding, c.category);
        EXPECT_EQ (b.getColumn (2)->rowPadding, c.preset);
    }
}

} // namespace kobu::test
