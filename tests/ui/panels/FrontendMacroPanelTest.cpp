// The front-end macro panel and the table base under it: rows in macro order, the range
// sliders that never cross, the inverted toggle, the delete key, rows whose connection went
// away, the message while the front-end macros are off, and the drawing from the style sheets
// of an enclosing CSS root.

#include "core/presets/MacroControlBroadcaster.h"
#include "ui/panels/FrontendMacroPanel.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "ui/tiles/FloatingTile.h"

#include "../css/CssTestHelpers.h"
#include "../tiles/TileTestHelpers.h"
#include "ProcessorPanelTestHelpers.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kobu::test
{

// Exercises the macro table through the calls a table makes on its model, such as cell text, cell
// editors and the delete key, and checks the outcome in the macro data. Rows come from parameters
// connected to macro slots; these connections are made silently, so the table must be told to
// update before its cells are looked at. The derived CSS fixture further down puts the same panel
// inside a root with style sheets and checks pixels, look-and-feels and column widths. In both,
// the panel has to be destroyed before the tile or root it was made for.
class FrontendMacroPanelTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        ProcessorPanelTest::SetUp();
        // Has to be on before a panel is filled: with it off the panel reports no rows at all.
        mc.setFrontendMacrosEnabled (true);
        tile = std::make_unique<FloatingTile> (&mc, nullptr, json (R"({"Type": "Spacer"})"));
    }

    void TearDown() override
    {
        // The panel was constructed with a pointer to the tile, so it goes first.
        panel.reset();
        tile.reset();
        mc.setFrontendMacrosEnabled (false);
        ProcessorPanelTest::TearDown();
    }

    // The index counts from zero while the names count from one: macro (2) is "Macro 3". The
    // result is dereferenced, so the index must belong to an existing slot.
    MacroControlBroadcaster::MacroControlData& macro (int index)
    {
        return *mc.getMacroManager()->getMacroControlData (index);
    }

    /** Macro 3 drives the gain and then the balance, macro 1 the gain (range 0 ... 1 and
        -100 ... 100), then the panel is made.
    */
    FrontendMacroPanel& makePanelWithThreeRows()
    {
        // Macro 3 is connected before macro 1, so listing by slot and listing by time of
        // connection give different rows. By slot, row 0 is macro 1's gain, row 1 macro 3's gain
        // and row 2 macro 3's balance; the tests rely on these numbers.
        macro (2).addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);
        macro (2).addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, false, false, juce::dontSendNotification);
        macro (0).addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);

        panel = std::make_unique<FrontendMacroPanel> (tile.get());
        panel->setSize (420, 120);
        // The connections above sent no notification, so the table is told by hand to ask for its
        // rows.
        panel->getTable().updateContent();
        return *panel;
    }

    // Declared before the panel, so that even without TearDown() the panel would be destroyed
    // first.
    std::unique_ptr<FloatingTile> tile;
    std::unique_ptr<FrontendMacroPanel> panel;
};

TEST_F (FrontendMacroPanelTest, RowsFollowTheMacroSlotsAndTheOrderOfConnection)
{
    auto& p = makePanelWithThreeRows();

    ASSERT_EQ (p.getNumRows(), 3);
    EXPECT_EQ (p.getName(), "Macro Edit Table");
    EXPECT_EQ (p.getTable().getHeader().getColumnName (TableFloatingTileBase::IndexColumn), "Source");

    const char* expected[3][2] = { { "Macro 1", "Gain" }, { "Macro 3", "Gain" }, { "Macro 3", "Balance" } };

    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ (p.getCellText (row, TableFloatingTileBase::IndexColumn), expected[row][0]) << row;
        EXPECT_EQ (p.getCellText (row, TableFloatingTileBase::ParameterColumn), expected[row][1]) << row;
        // The range columns give no text, because a slider sits in their cells and shows the
        // value.
        EXPECT_EQ (p.getCellText (row, TableFloatingTileBase::MinColumn), "") << row;
    }

    EXPECT_EQ (p.getFullRange (2).start, -100.0);
    EXPECT_EQ (p.getFullRange (2).end, 100.0);
}

TEST_F (FrontendMacroPanelTest, RangeSlidersNeverCrossTheStoredOtherEnd)
{
    // The value the slider is dragged to, what it shows afterwards, and the range the connection
    // then holds.
    struct Case { int column; double dragTo; double shown; double storedStart; double storedEnd; };

    // Row 2 sweeps the balance, stored range -100 ... 100, narrowed first to -50 ... 50.
    const Case cases[] = {
        { TableFloatingTileBase::MinColumn, 50.0, 50.0, -50.0, 50.0 },    // to the max: snaps back, nothing stored
        { TableFloatingTileBase::MinColumn, 80.0, 50.0, -50.0, 50.0 },    // past the max
        { TableFloatingTileBase::MinColumn, -20.0, -20.0, -20.0, 50.0 },  // below: stored
        { TableFloatingTileBase::MaxColumn, -50.0, -50.0, -50.0, 50.0 },  // to the min: snaps back
        { TableFloatingTileBase::MaxColumn, -90.0, -50.0, -50.0, 50.0 },  // below the min
        { TableFloatingTileBase::MaxColumn, 70.0, 70.0, -50.0, 70.0 },    // above: stored
    };

    auto& p = makePanelWithThreeRows();

    for (const auto& c : cases)
    {
        // Every case starts from the same range, as some of the cases store a new one. It is
        // narrower than the full range, so a drag to -90 lies within the slider's travel and only
        // the stored minimum can stop it.
        ASSERT_TRUE (p.setRange (2, { -50.0, 50.0 }));

        // Passing no existing component makes a new editor, which belongs to the caller.
        std::unique_ptr<juce::Component> cell (p.refreshComponentForCell (2, c.column, false, nullptr));
        auto* column = dynamic_cast<TableFloatingTileBase::ValueSliderColumn*> (cell.get());
        ASSERT_NE (column, nullptr);

        auto& slider = column->getSlider();
        // The synchronous notification runs the panel's handler before setValue returns, so the
        // results can be read straight away.
        slider.setValue (c.dragTo, juce::sendNotificationSync);

        // In the second case the minimum is dragged to 80 with the maximum stored at 50: the
        // slider goes back to 50, but the stored start is still -50. Shown and stored values
        // differ there, so each is checked separately.
        EXPECT_EQ (slider.getValue(), c.shown) << c.column << " " << c.dragTo;
        EXPECT_EQ (p.getRange (2).start, c.storedStart) << c.column << " " << c.dragTo;
        EXPECT_EQ (p.getRange (2).end, c.storedEnd) << c.column << " " << c.dragTo;
    }
}

TEST_F (FrontendMacroPanelTest, SlidersSpanTheFullRangeAndResetToItsEnds)
{
    auto& p = makePanelWithThreeRows();
    // Narrowed so that the current ends, -50 and 50, can be told from the reset values, -100 and
    // 100.
    ASSERT_TRUE (p.setRange (2, { -50.0, 50.0 }));

    struct Case { int column; double value; double reset; };
    const Case cases[] = { { TableFloatingTileBase::MinColumn, -50.0, -100.0 }, { TableFloatingTileBase::MaxColumn, 50.0, 100.0 } };

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::Component> cell (p.refreshComponentForCell (2, c.column, false, nullptr));
        // A cast to a reference throws if the cell holds another type, so no null check is needed.
        auto& slider = dynamic_cast<TableFloatingTileBase::ValueSliderColumn&> (*cell).getSlider();

        EXPECT_EQ (slider.getMinimum(), -100.0);
        EXPECT_EQ (slider.getMaximum(), 100.0);
        EXPECT_EQ (slider.getValue(), c.value);
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
        EXPECT_EQ (slider.getDoubleClickReturnValue(), c.reset) << "the end of the full range, not of the stored one";

        // A refresh for another row reuses the editor and shows that row's range.
        EXPECT_EQ (p.refreshComponentForCell (0, c.column, false, cell.get()), cell.get());
        // Row 0 is a gain, so the maximum drops from 100 to 1. The same component came back, so
        // cell still owns the only editor.
        EXPECT_EQ (slider.getMaximum(), 1.0);
    }
}

TEST_F (FrontendMacroPanelTest, InvertedToggleSwitchesItsTextAndStoresTheFlag)
{
    auto& p = makePanelWithThreeRows();

    std::unique_ptr<juce::Component> cell (p.refreshComponentForCell (1, TableFloatingTileBase::InvertedColumn, false, nullptr));
    auto& button = dynamic_cast<TableFloatingTileBase::InvertedButton&> (*cell).getButton();

    EXPECT_EQ (button.getButtonText(), "Normal");

    for (const bool expected : { true, false })
    {
        // triggerClick() only posts the click; the pending messages have to be dispatched before
        // the button reacts.
        button.triggerClick();
        dispatchPendingMessages();

        EXPECT_EQ (button.getButtonText(), expected ? "Inverted" : "Normal");
        EXPECT_EQ (p.isInverted (1), expected);
        // Row 0 drives the same gain from macro 1, so this also shows that the flag belongs to the
        // connection and not to the parameter.
        EXPECT_FALSE (p.isInverted (0)) << "only the clicked row";
    }

    // A text column has no editor: the null result leaves the cell to be painted, and there is
    // nothing to delete.
    EXPECT_EQ (p.refreshComponentForCell (1, TableFloatingTileBase::ParameterColumn, false, nullptr), nullptr);
}

TEST_F (FrontendMacroPanelTest, DeleteKeyRemovesTheConnectionFromItsMacro)
{
    auto& p = makePanelWithThreeRows();

    p.deleteKeyPressed (1);   // macro 3's gain

    EXPECT_EQ (macro (2).getNumParameters(), 1);
    EXPECT_EQ (macro (2).findParameter (sine, ModulatorSynth::Gain), nullptr);
    EXPECT_EQ (macro (0).getNumParameters(), 1) << "macro 1's gain stays";

    // The row count is right at once, without a call to updateContent(). The balance has moved up
    // from row 2 to row 1.
    ASSERT_EQ (p.getNumRows(), 2);
    EXPECT_EQ (p.getCellText (1, TableFloatingTileBase::ParameterColumn), "Balance");

    // A row past the end is ignored, so a key press that arrives after the list has shrunk does no
    // harm.
    p.deleteKeyPressed (7);   // no such row
    EXPECT_EQ (p.getNumRows(), 2);
}

TEST_F (FrontendMacroPanelTest, AConnectionRemovedElsewhereReadsAsAMissingRow)
{
    auto& p = makePanelWithThreeRows();

    // Removed without a notification, so the panel still lists a row whose connection can no
    // longer be found.
    macro (0).removeParameter ("Gain", sine, juce::dontSendNotification);

    EXPECT_TRUE (p.rowExists (0)) << "the row is still listed until the table is updated";
    EXPECT_EQ (p.getCellText (0, TableFloatingTileBase::IndexColumn), "");
    EXPECT_EQ (p.getCellText (0, TableFloatingTileBase::ParameterColumn), "");
    // A missing row reads as the plain range 0 ... 1.
    EXPECT_EQ (p.getRange (0).end, 1.0);
    // The result tells the caller that there was no connection to store the range in.
    EXPECT_FALSE (p.setRange (0, { 0.2, 0.8 }));
    EXPECT_EQ (p.setRangeValue (0, TableFloatingTileBase::MinColumn, 0.3), 0.3) << "nothing stored, the slider keeps its value";

    macro (2).removeParameter ("Balance", sine, juce::sendNotificationAsync);
    dispatchPendingMessages();
    // Of the three rows only macro 3's gain is left: the update drops the balance and also row 0,
    // which had gone silently before.
    EXPECT_EQ (p.getTable().getModel()->getNumRows(), 1) << "the notification refreshes the table";
}

TEST_F (FrontendMacroPanelTest, WithFrontendMacrosOffThePanelIsEmptyAndSaysSo)
{
    // The connections are made first and the macros switched off afterwards, so the zero rows come
    // from the switch and not from a lack of connections.
    makePanelWithThreeRows();
    mc.setFrontendMacrosEnabled (false);
    panel->getTable().updateContent();

    EXPECT_EQ (panel->getNumRows(), 0);

    const auto image = paintIntoImage (*panel);
    // Counts clearly red, nearly opaque pixels. The faint edges of the letters are left out, and a
    // threshold well above zero means a few stray pixels are not enough.
    int textPixels = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto px = image.getPixelAt (x, y); px.getAlpha() > 200 && px.getRed() > 0x50 && px.getGreen() < 0x30)
                ++textPixels;

    EXPECT_GT (textPixels, 50) << "the red text shows through the transparent table";
}

TEST_F (FrontendMacroPanelTest, WithoutAMainSynthChainThereIsNothingToList)
{
    // Taken away before the panel is made, so the constructor too has to cope without a chain.
    mc.setMainSynthChain (nullptr);
    FrontendMacroPanel p (tile.get());

    EXPECT_EQ (p.getNumRows(), 0);
    EXPECT_FALSE (p.rowExists (0));
    EXPECT_EQ (p.getRange (0).start, 0.0);
    EXPECT_EQ (p.getRange (0).end, 1.0);

    // Put back for the fixture's TearDown(), which expects the controller as SetUp() left it.
    mc.setMainSynthChain (root.get());
}

TEST_F (FrontendMacroPanelTest, SelectedRowsAndCellsWithoutStyleSheets)
{
    auto& p = makePanelWithThreeRows();

    // The last argument clears the image, so a pixel nobody paints stays fully transparent.
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        // The Graphics has its own scope so that it is gone, and its drawing complete, before a
        // pixel is read.
        juce::Graphics g (image);
        p.paintRowBackground (g, 0, 60, 20, true);
    }
    // White at an alpha of 0x33, which is 51 of 255 or 20 %.
    EXPECT_EQ (image.getPixelAt (30, 10).getARGB(), 0x33FFFFFFu);

    juce::Image unselected (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (unselected);
        p.paintRowBackground (g, 0, 60, 20, false);
    }
    EXPECT_EQ (unselected.getPixelAt (30, 10).getAlpha(), 0);

    // The cell text starts 2 pixels in and is drawn in the text colour.
    juce::Image cell (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (cell);
        p.paintCell (g, 0, TableFloatingTileBase::IndexColumn, 60, 20, false);
    }

    // Searches column by column from the left for the first pixel with any ink. The break leaves
    // only the inner loop; the outer one ends through its own condition. If nothing was drawn the
    // value stays -1 and the lower bound below fails.
    int firstInk = -1;
    for (int x = 0; x < 60 && firstInk < 0; ++x)
        for (int y = 0; y < 20; ++y)
            if (cell.getPixelAt (x, y).getAlpha() > 0)
            {
                firstInk = x;
                break;
            }

    EXPECT_GE (firstInk, 2);
    // Two pixels of slack, because a letter's first ink may lie slightly to the right of where its
    // text starts.
    EXPECT_LE (firstInk, 4);
}

TEST_F (FrontendMacroPanelTest, TheMacroTableLooksAsBefore)
{
    auto& p = makePanelWithThreeRows();
    // Colours given in the layout, so the picture does not depend on the panel's default ones.
    p.fromDynamicObject (json (R"({"ColourData": {"bgColour": "ff202020", "textColour": "ffdddddd", "itemColour1": "ff90ffb1"}})"));
    ASSERT_TRUE (p.setRange (2, { -50.0, 50.0 }));
    p.getTable().updateContent();
    p.getTable().selectRow (1);
    p.resized();

    EXPECT_MATCHES_REFERENCE_IMAGES (p, "frontend-macro-table");
}

//==============================================================================
/** The macro table inside a CSS root whose style sheets it draws from. */
class FrontendMacroPanelCssTest : public FrontendMacroPanelTest
{
protected:
    void TearDown() override
    {
        // The panel's style-sheet look-and-feel refers to the root: the panel goes first.
        panel.reset();
        cssRoot.reset();
        // The base class resets the panel once more, which does nothing to an empty pointer.
        FrontendMacroPanelTest::TearDown();
    }

    /** The three rows of makePanelWithThreeRows() in a 420 x 160 panel that fills a root with
        the given style sheets, the second row selected.
    */
    FrontendMacroPanel& makeStyledPanel (const juce::String& css)
    {
        // Assigning the new root destroys the previous one, so a test that calls this again has to
        // reset the panel first.
        cssRoot = std::make_unique<simple_css::test::RootComponent>();
        cssRoot->setCSS (css);
        cssRoot->setSize (420, 160);

        macro (2).addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);
        macro (2).addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0 }, false, false, juce::dontSendNotification);
        macro (0).addParameter (sine, ModulatorSynth::Gain, "Gain", {}, { 0.0, 1.0 }, false, false, juce::dontSendNotification);

        panel = std::make_unique<FrontendMacroPanel> (tile.get());
        // The panel finds its style sheets through the component that encloses it, so it must be a
        // child of the root before it is laid out.
        cssRoot->addAndMakeVisible (*panel);
        panel->setBounds (cssRoot->getLocalBounds());
        panel->getTable().updateContent();
        // setBounds() ran a layout before the rows were listed. The first column can depend on the
        // text of the rows, so the layout is repeated now that they are there.
        panel->resized();
        panel->getTable().selectRow (1);
        return *panel;
    }

    // Runs a drawing function on a cleared 60 x 20 image and returns one pixel as ARGB, where 0
    // means that nothing was painted there. The position has to lie within that size.
    static juce::uint32 pixelOf (std::function<void (juce::Graphics&)> paint, int x, int y)
    {
        juce::Image image (juce::Image::ARGB, 60, 20, true);
        {
            juce::Graphics g (image);
            paint (g);
        }
        return image.getPixelAt (x, y).getARGB();
    }

    std::unique_ptr<simple_css::test::RootComponent> cssRoot;
};

TEST_F (FrontendMacroPanelCssTest, RowsAndCellsDrawFromTheirSheetsAndFallBackWithoutOne)
{
    // The last two values are the expected colours of the row's background and of the cell, with 0
    // for nothing drawn. The :focus rules are the ones used for a selected row. Each part falls
    // back alone: in the fourth case the cell has a sheet, while the row, having none, gets the
    // panel's own highlight 0x33FFFFFF.
    const struct { const char* css; bool selected; juce::uint32 row; juce::uint32 cell; } cases[] = {
        { "tr { background-color: #FF0000FF; } tr:focus { background-color: #FF00FF00; }", false, 0xFF0000FF, 0 },
        { "tr { background-color: #FF0000FF; } tr:focus { background-color: #FF00FF00; }", true, 0xFF00FF00, 0 },
        { "td { background-color: #FF112233; } td:focus { background-color: #FF445566; }", false, 0, 0xFF112233 },
        { "td { background-color: #FF112233; } td:focus { background-color: #FF445566; }", true, 0x33FFFFFF, 0xFF445566 },
        // Only a sheet for another element: the panel's own drawing.
        { "button { background-color: #FFFF0000; }", true, 0x33FFFFFF, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.css) + (c.selected ? " (selected)" : ""));
        // The old panel must go before makeStyledPanel() replaces the root it refers to.
        panel.reset();
        auto& p = makeStyledPanel (c.css);

        EXPECT_EQ (pixelOf ([&] (juce::Graphics& g) { p.paintRowBackground (g, 0, 60, 20, c.selected); }, 58, 1), c.row);
        // The minimum column has no text, and the pixel lies near the top right corner, so only
        // the background is measured.
        EXPECT_EQ (pixelOf ([&] (juce::Graphics& g) { p.paintCell (g, 0, TableFloatingTileBase::MinColumn, 60, 20, c.selected); }, 58, 1), c.cell);
    }
}

TEST_F (FrontendMacroPanelCssTest, TheTableSheetInsetsTheTableAndTheCellSheetSetsTheRowHeight)
{
    auto& p = makeStyledPanel ("table { margin: 5px; padding: 3px; background-color: #FF400000; }"
                               "td { padding: 0px; font-size: 14px; }");

    // Margin and padding add up to 5 + 3 = 8 on each side, which leaves 420 - 16 = 404 by 160 - 16
    // = 144.
    EXPECT_EQ (p.getTable().getBounds(), juce::Rectangle<int> (8, 8, 404, 144));
    // Kept as the height that the font alone asks for, so the padded table below can be compared
    // without knowing any font measurements.
    const auto unpadded = p.getTable().getRowHeight();
    EXPECT_GT (unpadded, 1);

    // The panel's box is drawn inside the margin.
    const auto image = paintAtScale (p, 1.0f);
    EXPECT_EQ (image.getPixelAt (2, 80).getAlpha(), 0);
    // x = 6 lies between the margin's end at 5 and the table's start at 8, where only the box's
    // background can show.
    EXPECT_EQ (image.getPixelAt (6, 80).getARGB(), 0xFF400000u);

    panel.reset();
    auto& padded = makeStyledPanel ("td { padding: 10px; font-size: 14px; }");
    // The cell's padding counts above and below the text: 10 + 10 = 20.
    EXPECT_EQ (padded.getTable().getRowHeight(), unpadded + 20);
    // With no sheet for the table there is no inset, and it fills the panel.
    EXPECT_EQ (padded.getTable().getBounds(), padded.getLocalBounds());
}

TEST_F (FrontendMacroPanelCssTest, HeaderToggleAndSlidersTakeTheStyleSheetLookOnlyWithTheirSheets)
{
    // getLookAndFeel() also finds one inherited from a parent, so this tells which look the
    // component really draws with, wherever it was set.
    const auto isSheetLook = [] (juce::Component& c) {
        return dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&c.getLookAndFeel()) != nullptr;
    };

    // The unstyled round still has a td sheet. That shows that the presence of some style sheet is
    // not enough; each part needs its own.
    for (const bool styled : { false, true })
    {
        SCOPED_TRACE (styled ? "with th, button and .range-slider sheets" : "with a td sheet only");
        panel.reset();
        auto& p = makeStyledPanel (styled ? "th { color: white; } button { color: white; } .range-slider { width: 90px; }"
                                          : "td { color: white; }");

        // These editors were made by the table and belong to it, unlike those the other tests
        // create, so they are not deleted here.
        auto* toggle = dynamic_cast<TableFloatingTileBase::InvertedButton*> (
            p.getTable().getCellComponent (TableFloatingTileBase::InvertedColumn, 0));
        auto* slider = dynamic_cast<TableFloatingTileBase::ValueSliderColumn*> (
            p.getTable().getCellComponent (TableFloatingTileBase::MinColumn, 0));
        ASSERT_NE (toggle, nullptr);
        ASSERT_NE (slider, nullptr);

        EXPECT_EQ (isSheetLook (p.getTable().getHeader()), styled);
        EXPECT_EQ (isSheetLook (toggle->getButton()), styled);
        EXPECT_EQ (isSheetLook (slider->getSlider()), styled);
        // With its sheet the slider also loses the separate text box; without it the box stays.
        EXPECT_EQ (slider->getSlider().getTextBoxPosition() == juce::Slider::NoTextBox, styled);
    }
}

TEST_F (FrontendMacroPanelCssTest, StyleSheetsChooseTheColumnWidthsAndTheParameterColumnTakesTheRest)
{
    using Col = TableFloatingTileBase;
    const auto widthOf = [] (FrontendMacroPanel& p, int id) { return p.getTable().getHeader().getColumnWidth (id); };
    // A column counts as fixed when its smallest and largest allowed width are both w, so it
    // cannot be stretched.
    const auto fixedAt = [] (FrontendMacroPanel& p, int id, int w) { return p.getColumnWidthLimits (id) == juce::Range<int> (w, w); };

    // Without sheets the columns keep the widths the table was made with.
    {
        // A sheet for the rows alone says nothing about widths.
        auto& p = makeStyledPanel ("tr { background-color: #FF000000; }");
        EXPECT_EQ (widthOf (p, Col::InvertedColumn), 70);
        EXPECT_EQ (widthOf (p, Col::MinColumn), 70);
        EXPECT_EQ (widthOf (p, Col::MaxColumn), 70);
    }

    // The header's sheet: the columns from the third on as wide as their titles; the cell
    // sheet: the first column as wide as its widest text (the title among them).
    {
        panel.reset();
        const juce::String css ("th { font-size: 30px; padding: 0px; } td { font-size: 30px; padding: 0px; }");
        auto& p = makeStyledPanel (css);

        // The expected widths are measured with the same sheets the panel draws from, so the test
        // holds whatever font the machine provides.
        auto th = cssRoot->css.getForComponentAndSelector (&p, simple_css::Selector (simple_css::ElementType::TableHeader));
        auto td = cssRoot->css.getForComponentAndSelector (&p, simple_css::Selector (simple_css::ElementType::TableCell));
        ASSERT_TRUE (th != nullptr && td != nullptr);

        const auto titleWidth = [&] (const juce::String& t) { return juce::roundToInt (th->getPreferredTextBounds (t, simple_css::PseudoState (0)).first); };

        for (auto id : { (int) Col::InvertedColumn, (int) Col::MinColumn, (int) Col::MaxColumn })
        {
            const auto w = titleWidth (p.getTable().getHeader().getColumnName (id));
            EXPECT_EQ (widthOf (p, id), w) << p.getTable().getHeader().getColumnName (id);
            EXPECT_TRUE (fixedAt (p, id, w));
        }

        // Rules out that all the columns merely share one width.
        EXPECT_GT (widthOf (p, Col::InvertedColumn), widthOf (p, Col::MinColumn)) << "the widths follow the titles";

        // Follows the layout's own arithmetic: the title's width is rounded, the wider row texts
        // stay fractions, and the final maximum is cut down to a whole number. A widest text of
        // 101.7 would give 101, not 102.
        float first = (float) titleWidth (p.getTable().getHeader().getColumnName (Col::IndexColumn));

        for (int row = 0; row < 3; ++row)
            first = juce::jmax (first, td->getPreferredTextBounds (p.getCellText (row, Col::IndexColumn), simple_css::PseudoState (0)).first);

        EXPECT_EQ (widthOf (p, Col::IndexColumn), (int) first);

        // The parameter column is left free and fills the rest of the table.
        EXPECT_FALSE (fixedAt (p, Col::ParameterColumn, widthOf (p, Col::ParameterColumn)));
        int sum = 0;

        // The ids are not consecutive: the table has five columns, and 2 is not among them.
        for (auto id : { 1, 3, 4, 5, 6 })
            sum += widthOf (p, id);

        // One pixel is allowed for the rounding of the widths.
        EXPECT_NEAR (sum, p.getTable().getVisibleRowWidth(), 1);

        // Laying out again changes nothing; the order of the columns stays.
        p.resized();
        // Guards against widths that grow or shrink a little with each layout.
        EXPECT_EQ (widthOf (p, Col::IndexColumn), (int) first);

        const int order[] = { 1, 3, 4, 5, 6 };

        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (p.getTable().getHeader().getColumnIdOfIndex (i, true), order[i]);
    }

    // The toggle's and the sliders' boxes widen their columns, never narrow them.
    struct Case { const char* css; int inverted, min, max; };
    // The result is the larger of the box's width and the 70 the column was made with: 96 gives
    // 96, while 40 and 50 both stay at 70.
    const Case cases[] = {
        { "button { width: 96px; } .range-slider { width: 120px; }", 96, 120, 120 },
        { "button { width: 40px; } .range-slider { width: 50px; }", 70, 70, 70 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.css);
        panel.reset();
        auto& p = makeStyledPanel (c.css);
        EXPECT_EQ (widthOf (p, Col::InvertedColumn), c.inverted);
        EXPECT_EQ (widthOf (p, Col::MinColumn), c.min);
        EXPECT_EQ (widthOf (p, Col::MaxColumn), c.max);
        EXPECT_TRUE (fixedAt (p, Col::MinColumn, c.min));
    }
}

TEST_F (FrontendMacroPanelCssTest, AStyledMacroTableLooksAsBefore)
{
    auto& p = makeStyledPanel (
        "table { background-color: #FF1A1D22; padding: 4px; border-radius: 4px; }"
        "th { background-color: #FF2B3038; color: #FFE0E0E0; font-size: 12px; padding: 4px; }"
        "tr { background-color: transparent; } tr:focus { background-color: #FF35506E; }"
        "td { color: #FFD0D8E0; font-size: 13px; padding: 6px; text-align: left; }"
        "button { background-color: #FF30343C; color: #FFCCCCCC; font-size: 12px; border-radius: 3px; margin: 2px; width: 64px; }"
        "button:checked { background-color: #FF90FFB1; color: #FF101010; }"
        ".range-slider { background-color: #FF2A2E35; color: #FFE0E0E0; font-size: 12px; border-radius: 3px; margin: 2px; width: 64px; }"
        ".range-slider::before { content: ''; background-color: #FF5A9BD5; width: calc(100% * var(--value)); border-radius: 3px; }");
    // Makes the first row's toggle use the button:checked sheet, while the second row, selected by
    // makeStyledPanel(), shows tr:focus, so one picture covers both states.
    p.setInverted (0, true);
    // The flag was set on the panel and not by a click, so the cell editors are refreshed before
    // the picture is taken.
    p.getTable().updateContent();
    p.resized();

    EXPECT_MATCHES_REFERENCE_IMAGES (p, "frontend-macro-table-css");
}

} // namespace kobu::test
