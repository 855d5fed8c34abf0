// The CSS flex container: its selectors, visibility rules, cursors, the flex items built from
// the children's sheets (gap margins, sizes, order, basis), measured heights and the layout.

#include "CssTestHelpers.h"
#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "ui/css/ComponentSelectors.h"
#include "support/ComponentImage.h"
#include "ui/css/FlexboxComponent.h"

namespace kobu::simple_css::test
{

namespace flexTests
{
    /** A root with one flex container (id "box") filling it, and named children. */
    struct Scene
    {
        // The children get the selectors "#c0", "#c1" and so on plus the shared class ".child", so
        // a test's sheet can address one of them or the whole group. Nothing is laid out here;
        // that waits for setCSS.
        explicit Scene (int numChildren, int w = 300, int h = 100)
        {
            root.setSize (w, h);
            root.addAndMakeVisible (box);

            for (int i = 0; i < numChildren; ++i)
            {
                auto* c = children.add (new juce::Component());
                c->setComponentID ("c" + juce::String (i));
                // Sheets match these selectors. The component ID set above carries no "#".
                setComponentSelectors (c, { "#c" + juce::String (i), ".child" });
                box.addFlexItem (*c);
            }
        }

        // The steps depend on their order: the root parses the text first because the box is
        // handed the root's collection, and the box gets its bounds before its sheets so that the
        // layout has an area to work in. It can be called again in the same scene to replace the
        // sheet.
        void setCSS (const juce::String& css)
        {
            root.setCSS (css);
            box.setBounds (root.getLocalBounds());
            box.setCSS (root.css);
        }

        juce::Rectangle<int> boundsOf (int i) const    { return children.getUnchecked (i)->getBounds(); }

        // Members are destroyed in reverse order, so the children go first, then the box, then the
        // root. A JUCE component takes itself out of its parent when it is destroyed, which needs
        // the parent to be alive still.
        RootComponent root;
        FlexboxComponent box { Selector ("#box") };
        juce::OwnedArray<juce::Component> children;
    };

    // The order is left, right, top, bottom, not the top, right, bottom, left of a CSS shorthand.
    // The expected strings in the gap test have to be read that way.
    juce::String marginText (const juce::FlexItem& item)
    {
        return juce::String (item.margin.left) + "," + juce::String (item.margin.right) + "," + juce::String (item.margin.top)
             + "," + juce::String (item.margin.bottom);
    }

    /** A child that sizes itself by a text. */
    struct AutoText : public juce::Component, public ComponentWithAutoTextSize
    {
        // This text stands in for a width in the sheet: the item size test expects the item to be
        // as wide as this word in the sheet's font, plus 4 pixels.
        juce::String getTextForAutoSize() override   { return "Hello"; }
    };
} // namespace flexTests

// A container made from an id answers with that id. One made from an element type has no id, which
// shows as a selector of type None, and its type is found in the full selector list instead.
TEST (CssFlexbox, SelectorOfTheContainer)
{
    FlexboxComponent header { Selector ("#header") };
    EXPECT_EQ (getIdSelectorFromComponent (&header).name, "header");

    FlexboxComponent body { Selector (ElementType::Body) };
    EXPECT_EQ (getIdSelectorFromComponent (&body).type, SelectorType::None);
    EXPECT_TRUE (getSelectorsFromComponent (&body).contains (Selector (ElementType::Body)));
}

// A gap of 10 is split into 5 on both facing sides, so two neighbours are 5 + 5 = 10 apart. The
// outer ends along the main axis get 0, while the cross axis keeps its 5 on both sides. With
// row-reverse the zero margins still go by child order: child 0 has no left margin and the last
// child no right one.
TEST (CssFlexbox, GapBecomesHalfGapMarginsBetweenNeighbours)
{
    struct Case { int numChildren; const char* direction; std::vector<const char*> margins; };

    const Case cases[] = {
        { 3, "row", { "0,5,5,5", "5,5,5,5", "5,0,5,5" } },
        { 1, "row", { "0,0,5,5" } },
        { 2, "row-reverse", { "0,5,5,5", "5,0,5,5" } },
        { 3, "column", { "5,5,0,5", "5,5,5,5", "5,5,5,0" } },
    };

    for (const auto& c : cases)
    {
        flexTests::Scene scene (c.numChildren);
        scene.setCSS (juce::String ("#box { display: flex; gap: 10px; flex-direction: ") + c.direction
                      + "; } .child { width: 20px; height: 20px; }");

        // Constructing a Positioner on the box is enough to fill flexBox.items, so the margins can
        // be read directly instead of being worked out from the children's bounds.
        FlexboxComponent::Positioner p (scene.box);
        // A wrong count has to end the test here, as the loop below indexes the items by the
        // number of children.
        ASSERT_EQ (p.flexBox.items.size(), c.numChildren);

        for (int i = 0; i < c.numChildren; ++i)
            EXPECT_EQ (flexTests::marginText (p.flexBox.items[i]), c.margins[(size_t) i]) << c.direction << " " << i;
    }
}

// Three sheets are applied to one scene in turn, so the test also shows that a property missing
// from the next sheet, such as the gap and the padding, no longer has an effect.
TEST (CssFlexbox, RowLayoutWithJustificationAndCentredDefault)
{
    flexTests::Scene scene (3);
    scene.setCSS ("#box { display: flex; gap: 10px; padding: 10px; } .child { width: 20px; height: 20px; }");

    // Across the row the padding puts the first child at 10, and the next ones follow at 10 + 20 +
    // 5 + 5 = 40 and at 70. Downwards the padding leaves 80 of the 100 pixels, and a child 20 high
    // is centred in them at 10 + 30 = 40.
    EXPECT_EQ (scene.boundsOf (0), juce::Rectangle<int> (10, 40, 20, 20));   // centred without align-items
    EXPECT_EQ (scene.boundsOf (1), juce::Rectangle<int> (40, 40, 20, 20));
    EXPECT_EQ (scene.boundsOf (2), juce::Rectangle<int> (70, 40, 20, 20));
    // The layout marks the ends of the row in the children's properties.
    EXPECT_TRUE ((bool) scene.children.getUnchecked (0)->getProperties()["first-child"]);
    EXPECT_TRUE ((bool) scene.children.getUnchecked (2)->getProperties()["last-child"]);

    scene.setCSS ("#box { display: flex; justify-content: space-between; align-items: flex-start; }"
                  ".child { width: 20px; height: 20px; }");
    // Three children take 60 of the 300 pixels and the free space goes between them, so the last
    // one starts at 300 - 20 = 280. The explicit flex-start replaces the centring and puts them at
    // the top.
    EXPECT_EQ (scene.boundsOf (0), juce::Rectangle<int> (0, 0, 20, 20));
    EXPECT_EQ (scene.boundsOf (2), juce::Rectangle<int> (280, 0, 20, 20));

    // Without display: flex the container properties are ignored: a row with JUCE's defaults.
    scene.setCSS ("#box { flex-direction: column; justify-content: flex-end; } .child { width: 20px; height: 20px; }");
    // Were the column and flex-end obeyed, the middle child would stand at a y of 60, between its
    // neighbours at 40 and 80. As a row from the start it stands right after the first child, at
    // an x of 20.
    EXPECT_EQ (scene.boundsOf (1), juce::Rectangle<int> (20, 0, 20, 20));
}

// A child can leave the flow through display: none, through an absolute position or through the
// flags in childInfo. The first and last marks go by the children that remain in the flow.
TEST (CssFlexbox, VisibilityOrderAndAbsoluteChildren)
{
    flexTests::Scene scene (3);
    scene.setCSS ("#box { display: flex; } .child { width: 20px; height: 20px; } #c1 { display: none; }"
                  "#c2 { position: absolute; left: 50px; top: 10px; width: 30px; height: 15px; }");

    EXPECT_FALSE (scene.children.getUnchecked (1)->isVisible());
    // The absolute child takes its bounds from its own left, top, width and height, with no share
    // in the row.
    EXPECT_EQ (scene.boundsOf (2), juce::Rectangle<int> (50, 10, 30, 15));
    EXPECT_FALSE ((bool) scene.children.getUnchecked (2)->getProperties()["first-child"]);
    EXPECT_FALSE ((bool) scene.children.getUnchecked (2)->getProperties()["last-child"]);
    // With child 1 hidden and child 2 absolute, child 0 is the only one left in the flow, so it is
    // the last child although two others were added after it.
    EXPECT_TRUE ((bool) scene.children.getUnchecked (0)->getProperties()["last-child"]);

    // forceShow wins over the display: none in the child's sheet. In the next line the second of
    // the three flags does the opposite and hides a child that its sheet would show.
    scene.box.childInfo[scene.children.getUnchecked (1)].forceShow = true;
    scene.box.childInfo[scene.children.getUnchecked (0)] = { false, true, false };
    // The flags are written straight into the map, so the layout is rebuilt before the children's
    // visibility is checked.
    scene.box.rebuildLayout();
    EXPECT_TRUE (scene.children.getUnchecked (1)->isVisible());
    EXPECT_FALSE (scene.children.getUnchecked (0)->isVisible());

    flexTests::Scene ordered (3);
    ordered.setCSS ("#box { display: flex; } .child { width: 20px; height: 20px; } #c0 { order: 2; }");
    // Children 1 and 2 keep the default order of 0 and child 0 has 2, so the sequence is 1, 2, 0.
    // The first and last child follow that sequence, not the order in which the children were
    // added.
    EXPECT_EQ (ordered.box.getFirstAndLastChild().first, ordered.children.getUnchecked (1));
    EXPECT_EQ (ordered.box.getFirstAndLastChild().second, ordered.children.getUnchecked (0));
}

// childInfo is keyed by the child's pointer, so an entry that outlived the removal would be
// applied to the next component added with the same pointer.
TEST (CssFlexbox, ARemovedChildTakesItsVisibilitySettingsAlong)
{
    flexTests::Scene scene (2);
    scene.setCSS ("#box { display: flex; } .child { width: 20px; height: 20px; }");

    auto* first = scene.children.getUnchecked (0);
    scene.box.childInfo[first] = { false, true, false };
    scene.box.rebuildLayout();
    // Without this check the end of the test would prove nothing, since the child has to be hidden
    // by its flags before the removal can be seen to drop them.
    ASSERT_FALSE (first->isVisible());

    // The return value tells whether something was removed: the component itself, or null for one
    // that is not a child of the box. The component is not deleted, and the scene's array goes on
    // owning it.
    EXPECT_EQ (scene.box.removeFlexItem (*first), first);
    EXPECT_EQ (first->getParentComponent(), nullptr);
    EXPECT_EQ (scene.box.removeFlexItem (*first), nullptr) << "no longer a child";

    juce::Component stranger;
    EXPECT_EQ (scene.box.removeFlexItem (stranger), nullptr);

    // Added again (as a component made at a freed child's address would be), it is a new
    // child: shown by its sheet, not hidden by what was set for the one before.
    scene.box.addFlexItem (*first);
    scene.box.rebuildLayout();
    EXPECT_TRUE (first->isVisible());
    // The width from the sheet shows that the child takes part in the layout again and is not
    // merely visible.
    EXPECT_EQ (scene.boundsOf (0).getWidth(), 20);
}

// createFlexItem is static and takes the sheet, the component and the container's area, so item
// sizes can be checked without a container or a layout. Sizes come from the sheet where it has
// them, and otherwise from a button's text or the text of an auto-sized component.
TEST (CssFlexbox, ItemSizesFromSheetsTextsAndDefaults)
{
    RootComponent root;
    root.setCSS ("button { font-size: 16px; } .basis { flex-basis: 50%; flex-grow: 2; } .auto { font-size: 16px; }");

    juce::TextButton button ("Press");
    root.addAndMakeVisible (button);
    const auto sheet = root.css.getForComponent (&button);
    const auto buttonItem = FlexboxComponent::Positioner::createFlexItem (sheet, &button, { 0, 0, 300, 100 });
    // The rule for buttons sets a font size but no width or height, so the item has to be exactly
    // as large as the button's text measured in that font.
    const auto [pw, ph] = sheet->getPreferredTextBounds ("Press", PseudoState (0));
    EXPECT_FLOAT_EQ (buttonItem.width, pw);
    EXPECT_FLOAT_EQ (buttonItem.height, ph);
    // With a minimum of 0 the item may still be squeezed narrower than its text when the row is
    // short of room.
    EXPECT_EQ (buttonItem.minWidth, 0.0f);

    flexTests::AutoText text;
    setComponentSelectors (&text, { ".auto" });
    root.addAndMakeVisible (text);
    const auto textSheet = root.css.getForComponent (&text);
    EXPECT_FLOAT_EQ (FlexboxComponent::Positioner::createFlexItem (textSheet, &text, { 0, 0, 300, 100 }).width,
                     textSheet->getPreferredTextBounds ("Hello", PseudoState (0)).first + 4.0f);

    // A basis in percent is a share of the container's main size, as in browsers.
    juce::Component c;
    setComponentSelectors (&c, { ".basis" });
    root.addAndMakeVisible (c);
    const auto basis = FlexboxComponent::Positioner::createFlexItem (root.css.getForComponent (&c), &c, { 0, 0, 300, 100 });
    // Half of the container's width of 300, as the main axis is a row by default.
    EXPECT_FLOAT_EQ (basis.flexBasis, 150.0f);
    EXPECT_FLOAT_EQ (basis.flexGrow, 2.0f);
    // The last argument says that the container is a column, which makes its height the main size:
    // 50% of 100 is 50.
    const auto columnBasis = FlexboxComponent::Positioner::createFlexItem (root.css.getForComponent (&c), &c,
                                                                          { 0, 0, 300, 100 }, true);
    EXPECT_FLOAT_EQ (columnBasis.flexBasis, 50.0f);

    // The default size is read from two properties of the component, so this one needs neither a
    // parent nor a sheet.
    juce::Component plain;
    plain.getProperties().set ("defaultWidth", 33);
    plain.getProperties().set ("defaultHeight", 11);
    EXPECT_EQ (FlexboxComponent::getDefaultSize (&plain), std::make_pair (33, 11));
}

TEST (CssFlexbox, AChildWithoutASizeTakesNoRoomFromItsNeighbours)
{
    // The middle child has a sheet (it inherits from the container's) but no size of its own.
    struct Case { const char* direction; juce::Rectangle<int> last; };

    // The middle child adds nothing along the main axis, so the last one starts where the first
    // ends: at an x of 20, the first one's width, in the row, and at a y of 10, its height, in the
    // column.
    for (const auto& c : { Case { "row", { 20, 0, 20, 10 } }, Case { "column", { 0, 10, 20, 10 } } })
    {
        flexTests::Scene scene (3);
        scene.setCSS (juce::String ("#box { display: flex; align-items: flex-start; color: red; flex-direction: ") + c.direction + "; }"
                      "#c0, #c2 { width: 20px; height: 10px; }");

        EXPECT_EQ (scene.boundsOf (0), juce::Rectangle<int> (0, 0, 20, 10)) << c.direction;
        EXPECT_EQ (scene.boundsOf (2), c.last) << c.direction;
    }
}

TEST (CssFlexbox, NestedAutoWidthRowMeasuresItsItemsAndPadding)
{
    RootComponent root;
    root.setSize (400, 100);
    FlexboxComponent outer { Selector ("#outer") };
    FlexboxComponent inner { Selector ("#inner") };
    root.addAndMakeVisible (outer);
    outer.addFlexItem (inner);

    // Declared after the containers, so the kids are destroyed before the container that holds
    // them.
    juce::OwnedArray<juce::Component> kids;

    for (int i = 0; i < 3; ++i)
        inner.addFlexItem (*kids.add (new juce::Component()));

    for (auto* k : kids)
        setComponentSelectors (k, { ".kid" });

    // The inner container has width: auto, so its width has to come from its own items. The outer
    // one adds no padding or gap of its own.
    root.setCSS ("#outer { display: flex; } #inner { display: flex; width: auto; height: 20px; gap: 10px; padding: 0px 7px; }"
                 ".kid { width: 20px; height: 20px; }");
    outer.setBounds (root.getLocalBounds());
    outer.setCSS (root.css);

    // The 14 is the inner padding of 7 on both sides. The right edge of the last kid, checked
    // next, has just the left 7 before it.
    EXPECT_EQ (inner.getWidth(), 75 + 14);
    EXPECT_EQ (kids.getUnchecked (2)->getRight(), 7 + 75);
}

// The height asked for is that of the whole box at a given width, including its padding and
// margin, and with the children's minimum and maximum heights applied.
TEST (CssFlexbox, HeightForAWidth)
{
    {
        flexTests::Scene scene (3);
        scene.setCSS ("#box { display: flex; flex-direction: column; gap: 10px; padding: 5px; }"
                      ".child { height: 20px; } #c1 { height: 30px; }");
        // The heights add up to 70, the two gaps to 20 and the padding above and below to 10,
        // which makes 100.
        EXPECT_FLOAT_EQ (scene.box.calculateLayoutSize (300.0f), 20 + 30 + 20 + 20 + 10);
    }

    {
        flexTests::Scene scene (2);
        scene.setCSS ("#box { display: flex; margin: 3px; } .child { height: 20px; } #c1 { height: 40px; max-height: 25px; }");
        // In a row the tallest child counts. Child 1 asks for 40 but is limited to 25, and the
        // margin of 3 above and below adds 6, which makes 31.
        EXPECT_FLOAT_EQ (scene.box.calculateLayoutSize (300.0f), 25 + 6);
    }

    {
        flexTests::Scene scene (4, 100, 100);
        scene.setCSS ("#box { display: flex; flex-wrap: wrap; align-content: flex-start; } .child { width: 40px; height: 20px; }");
        // Two children of 40 fit into a line of 100 and a third does not, so the four make two
        // lines of 20 each.
        EXPECT_FLOAT_EQ (scene.box.calculateLayoutSize (100.0f), 40.0f);
    }

    {
        flexTests::Scene scene (1);
        // The sheets below have no rule for the box itself, so the wrapper's height comes from its
        // child alone: 50 cut down to the maximum of 30, then 50 raised to the minimum of 80.
        scene.box.isInvisibleWrapper = true;
        scene.setCSS (".child { height: 50px; max-height: 30px; }");
        EXPECT_FLOAT_EQ (scene.box.calculateLayoutSize (100.0f), 30.0f);
        scene.setCSS (".child { height: 50px; min-height: 80px; }");
        EXPECT_FLOAT_EQ (scene.box.calculateLayoutSize (100.0f), 80.0f);
    }
}

TEST (CssFlexbox, AMarkdownTextWithoutAHeightIsAsTallAsItsTextAtTheItemsWidth)
{
    const juce::String text ("# Release notes\n\nThe filter envelope now follows the velocity of each voice, and the "
                             "sample maps load their round robin groups in the order they were saved.\n\n"
                             "- faster preset browsing\n- a quieter noise floor");

    // The measured width: the sheet's, or the container's without one.
    struct Case { const char* markdownCss; float width; };

    // In the first case the item's own width decides how the text wraps. In the second there is
    // none, and align-items: stretch gives the item the container's full 300.
    for (const auto& c : { Case { ".md { width: 160px; }", 160.0f }, Case { "", 300.0f } })
    {
        // The scene is 1000 high so that the column has room for the whole text and its items need
        // not shrink.
        flexTests::Scene scene (1, 300, 1000);
        SimpleMarkdownDisplay markdown;
        setComponentSelectors (&markdown, { ".md" });
        markdown.setText (text);
        scene.box.addFlexItem (markdown);
        scene.setCSS (juce::String ("#box { display: flex; flex-direction: column; align-items: stretch; } .child { height: 30px; } ") + c.markdownCss);

        // The expected height comes from a second display that stands outside the scene, so it
        // does not depend on the layout under test.
        SimpleMarkdownDisplay reference;
        reference.setText (text);
        const auto expected = reference.getHeightForWidth (c.width);
        // A height of a line or less would mean that the text was not really measured, and the
        // comparisons below would then say little.
        ASSERT_GT (expected, 40.0f) << c.markdownCss;

        // The 30 is the height of the scene's one plain child, which stands above the text in the
        // column.
        EXPECT_FLOAT_EQ (scene.box.calculateLayoutSize (300.0f), 30.0f + expected) << c.markdownCss;
        EXPECT_EQ (markdown.getHeight(), (int) expected) << c.markdownCss;
        EXPECT_EQ (markdown.getWidth(), (int) c.width) << c.markdownCss;
    }

    // A narrower item needs more height for the same text.
    SimpleMarkdownDisplay narrow, wide;
    // Two displays are used so that neither measurement can be affected by the width that the
    // other was asked for.
    narrow.setText (text);
    wide.setText (text);
    EXPECT_GT (narrow.getHeightForWidth (120.0f), wide.getHeightForWidth (300.0f));
}

// The cursor is read from a sheet alone, with no component involved. A keyword without a mapping,
// such as help, gives the normal cursor, just as a sheet without a cursor does.
TEST (CssFlexbox, CursorsFromTheSheet)
{
    struct Case { const char* css; juce::MouseCursor::StandardCursorType type; };

    for (const auto& c : { Case { "p { cursor: pointer; }", juce::MouseCursor::PointingHandCursor },
                           Case { "p { cursor: help; }", juce::MouseCursor::NormalCursor },
                           Case { "p { cursor: text; }", juce::MouseCursor::IBeamCursor },
                           Case { "p { color: red; }", juce::MouseCursor::NormalCursor } })
        EXPECT_EQ (FlexboxComponent::getCursorFromSheet (buildFirstSheet (c.css)), juce::MouseCursor (c.type)) << c.css;
}

TEST (CssFlexbox, ZeroSizedContainerDoesNoLayoutAndPaintsItsBox)
{
    flexTests::Scene scene (1);
    // The eight digits are read with alpha first, as JUCE writes its colours, so this is an opaque
    // green. A browser would take the last pair as alpha.
    scene.setCSS ("#box { display: flex; background-color: #FF00FF00; margin: 10px; } .child { width: 20px; height: 20px; }");
    const auto image = kobu::test::paintIntoImage (scene.root);
    // The pixel at 5, 5 lies in the margin of 10, which stays transparent, while 50, 50 lies
    // inside the box.
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 50).getARGB(), 0xff00ff00);

    // The flag takes effect at the next painting, with no new layout in between: the background
    // now reaches into the margin.
    scene.box.applyMargin = false;
    EXPECT_EQ (kobu::test::paintIntoImage (scene.root).getPixelAt (5, 5).getARGB(), 0xff00ff00);

    // These bounds could not result from the sheet, which asks for 20 by 20. Finding them
    // unchanged at the end shows that no layout touched the child.
    scene.children.getUnchecked (0)->setBounds (1, 2, 3, 4);
    // One empty side is enough to skip the layout, here a width of 0 with the height still at 100.
    scene.box.setSize (0, 100);
    scene.box.rebuildLayout();
    EXPECT_EQ (scene.boundsOf (0), juce::Rectangle<int> (1, 2, 3, 4));
}

} // namespace kobu::simple_css::test
