// Table editors on a window of their own, used as a user uses them: the mouse and the keys
// arrive through the window, the points and the ruler are the editor's children, and the keys
// copy and paste the table of the editor that the click gave the focus.

#include "complexdata/Table.h"
#include "complexdata/ui/TableEditor.h"
#include "complexdata/ui/TableEditorDragPoint.h"
#include "complexdata/ui/TableEditorRuler.h"
#include "complexdata/ui/MemoryClipboard.h"

#include "support/ComponentImage.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/ScopedPointerPosition.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace tableeditorwindowtest
{
    using test::MemoryClipboard;

    /** A window that notes the keys that reach it (those no editor took). */
    struct Window : public juce::Component
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            keysReached.add (key.getTextDescription());
            return true;
        }

        juce::StringArray keysReached;
    };

    /** Two editors of 200 x 100 side by side on a window, each with a table of its own and a
        clipboard that no other program on the display shares.
    */
    struct TableEditorsOnAWindow : public ::testing::Test
    {
        void SetUp() override
        {
            KOBU_SKIP_WITHOUT_DISPLAY();

            // In a corner of the screen, away from the windows of the other test programs.
            const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
            window.setBounds (screen.getRight() - 450, screen.getBottom() - 150, 430, 120);

            for (auto* e : { &left, &right })
            {
                e->setClipboard (clipboard);
                window.addAndMakeVisible (*e);
            }

            left.setBounds (10, 10, 200, 100);
            right.setBounds (220, 10, 200, 100);

            window.addToDesktop (0);
            window.setVisible (true);
            ASSERT_TRUE (test::runMessageLoopUntil ("the window", [this] { return window.isShowing() && window.getPeer() != nullptr; }));

            // The tests are the window's only mouse: the display's pointer, which the other
            // programs on the display move and which holds no button, would end a held press.
            ASSERT_TRUE (test::keepTheDisplaysPointerAway (window));
        }

        void TearDown() override
        {
            if (window.isOnDesktop())
                window.removeFromDesktop();
        }

        /** A mouse event through the window's peer, at a position of the editor. */
        void mouse (TableEditor& e, juce::Point<int> p, juce::ModifierKeys buttons = {})
        {
            const auto inWindow = e.getPosition() + p;
            window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow.toFloat(), buttons,
                                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                                time += 500);     // never a double click
        }

        void click (TableEditor& e, juce::Point<int> p)
        {
            mouse (e, p);
            mouse (e, p, juce::ModifierKeys::leftButtonModifier);
            mouse (e, p);
        }

        /** Clicks the editor and waits until it has the keyboard focus: a window of another
            program on the display may hold the display's focus for a while, so the window asks
            for it again now and then (see test::askUntil()).
        */
        ::testing::AssertionResult focusByClicking (TableEditor& e, juce::Point<int> p)
        {
            return test::askUntil ("the clicked editor to have the keyboard focus",
                                   [&] { window.toFront (true); click (e, p); },
                                   [&] { return e.hasKeyboardFocus (false); });
        }

        bool key (const juce::KeyPress& k)                  { return window.getPeer()->handleKeyPress (k); }

        static juce::Array<TableEditor::DragPoint*> dragPointsOf (TableEditor& e)
        {
            juce::Array<TableEditor::DragPoint*> points;

            for (auto* c : e.getChildren())
                if (auto* p = dynamic_cast<TableEditor::DragPoint*> (c))
                    points.add (p);

            return points;
        }

        static void setPoints (Table& t, std::initializer_list<Table::GraphPoint> p)
        {
            t.setGraphPoints (std::span<const Table::GraphPoint> (p.begin(), p.size()), -1, juce::sendNotificationSync);
            test::dispatchPendingMessages();    // the editor's rebuild is posted
        }

        Window window;
        MemoryClipboard clipboard;
        TableEditor left { nullptr }, right { nullptr };
        juce::int64 time = juce::Time::currentTimeMillis();
    };
} // namespace tableeditorwindowtest

using namespace tableeditorwindowtest;

using TableEditorKeys = TableEditorsOnAWindow;

TEST_F (TableEditorKeys, CommandCCopiesTheFocusedEditorsTableAndCommandVPastesItIntoTheOther)
{
    setPoints (*left.getEditedTable(), { { 0.0f, 0.2f, 0.5f }, { 0.3f, 0.9f, 0.2f }, { 1.0f, 0.1f, 0.7f } });
    const auto copied = left.getEditedTable()->getGraphPoints();

    // A click on the first point (which leaves it where it is) gives the focus.
    ASSERT_TRUE (focusByClicking (left, { 2, 78 }));
    EXPECT_TRUE (key (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (clipboard.text, left.getEditedTable()->exportData());
    ASSERT_TRUE (clipboard.text.isNotEmpty());

    ASSERT_TRUE (focusByClicking (right, { 2, 98 }));
    EXPECT_TRUE (key (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (right.getEditedTable()->getGraphPoints(), copied);
    EXPECT_EQ (right.getNumDragPoints(), 3);
    EXPECT_EQ (left.getEditedTable()->getGraphPoints(), copied);

    // Other keys are not the editor's: they go on to the window.
    EXPECT_TRUE (key (juce::KeyPress ('x', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (key (juce::KeyPress ('v')));
    EXPECT_EQ (window.keysReached.size(), 2) << window.keysReached.joinIntoString (", ");
    EXPECT_EQ (right.getEditedTable()->getGraphPoints(), copied);
}

using TableEditorChildren = TableEditorsOnAWindow;

TEST_F (TableEditorChildren, ThePointsAreChildrenOfTheirSizesAndTheRulerLiesOverThemLettingClicksThrough)
{
    setPoints (*left.getEditedTable(), { { 0.0f, 0.25f, 0.5f }, { 0.5f, 0.75f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    const auto points = dragPointsOf (left);

    // Centred on their pixels: the edges 20 wide, the middle one 14.
    ASSERT_EQ (points.size(), 3);
    EXPECT_EQ (points[0]->getBounds(), juce::Rectangle<int> (-10, 65, 20, 20));
    EXPECT_EQ (points[1]->getBounds(), juce::Rectangle<int> (93, 18, 14, 14));
    EXPECT_EQ (points[2]->getBounds(), juce::Rectangle<int> (190, -10, 20, 20));

    const auto& ruler = left.getRuler();
    EXPECT_EQ (ruler.getParentComponent(), &left);
    EXPECT_EQ (ruler.getBounds(), left.getLocalBounds());
    EXPECT_TRUE (ruler.isAlwaysOnTop());
    EXPECT_EQ (left.getIndexOfChildComponent (&ruler), left.getNumChildComponents() - 1);
    bool clicksOnRuler = true, clicksOnItsChildren = true;
    ruler.getInterceptsMouseClicks (clicksOnRuler, clicksOnItsChildren);
    EXPECT_FALSE (clicksOnRuler);
    EXPECT_FALSE (clicksOnItsChildren);
    EXPECT_EQ (left.getComponentAt (juce::Point<int> (100, 25)), points[1]);

    // The mouse over a point lights it (a thicker outline), and leaving it puts it back.
    const auto idle = test::paintIntoImage (left);
    mouse (left, { 100, 25 });
    EXPECT_TRUE (points[1]->isOver);
    EXPECT_FALSE (points[0]->isOver);
    const auto lit = test::paintIntoImage (left);
    EXPECT_NE (lit.getPixelAt (95, 25), idle.getPixelAt (95, 25));

    mouse (left, { 150, 90 });
    EXPECT_FALSE (points[1]->isOver);
    EXPECT_EQ (test::paintIntoImage (left).getPixelAt (95, 25), idle.getPixelAt (95, 25));

    // The wheel over a point bends the segment under it once a step (the point passes the
    // wheel to no one: the editor hears it as the point's listener).
    left.settings.useMouseWheelForCurve = true;
    mouse (left, { 100, 25 });
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, (left.getPosition() + juce::Point<int> (100, 25)).toFloat(),
                                        time += 500, wheel);
    EXPECT_NEAR (left.getEditedTable()->getGraphPoints()[2].curve, 0.6f, 1.0e-6f);
}

TEST_F (TableEditorChildren, TheMouseDragsAPointByItsChildAndAClickElsewhereAddsOnePoint)
{
    setPoints (*left.getEditedTable(), { { 0.0f, 0.25f, 0.5f }, { 0.5f, 0.75f, 0.5f }, { 1.0f, 1.0f, 0.5f } });
    auto points = [this] { return left.getEditedTable()->getGraphPoints(); };

    // Pressed on the middle point's child and dragged 50 right and 25 down, in steps.
    mouse (left, { 100, 25 });
    mouse (left, { 100, 25 }, juce::ModifierKeys::leftButtonModifier);
    mouse (left, { 120, 35 }, juce::ModifierKeys::leftButtonModifier);
    mouse (left, { 150, 50 }, juce::ModifierKeys::leftButtonModifier);
    mouse (left, { 150, 50 });

    ASSERT_EQ (points().size(), 3);
    EXPECT_EQ (points()[1].x, 0.75f);
    EXPECT_EQ (points()[1].y, 0.5f);
    test::dispatchPendingMessages();
    EXPECT_EQ (dragPointsOf (left)[1]->getBounds(), juce::Rectangle<int> (143, 43, 14, 14));

    // A click on an empty place adds one point, which does not follow the mouse afterwards.
    click (left, { 50, 50 });
    ASSERT_EQ (points().size(), 4);
    EXPECT_NEAR (points()[1].x, 0.25f, 1.0e-6f);
    EXPECT_NEAR (points()[1].y, 0.5f, 1.0e-6f);
    mouse (left, { 60, 70 });
    EXPECT_NEAR (points()[1].y, 0.5f, 1.0e-6f);

    // A right click on a point's child deletes it, the child with it.
    test::dispatchPendingMessages();
    mouse (left, { 150, 50 });
    mouse (left, { 150, 50 }, juce::ModifierKeys::rightButtonModifier);
    mouse (left, { 150, 50 });
    test::dispatchPendingMessages();
    ASSERT_EQ (points().size(), 3);
    EXPECT_EQ (dragPointsOf (left).size(), 3);
    EXPECT_EQ (left.getComponentAt (juce::Point<int> (150, 50)), &left);
}

using TableEditorGestures = TableEditorsOnAWindow;

TEST_F (TableEditorGestures, ADoubleClickOnAHandleStraightensTheCurveThatTheModuleReads)
{
    // The window calls mouseDoubleClick after the second release: nothing of the gesture
    // follows it that could refill the look-up values.
    left.settings.midPointSize = 10;
    setPoints (*left.getEditedTable(), { { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.9f } });

    auto* table = left.getEditedTable();
    auto valueAtHalf = [table] { return table->getReadPointer()[table->getTableSize() / 2]; };
    ASSERT_GT (std::abs (valueAtHalf() - 0.5f), 0.05f) << "the bent curve is what the module reads";

    ASSERT_EQ (left.getMidPointAreas().size(), (size_t) 1);
    const auto handle = left.getMidPointAreas()[0].area.getCentre().roundToInt();
    const auto inWindow = (left.getPosition() + handle).toFloat();
    // JUCE finds the mouse where the clicks happen, and the display's pointer, which the other
    // tests on the display use, stays where it is.
    test::ScopedPointerPosition pointer (window.localPointToGlobal (inWindow.roundToInt()));

    auto send = [&] (juce::ModifierKeys buttons)
    {
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, buttons,
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            time += 50);
    };

    time += 1000;
    send ({});

    for (int i = 0; i < 2; ++i)
    {
        send (juce::ModifierKeys::leftButtonModifier);
        send ({});
    }

    test::dispatchPendingMessages();
    EXPECT_EQ (table->getGraphPoints()[1].curve, 0.5f) << "the segment is straight";
    EXPECT_NEAR (valueAtHalf(), 0.5f, 0.01f) << "and so is what the module reads, at once";
}

TEST_F (TableEditorGestures, AGestureThatTakesAwayThePressedPointStillEndsForTheEditListeners)
{
    struct Listener : public TableEditor::EditListener
    {
        void pointDragStarted (juce::Point<int>, float, float) override  { calls.add ("started"); }
        void pointDragEnded() override                                   { calls.add ("ended"); }
        juce::StringArray calls;
    };

    // The press deletes the point it lands on (right button, command), or the curve bend that
    // the drag makes rebuilds the points while the first one is held (a right press on it).
    struct Case
    {
        const char* what;
        juce::Point<int> press;
        juce::ModifierKeys buttons, keys;
        int stepY;
        int expectedPoints;
        float expectedFirstCurve;
    };

    const Case cases[] = {
        { "a right click on the middle point",    { 100, 25 }, juce::ModifierKeys::rightButtonModifier, {},                                 0,   2, 0.5f },
        { "a command click on the middle point",  { 100, 25 }, juce::ModifierKeys::leftButtonModifier,  juce::ModifierKeys::commandModifier, 0,   2, 0.5f },
        { "a right drag up from the first point", { 2, 75 },   juce::ModifierKeys::rightButtonModifier, {},                                 -10, 3, 0.62f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setPoints (*left.getEditedTable(), { { 0.0f, 0.25f, 0.5f }, { 0.5f, 0.75f, 0.5f }, { 1.0f, 1.0f, 0.5f } });

        Listener listener;
        left.addEditListener (&listener);

        // Every event is followed by what the message loop has waiting (the posted rebuilds),
        // as between the events of a real gesture.
        auto send = [&] (juce::Point<int> p, juce::ModifierKeys buttons)
        {
            // The window takes the keys held from the desktop's state, the buttons from the event.
            juce::ModifierKeys::currentModifiers = c.keys;
            mouse (left, p, buttons);
            test::dispatchPendingMessages();
        };

        send (c.press, {});
        send (c.press, c.buttons);

        for (int step = 1; step <= 3 && c.stepY != 0; ++step)
            send (c.press + juce::Point<int> (0, step * c.stepY), c.buttons);

        send (c.press + juce::Point<int> (0, 3 * c.stepY), {});
        juce::ModifierKeys::currentModifiers = {};

        EXPECT_EQ (listener.calls, juce::StringArray ({ "ended" })) << listener.calls.joinIntoString (", ");
        const auto points = left.getEditedTable()->getGraphPoints();
        EXPECT_EQ (points.size(), c.expectedPoints);
        EXPECT_NEAR (points[1].curve, c.expectedFirstCurve, 1.0e-5f);

        // Once let go, the point that was taken away is no child any more.
        EXPECT_EQ (dragPointsOf (left).size(), c.expectedPoints);
        EXPECT_EQ (left.getNumDragPoints(), c.expectedPoints);
        left.removeEditListener (&listener);
    }
}

} // namespace kobu
