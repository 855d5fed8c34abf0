// The popup look-and-feel: menu item sizes and drawing, combo boxes, the property layout, the
// widget background; a popup menu as the user sees it, against reference images.

#include "ui/laf/PopupLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"
#include "support/ComponentImage.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

// Calls the look-and-feel's methods directly, without opening a menu, and checks the sizes they
// return or the fills and colours that RecordingGraphics notes while they draw. Each test builds
// its own PopupLookAndFeel, so a font replaced in one cannot leak into the next. The sizes and the
// drawing come together in MenuPicture, which measures its items with the same look-and-feel that
// then paints them, and the last test compares that picture with stored references.
TEST (PopupLookAndFeel, IdealItemSizes)
{
    PopupLookAndFeel laf;

    struct Case
    {
        bool separator;
        int standardHeight;
        int expectedHeight;
        int expectedWidth;   // -1: not checked
    };

    // Never lower than 18; JUCE's value would follow the standard height down to 12.
    const Case cases[] = {
        { false, 12, 18, -1 },
        { false, 0, 18, -1 },      // 14 x 1.3 = 18.2, rounded
        { false, 30, 30, -1 },
        { true, 0, 10, 50 },
        { true, 24, 12, 50 },
    };

    // A separator takes half the standard height, 24 giving 12, and falls back to 10 when the
    // standard height is 0. Text items use the standard height itself once it exceeds the minimum,
    // as 30 does.
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        laf.getIdealPopupMenuItemSize ("Cutoff", c.separator, c.standardHeight, w, h);
        EXPECT_EQ (h, c.expectedHeight) << c.separator << " " << c.standardHeight;

        // The unbraced if/else is fine around these macros: GoogleTest guards its assertions
        // against capturing the else.
        if (c.expectedWidth >= 0)
            EXPECT_EQ (w, c.expectedWidth);
        else
            EXPECT_GT (w, 2 * h);   // the text plus twice the height
    }
}

TEST (PopupLookAndFeel, PropertyContentAndComboTextAreas)
{
    PopupLookAndFeel laf;

    juce::Value text;
    juce::TextPropertyComponent property (text, "Name", 100, false);
    property.setSize (300, 25);
    // The name column takes 100 of the 300 pixels, a third. The content gets the rest less 27
    // pixels on the right (300 - 100 - 27 = 173), and its height is the row's 25 less 3.
    EXPECT_EQ (laf.getPropertyComponentContentPosition (property), juce::Rectangle<int> (100, 1, 173, 22));

    property.setSize (900, 25);
    // A third of 900 would be 300, so this pins the cap: the name column stops growing at 200.
    EXPECT_EQ (laf.getPropertyComponentContentPosition (property).getX(), 200);

    juce::ComboBox box;
    juce::Label label;

    box.setSize (120, 15);
    laf.positionComboBoxText (box, label);
    // The margin above and below depends on the height of the box: 2 pixels at 15 high (15 - 4 =
    // 11), 5 pixels at 30 high (30 - 10 = 20). Horizontally the label always starts at 5 here and
    // leaves 20 pixels free on the right.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 2, 95, 11));

    box.setSize (120, 30);
    laf.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 5, 95, 20));
    EXPECT_EQ (label.getFont().getTypefacePtr(), laf.comboBoxFont.getTypefacePtr());
}

TEST (PopupLookAndFeel, MenuFontOfAnOxygenTypeface)
{
    PopupLookAndFeel laf;
    EXPECT_FLOAT_EQ (laf.getPopupMenuFont().getHeight(), 14.0f);

    laf.comboBoxFont = juce::Font ("Oxygen", 12.0f, juce::Font::plain);
    // The menu font is 16 high although the font just set is 12 high, so its height follows from
    // the typeface and is not copied from comboBoxFont.
    EXPECT_FLOAT_EQ (laf.getPopupMenuFont().getHeight(), 16.0f);
}

TEST (PopupLookAndFeel, MenuItems)
{
    PopupLookAndFeel laf;

    // A separator is one pixel of 0x55999999 across the item, half-way down.
    {
        RecordingGraphics g (100, 10);
        // The five flags are, in order, separator, active, highlighted, ticked and sub-menu; then
        // come text, shortcut, icon and text colour.
        laf.drawPopupMenuItem (g.get(), { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        // ASSERT rather than EXPECT, because the next lines index the first fill and must not run
        // on an empty list.
        ASSERT_EQ (g.getFills().size(), 1u);
        EXPECT_EQ (g.getFills()[0].bounds, juce::Rectangle<float> (0.0f, 4.0f, 100.0f, 1.0f));
        EXPECT_EQ (g.getFills()[0].getFirstColour(), juce::Colour (0x55999999));
    }

    // A highlighted item: the highlight gradient, then the highlighted text colour; inactive,
    // all of it at 30 % in a layer.
    for (const auto active : { true, false })
    {
        RecordingGraphics g (100, 20);
        laf.drawPopupMenuItem (g.get(), { 0, 0, 100, 20 }, false, active, true, false, false, "Item", {}, nullptr, nullptr);

        const auto colours = g.getSetColours();
        ASSERT_GE (colours.size(), 2u);
        EXPECT_EQ (colours[0], juce::Colour (0xffaaaaaa).withMultipliedBrightness (1.4f));
        EXPECT_EQ (colours[1], juce::Colour (0xff333333));

        // The recorded colours are the same for both states since the layer does the dimming, so
        // only a rendered pixel can tell them apart. 30 % of 255 is 76.5, hence 77 with a
        // tolerance of 2. The point lies near the top edge, away from the text.
        const auto highlight = g.getImage().getPixelAt (50, 2);
        EXPECT_NEAR (highlight.getAlpha(), active ? 255 : 77, 2) << active;
    }

    // A vector icon takes the text colour.
    {
        juce::DrawablePath icon;
        juce::Path square;
        square.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        icon.setPath (square);
        // Red on purpose: the pixel can only turn out blue if drawing replaces the icon's own
        // fill.
        icon.setFill (juce::Colours::red);

        RecordingGraphics g (100, 20);
        const juce::Colour blue (0xff0000ff);
        laf.drawPopupMenuItem (g.get(), { 0, 0, 100, 20 }, false, true, false, false, false, "Item", {}, &icon, &blue);
        EXPECT_EQ (g.getImage().getPixelAt (10, 10), blue);
    }
}

TEST (PopupLookAndFeel, ComboPopupAlignment)
{
    PopupLookAndFeel laf;
    juce::ComboBox box;
    juce::Label label;
    box.setBounds (10, 20, 80, 24);

    const auto plain = laf.getOptionsForComboBoxPopupMenu (box, label).getTargetScreenArea();

    box.getProperties().set ("popupAlignment", "topRight");
    const auto topRight = laf.getOptionsForComboBoxPopupMenu (box, label).getTargetScreenArea();
    // The shift is the size of the box: one width (80) to the right and one height (24) up from
    // the default target.
    EXPECT_EQ (topRight.getPosition(), plain.getPosition() + juce::Point<int> (80, -24));

    // An unknown alignment must behave exactly as if the property had never been set.
    box.getProperties().set ("popupAlignment", "somewhere");
    EXPECT_EQ (laf.getOptionsForComboBoxPopupMenu (box, label).getTargetScreenArea(), plain);
}

TEST (PopupLookAndFeel, WidgetBackgroundFollowsTheComponentsColours)
{
    juce::Component c;
    // The ids are raw numbers that have to match those fillComponentBackground() looks up. The
    // first supplies the start of the background fill, the third the fill drawn after it; no check
    // below reads the second.
    c.setColour (0xff123533, juce::Colour (0xff224466));
    c.setColour (0xff123534, juce::Colour (0xff000000));
    c.setColour (0xff123535, juce::Colour (0xffff0000));

    RecordingGraphics g (100, 40);
    fillComponentBackground (g.get(), 0, 0, 100, 40, &c, false);
    ASSERT_EQ (g.getFills().size(), 2u);
    EXPECT_EQ (g.getFills()[0].getFirstColour(), juce::Colour (0xff224466).withMultipliedBrightness (1.1f));
    EXPECT_EQ (g.getFills()[1].getFirstColour(), juce::Colour (0xffff0000));

    RecordingGraphics pressed (100, 40);
    fillComponentBackground (pressed.get(), 0, 0, 100, 40, &c, true);
    // Pressing changes only the brightness factor of the same base colour, from 1.1 to 1.6.
    EXPECT_EQ (pressed.getFills()[0].getFirstColour(), juce::Colour (0xff224466).withMultipliedBrightness (1.6f));

    // Without a component: the defaults, and no outline for an empty box.
    RecordingGraphics none (100, 40);
    fillComponentBackground (none.get(), 0, 0, 0, 40, nullptr, false);
    for (const auto& f : none.getFills())
        EXPECT_NE (f.getFirstColour(), juce::Colour (0x4cffffff));
}

//==============================================================================
/** The items of a menu painted one below the other as the menu window lays them out. */
struct MenuPicture : public juce::Component
{
    explicit MenuPicture (PopupLookAndFeel& l) : laf (l)
    {
        // The flags follow the member order of Item: separator, active, highlighted, subMenu. The
        // optional last value is ticked.
        items = { { "Open...", false, true, false, false, "Ctrl+O" },
                  { "Save", false, true, true, false, {} },
                  { {}, true, true, false, false, {} },
                  { "Revert to saved", false, false, false, false, {} },
                  { "Recent presets", false, true, false, true, {} },
                  { "Show tooltips", false, true, false, false, {}, true } };

        auto h = 2;

        for (auto& item : items)
        {
            int w = 0;
            // A standard height of 0 selects the look-and-feel's own heights. With 18 for each of
            // the five text items and 10 for the separator, plus 2 pixels above and below, the
            // picture is 104 high.
            laf.getIdealPopupMenuItemSize (item.text, item.separator, 0, w, item.height);
            h += item.height;
            width = juce::jmax (width, w + 40);
        }

        setSize (width, h + 2);
    }

    void paint (juce::Graphics& g) override
    {
        laf.drawPopupMenuBackground (g, getWidth(), getHeight());
        auto y = 2;

        for (const auto& item : items)
        {
            // Ticked is passed before subMenu, the reverse of their order in Item; all the flags
            // are bool, so a swap would compile silently. Each item is inset by 2 pixels on either
            // side.
            laf.drawPopupMenuItem (g, { 2, y, getWidth() - 4, item.height }, item.separator, item.active, item.highlighted,
                                   item.ticked, item.subMenu, item.text, item.shortcut, nullptr, nullptr);
            y += item.height;
        }
    }

    struct Item
    {
        juce::String text;
        bool separator, active, highlighted, subMenu;
        juce::String shortcut;
        bool ticked = false;
        // Filled in by the constructor and read by paint(), so that measuring and drawing agree on
        // where each item starts.
        int height = 0;
    };

    // Only a reference: the look-and-feel has to be declared before the picture so that it
    // outlives it.
    PopupLookAndFeel& laf;
    std::vector<Item> items;
    int width = 0;
};

TEST (PopupMenuImage, SeparatorDisabledAndHighlightedItems)
{
    PopupLookAndFeel laf;
    MenuPicture menu (laf);
    EXPECT_MATCHES_REFERENCE_IMAGES (menu, "popup-menu");
}

} // namespace kobu::test
