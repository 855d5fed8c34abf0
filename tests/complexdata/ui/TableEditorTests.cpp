// The table editor edits its table with the mouse: points added (snapped), moved, deleted,
// curves bent, each gesture one undo step, copied and pasted as text, and drawn.

#include "complexdata/Table.h"
#include "complexdata/ui/PathYAtX.h"
#include "complexdata/ui/TableEditor.h"
#include "complexdata/ui/TableEditorDragPoint.h"
#include "complexdata/ui/TableEditorRuler.h"

#include "complexdata/ui/DarkBackdrop.h"
#include "complexdata/ui/EditorMouse.h"
#include "complexdata/ui/MemoryClipboard.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/RepaintRecorder.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace kobu
{

namespace tableeditortest
{
    using test::EditorMouse;

    /** An editor of 200 x 100 on a table of its own, with an undo manager. */
    struct TableEditorFixture : public ::testing::Test
    {
        TableEditorFixture()
        {
            editor.setSize (200, 100);
        }

        Table& table()                                  { return *editor.getEditedTable(); }
        juce::Array<Table::GraphPoint> points()         { return table().getGraphPoints(); }

        void setPoints (std::initializer_list<Table::GraphPoint> p)
        {
            juce::Array<Table::GraphPoint> a;

            for (const auto& point : p)
                a.add (point);

            table().setGraphPoints (a, juce::sendNotificationSync);
            test::dispatchPendingMessages();    // the editor's rebuild is posted
        }

        juce::UndoManager undo;
        TableEditor editor { &undo };
        EditorMouse mouse { editor };
    };

    using test::MemoryClipboard;

    struct RecordingListener : public TableEditor::EditListener
    {
        void pointDragStarted (juce::Point<int>, float, float) override  { calls.add ("started"); }
        void pointDragEnded() override                                   { calls.add ("ended"); }
        void pointDragged (juce::Point<int>, float x, float) override    { calls.add (x == 0.0f ? "first" : x == 1.0f ? "last" : "middle"); }
        void curveChanged (juce::Point<int> p, float c) override          { calls.add ("curve " + p.toString() + " " + juce::String (c, 2)); }
        juce::StringArray calls;
    };
} // namespace tableeditortest

using namespace tableeditortest;

using TableEditorMouse = TableEditorFixture;

TEST_F (TableEditorMouse, AClickAddsAStraightPointSnappedWithinTheSnapWidthAndUndoRemovesIt)
{
    editor.snapValues = { 0.5f };
    ASSERT_EQ (editor.settings.snapWidth, 10.0f);

    struct Case { int x; float expected; };
    const Case cases[] = { { 90, 0.5f }, { 95, 0.5f }, { 109, 0.5f }, { 89, 0.445f }, { 110, 0.55f } };

    for (const auto& c : cases)
    {
        mouse.click ({ (float) c.x, 70.0f });
        ASSERT_EQ (points().size(), 3) << c.x;
        EXPECT_NEAR (points()[1].x, c.expected, 1.0e-6f) << c.x;
        EXPECT_NEAR (points()[1].y, 0.3f, 1.0e-6f) << c.x;
        EXPECT_EQ (points()[1].curve, 0.5f) << c.x;

        undo.undo();
        EXPECT_EQ (points().size(), 2) << c.x;
    }
}

TEST_F (TableEditorMouse, RightClicksAndDoubleClicksDeleteMiddlePointsOnly)
{
    setPoints ({ { 0.0f, 0.0f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    ASSERT_EQ (editor.getNumDragPoints(), 3);

    mouse.click ({ 2.0f, 98.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));     // the first point
    mouse.click ({ 198.0f, 2.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));    // the last point
    EXPECT_EQ (points().size(), 3);

    mouse.click ({ 100.0f, 50.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (points().size(), 2);

    // Neither deletion is undoable.
    EXPECT_FALSE (undo.canUndo());
    undo.undo();
    EXPECT_EQ (points().size(), 2);

    setPoints ({ { 0.0f, 0.0f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    ASSERT_EQ (editor.getNumDragPoints(), 3);

    mouse.doubleClick ({ 100.0f, 50.0f });
    EXPECT_EQ (points().size(), 2);
    mouse.doubleClick ({ 0.0f, 100.0f });
    EXPECT_EQ (points().size(), 2);

    EXPECT_FALSE (undo.canUndo());
    undo.undo();
    EXPECT_EQ (points().size(), 2);
}

TEST_F (TableEditorMouse, ADragIsOneUndoStepAndStopsAtTheNeighboursUnlessSwappingIsAllowed)
{
    setPoints ({ { 0.0f, 0.0f, 0.5f }, { 0.25f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    const auto before = points();

    mouse.drag ({ 50.0f, 50.0f }, { { 80.0f, 40.0f }, { 150.0f, 30.0f }, { 190.0f, 20.0f } });
    EXPECT_NEAR (points()[1].x, 0.5f, 1.0e-6f);      // held at its right neighbour
    EXPECT_NEAR (points()[1].y, 0.8f, 1.0e-6f);

    undo.undo();
    EXPECT_EQ (points(), before);
    EXPECT_FALSE (undo.canUndo());

    editor.settings.allowSwap = true;
    mouse.drag ({ 50.0f, 50.0f }, { { 150.0f, 30.0f } });
    ASSERT_EQ (points().size(), 4);
    EXPECT_NEAR (points()[1].x, 0.5f, 1.0e-6f);      // sorted past the other point
    EXPECT_NEAR (points()[2].x, 0.75f, 1.0e-6f);

    // Shift keeps the x.
    mouse.down ({ 150.0f, 30.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    mouse.dragTo ({ 180.0f, 60.0f });
    mouse.up();
    EXPECT_NEAR (points()[2].x, 0.75f, 1.0e-6f);
    EXPECT_NEAR (points()[2].y, 0.4f, 1.0e-6f);
}

TEST_F (TableEditorMouse, APointBeingDraggedIsDrawnAsEveryOtherPoint)
{
    // The points tell the look-and-feel whether they are edges and hovered; none says it is
    // dragged, so a script's "clicked" and a sheet's :active state stay off for table points.
    struct RecordingLookAndFeel : public juce::LookAndFeel_V3,
                                  public TableEditor::LookAndFeelMethods
    {
        void drawTablePoint (juce::Graphics&, TableEditor&, juce::Rectangle<float>, bool, bool, bool isDragged) override
        {
            draggedFlags.add (isDragged);
        }

        void drawTableValueLabel (juce::Graphics&, TableEditor&, juce::Font, const juce::String&, juce::Rectangle<int>) override
        {
            ++numLabels;
        }

        juce::Array<bool> draggedFlags;
        int numLabels = 0;
    };

    setPoints ({ { 0.0f, 0.0f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    auto* laf = new RecordingLookAndFeel();
    editor.setEditorLookAndFeel (laf, true);

    mouse.down ({ 100.0f, 50.0f });
    mouse.dragTo ({ 110.0f, 40.0f });

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    mouse.up();

    EXPECT_EQ (laf->numLabels, 1) << "the drag was not under way";
    EXPECT_EQ (laf->draggedFlags, (juce::Array<bool> { false, false, false }));
}

TEST_F (TableEditorMouse, WithSyncStartEndTheOtherEdgeFollowsTheDraggedEdgeAndListenersHearBoth)
{
    RecordingListener listener;
    editor.addEditListener (&listener);
    editor.settings.syncStartEnd = true;

    mouse.drag ({ 199.0f, 1.0f }, { { 150.0f, 60.0f } });

    ASSERT_EQ (points().size(), 2);
    EXPECT_EQ (points()[1].x, 1.0f);                 // an edge keeps its x
    EXPECT_NEAR (points()[1].y, 0.4f, 1.0e-6f);
    EXPECT_NEAR (points()[0].y, 0.4f, 1.0e-6f);
    EXPECT_EQ (listener.calls.joinIntoString (","), "started,first,last,ended");

    // A fixed edge stays.
    editor.settings.fixLeftEdge = 0.0f;
    mouse.drag ({ 1.0f, 60.0f }, { { 1.0f, 90.0f } });
    EXPECT_NEAR (points()[0].y, 0.4f, 1.0e-6f);

    editor.removeEditListener (&listener);
}

TEST_F (TableEditorMouse, BendingAFlatSegmentLeavesItsCurveAndNoNaNReachesTheTable)
{
    editor.settings.midPointSize = 10;
    setPoints ({ { 0.0f, 0.5f, 0.5f }, { 1.0f, 0.5f, 0.5f } });
    ASSERT_EQ (editor.getMidPointAreas().size(), 1u);
    const auto handle = editor.getMidPointAreas()[0].area.getCentre();

    mouse.drag (handle, { handle.translated (0.0f, -20.0f), handle.translated (0.0f, -40.0f) });
    EXPECT_EQ (points()[1].curve, 0.5f);

    for (int i = 0; i < 512; ++i)
        EXPECT_TRUE (std::isfinite (table().getReadPointer()[i])) << i;

    // A rising segment bends: upwards on both a rising and a falling segment the same way.
    setPoints ({ { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    const auto rising = editor.getMidPointAreas()[0].area.getCentre();
    mouse.drag (rising, { rising.translated (0.0f, -5.0f) });
    const float risingCurve = points()[1].curve;
    EXPECT_NEAR (risingCurve, 0.5f + 0.1f * (5.0f / 100.0f * 6.0f), 1.0e-5f);

    setPoints ({ { 0.0f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.5f } });
    const auto falling = editor.getMidPointAreas()[0].area.getCentre();
    mouse.drag (falling, { falling.translated (0.0f, -5.0f) });
    EXPECT_NEAR (points()[1].curve, 0.5f - 0.1f * (5.0f / 100.0f * 6.0f), 1.0e-5f);

    // A double click on the handle straightens it.
    mouse.doubleClick (falling);
    EXPECT_EQ (points()[1].curve, 0.5f);
}

/** A double click writes its points and refills the look-up values at once, for a straightened
    segment as for a deletion: the window sends it after the release that ends the gesture. */
TEST_F (TableEditorMouse, ADoubleClickThatStraightensOrDeletesRefillsTheLookUpValuesAtOnce)
{
    editor.settings.midPointSize = 10;
    auto valueAt = [this] (float x) { return table().getReadPointer()[(int) (x * 511.0f)]; };

    setPoints ({ { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    const float straight = valueAt (0.5f);
    const auto handle = editor.getMidPointAreas()[0].area.getCentre();
    mouse.drag (handle, { handle.translated (0.0f, -20.0f) });
    const float bent = valueAt (0.5f);
    ASSERT_GT (std::abs (bent - straight), 0.01f);

    // The window sends the double click after the second release.
    const auto straightenHandle = editor.getMidPointAreas()[0].area.getCentre();
    mouse.down (straightenHandle);
    mouse.last = straightenHandle;
    mouse.up();
    editor.mouseDoubleClick (mouse.event (straightenHandle, mouse.buttons, false, 2));
    EXPECT_EQ (points()[1].curve, 0.5f);
    EXPECT_NEAR (valueAt (0.5f), straight, 1.0e-6f);

    // Deleting the middle point of a peak leaves the straight rising line at once.
    setPoints ({ { 0.0f, 0.0f, 0.5f }, { 0.5f, 1.0f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    mouse.down ({ 100.0f, 0.0f });
    editor.mouseDoubleClick (mouse.event ({ 100.0f, 0.0f }, mouse.buttons, false, 2));
    ASSERT_EQ (points().size(), 2);
    EXPECT_NEAR (valueAt (0.5f), straight, 1.0e-6f);
    mouse.up();
}

TEST_F (TableEditorMouse, TheWheelBendsOnlyWhenAskedAndWithExactlyItsKeys)
{
    editor.settings.useMouseWheelForCurve = true;
    editor.setWheelModifiers (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;

    auto spin = [&] (int mods)
    {
        editor.mouseWheelMove (mouse.event ({ 100.0f, 50.0f }, juce::ModifierKeys (mods), false), wheel);
        return points()[1].curve;
    };

    RecordingListener listener;
    editor.addEditListener (&listener);

    EXPECT_EQ (spin (0), 0.5f);
    EXPECT_EQ (spin (juce::ModifierKeys::shiftModifier), 0.5f);
    EXPECT_NEAR (spin (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier), 0.6f, 1.0e-6f);
    EXPECT_NEAR (spin (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier), 0.6f, 1.0e-6f);

    undo.undo();
    EXPECT_EQ (points()[1].curve, 0.5f);

    // Only the wheel's bends are told, with the middle between the segment's points (0, 100)
    // and (200, 0); a right-button drag that bends the curve is not.
    EXPECT_EQ (listener.calls, juce::StringArray ({ "curve 100, 50 0.60" }));
    mouse.drag ({ 100.0f, 50.0f }, { { 100.0f, 40.0f } }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_GT (points()[1].curve, 0.5f);
    EXPECT_EQ (listener.calls, juce::StringArray ({ "curve 100, 50 0.60", "ended" }));
    editor.removeEditListener (&listener);
}

TEST_F (TableEditorMouse, CopyAndPasteCarryThePointsAndATextThatIsNoTableChangesNothing)
{
    MemoryClipboard clipboard;
    setPoints ({ { 0.0f, 0.2f, 0.5f }, { 0.3f, 0.9f, 0.2f }, { 1.0f, 0.1f, 0.7f } });

    TableEditor other (&undo);
    other.setSize (200, 100);
    editor.setClipboard (clipboard);
    other.setClipboard (clipboard);

    editor.copyToSystemClipboard();
    other.pasteFromSystemClipboard();
    EXPECT_EQ (other.getEditedTable()->getGraphPoints(), points());
    EXPECT_EQ (other.getNumDragPoints(), 3);
    EXPECT_EQ (editor.getCopyTypeName(), "Table Data");

    clipboard.text = "-1.abc";
    other.pasteFromSystemClipboard();
    EXPECT_EQ (other.getEditedTable()->getGraphPoints(), points());
}

TEST_F (TableEditorMouse, TheValueLabelStaysInsideTheAreaAndIsLeftOutWhenItDoesNotFit)
{
    mouse.down ({ 199.0f, 1.0f });
    const auto box = editor.getValueLabelBox();
    ASSERT_FALSE (box.isEmpty());
    EXPECT_TRUE (editor.getLocalBounds().contains (box)) << box.toString();
    EXPECT_EQ (editor.getPointValueText (0.5f, 0.75f), "50% | 75%");

    editor.setSize (40, 100);
    mouse.up();
    mouse.down ({ 39.0f, 1.0f });
    EXPECT_TRUE (editor.getValueLabelBox().isEmpty());
    mouse.up();
}

TEST_F (TableEditorMouse, TheValueLabelWritesAnAxisWithoutATextFunctionWithTwoDecimals)
{
    const Table::ValueTextConverter noText;
    const Table::ValueTextConverter hertz = [] (float v) { return juce::String (juce::roundToInt (v * 1000.0f)) + " Hz"; };

    struct Case { Table::ValueTextConverter x, y; const char* expected; };
    const Case cases[] = {
        { Table::defaultValueToText, Table::defaultValueToText, "50% | 75%" },
        { noText, Table::defaultValueToText,                    "0.50 | 75%" },
        { Table::defaultValueToText, noText,                    "50% | 0.75" },
        { noText, noText,                                       "0.50 | 0.75" },
        { hertz, noText,                                        "500 Hz | 0.75" },
    };

    for (const auto& c : cases)
    {
        table().setXTextConverter (c.x);
        table().setYTextConverter (c.y);
        EXPECT_EQ (editor.popupTextFunction (0.5f, 0.75f), c.expected);
    }
}

TEST_F (TableEditorMouse, AnEditOfOnePointWritesTheOthersBackAsTheyWere)
{
    // Values between the pixels of a small editor, as a preset or a script stores them: the
    // points that the gesture does not touch keep them, however the editor is laid out.
    editor.setSize (37, 23);
    setPoints ({ { 0.0f, 0.123457f, 0.5f }, { 1.0f / 3.0f, 0.876543f, 0.31f }, { 0.7071f, 0.2f, 0.5f }, { 1.0f, 0.987654f, 0.5f } });
    const auto before = points();

    mouse.click ({ 30.0f, 10.0f });
    ASSERT_EQ (points().size(), 5);

    for (int i : { 0, 1, 2 })
        EXPECT_EQ (points()[i], before[i]) << i;

    EXPECT_EQ (points()[4], before[3]);
}

TEST_F (TableEditorMouse, UndoAfterTheEditorIsGoneChangesNothing)
{
    Table::Ptr shared (new SampleLookupTable());
    shared->setUndoManager (&undo);

    {
        TableEditor e (&undo, shared.get());
        e.setSize (200, 100);
        EditorMouse m (e);
        m.click ({ 100.0f, 50.0f });
        ASSERT_EQ (shared->getGraphPoints().size(), 3);

        // While the editor lives, its addition undoes and redoes.
        undo.undo();
        EXPECT_EQ (shared->getGraphPoints().size(), 2);
        undo.redo();
        EXPECT_EQ (shared->getGraphPoints().size(), 3);
    }

    // The editor is gone: the step fails, the table keeps its points and the history goes.
    EXPECT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_EQ (shared->getGraphPoints().size(), 3);
    EXPECT_FALSE (undo.canUndo());
    EXPECT_FALSE (undo.canRedo());
}

TEST_F (TableEditorMouse, EveryDragStepAndCurveChangeIsAnActionOfItsOwnInTheOwnersTransactions)
{
    setPoints ({ { 0.0f, 0.0f, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    const auto before = points();

    // Three drag steps: three actions in the one transaction the owner began.
    undo.beginNewTransaction();
    mouse.drag ({ 100.0f, 50.0f }, { { 100.0f, 40.0f }, { 100.0f, 30.0f }, { 100.0f, 20.0f } });
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 3);
    EXPECT_NEAR (points()[1].y, 0.8f, 1.0e-6f);

    // A right-drag on the first segment bends it, step by step, in the next transaction.
    undo.beginNewTransaction();
    mouse.down ({ 50.0f, 80.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    mouse.dragTo ({ 50.0f, 70.0f });
    mouse.dragTo ({ 50.0f, 60.0f });
    mouse.up();
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 2);
    const float bent = points()[1].curve;
    EXPECT_NE (bent, 0.5f);

    undo.undo();
    EXPECT_NEAR (points()[1].curve, 0.5f, 1.0e-6f);
    EXPECT_NEAR (points()[1].y, 0.8f, 1.0e-6f);

    undo.undo();
    EXPECT_EQ (points(), before);

    undo.redo();
    undo.redo();
    EXPECT_NEAR (points()[1].y, 0.8f, 1.0e-6f);
    EXPECT_NEAR (points()[1].curve, bent, 1.0e-6f);
}

TEST (TableEditorLook, AnEditorWhoseTableIsGoneDrawsNoTableInTheMiddle)
{
    Table::Ptr table (new SampleLookupTable());
    TableEditor editor (nullptr, table.get());
    editor.setSize (200, 100);
    table = nullptr;
    ASSERT_EQ (editor.getEditedTable(), nullptr);

    juce::Image image (juce::Image::ARGB, 200, 100, true);

    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    // Half-white text, centred: every drawn pixel lies in the middle band, and there are some.
    int drawn = 0;

    for (int y = 0; y < 100; ++y)
    {
        for (int x = 0; x < 200; ++x)
        {
            const auto c = image.getPixelAt (x, y);

            if (c.getAlpha() == 0)
                continue;

            ++drawn;
            EXPECT_TRUE (x > 50 && x < 150 && y > 38 && y < 62) << x << ", " << y;
            EXPECT_LE (c.getAlpha(), 0x80);
        }
    }

    EXPECT_GT (drawn, 50);
}

TEST (TableEditorLook, ThreePointsWithABentSegment)
{
    TableEditor editor (nullptr);
    editor.setSize (200, 100);
    editor.settings.midPointSize = 10;
    juce::Array<Table::GraphPoint> p;
    p.add ({ 0.0f, 0.1f, 0.5f });
    p.add ({ 0.4f, 0.8f, 0.2f });
    p.add ({ 1.0f, 0.3f, 0.5f });
    editor.getEditedTable()->setGraphPoints (p, juce::sendNotificationSync);
    test::dispatchPendingMessages();
    editor.getEditedTable()->setDisplayedPosition (0.7f);
    editor.getEditedTable()->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.7, juce::sendNotificationSync);

    test::DarkBackdrop backdrop (editor);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "table-three-points");

    editor.customColours = true;
    editor.setColour (TableEditor::backgroundColourId, juce::Colour (0xff202020));
    editor.setColour (TableEditor::lineColourId, juce::Colour (0xffe0a040));
    EXPECT_MATCHES_REFERENCE_IMAGES (editor, "table-three-points-custom");
}

TEST (TableEditorLook, TheCurveSpansTheWholeDrawingAreaWhateverItsHeight)
{
    // A curve that stays in the lower half, in an area inset by a margin of 5: the path the
    // look-and-feel draws has the area as its bounds, so the default drawing frames and
    // shades the area (and a script that fits the path into the area keeps it in place).
    struct RecordingLookAndFeel : public juce::LookAndFeel_V3,
                                  public TableEditor::LookAndFeelMethods
    {
        void drawTablePath (juce::Graphics&, TableEditor&, juce::Path& p, juce::Rectangle<float> area, float) override
        {
            pathBounds = p.getBounds();
            drawnArea = area;
        }

        juce::Rectangle<float> pathBounds, drawnArea;
    };

    for (const bool closed : { true, false })
    {
        SCOPED_TRACE (closed ? "closed" : "open");
        TableEditor editor (nullptr);
        editor.settings.margin = 5.0f;
        editor.settings.closePath = closed;
        editor.setSize (200, 100);

        juce::Array<Table::GraphPoint> p;
        p.add ({ 0.0f, 0.1f, 0.5f });
        p.add ({ 1.0f, 0.4f, 0.5f });
        editor.getEditedTable()->setGraphPoints (p, juce::sendNotificationSync);
        editor.resized();

        auto* laf = new RecordingLookAndFeel();
        editor.setEditorLookAndFeel (laf, true);

        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            editor.paint (g);
        }

        EXPECT_EQ (laf->drawnArea, juce::Rectangle<float> (5.0f, 5.0f, 190.0f, 90.0f));
        EXPECT_EQ (laf->pathBounds, laf->drawnArea);
    }
}


//==============================================================================
/** The position that the audio side looks up moves the ruler: the editor repaints the pixels
    the ruler leaves and reaches, not the curve and the points beside it.
*/
TEST (TableEditorRuler, AMovedPositionRepaintsOnlyThePixelsThatChange)
{
    // A look-and-feel whose ruler is a band 40 pixels wide, and which says so.
    struct WideRuler : public juce::LookAndFeel_V3,
                       public TableEditor::LookAndFeelMethods
    {
        static juce::Rectangle<float> band (juce::Rectangle<float> area, double p)
        {
            return { area.getX() + (float) p * area.getWidth() - 20.0f, area.getY(), 40.0f, area.getHeight() };
        }

        void drawTableRuler (juce::Graphics& g, TableEditor&, juce::Rectangle<float> area, float, double p) override
        {
            g.setColour (juce::Colours::red.withAlpha (0.5f));
            g.fillRect (band (area, p));
        }

        juce::RectangleList<int> getTableRulerRepaintArea (TableEditor&, juce::Rectangle<float> area, float, double from, double to) override
        {
            juce::RectangleList<int> r (band (area, from).getSmallestIntegerContainer());
            r.add (band (area, to).getSmallestIntegerContainer());
            return r;
        }
    };

    struct Case { const char* what; bool customColours; float lineThickness; float margin; bool wide; float from, to; };

    const Case cases[] = {
        { "the default style", false, 2.0f, 0.0f, false, 0.8f, 0.25f },
        { "the custom colours, a thick line, in a margin", true, 9.0f, 6.0f, false, 0.1f, 0.6f },
        { "a look-and-feel with its own ruler", false, 2.0f, 0.0f, true, 0.3f, 0.7f },
        { "from the end", false, 2.0f, 0.0f, false, 1.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PooledUIUpdater updater;
        Table::Ptr table (new SampleLookupTable());
        table->setGlobalUIUpdater (&updater);

        WideRuler wide;
        TableEditor editor (nullptr, table.get());

        if (c.wide)
            editor.setEditorLookAndFeel (&wide, false);

        editor.customColours = c.customColours;
        editor.lineThickness = c.lineThickness;
        editor.settings.margin = c.margin;
        editor.setSize (200, 100);
        editor.setVisible (true);
        table->setDisplayedPosition (c.from);
        updater.timerCallback();
        ASSERT_FLOAT_EQ (editor.getRulerPosition(), c.from);

        auto& recorder = test::RepaintRecorder::attachTo (editor);
        const auto before = test::paintIntoImage (editor);

        // The audio side announces a position; the pooled tick delivers it.
        table->setDisplayedPosition (c.to);
        updater.timerCallback();
        EXPECT_FLOAT_EQ (editor.getRulerPosition(), c.to);
        EXPECT_FALSE (recorder.wholeComponent);

        // Every pixel that changed lies in an area asked for, and the areas are the ruler's
        // columns: a small part of the editor.
        const auto changed = test::changedPixels (before, test::paintIntoImage (editor));
        EXPECT_FALSE (changed.empty());

        for (const auto& p : changed)
            EXPECT_TRUE (recorder.areas.containsPoint (p)) << p.toString();

        EXPECT_LE (recorder.coveredPixels (editor.getLocalBounds()), 200 * 100 * 9 / 20);

        // The same position again repaints nothing, however it arrives: sent at once, from
        // the audio side through the pooled tick, or sent on another thread.
        recorder.clear();
        table->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, (double) c.to, juce::sendNotificationSync);
        table->setDisplayedPosition (c.to);
        updater.timerCallback();
        std::thread ([&table, &c] { table->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, (double) c.to,
                                                      juce::sendNotificationSync); }).join();
        test::dispatchPendingMessages();
        EXPECT_TRUE (recorder.areas.isEmpty()) << recorder.areas.getBounds().toString();
        EXPECT_FALSE (recorder.wholeComponent);
        EXPECT_FLOAT_EQ (editor.getRulerPosition(), c.to);

        editor.setCachedComponentImage (nullptr);
        editor.setEditorLookAndFeel (nullptr, false);
    }
}


TEST (TableEditorRuler, ANewEditorsRulerStartsAtZeroAndAnotherTableBringsItsLastPosition)
{
    PooledUIUpdater updater;
    Table::Ptr table (new SampleLookupTable());
    table->setGlobalUIUpdater (&updater);
    table->setDisplayedPosition (0.7f);
    updater.timerCallback();
    ASSERT_FLOAT_EQ (table->getLastDisplayIndex(), 0.7f);

    // Drawn as an editor whose ruler was moved to 0 draws it, until the table's first event.
    TableEditor editor (nullptr, table.get());
    editor.setSize (200, 100);
    EXPECT_EQ (editor.getRulerPosition(), 0.0f);

    Table::Ptr atZero (new SampleLookupTable());
    TableEditor reference (nullptr, atZero.get());
    reference.setSize (200, 100);
    atZero->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync);
    ASSERT_EQ (reference.getRulerPosition(), 0.0f);
    EXPECT_TRUE (test::changedPixels (test::paintIntoImage (reference), test::paintIntoImage (editor)).empty());

    table->setDisplayedPosition (0.7f);
    updater.timerCallback();
    EXPECT_FLOAT_EQ (editor.getRulerPosition(), 0.7f);

    // An editor that is given another table shows where that one was looked up last at once.
    editor.setEditedTable (atZero.get());
    EXPECT_EQ (editor.getRulerPosition(), 0.0f);
    editor.setEditedTable (table.get());
    EXPECT_FLOAT_EQ (editor.getRulerPosition(), 0.7f);
}


//==============================================================================
/** A table's listeners hear which point changed and where the audio side looked up; the
    editor is one of them and rebuilds from a change made elsewhere.
*/
TEST (TableListener, HearsTheChangedPointAndTheLookedUpPositionUntilItLeaves)
{
    struct Recorder : public Table::Listener
    {
        void graphHasChanged (int index) override       { calls.add ("graph " + juce::String (index)); }
        void indexChanged (float position) override     { calls.add ("index " + juce::String (position, 2)); }
        juce::StringArray calls;
    };

    Table::Ptr table (new SampleLookupTable());
    TableEditor editor (nullptr, table.get());
    editor.setSize (200, 100);
    Table::Listener& editorAsListener = editor;
    juce::ignoreUnused (editorAsListener);

    Recorder recorder;
    recorder.listenTo (table.get());
    EXPECT_EQ (table->getNumEventListeners(), 2);

    juce::Array<Table::GraphPoint> three;
    three.add ({ 0.0f, 0.0f, 0.5f });
    three.add ({ 0.5f, 1.0f, 0.5f });
    three.add ({ 1.0f, 0.0f, 0.5f });

    const auto pointsBefore = editor.getNumDragPoints();
    table->setGraphPoints (three, juce::sendNotificationSync);
    table->setTablePoint (1, 0.4f, 0.6f, 0.5f);
    table->setTablePoint (5, 0.4f, 0.6f, 0.5f);
    table->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.25, juce::sendNotificationSync);
    table->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentReplaced, {}, juce::sendNotificationSync);

    // Every event sent at once is followed by the last display position (1 for a new table).
    const juce::StringArray expected { "graph -1", "index 1.00", "graph 1", "index 1.00", "graph 5", "index 1.00",
                                       "index 0.25", "index 0.25" };
    EXPECT_EQ (recorder.calls, expected) << recorder.calls.joinIntoString (", ");

    // The editor follows the change that it did not make with a rebuild that each change
    // posts, also when it is sent on the message thread.
    EXPECT_EQ (editor.getNumDragPoints(), pointsBefore) << "rebuilt before the posted call ran";
    test::dispatchPendingMessages();
    ASSERT_EQ (editor.getNumDragPoints(), 3);
    EXPECT_FLOAT_EQ (editor.getDragPoint (1).normalisedX, 0.4f);
    EXPECT_FLOAT_EQ (editor.getDragPoint (1).normalisedY, 0.6f);

    recorder.stopListeningTo (table.get());
    editor.setEditedTable (nullptr);
    EXPECT_EQ (table->getNumEventListeners(), 0);

    table->setTablePoint (1, 0.3f, 0.2f, 0.5f);
    EXPECT_EQ (recorder.calls.size(), expected.size());
}


//==============================================================================
/** The table draws its own curve in the unit square (y down), and the editor shows exactly
    that path, mapped onto its drawing area.
*/
TEST (TablePath, TheTablesCurveInTheUnitSquareIsWhatTheEditorDraws)
{
    Table::Ptr table (new SampleLookupTable());
    juce::Array<Table::GraphPoint> p;
    p.add ({ 0.0f, 0.2f, 0.5f });
    p.add ({ 0.5f, 1.0f, 0.2f });
    p.add ({ 1.0f, 0.4f, 0.5f });
    table->setGraphPoints (p, juce::sendNotificationSync);

    // The bent segment from (0, 0.8) to (0.5, 0) bends around (0.4, 0.64): half way along it
    // lies (0.325, 0.52). Read at pixel scale, where the editor's flattening is fine enough.
    auto yAt = [] (juce::Path path, float x)
    {
        path.applyTransform (juce::AffineTransform::scale (1000.0f));
        return getPathYAtX (path, x * 1000.0f) / 1000.0f;
    };

    struct Case { bool close, edges; bool fillsBelowTheEnd; };
    const Case cases[] = { { false, false, false }, { true, false, false }, { true, true, true } };

    for (const auto& c : cases)
    {
        juce::Path path;
        table->createPath (path, c.close, c.edges);
        EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f)) << c.close << c.edges;
        EXPECT_NEAR (yAt (path, 0.325f), 0.52f, 0.002f) << c.close << c.edges;
        EXPECT_NEAR (yAt (path, 0.75f), 0.3f, 0.002f) << c.close << c.edges;
        EXPECT_EQ (path.contains (0.9f, 0.95f), c.fillsBelowTheEnd) << c.close << c.edges;
        EXPECT_FALSE (path.contains (0.9f, 0.2f)) << c.close << c.edges;
    }

    // The look-up values read the same curve: 1 - 0.52 at x = 0.325.
    EXPECT_NEAR (table->getInterpolatedValue (0.325f), 0.48f, 0.003f);

    TableEditor editor (nullptr, table.get());
    editor.settings.margin = 10.0f;
    editor.setSize (220, 120);

    juce::Path expected;
    table->createPath (expected, true, true);
    expected.applyTransform (juce::AffineTransform::scale (200.0f, 100.0f).translated (10.0f, 10.0f));
    EXPECT_EQ (editor.getCurvePath().getBounds(), expected.getBounds());
    EXPECT_EQ (editor.getCurvePath(), expected);
}

} // namespace kobu
