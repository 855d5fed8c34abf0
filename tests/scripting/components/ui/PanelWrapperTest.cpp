// The widget of a script panel: it replays what the paint routine recorded, and nothing else
// (compared with a reference image at scale 1 and 2), on black when it is opaque, hands the script a copy of every mouse event object,
// filters dropped files by the panel's wildcards, writes a dragged position back, opens
// its popup layout on a click, sends every drag of a pressed mouse, turns a long press into a
// right click only while "holdIsRightClick" is on, shows child panels inside itself, and shows
// only the frames of a Lottie animation while the panel plays one.

#include "WrapperTestHelpers.h"

#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ui/PanelWrapper.h"
#include "support/MessageLoop.h"
#include "support/RunningAudio.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/widgets/WidgetTestHelpers.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::ChildPanelWidget;
using ScriptCreatedComponentWrappers::PanelWrapper;
using ScriptPanel = ScriptingApi::Content::ScriptPanel;

// Lets a test reach one panel from both sides: panel() gives the script's component, widget() the
// component drawn for it, and wrapperOf() the wrapper that joins the two. A test builds a script,
// fetches these by name, changes something with run() and then waits on the message loop, because
// most changes reach the widget by a message and not within the script call. Tests that build more
// than once fetch the widget again after each build.
class PanelWrapperTest : public WrapperTest
{
protected:
    // The member pointer tells widgetOf() which component of the wrapper to hand out. The tests
    // check the result for null before they use it, so that an unknown name ends in a failed
    // assertion and not in a crash.
    BorderPanel* widget (const char* name)      { return widgetOf<PanelWrapper> (name, &PanelWrapper::getBorderPanel); }
    // The cast gives null when the named component is not a panel. Most callers dereference the
    // result directly, so the name has to be that of a panel in the script just built.
    ScriptPanel* panel (const char* name)       { return dynamic_cast<ScriptPanel*> (component (name)); }

    /** The script of a panel "P" with one child panel "C" of 80 by 60, and more lines for C. */
    static juce::String parentWithChild (const juce::String& childLines)
    {
        // The extra lines come last, when P and C both exist, so they may use either one or add a
        // second child, as the z-level test does. With such a second child onlyChildWidget() gives
        // null.
        return "const var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 200);\nP.set(\"height\", 100);\n"
               "const var C = P.addChildPanel();\nC.set(\"width\", 80); C.set(\"height\", 60);\n" + childLines;
    }

    /** The widget of the one child panel of the panel; null when it has none or more. */
    ChildPanelWidget* onlyChildWidget (const char* name)
    {
        // The order of the three checks matters: the size is read only from a wrapper that exists,
        // and getUnchecked (0), which checks no range, is reached only when there is exactly one
        // entry.
        auto* wrapper = wrapperOf<PanelWrapper> (name);
        return wrapper != nullptr && wrapper->getChildWidgets().size() == 1 ? wrapper->getChildWidgets().getUnchecked (0) : nullptr;
    }

    /** Waits until the widget has been told of the routine's first flush. */
    void waitForFirstPaint (const char* name)
    {
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper
        // only: the calling test goes on and fails at its own checks.
        ASSERT_TRUE (runMessageLoopUntil ("the panel's routine to run for its new widget",
                                          [&] { return panel (name)->getNumPaintRoutineCalls() > 0; }));
        // The call count shows that the routine has run, not that the widget has heard of it. The
        // pending messages carry that news, so they are dispatched before a test looks at pixels.
        dispatchPendingMessages();
        deliverPropertyChanges();
    }
};

// Draws shapes that leave the upper right corner free, so that one pixel there tells whether the
// widget still paints its gradient below the routine. That same pixel later shows the black of the
// opaque panel.
TEST_F (PanelWrapperTest, TheWidgetReplaysTheRoutineAloneInPlaceOfItsGradient)
{
    build ("const var P = Content.addPanel(\"P\", 0, 0);\n"
           "P.set(\"width\", 160); P.set(\"height\", 90);\n"
           "P.set(\"itemColour\", 0xFF203040); P.set(\"itemColour2\", 0xFF405060); P.set(\"textColour\", 0xFFE0E0E0);\n"
           "P.set(\"borderSize\", 3); P.set(\"borderRadius\", 10);\n"
           "P.setPaintRoutine(function(g)\n"
           "{\n"
           "    g.setColour(0xFFF0C040);\n"
           "    g.fillEllipse([20, 20, 50, 50]);\n"
           "    g.setColour(0xFF80E0FF);\n"
           "    g.drawLine(80, 150, 20, 70, 4);\n"
           "    g.setColour(0xFFFFFFFF);\n"
           "    g.setFont(\"Default\", 16);\n"
           "    g.drawAlignedText(\"Panel\", [80, 20, 70, 20], \"left\");\n"
           "});");

    auto* w = widget ("P");
    ASSERT_NE (w, nullptr);
    waitForFirstPaint ("P");

    // The colours and the border reach the widget, which leaves them to panels without a routine.
    EXPECT_EQ (w->getWidth(), 160);
    // These values must still arrive although the routine hides them: the widget falls back on
    // them when the routine is taken away, as the next test shows.
    EXPECT_FLOAT_EQ (w->borderSize, 3.0f);
    EXPECT_EQ (w->colour1.getARGB(), 0xff203040u);
    EXPECT_TRUE (w->isUsingPaintRoutine());

    // The panel is 160 by 90, so an image at scale 2 has 320 by 180 pixels. An image made at scale
    // 1 and enlarged afterwards could not be told apart by size, hence the reference images below.
    const auto twice = paintAtScale (*w, 2.0f);
    EXPECT_EQ (twice.getWidth(), 320);
    EXPECT_EQ (twice.getHeight(), 180);
    // Pixel (300, 20) at scale 2 is the point (150, 10) of the panel: right of the ellipse, which
    // ends at x 70, and above the text box, which starts at y 20. Only a gradient or a background
    // could colour it.
    EXPECT_EQ (twice.getPixelAt (300, 20).getAlpha(), 0) << "no gradient where the routine draws nothing";

    // Compared before the panel turns opaque, so the reference images have a transparent
    // background.
    EXPECT_MATCHES_REFERENCE_IMAGES (*w, "panel-routine");

    // An opaque panel shows its routine on black.
    ASSERT_TRUE (run ("P.set(\"opaque\", true);").wasOk());
    // Setting a property in the script only queues the change for the widget; without this call
    // the next line would still see the transparent panel.
    deliverPropertyChanges();
    // The same point as above, now at scale 1: transparent before, opaque black after the change.
    EXPECT_EQ (paintAtScale (*w, 1.0f).getPixelAt (150, 10).getARGB(), 0xff000000u);
}

// Starts two panels on their colours alone, then gives P a routine and Q a picture. Both gradient
// colours are equal and the border is 0, so the gradient is one flat colour and a single pixel can
// be compared exactly.
TEST_F (PanelWrapperTest, ARoutineOrAPictureGivenLaterTakesThePlaceOfTheGradient)
{
    build ("const var P = Content.addPanel(\"P\", 0, 0);\n"
           "P.set(\"width\", 100); P.set(\"height\", 60); P.set(\"borderSize\", 0);\n"
           "P.set(\"itemColour\", 0xFF203040); P.set(\"itemColour2\", 0xFF203040);\n"
           "const var Q = Content.addPanel(\"Q\", 0, 100);\n"
           "Q.set(\"width\", 100); Q.set(\"height\", 60); Q.set(\"borderSize\", 0);\n"
           "Q.set(\"itemColour\", 0xFF203040); Q.set(\"itemColour2\", 0xFF203040);\n");

    auto* p = widget ("P");
    auto* q = widget ("Q");
    ASSERT_TRUE (p != nullptr && q != nullptr);
    EXPECT_FALSE (p->isUsingPaintRoutine());
    EXPECT_EQ (paintAtScale (*p, 1.0f).getPixelAt (80, 40).getARGB(), 0xff203040u) << "no routine: the colours";

    // A routine set after onInit: its actions alone, once the script thread has told the widget.
    ASSERT_TRUE (run ("P.setPaintRoutine(function(g) { g.setColour(0xFFF0C040); g.fillRect([0, 0, 50, 30]); });").wasOk());
    // Two things have to happen, in no promised order: the widget learns that there is a routine,
    // and the routine runs once. Waiting for the flag alone could paint the widget before there
    // are any actions to replay.
    ASSERT_TRUE (runMessageLoopUntil ("the widget to draw the routine", [&]
    {
        return p->isUsingPaintRoutine() && panel ("P")->getNumPaintRoutineCalls() > 0;
    }));
    dispatchPendingMessages();
    const auto withRoutine = paintAtScale (*p, 1.0f);
    // The routine fills x 0 to 50 and y 0 to 30. Point (20, 10) lies inside; (80, 40) lies outside
    // and has to be transparent, where it showed the panel's colour before.
    EXPECT_EQ (withRoutine.getPixelAt (20, 10).getARGB(), 0xfff0c040u);
    EXPECT_EQ (withRoutine.getPixelAt (80, 40).getAlpha(), 0);

    // The routine taken away again: the colours come back.
    ASSERT_TRUE (run ("P.setPaintRoutine(undefined);").wasOk());
    // Only the flag is waited for here: without a routine there is no further call to count.
    ASSERT_TRUE (runMessageLoopUntil ("the widget to leave the routine", [&] { return ! p->isUsingPaintRoutine(); }));
    dispatchPendingMessages();
    EXPECT_EQ (paintAtScale (*p, 1.0f).getPixelAt (80, 40).getARGB(), 0xff203040u) << "routine removed: the colours";

    // A loaded picture shown with setImage() takes the place of the colours too.
    TemporaryFolder folder;
    // The folder object lives until the end of the test, so the file is still there when the
    // script loads it.
    const auto file = folder.getChildFile ("picture.png");

    // The picture is as large as the panel, 100 by 60, so when it is shown at offset 0, 0 it
    // covers the tested point (80, 40).
    juce::Image picture (juce::Image::ARGB, 100, 60, true);
    picture.clear (picture.getBounds(), juce::Colour (0xff40c080));
    ASSERT_TRUE (writePicture (picture, file));

    ASSERT_TRUE (run ("Q.loadImage(\"" + file.getFullPathName() + "\", \"picture\");\n"
                      "Q.setImage(\"picture\", 0, 0);").wasOk());
    // Q never gets a paint routine of its own. The flag turns true all the same, because a picture
    // from setImage() is shown in the way a routine's drawing is, in place of the colours.
    ASSERT_TRUE (runMessageLoopUntil ("the widget to show the picture", [&] { return q->isUsingPaintRoutine(); }));
    dispatchPendingMessages();
    EXPECT_EQ (paintAtScale (*q, 1.0f).getPixelAt (80, 40).getARGB(), 0xff40c080u);
}

// Sends one event object three times with a new x each time, as a widget does that fills its
// object again. Each queued call has to keep the x it was sent with.
TEST_F (PanelWrapperTest, AQueuedMouseCallGetsACopyOfTheEventObject)
{
    build ("var xs = [];\nconst var P = Content.addPanel(\"P\", 0, 0);\n"
           "P.setMouseCallback(function(event) { xs.push(event.x); });");

    auto* wrapper = wrapperOf<PanelWrapper> ("P");
    ASSERT_NE (wrapper, nullptr);

    // The var on the next line takes a counted reference and so owns the object. The plain pointer
    // is kept only to change properties, and is valid as long as eventObject is.
    auto* event = new juce::DynamicObject();
    const juce::var eventObject (event);

    {
        // While audio runs, the message thread queues the call for the script thread.
        RunningAudio audio (mc);
        // The calls are queued only while audio runs, so the test may not send any before the
        // audio has really started.
        ASSERT_TRUE (runMessageLoopUntil ("the audio to run", [&] { return mc.getKillStateHandler().isAudioRunning(); }));

        for (int x : { 1, 2, 3 })
        {
            event->setProperty ("x", x);
            wrapper->mouseCallback (eventObject);
        }

        // Overwrites the object after the last call. A queued call that shared the object instead
        // of copying it would now read 99, and three such calls would give 99 * 100 + 99 * 10 + 99
        // = 10989 below.
        event->setProperty ("x", 99);
        // Has to stand inside the block, while the audio runs, so that the queued calls are done
        // before the script's array is read.
        waitForScriptThread();
    }

    EXPECT_EQ ((int) get ("xs.length"), 3);
    // One number checks both values and order: 1 * 100 + 2 * 10 + 3 = 123. The same calls in
    // reverse order would give 321.
    EXPECT_EQ ((int) get ("xs[0] * 100 + xs[1] * 10 + xs[2]"), 123);
}

// Three panels differ in callback level and wildcards, and each case asks a widget whether it
// would take a set of files. No file is opened: the answer depends on the names alone.
TEST_F (PanelWrapperTest, DroppedFilesMustAllMatchTheWildcards)
{
    build ("const var P = Content.addPanel(\"P\", 0, 0);\n"
           "P.setFileDropCallback(\"Drop Only\", \"*.wav\", function(f) {});\n"
           "const var Q = Content.addPanel(\"Q\", 0, 0);\n"
           "Q.setFileDropCallback(\"All Callbacks\", \"*.wav;*.aif\", function(f) {});\n"
           "const var R = Content.addPanel(\"R\", 0, 0);\n"
           "R.setFileDropCallback(\"No Callbacks\", \"*.wav\", function(f) {});");

    struct Case { const char* panelName; juce::StringArray files; bool interested; };

    // The cases show the rules in turn: case does not matter ("x.WAV" matches "*.wav"), one file
    // that fits no pattern refuses the whole set, each file may fit a different pattern, and the
    // level "No Callbacks" refuses even a file that fits.
    const Case cases[] = {
        { "P", { "/tmp/x.WAV" }, true },
        { "P", { "/tmp/x.WAV", "/tmp/notes.txt" }, false },
        { "P", { "/tmp/x.aif" }, false },
        { "Q", { "/tmp/x.wav", "/tmp/y.aif" }, true },
        { "R", { "/tmp/x.wav" }, false },
    };

    for (const auto& c : cases)
    {
        auto* w = widget (c.panelName);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->isInterestedInFileDrag (c.files), c.interested) << c.panelName << " " << c.files.joinIntoString (",");
    }

    // The index is the place of the name in the list of levels. A name that is not in the list
    // gives 0 and not an error value.
    EXPECT_EQ (PanelWrapper::getFileDropLevelIndex ("Drop & Hover"), 2);
    EXPECT_EQ (PanelWrapper::getFileDropLevelIndex ("nonsense"), 0);
    // Commas and semicolons both separate patterns, spaces around a pattern are cut off, and the
    // empty piece after the last semicolon is dropped.
    EXPECT_EQ (PanelWrapper::parseFileDropPatterns (" *.wav, *.aif ;"), juce::StringArray ({ "*.wav", "*.aif" }));
    // A separator between quotes belongs to the pattern, for single and double quotes alike, and
    // the quotes stay in the result: three patterns come out although the text holds five
    // separators.
    EXPECT_EQ (PanelWrapper::parseFileDropPatterns ("'*a,b*'; \"*;*\" ,*.wav"), juce::StringArray ({ "'*a,b*'", "\"*;*\"", "*.wav" }));
}

TEST_F (PanelWrapperTest, TheCallbackLevelAndADraggedPositionReachTheWidgetAndThePanel)
{
    build ("const var P = Content.addPanel(\"P\", 30, 40);\n"
           "P.set(\"allowCallbacks\", \"Clicks, Hover & Dragging\");\nP.set(\"allowDragging\", 1);");

    auto* w = widget ("P");
    auto* wrapper = wrapperOf<PanelWrapper> ("P");
    ASSERT_TRUE (w != nullptr && wrapper != nullptr);
    // The script sets the level by its text; the widget holds it as a number of the enumeration.
    EXPECT_EQ (w->getCallbackLevel(), (int) MouseCallbackComponent::Drag);

    // Calls the wrapper as a finished drag would, without any mouse. The panel was made at (30,
    // 40), so the values below can only come from this call.
    wrapper->boundsChanged ({ 70, 80, 100, 50 });
    EXPECT_EQ ((int) panel ("P")->getPropertyValue ("x"), 70);
    EXPECT_EQ ((int) panel ("P")->getPropertyValue ("y"), 80);
}

/** Keeps every event object a widget sends (copies: the widget fills its objects again). */
TEST_F (PanelWrapperTest, TheMidiLearnMenuLearnsThePanelsSlotOfTheScriptProcessor)
{
    // The button comes first on purpose: the panel then has index 1, and a learn request that
    // wrongly used index 0 would be noticed.
    build ("const var B = Content.addButton(\"B\", 0, 0);\n"
           "const var P = Content.addPanel(\"P\", 0, 40);\nP.set(\"enableMidiLearn\", true);");

    auto* w = widget ("P");
    ASSERT_NE (w, nullptr);

    juce::StringArray items;
    const auto menu = w->createAutomationMenu();

    // The second argument makes the iterator go into sub-menus too, so the entry is found at
    // whatever depth the menu puts it.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        items.add (it.getItem().text);

    ASSERT_TRUE (items.contains ("Learn " + mc.getMidiControllerAutomationHandler().controllerLabel)) << items.joinIntoString ("|");

    // Hands the widget the result of a menu choice directly, so no menu has to be shown and
    // clicked.
    w->handleAutomationMenuResult (MacroControlledObject::Learn);

    auto& handler = mc.getMidiControllerAutomationHandler();
    const auto pending = handler.getPendingLearn();
    EXPECT_TRUE (handler.isLearningActive());
    // The request names the script processor and not the panel: a panel is learnt as a numbered
    // attribute of its processor.
    EXPECT_EQ (pending.processor.get(), dynamic_cast<Processor*> (script));
    EXPECT_EQ (pending.attribute, 1) << "the panel is the second component";
    // The request would stay open until a controller moves, so the test withdraws it.
    handler.cancelPendingLearn();
}

// Changes three properties on a widget that is already shown, checks that nothing happens, then
// builds the interface anew from the same script components and checks that all three have taken
// effect.
TEST_F (PanelWrapperTest, DraggingPopupFlagAndImageBufferingAreTakenWhenTheWidgetIsMade)
{
    build ("const var P = Content.addPanel(\"P\", 10, 10);\nP.set(\"width\", 100); P.set(\"height\", 50);");

    auto* w = widget ("P");
    ASSERT_NE (w, nullptr);

    ASSERT_TRUE (run ("P.set(\"allowDragging\", 1); P.set(\"isPopupPanel\", true); P.set(\"bufferToImage\", true);").wasOk());
    deliverPropertyChanges();

    // Plays a press at x 5 and a move to x 45, a drag of 40 pixels, and returns how far the
    // component itself has moved. The event positions are relative to the component, and the
    // events go straight to its methods, so it needs no window.
    auto dragBy40 = [] (juce::Component& c)
    {
        const auto t = juce::Time::getCurrentTime();
        const juce::Point<float> down (5.0f, 5.0f), now (45.0f, 5.0f);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        c.mouseDown ({ source, down, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, t, down, t, 1, false });
        // Taken after the press and before the move, so the result holds only what the drag did.
        const auto before = c.getPosition();
        c.mouseDrag ({ source, now, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, t, down, t, 1, true });
        c.mouseUp ({ source, now, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, t, down, t, 1, true });
        return c.getPosition() - before;
    };

    // The properties have been delivered by now; a distance of zero shows that the widget does not
    // read "allowDragging" again after it was made.
    EXPECT_EQ (dragBy40 (*w), juce::Point<int>()) << "the shown widget keeps what it was made with";
    EXPECT_FALSE (w->isPopupPanel());
    EXPECT_EQ (w->getCachedComponentImage(), nullptr);

    // The interface built again takes them.
    shown = std::make_unique<ScriptContentComponent> (script);
    // The new interface has no size of its own yet. 600 by 400 leaves the panel, which spans x 10
    // to 110, ample room for the 40 pixels.
    shown->setBounds (0, 0, 600, 400);
    // The first widget belonged to the interface that was just replaced, so w must not be used
    // from here on.
    auto* rebuilt = widget ("P");
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_TRUE (rebuilt->isPopupPanel());
    EXPECT_NE (rebuilt->getCachedComponentImage(), nullptr);
    EXPECT_EQ (dragBy40 (*rebuilt), juce::Point<int> (40, 0));
}

// Drags a panel 40 pixels to the right under three kinds of bounds and measures how far it gets.
// The two rectangle forms have to stop it at the same place.
TEST_F (PanelWrapperTest, DraggingBoundsGivenAsAnArrayOrAsARectangleHoldTheWidgetInside)
{
    // The panel starts at x 10 and is 100 wide: bounds 0 ... 120 leave it 10 pixels to the right.
    const struct { const char* bounds; int moved; } cases[] = {
        { "[0, 0, 120, 60]", 10 },
        { "Rectangle(0, 0, 120, 60)", 10 },
        { "[0, 0, 120]", 40 },      // no rectangle: the drag is free
    };

    for (const auto& c : cases)
    {
        // Each case builds a fresh script and interface, so the panel starts at x 10 again
        // whatever the case before did to it.
        build (juce::String ("const var P = Content.addPanel(\"P\", 10, 10);\nP.set(\"width\", 100); P.set(\"height\", 50);\n")
               + "P.set(\"allowDragging\", 1);\nP.setDraggingBounds(" + c.bounds + ");");

        auto* w = widget ("P");
        ASSERT_NE (w, nullptr) << c.bounds;

        const auto t = juce::Time::getCurrentTime();
        // The move asks for 40 pixels, more than the bounds of the first two cases allow, so a
        // limit that is not applied shows up in the result.
        const juce::Point<float> down (5.0f, 5.0f), now (45.0f, 5.0f);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto before = w->getPosition();
        w->mouseDown ({ source, down, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, w, w, t, down, t, 1, false });
        w->mouseDrag ({ source, now, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, w, w, t, down, t, 1, true });
        w->mouseUp ({ source, now, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, w, w, t, down, t, 1, true });

        // Worked through: a free drag ends at x 10 + 40 = 50 with the right edge at 150. Bounds
        // that end at 120 hold the panel at x 20, a move of 10; the array of three numbers sets no
        // limit, and the panel moves the full 40.
        EXPECT_EQ (w->getPosition() - before, juce::Point<int> (c.moved, 0)) << c.bounds;
    }
}

// A dragged panel is lifted above its siblings while the mouse is down; letting go puts it back
// on the z-level its script chose, "AlwaysOnTop" included.
TEST_F (PanelWrapperTest, ADraggedPanelKeepsTheZLevelOfItsScript)
{
    // Without the second case, a widget that simply cleared its "always on top" state on release
    // would pass.
    const struct { const char* zLevel; bool onTopAfterwards; } cases[] = {
        { "Default", false },
        { "AlwaysOnTop", true },
    };

    for (const auto& c : cases)
    {
        build (juce::String ("const var P = Content.addPanel(\"P\", 10, 10);\nP.set(\"width\", 100); P.set(\"height\", 50);\n")
               + "P.set(\"allowDragging\", 1);");

        auto* w = widget ("P");
        ASSERT_NE (w, nullptr) << c.zLevel;
        ASSERT_TRUE (run (juce::String ("P.setZLevel(\"") + c.zLevel + "\");").wasOk()) << c.zLevel;
        // For "Default" the condition holds from the start and the wait ends at once; for
        // "AlwaysOnTop" the new level arrives by a message. The drag may begin only then, since
        // the level to come back to has to be in place.
        ASSERT_TRUE (runMessageLoopUntil ("the panel's z-level", [&] { return w->isAlwaysOnTop() == c.onTopAfterwards; })) << c.zLevel;

        const auto t = juce::Time::getCurrentTime();
        const juce::Point<float> down (5.0f, 5.0f), now (25.0f, 5.0f);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        w->mouseDown ({ source, down, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, w, w, t, down, t, 1, false });
        w->mouseDrag ({ source, now, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, w, w, t, down, t, 1, true });
        // Has to stand between the drag and the release: it is the only moment at which a
        // "Default" panel is on top.
        EXPECT_TRUE (w->isAlwaysOnTop()) << c.zLevel << ": lifted while it is dragged";
        w->mouseUp ({ source, now, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, w, w, t, down, t, 1, true });

        EXPECT_EQ (w->isAlwaysOnTop(), c.onTopAfterwards) << c.zLevel;
    }
}

// Collects what a widget reports, for the tests that count events by their flags. A test adds it
// as a listener and removes it again before it goes out of scope, because it is a local object.
struct RecordedMouseEvents : public MouseCallbackComponent::Listener
{
    // Without clone(), the entries could all refer to one object that the widget fills again, and
    // the list would show the last event several times.
    void mouseCallback (const juce::var& eventObject) override      { events.add (eventObject.clone()); }
    void fileDropCallback (const juce::var&) override               {}

    // Counts the events in which the flag is true. An event without that property counts as false,
    // so the flags of different kinds of events can be asked for in one mixed list.
    int count (const char* flag) const
    {
        int n = 0;

        for (const auto& e : events)
            n += (bool) e.getProperty (flag, false) ? 1 : 0;

        return n;
    }

    // In order of arrival; a test makes a new recorder for each case, so the counts start at zero.
    juce::Array<juce::var> events;
};

/** The interface on a window of its own, with mouse input sent through the window's peer as
    the system sends it.
*/
struct PeerMouse
{
    // A native window gives the component a peer, which is where mouse input enters JUCE. Only a
    // reference is kept, so the component has to outlive this object.
    explicit PeerMouse (juce::Component& top) : window (top)
    {
        window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        window.setVisible (true);
    }

    // Takes the component off the desktop again, so that it is left as an ordinary component for
    // whoever owns it.
    ~PeerMouse()                                                    { window.removeFromDesktop(); }

    // To be waited for after construction: the window may take a moment to show, and send() uses
    // the peer without checking it.
    bool isReady()                                                  { return window.isShowing() && window.getPeer() != nullptr; }

    // The peer takes positions relative to the window, hence the conversion from the target. The
    // buttons are those held down at that moment: JUCE compares them with the state before and
    // makes a press, a drag or a release of it, so empty buttons mean a plain move or a release.
    void send (juce::Component& target, juce::Point<int> local, juce::ModifierKeys buttons)
    {
        const auto position = window.getLocalPoint (&target, local).toFloat();
        // Each event is 10 milliseconds later than the one before, so the time stamps always rise,
        // however fast the test runs.
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time += 10);
    }

    juce::Component& window;
    // Starts at the present time and is moved on only by send(), not by the clock.
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Sends a press, one move and a release through the window, with moves from 1 to 10 pixels. Even a
// single pixel has to arrive as a drag, with no minimum distance.
TEST_F (PanelWrapperTest, AtTheDragLevelEveryMoveOfAPressedMouseIsADragOnlyEvent)
{
    build ("const var P = Content.addPanel(\"P\", 20, 20);\nP.set(\"allowCallbacks\", \"Clicks, Hover & Dragging\");");

    auto* w = widget ("P");
    ASSERT_NE (w, nullptr);

    PeerMouse mouse (*shown);
    ASSERT_TRUE (runMessageLoopUntil ("the window", [&] { return mouse.isReady(); }));

    struct DragCase { int distance; int numDragged; };
    // Each case moves the mouse once with the button held, so one drag event is right at every
    // distance.
    const DragCase cases[] = { { 1, 1 }, { 3, 1 }, { 4, 1 }, { 10, 1 } };

    for (const auto& c : cases)
    {
        RecordedMouseEvents recorded;
        w->addMouseCallbackListener (&recorded);

        const juce::Point<int> start (30, 20);
        // The mouse first comes to the place without a button, so the press that follows is a
        // change of the buttons alone.
        mouse.send (*w, start, {});
        mouse.send (*w, start, juce::ModifierKeys::leftButtonModifier);
        mouse.send (*w, start.translated (c.distance, 0), juce::ModifierKeys::leftButtonModifier);
        mouse.send (*w, start.translated (c.distance, 0), {});

        // The recorder ends with this pass of the loop, so the widget has to let go of it now.
        w->removeCallbackListener (&recorded);

        EXPECT_EQ (recorded.count ("clicked"), 1) << c.distance;
        EXPECT_EQ (recorded.count ("mouseUp"), 1) << c.distance;
        EXPECT_EQ (recorded.count ("drag"), c.numDragged) << c.distance;

        for (const auto& e : recorded.events)
        {
            if ((bool) e.getProperty ("drag", false))
            {
                EXPECT_TRUE ((bool) e.getProperty ("isDragOnly", false)) << c.distance;
                EXPECT_EQ ((int) e.getProperty ("dragX", 0), c.distance);
                // The default is 1, which can't pass for the expected 0: an event without "dragY"
                // fails. In the same way the default 0 of "dragX" differs from every distance in
                // the table.
                EXPECT_EQ ((int) e.getProperty ("dragY", 1), 0);
            }
        }
    }
}

TEST_F (PanelWrapperTest, APanelsScriptGetsTheDragInWholePixels)
{
    // A scaled interface gives positions between pixels: the script sees whole pixels, the
    // press and the distance rounded, and the position truncated for "insideDrag".
    build ("var seen = [];\nconst var P = Content.addPanel(\"P\", 0, 0);\n"
           "P.set(\"allowCallbacks\", \"Clicks, Hover & Dragging\");\n"
           "P.setMouseCallback(function(e) { if (e.drag) seen.push([e.mouseDownX, e.mouseDownY, e.dragX, e.dragY, e.insideDrag, e.isDragOnly]); });");

    auto* w = widget ("P");
    ASSERT_NE (w, nullptr);
    // The last case depends on this width: its final position is in column 99, the last one of a
    // panel 100 wide.
    ASSERT_EQ (w->getWidth(), 100);

    struct Case { const char* what; juce::Point<float> press, to; const char* expected; };

    // Traced: a press at 10.4 gives 10, and the way to 12.2 is 1.8, which gives 2. A move of 0.3
    // and 0.4 rounds to 0, 0 and is not drag-only. From 10.6 to 11.4 it is 0.8, so 1. Position
    // 99.6 is cut to 99 and lies inside; rounded it would be 100 and outside.
    const Case cases[] = {
        { "a press and a drag between pixels",  { 10.4f, 5.0f }, { 12.2f, 5.3f }, "[10, 5, 2, 0, 1, true]" },
        { "a move of less than half a pixel",   { 10.0f, 5.0f }, { 10.3f, 5.4f }, "[10, 5, 0, 0, 1, false]" },
        { "a distance that rounds to a pixel",  { 10.6f, 5.0f }, { 11.4f, 5.0f }, "[11, 5, 1, 0, 1, true]" },
        { "the last column is inside",          { 90.0f, 5.0f }, { 99.6f, 5.0f }, "[90, 5, 10, 0, 1, true]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Emptied for each case, because the wait below looks for exactly one entry. The script
        // itself keeps only events with "drag" set, so the press and the release add nothing.
        ASSERT_TRUE (run ("seen = [];").wasOk());
        w->mouseDown (mouseEventAt (*w, c.press, juce::ModifierKeys::leftButtonModifier, c.press));
        w->mouseDrag (mouseEventAt (*w, c.to, juce::ModifierKeys::leftButtonModifier, c.press));
        w->mouseUp (mouseEventAt (*w, c.to, {}, c.press));

        ASSERT_TRUE (runMessageLoopUntil ("the drag to reach the script", [&] { return (int) get ("seen.length") == 1; }));
        // Written as JSON on one line, the six values are compared at once, and their types too:
        // insideDrag is the number 1, isDragOnly a boolean.
        EXPECT_EQ (juce::JSON::toString (get ("seen[0]"), true), juce::String (c.expected));
    }
}

TEST_F (PanelWrapperTest, TheCommandKeyIsTheScriptsCmdDown)
{
    build ("var seen = [];\nconst var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"allowCallbacks\", \"Clicks Only\");\n"
           "P.setMouseCallback(function(e) { if (e.clicked) seen.push([e.cmdDown, e.shiftDown]); });");

    auto* w = widget ("P");
    ASSERT_NE (w, nullptr);

    PeerMouse mouse (*shown);
    ASSERT_TRUE (runMessageLoopUntil ("the window", [&] { return mouse.isReady(); }));

    // JUCE takes the keys of a mouse event from the keyboard's state, which the test holds.
    const auto keysBefore = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
    // Each of the three events goes out while the key state is held: the move to the place, the
    // press that the script records, and the release.
    mouse.send (*w, { 10, 10 }, {});
    mouse.send (*w, { 10, 10 }, juce::ModifierKeys::leftButtonModifier);
    mouse.send (*w, { 10, 10 }, {});
    // The key state is global to the process. It is put back before the next assertion, which
    // could otherwise leave the test with the key still held for all later tests.
    juce::ModifierKeys::currentModifiers = keysBefore;

    ASSERT_TRUE (runMessageLoopUntil ("the click to reach the script", [&] { return (int) get ("seen.length") == 1; }));
    // JUCE's commandModifier is the Command key on macOS and Ctrl on other platforms, so the same
    // check holds on each of them.
    EXPECT_TRUE ((bool) get ("seen[0][0]")) << "the platform's command key is cmd";
    // A key that is not held stays false, so cmdDown is not just a sign that some key was down.
    EXPECT_FALSE ((bool) get ("seen[0][1]"));
}

// Presses two panels and holds the mouse still. P keeps the default, which is on; Q has it
// switched off. The hold is fired by hand, so the test neither waits nor depends on the length of
// the hold time.
TEST_F (PanelWrapperTest, APressHeldStillIsARightClickOnlyWhileHoldIsRightClickIsOn)
{
    build ("const var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"allowCallbacks\", \"Clicks Only\");\n"
           "const var Q = Content.addPanel(\"Q\", 0, 60);\nQ.set(\"allowCallbacks\", \"Clicks Only\");\n"
           "Q.set(\"holdIsRightClick\", false);");

    PeerMouse mouse (*shown);
    ASSERT_TRUE (runMessageLoopUntil ("the window", [&] { return mouse.isReady(); }));

    struct HoldCase { const char* name; bool holds; };
    const HoldCase cases[] = { { "P", true }, { "Q", false } };

    for (const auto& c : cases)
    {
        auto* w = widget (c.name);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->isHoldRightClick(), c.holds) << c.name;

        RecordedMouseEvents recorded;
        w->addMouseCallbackListener (&recorded);

        mouse.send (*w, { 10, 10 }, {});
        mouse.send (*w, { 10, 10 }, juce::ModifierKeys::leftButtonModifier);
        // The press itself starts the timer, and only on the panel that holds; without a timer no
        // right click can follow.
        EXPECT_EQ (w->isTouchTimerRunning(), c.holds) << c.name;

        // The hold time passes with the button still down: a running timer fires.
        if (w->isTouchTimerRunning())
            w->fireTouchTimer();
        mouse.send (*w, { 10, 10 }, {});
        w->removeCallbackListener (&recorded);

        // On P the left press counts as one click and the hold adds a second event that is
        // "clicked" and "rightClick" at once, hence 2 and 1. Q reports the press alone, hence 1
        // and 0.
        EXPECT_EQ (recorded.count ("clicked"), c.holds ? 2 : 1) << c.name;
        EXPECT_EQ (recorded.count ("rightClick"), c.holds ? 1 : 0) << c.name;
    }

    // Switched on later, the widget holds again.
    ASSERT_TRUE (run ("Q.set(\"holdIsRightClick\", true);").wasOk());
    // Unlike "allowDragging", this property is taken by the widget that is already shown.
    deliverPropertyChanges();
    auto* q = widget ("Q");
    ASSERT_NE (q, nullptr);
    EXPECT_TRUE (q->isHoldRightClick());
}

// Follows one child panel through its life: shown in place, painted by its own routine, moved by
// the script, clicked, and removed while another child stays.
TEST_F (PanelWrapperTest, ChildPanelsShowInsideTheParentsWidgetAndComeAndGoWithTheScript)
{
    build ("var clicks = 0;\nconst var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 200);\nP.set(\"height\", 100);\n"
           "P.setPaintRoutine(function(g) { g.fillAll(0xFF000000); });\n"
           "const var C = P.addChildPanel();\nC.set(\"x\", 20);\nC.set(\"y\", 10);\nC.set(\"width\", 40);\nC.set(\"height\", 30);\n"
           "C.set(\"allowCallbacks\", \"Clicks Only\");\nC.set(\"borderSize\", 0);\n"
           "C.setPaintRoutine(function(g) { g.fillAll(0xFFFF0000); });\n"
           "C.setMouseCallback(function(e) { if (e.clicked) clicks++; });");

    auto* wrapper = wrapperOf<PanelWrapper> ("P");
    ASSERT_NE (wrapper, nullptr);
    ASSERT_EQ (wrapper->getChildWidgets().size(), 1);

    auto* childWidget = wrapper->getChildWidgets().getUnchecked (0);
    auto* child = childWidget->getPanel();
    ASSERT_NE (child, nullptr);
    auto* parentWidget = widget ("P");
    ASSERT_NE (parentWidget, nullptr);
    // The child's widget sits inside the parent's, so its bounds are relative to the panel and not
    // to the interface.
    EXPECT_EQ (childWidget->getParentComponent(), parentWidget);
    EXPECT_EQ (childWidget->getBounds(), juce::Rectangle<int> (20, 10, 40, 30));
    EXPECT_EQ (childWidget->getCallbackLevel(), (int) MouseCallbackComponent::ClicksOnly);

    // The parent's widget replays both routines: the child's red inside the parent's black.
    ASSERT_TRUE (runMessageLoopUntil ("both routines to paint", [&]
    {
        // Each panel counts its own routine. Both have to have run, or the picture could lack the
        // red or the black.
        return panel ("P")->getNumPaintRoutineCalls() > 0 && child->getNumPaintRoutineCalls() > 0;
    }));
    dispatchPendingMessages();

    const auto image = parentWidget->createComponentSnapshot ({ 0, 0, 200, 100 }, true, 1.0f);
    // The child covers x 20 to 60 and y 10 to 40, so (40, 25) is its centre. The other point,
    // (150, 60), is well outside it and shows the parent.
    EXPECT_EQ (image.getPixelAt (40, 25).getARGB(), 0xFFFF0000) << "inside the child";
    EXPECT_EQ (image.getPixelAt (150, 60).getARGB(), 0xFF000000) << "outside the child";

    // A property set later moves the widget; a click reaches the child's callback.
    ASSERT_TRUE (run ("C.set(\"x\", 100);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child to move", [&] { return childWidget->getX() == 100; }));

    // The var made from this pointer two lines below takes ownership. The event goes straight to
    // the widget's callback, so only the way from there to the script is tested.
    auto* event = new juce::DynamicObject();
    event->setProperty ("clicked", true);
    childWidget->mouseCallback (juce::var (event));
    ASSERT_TRUE (runMessageLoopUntil ("the child's mouse callback", [&] { return (int) get ("clicks") == 1; }));

    // A child made after the interface gets a widget; one that leaves its parent loses it.
    ASSERT_TRUE (run ("var D = P.addChildPanel();").wasOk());
    // The interface exists already, so the wrapper has to hear of the new child and make a widget
    // for it.
    ASSERT_TRUE (runMessageLoopUntil ("the new child's widget", [&] { return wrapper->getChildWidgets().size() == 2; }));

    // From here on childWidget must not be used, since its panel has left the parent. The pointer
    // child is only compared below.
    ASSERT_TRUE (run ("C.removeFromParent();").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the removed child's widget to go", [&] { return wrapper->getChildWidgets().size() == 1; }));
    EXPECT_NE (wrapper->getChildWidgets().getUnchecked (0)->getPanel(), child);
}

// Goes from the routine to an animation and back, and reads the corner pixel (5, 5) each time:
// white by the routine, empty under the animation, white again.
TEST_F (PanelWrapperTest, AnAnimationHidesTheRoutineAndShowsTheFrameTheScriptSets)
{
    // The animation in the text form that scripts pass (no quotes to escape).
    const auto json = getSourceTree().getChildFile ("tests/scripting/graphics/lottie/shapes.json").loadFileAsString();
    const auto text = RLottieAnimation::compressLottieJson (json);

    build ("const var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 120);\nP.set(\"height\", 80);\n"
           "P.setPaintRoutine(function(g) { g.fillAll(0xFFFFFFFF); });");

    auto* w = widget ("P");
    ASSERT_NE (w, nullptr);
    waitForFirstPaint ("P");
    // Shows that the routine fills the corner before the animation comes; without this check, the
    // empty corner below would prove nothing.
    EXPECT_EQ (w->createComponentSnapshot ({ 120, 80 }, true, 1.0f).getPixelAt (5, 5).getARGB(), 0xFFFFFFFFu);

    ASSERT_TRUE (run ("P.setAnimation(\"" + text + "\");").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the widget to show the animation", [&] { return w->getAnimation() != nullptr; }));
    // The widget and the panel share one animation object, so a frame that the script sets on the
    // panel is the frame the widget draws.
    EXPECT_EQ (w->getAnimation(), panel ("P")->getAnimation().get());

    // The first frame: the ball at the lower left, the square's orange in the middle, and
    // nothing of the routine's white around them.
    auto image = w->createComponentSnapshot ({ 120, 80 }, true, 1.0f);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0) << "the routine's fill is hidden";
    EXPECT_GT (image.getPixelAt (20, 60).getBlue(), 200) << "the ball at its start";
    EXPECT_GT (image.getPixelAt (60, 40).getRed(), 200) << "the square";
    EXPECT_TRUE (w->prepareOpaquelyPaintedArea().isEmpty()) << "parents paint below an animation";
    w->dropPreparedSnapshot();

    // The last frame: the ball has moved to the upper right.
    ASSERT_TRUE (run ("P.setAnimationFrame(59);").wasOk());
    // The new frame reaches the widget later, so each pass of the wait paints the widget again
    // until the ball appears at its new place. The picture of the last pass is kept for the check
    // that follows.
    ASSERT_TRUE (runMessageLoopUntil ("the last frame", [&]
    {
        image = w->createComponentSnapshot ({ 120, 80 }, true, 1.0f);
        return image.getPixelAt (99, 21).getBlue() > 200;
    }));
    // Together with the wait this shows a move: the ball is at the new place and no longer at the
    // old one, so the frames are not drawn over each other.
    EXPECT_LT (image.getPixelAt (20, 60).getBlue(), 100) << "the ball has left its start";

    // Without the animation the routine shows again.
    ASSERT_TRUE (run ("P.setAnimation(\"\");").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the animation to go", [&] { return w->getAnimation() == nullptr; }));
    EXPECT_EQ (w->createComponentSnapshot ({ 120, 80 }, true, 1.0f).getPixelAt (5, 5).getARGB(), 0xFFFFFFFFu);
}

// Sets the animation while the panel is 120 by 80 and only then doubles the size. Set in the other
// order, the frame would be made at the right size at once and the test would show nothing.
TEST_F (PanelWrapperTest, AnAnimationFollowsThePanelsSizeWhenTheScriptResizesIt)
{
    // The frame image is made for a logical size. A panel that a script makes larger after its
    // animation was set must show the whole animation at the new size, not the old frame in
    // its upper left corner.
    const auto json = getSourceTree().getChildFile ("tests/scripting/graphics/lottie/shapes.json").loadFileAsString();
    const auto text = RLottieAnimation::compressLottieJson (json);

    build ("const var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 120);\nP.set(\"height\", 80);\n");

    auto* w = widget ("P");
    ASSERT_NE (w, nullptr);

    ASSERT_TRUE (run ("P.setAnimation(\"" + text + "\");").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the widget to show the animation", [&] { return w->getAnimation() != nullptr; }));

    ASSERT_TRUE (run ("P.set(\"width\", 240);\nP.set(\"height\", 160);").wasOk());
    deliverPropertyChanges();
    // Checked first, so that a wrong picture below can't come from a resize that never arrived.
    ASSERT_EQ (w->getBounds(), juce::Rectangle<int> (0, 0, 240, 160));

    // The first frame at twice the size: the ball at the lower left, the square in the middle.
    const auto image = w->createComponentSnapshot ({ 240, 160 }, true, 1.0f);
    // Twice the points of the smaller panel in the test before: (20, 60) becomes (40, 120) for the
    // ball and (60, 40) becomes (120, 80) for the square.
    EXPECT_GT (image.getPixelAt (40, 120).getBlue(), 200) << "the ball, scaled with the panel";
    EXPECT_GT (image.getPixelAt (120, 80).getRed(), 200) << "the square, in the middle of the larger panel";
    // Here the ball was at the old size. An old frame left in the corner would still be blue at
    // this point.
    EXPECT_EQ (image.getPixelAt (20, 60).getAlpha(), 0) << "nothing left where the smaller frame had its ball";
}

// Puts all the cases into one picture: a parent with a routine, a child with a routine (A), and a
// child that paints its own gradient (B). The colours of P and A are set but must not show.
TEST_F (PanelWrapperTest, APanelWithARoutineAndTwoChildPanelsLooksAsBefore)
{
    build ("const var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 160);\nP.set(\"height\", 90);\n"
           "P.set(\"itemColour\", 0xFF203040);\nP.set(\"itemColour2\", 0xFF607080);\nP.set(\"textColour\", 0xFFE0E0E0);\n"
           "P.setPaintRoutine(function(g) { g.setColour(0xFFFFFFFF); g.drawLine(10, 150, 80, 80, 2); });\n"
           "const var A = P.addChildPanel();\nA.set(\"x\", 10);\nA.set(\"y\", 10);\nA.set(\"width\", 60);\nA.set(\"height\", 60);\n"
           "A.set(\"itemColour\", 0xFF802020);\nA.set(\"itemColour2\", 0xFF802020);\n"
           "A.setPaintRoutine(function(g) { g.setColour(0xFFF0C040); g.fillEllipse([10, 10, 40, 40]); });\n"
           "const var B = P.addChildPanel();\nB.set(\"x\", 90);\nB.set(\"y\", 20);\nB.set(\"width\", 60);\nB.set(\"height\", 40);\n"
           "B.set(\"borderRadius\", 0);\nB.set(\"itemColour\", 0xFF206020);\nB.set(\"itemColour2\", 0xFF40C040);");

    auto* wrapper = wrapperOf<PanelWrapper> ("P");
    auto* w = widget ("P");
    ASSERT_TRUE (wrapper != nullptr && w != nullptr);
    ASSERT_EQ (wrapper->getChildWidgets().size(), 2);

    auto* a = wrapper->getChildWidgets().getUnchecked (0)->getPanel();
    ASSERT_NE (a, nullptr);
    // B has no routine and so no calls to count; waiting for it here would never end well.
    ASSERT_TRUE (runMessageLoopUntil ("the routines to paint", [&]
    {
        return panel ("P")->getNumPaintRoutineCalls() > 0 && a->getNumPaintRoutineCalls() > 0;
    }));
    dispatchPendingMessages();

    EXPECT_MATCHES_REFERENCE_IMAGES (*w, "panel-with-children");
}

// Back is white up to x 100 and black beyond. Glass spans x 50 to 150 and y 10 to 50, so the hard
// edge runs through its middle, with unblurred rows above and below to compare with. Glass draws
// nothing itself: what shows is the blurred content of Back.
TEST_F (PanelWrapperTest, ALayerThatDrawsOnTheParentBlursWhatLiesBelowThePanel)
{
    build ("const var Back = Content.addPanel(\"Back\", 0, 0);\nBack.set(\"width\", 200);\nBack.set(\"height\", 60);\n"
           "Back.setPaintRoutine(function(g) { g.fillAll(0xFF000000); g.setColour(0xFFFFFFFF); g.fillRect([0, 0, 100, 60]); });\n"
           "const var Glass = Content.addPanel(\"Glass\", 50, 10);\nGlass.set(\"width\", 100);\nGlass.set(\"height\", 40);\n"
           "Glass.setPaintRoutine(function(g) { g.beginLayer(true); g.gaussianBlur(12); g.endLayer(); });\n");

    ASSERT_TRUE (runMessageLoopUntil ("the routines to paint", [&]
    {
        return panel ("Back")->getNumPaintRoutineCalls() > 0 && panel ("Glass")->getNumPaintRoutineCalls() > 0;
    }));
    dispatchPendingMessages();

    expectTheEdgeIsBlurredOnlyBehindTheGlass (paintIntoImage (*shown));

    // Cuts the interface down to the size of Back, so the reference image holds the two panels and
    // no empty area.
    shown->setSize (200, 60);
    EXPECT_MATCHES_REFERENCE_IMAGES (*shown, "panel-layer-on-parent");
}

TEST_F (PanelWrapperTest, AStandardCursorNameAndADrawnCursorBecomeMouseCursors)
{
    ScriptPanel::MouseCursorInfo info;
    // The path is still empty here, and so the number alone decides on the cursor.
    info.defaultCursorType = 7;
    EXPECT_EQ (PanelWrapper::createMouseCursor (info), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    info.path.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    // The number is still set to the pointing hand, so this also shows which one wins: a path that
    // is not empty goes before a standard cursor.
    EXPECT_NE (PanelWrapper::createMouseCursor (info), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

// A path cursor is a 30 × 30 image of the path, fitted with its proportions and filled with
// the script's colour; the hot spot is the hit point's share of 30 pixels, rounded.
TEST_F (PanelWrapperTest, ADrawnCursorIsThirtyPixelsSquareWithItsHotSpotAtTheHitPoint)
{
    build ("const var P = Content.addPanel(\"P\", 0, 0);\n"
           "const var path = Content.createPath();\n"
           "path.startNewSubPath(0, 0); path.lineTo(2, 0); path.lineTo(2, 1); path.lineTo(0, 1); path.closeSubPath();\n");

    struct Case { const char* hitPoint; juce::Point<int> hotSpot; };
    // The hot spots by the rule above: 0.5 * 30 = 15 and 0.25 * 30 = 7.5, rounded to 8; 0.1 * 30 =
    // 3 and 0.9 * 30 = 27; the corner stays 0, 0.
    const Case cases[] = { { "[0.5, 0.25]", { 15, 8 } }, { "[0.1, 0.9]", { 3, 27 } }, { "[0, 0]", { 0, 0 } } };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (juce::String ("P.setMouseCursor(path, 0xFF00FF00, ") + c.hitPoint + ");").wasOk()) << c.hitPoint;

        // Reads the cursor from the panel and not from its widget, so the script's setting is
        // there at once and nothing has to be waited for.
        const auto drawn = PanelWrapper::drawCursor (panel ("P")->getMouseCursorInfo());
        EXPECT_EQ (drawn.image.getWidth(), 30) << c.hitPoint;
        EXPECT_EQ (drawn.image.getHeight(), 30) << c.hitPoint;
        EXPECT_EQ (drawn.hotSpot, c.hotSpot) << c.hitPoint;

        // Twice as wide as high: the fill covers the full width and the middle 15 rows.
        EXPECT_EQ (drawn.image.getPixelAt (1, 15).getARGB(), 0xff00ff00u) << c.hitPoint;
        EXPECT_EQ (drawn.image.getPixelAt (28, 15).getARGB(), 0xff00ff00u) << c.hitPoint;
        EXPECT_EQ (drawn.image.getPixelAt (15, 4).getAlpha(), 0) << c.hitPoint;
        EXPECT_EQ (drawn.image.getPixelAt (15, 26).getAlpha(), 0) << c.hitPoint;
    }
}

} // namespace kobu::test

namespace kobu::test
{

// Builds a menu with a header, a separator and two entries under "More", then reports a choice of
// every item. The text that reaches the script has to be that of the item with the chosen number.
TEST_F (PanelWrapperTest, AChosenMenuItemReachesTheScriptWithItsOwnText)
{
    // Headers and separators take no number, and a sub-menu gathers the items of its path in
    // one place: the number of a chosen item is then not its place in the list.
    build ("var chosen = [];\nconst var P = Content.addPanel(\"P\", 0, 0);\n"
           "P.set(\"allowCallbacks\", \"Context Menu\");\n"
           "P.set(\"popupMenuItems\", \"**Fruits**\\nApple\\n___\\nPear\\nMore::Fig\\nPlum\\nMore::Kiwi\");\n"
           "P.setMouseCallback(function(event) { chosen.push(event.result + \"=\" + event.itemText); });");

    auto* w = widget ("P");
    ASSERT_NE (w, nullptr);

    // Every item of the menu is chosen once, as the menu reports a choice, then the menu is
    // dismissed.
    const auto menu = w->createItemMenu();

    // Goes through sub-menus too. Only entries with a number above 0 can be chosen, so headers,
    // separators and the entry that holds the sub-menu are passed over.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (const auto id = it.getItem().itemID; id > 0)
            w->sendMenuResult (id, false);

    // 0 is the result of a menu closed without a choice. The script hears of that as well, with an
    // empty text, which is the "0=" at the end of the expected list.
    w->sendMenuResult (0, false);
    // The calls run on the script thread; read earlier, the array could lack the last of them.
    waitForScriptThread();

    juce::StringArray reported;

    for (const auto& v : *get ("chosen").getArray())
        reported.add (v.toString());

    // A sub-menu item reports its whole entry, path included.
    EXPECT_EQ (reported.joinIntoString ("; "), "1=Apple; 2=Pear; 3=More::Fig; 4=More::Kiwi; 5=Plum; 0=");
}

// Follows the one veil of the interface through two popups: shown by the first, taken over by the
// second, closed by a click, and closed by the script. After each step the widgets, the veil and
// the script have to agree.
TEST_F (PanelWrapperTest, AModalPopupPanelShowsAboveTheVeilUntilAClickOnTheVeilClosesIt)
{
    build ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
           "const var First = Content.addPanel(\"First\", 100, 100);\n"
           "const var Second = Content.addPanel(\"Second\", 300, 100);\n"
           "for (p in [First, Second])\n"
           "{\n"
           "    p.set(\"width\", 150); p.set(\"height\", 100);\n"
           "    p.set(\"isPopupPanel\", true);\n"
           "    p.setIsModalPopup(true);\n"
           "}\n");

    auto& overlay = shown->getPopupOverlay();
    auto* first = widget ("First");
    auto* second = widget ("Second");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // Both are popup panels, which start hidden, so their showing below is the work of
    // showAsPopup().
    EXPECT_FALSE (first->isVisible());
    EXPECT_FALSE (overlay.isVisible());

    ASSERT_TRUE (run ("First.showAsPopup(true);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the popup to show over the veil", [&] { return overlay.isVisible() && first->isVisible(); }));
    EXPECT_EQ (overlay.getPopupComponent(), first);
    // A higher index among the children is further in front, so the popup lies above the veil and
    // can be used, while the rest of the interface lies below it.
    EXPECT_GT (shown->getIndexOfChildComponent (first), shown->getIndexOfChildComponent (&overlay));

    // The second popup takes the veil over and closes the first as a popup.
    ASSERT_TRUE (run ("Second.showAsPopup(true);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the second popup to show", [&] { return overlay.getPopupComponent() == second && second->isVisible(); }));
    // The script's own view is waited for and not only the widget's, since a panel that was merely
    // hidden would still count as an open popup for the script.
    ASSERT_TRUE (runMessageLoopUntil ("the first popup to close", [&] { return ! (bool) eval ("First.isVisibleAsPopup()"); }));
    EXPECT_FALSE (first->isVisible());
    EXPECT_TRUE (overlay.isVisible());

    // A click on the veil closes the popup; its script hears it.
    overlay.mouseDown (mouseEventOn (overlay, { 5.0f, 5.0f }));
    // The veil and the widget go within the click, so there is no wait here. The script learns of
    // it later, which is why the next check does wait.
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (second->isVisible());
    ASSERT_TRUE (runMessageLoopUntil ("the script to know", [&] { return ! (bool) eval ("Second.isVisibleAsPopup()"); }));
    // Messages still on their way could show the popup again; once they are delivered, the panel
    // has to be hidden still.
    dispatchPendingMessages();
    EXPECT_FALSE (second->isVisible()) << "it stays closed";

    // Closed by its script, it takes the veil away.
    ASSERT_TRUE (run ("First.showAsPopup(true);").wasOk());
    // The first panel was closed by the second one, not by its script. That it opens again shows
    // that it was left in a usable state.
    ASSERT_TRUE (runMessageLoopUntil ("the popup to show again", [&] { return overlay.isVisible() && first->isVisible(); }));
    ASSERT_TRUE (run ("First.closeAsPopup();").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the veil to go", [&] { return ! overlay.isVisible() && ! first->isVisible(); }));
}

// Clicks four panels that differ in one thing each: P has popup data and takes clicks, Quiet has
// the data but takes no clicks, Plain takes clicks but has no data, and Half has a size with
// fractions.
TEST_F (PanelWrapperTest, APanelWithPopupDataOpensItsLayoutOnAClickAndClosesItOnTheNext)
{
    build ("const var P = Content.addPanel(\"P\", 0, 0);\n"
           "P.set(\"allowCallbacks\", \"Clicks Only\");\n"
           "P.setPopupData({\"Type\": \"Spacer\"}, [10, 20, 300, 200]);\n"
           "const var Quiet = Content.addPanel(\"Quiet\", 0, 60);\n"
           "Quiet.setPopupData({\"Type\": \"Spacer\"}, [0, 0, 100, 100]);\n"
           "const var Plain = Content.addPanel(\"Plain\", 0, 120);\n"
           "Plain.set(\"allowCallbacks\", \"Clicks Only\");\n"
           "const var Half = Content.addPanel(\"Half\", 0, 180);\n"
           "Half.set(\"allowCallbacks\", \"Clicks Only\");\n"
           "Half.setPopupData({\"Type\": \"Spacer\"}, [0, 0, 120.6, 80.4]);");

    // A popup is shown by the floating tile above the widget, so the interface is placed inside a
    // root tile for this test.
    FloatingTile root (&mc);
    root.setSize (600, 400);
    root.addAndMakeVisible (*shown);

    auto* p = widget ("P");
    auto* quiet = widget ("Quiet");
    auto* plain = widget ("Plain");
    auto* half = widget ("Half");
    ASSERT_TRUE (p != nullptr && quiet != nullptr && plain != nullptr && half != nullptr);

    // The press and the release are at the same point, so no drag comes between them.
    const auto click = [] (BorderPanel& w)
    {
        w.mouseDown (mouseEventOn (w, { 5.0f, 5.0f }));
        w.mouseUp (mouseEventOn (w, { 5.0f, 5.0f }));
    };

    click (*plain);
    EXPECT_EQ (root.getCurrentPopup(), nullptr) << "a panel without popup data opens none";

    click (*quiet);
    EXPECT_EQ (root.getCurrentPopup(), nullptr) << "a panel that takes no mouse events opens none";

    // A size given with fractions opens at the nearest whole pixels.
    click (*half);
    ASSERT_NE (root.getCurrentPopup(), nullptr);
    ASSERT_NE (root.getCurrentPopup()->getContent(), nullptr);
    // 120.6 is rounded up to 121 and 80.4 down to 80.
    EXPECT_EQ (root.getCurrentPopup()->getContent()->getWidth(), 121);
    EXPECT_EQ (root.getCurrentPopup()->getContent()->getHeight(), 80);
    // Closes the popup of Half, so that the one found after the click on P can only be that of P.
    click (*half);
    EXPECT_EQ (root.getCurrentPopup(), nullptr);

    click (*p);
    auto* popup = root.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getAttachedComponent(), p);
    ASSERT_NE (popup->getContent(), nullptr);
    EXPECT_EQ (popup->getContent()->getWidth(), 300);
    EXPECT_EQ (popup->getContent()->getHeight(), 200);
    // The widget needs to know its own popup, or the next click could not tell whether to close it
    // or to open another.
    EXPECT_EQ (p->getOpenPopup(), popup) << "the widget keeps the popup it opened";

    click (*p);
    EXPECT_EQ (root.getCurrentPopup(), nullptr) << "the next click closes it";

    click (*p);
    EXPECT_NE (root.getCurrentPopup(), nullptr) << "and the one after opens it again";

    // The last click left a popup open that is attached to a widget. No component means that the
    // popup closes, and this happens while the widget and the tile both still exist.
    root.showComponentInPopup (nullptr, p, {});
    // The tile is a local object, but the interface belongs to the fixture and lives on, so it is
    // taken out before the tile goes.
    root.removeChildComponent (shown.get());
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (PanelWrapperTest, AChildPanelsWidgetTakesTheSettingsOfAPanelsWidget)
{
    // A child panel is a panel like any other: its menu, tooltip, dropped files, opacity,
    // range, cursor, animation and dragging work inside the parent's widget as they do on a top-level one.
    build ("const var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 200);\nP.set(\"height\", 100);\n"
           "const var C = P.addChildPanel();\nC.set(\"x\", 10); C.set(\"y\", 10); C.set(\"width\", 40); C.set(\"height\", 30);\n"
           "C.set(\"allowCallbacks\", \"Clicks Only\");\n"
           "C.set(\"popupMenuItems\", \"One\\n\\n   \\nTwo\"); C.set(\"popupOnRightClick\", false); C.set(\"selectedPopupIndex\", 1);\n"
           "C.set(\"tooltip\", \"A child\"); C.set(\"opaque\", true); C.set(\"holdIsRightClick\", false);\n"
           "C.set(\"min\", 2); C.set(\"max\", 8); C.set(\"stepSize\", 2);\n"
           "C.set(\"allowDragging\", 1);\n"
           "C.setFileDropCallback(\"All Callbacks\", \"*.wav\", function(f) {});\n"
           "C.setMouseCursor(\"PointingHandCursor\", 0, [0, 0]);\n");

    auto* wrapper = wrapperOf<PanelWrapper> ("P");
    ASSERT_NE (wrapper, nullptr);
    ASSERT_EQ (wrapper->getChildWidgets().size(), 1);
    auto* w = wrapper->getChildWidgets().getUnchecked (0);

    // The text has an empty line and one of three spaces between its two entries; both are
    // dropped, so they can't shift the numbers of the items.
    EXPECT_EQ (w->getMenuEntries().joinIntoString ("|"), "One|Two") << "blank lines are no items";
    EXPECT_FALSE (w->isMenuOnRightClick());
    EXPECT_EQ (w->getTooltip(), "A child");
    EXPECT_TRUE (w->isOpaque());
    EXPECT_FALSE (w->isHoldRightClick());
    EXPECT_EQ (w->getRange().start, 2.0);
    EXPECT_EQ (w->getRange().end, 8.0);
    EXPECT_EQ (w->getRange().interval, 2.0);

    struct DropCase { juce::StringArray files; bool interested; };
    const DropCase drops[] = { { { "/tmp/a.WAV" }, true }, { { "/tmp/a.wav", "/tmp/b.txt" }, false } };

    for (const auto& d : drops)
        EXPECT_EQ (w->isInterestedInFileDrag (d.files), d.interested) << d.files.joinIntoString (",");

    // The cursor reaches the widget by a message, unlike the settings checked above, which it has
    // from the moment it is made.
    ASSERT_TRUE (runMessageLoopUntil ("the child's cursor", [&]
    {
        return w->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor);
    }));

    // A later change reaches the widget; an equal minimum and maximum leave the range.
    ASSERT_TRUE (run ("C.set(\"popupMenuItems\", \"Three\"); C.set(\"tooltip\", \"Moved\"); C.set(\"max\", 2);").wasOk());
    // The three changes are made in one run of the script; the new tooltip is the sign that they
    // are being delivered.
    ASSERT_TRUE (runMessageLoopUntil ("the child's new settings", [&] { return w->getTooltip() == "Moved"; }));
    EXPECT_EQ (w->getMenuEntries().joinIntoString ("|"), "Three");
    // The new maximum of 2 equals the minimum, which would leave no range at all, so the widget
    // keeps its range of 2 to 8.
    EXPECT_EQ (w->getRange().end, 8.0);

    // An animation of the child shows in its widget, and goes with it.
    const auto json = getSourceTree().getChildFile ("tests/scripting/graphics/lottie/shapes.json").loadFileAsString();
    ASSERT_TRUE (run ("C.setAnimation(\"" + RLottieAnimation::compressLottieJson (json) + "\");").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child to show the animation", [&] { return w->getAnimation() != nullptr; }));
    EXPECT_EQ (w->getAnimation(), w->getPanel()->getAnimation().get());
    ASSERT_TRUE (run ("C.setAnimation(\"\");").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child's animation to go", [&] { return w->getAnimation() == nullptr; }));

    // A routine taken away leaves the child's own colours, as on a top-level panel.
    ASSERT_TRUE (run ("C.setPaintRoutine(function(g) { g.fillAll(0xFFFF0000); });").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child to draw its routine", [&] { return w->isUsingPaintRoutine(); }));
    ASSERT_TRUE (run ("C.setPaintRoutine(undefined);").wasOk());
    // The flag has to turn true first and then false again; without the first wait, a routine that
    // never reached the widget would pass this one.
    ASSERT_TRUE (runMessageLoopUntil ("the child to leave its routine", [&] { return ! w->isUsingPaintRoutine(); }));

    // A drag writes the position back to the child, "x" before "y".
    juce::Rectangle<int> dragged (60, 50, 40, 30);
    // Asks the constrainer directly, as a drag does for each new position. The four flags are
    // false because no edge is being stretched: the widget is only moved.
    w->getConstrainer().checkBounds (dragged, {}, {}, false, false, false, false);
    EXPECT_EQ ((int) dynamic_cast<ScriptPanel*> (w->getPanel())->getPropertyValue ("x"), 60);
    EXPECT_EQ ((int) dynamic_cast<ScriptPanel*> (w->getPanel())->getPropertyValue ("y"), 50);
}

TEST_F (PanelWrapperTest, AChildPanelFollowsItsZLevelAndFadesIn)
{
    // D is added after C with the same size and place, so at first D lies in front of C. The check
    // of the two indexes below makes sure of that start.
    build (parentWithChild ("const var D = P.addChildPanel();\nD.set(\"width\", 80); D.set(\"height\", 60);\n"));

    auto* wrapper = wrapperOf<PanelWrapper> ("P");
    ASSERT_NE (wrapper, nullptr);
    ASSERT_EQ (wrapper->getChildWidgets().size(), 2);
    auto* c = wrapper->getChildWidgets().getUnchecked (0);
    auto* d = wrapper->getChildWidgets().getUnchecked (1);
    auto* parent = widget ("P");
    ASSERT_LT (parent->getIndexOfChildComponent (c), parent->getIndexOfChildComponent (d));

    ASSERT_TRUE (run ("C.setZLevel(\"Front\");").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("C to come before D", [&]
    {
        return parent->getIndexOfChildComponent (c) > parent->getIndexOfChildComponent (d);
    }));

    ASSERT_TRUE (run ("C.setZLevel(\"Back\");").wasOk());
    // Index 0 is the furthest back of all the children, so this asks for more than C being behind
    // D again.
    ASSERT_TRUE (runMessageLoopUntil ("C to go behind everything", [&] { return parent->getIndexOfChildComponent (c) == 0; }));

    ASSERT_TRUE (run ("D.setZLevel(\"AlwaysOnTop\");").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("D to stay on top", [&] { return d->isAlwaysOnTop(); }));

    // A fade in starts from nothing: the widget shows at once and is see-through until the
    // (long) fade has run. The fade is delivered here as the interface's updater delivers it.
    ASSERT_TRUE (run ("C.set(\"visible\", false);").wasOk());
    // The property changes are delivered within the wait, in each pass, since the wait alone would
    // not pass on the script's "visible".
    ASSERT_TRUE (runMessageLoopUntil ("C to hide", [&] { deliverPropertyChanges(); return ! c->isVisible(); }));
    // Sent synchronously, so the fade has begun when the call returns. It lasts 600000
    // milliseconds, ten minutes, so the widget can't have become opaque by the time its alpha is
    // read.
    c->getPanel()->getFadeBroadcaster().sendMessage (juce::sendNotificationSync, true, 600000);
    EXPECT_TRUE (c->isVisible());
    EXPECT_LT (c->getAlpha(), 1.0f);
    // The animator is shared by the whole desktop and would go on with the fade after this test.
    // False means that the widget is not moved to the end of the fade.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
}

// Shows that being a popup panel works for a child by the script's calls alone, without a mouse or
// a veil.
TEST_F (PanelWrapperTest, AChildPopupPanelShowsWhileItIsShownAsAPopup)
{
    build ("const var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 200);\nP.set(\"height\", 100);\n"
           "const var C = P.addChildPanel();\nC.set(\"width\", 40); C.set(\"height\", 30);\n"
           "C.set(\"isPopupPanel\", true);\n");

    auto* wrapper = wrapperOf<PanelWrapper> ("P");
    ASSERT_NE (wrapper, nullptr);
    ASSERT_EQ (wrapper->getChildWidgets().size(), 1);
    auto* w = wrapper->getChildWidgets().getUnchecked (0);
    EXPECT_FALSE (w->isVisible()) << "a popup panel hides until it is shown";

    ASSERT_TRUE (run ("C.showAsPopup(false);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child popup to show", [&] { return w->isVisible(); }));

    ASSERT_TRUE (run ("C.closeAsPopup();").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child popup to hide", [&] { return ! w->isVisible(); }));
}

// Checks a disabled child in two ways: what the widget says about taking clicks, and what JUCE's
// own search for the target of a click finds.
TEST_F (PanelWrapperTest, ADisabledChildPanelTakesNoClicks)
{
    build ("var clicks = 0;\nconst var P = Content.addPanel(\"P\", 0, 0);\nP.set(\"width\", 200);\nP.set(\"height\", 100);\n"
           "const var C = P.addChildPanel();\nC.set(\"width\", 40); C.set(\"height\", 30);\n"
           "C.set(\"allowCallbacks\", \"Clicks Only\");\n"
           "C.setMouseCallback(function(e) { if (e.clicked) clicks++; });\n");

    auto* wrapper = wrapperOf<PanelWrapper> ("P");
    ASSERT_NE (wrapper, nullptr);
    ASSERT_EQ (wrapper->getChildWidgets().size(), 1);
    auto* w = wrapper->getChildWidgets().getUnchecked (0);
    EXPECT_TRUE (w->isEnabled());

    ASSERT_TRUE (run ("C.set(\"enabled\", false);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child to be disabled", [&] { return ! w->isEnabled(); }));

    // Both start with the value that a test of them would not expect, so a call that left them as
    // they are would not pass.
    bool interceptsSelf = true, interceptsChildren = false;
    w->getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf) << "a click goes to what lies below the disabled child";

    // The hit test that picks a click's target: inside the child's area it finds the parent.
    auto* parent = w->getParentComponent();
    ASSERT_NE (parent, nullptr);
    // The bounds of the child are relative to its parent, as getComponentAt() needs them. The
    // point is kept for the second check, so only the enabled state differs between the two.
    const auto inside = w->getBounds().getCentre();
    EXPECT_NE (parent->getComponentAt (inside), w) << "the disabled child is not the target of a click";

    ASSERT_TRUE (run ("C.set(\"enabled\", true);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child to be enabled again", [&] { return w->isEnabled(); }));
    w->getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_TRUE (interceptsSelf);
    EXPECT_EQ (parent->getComponentAt (inside), w) << "the enabled child takes the click again";
}

} // namespace kobu::test

namespace kobu::test
{

// Closes a child popup in both ways, by its button and by the script, and opens it again in
// between, which works only if the first way left the script and the widget in agreement.
TEST_F (PanelWrapperTest, APopupChildShowsAsAPopupAndItsCloseButtonClosesItForTheScript)
{
    // As a top-level popup panel: hidden until shown as a popup, and the close button closes it
    // as one, so that the script knows.
    build (parentWithChild ("C.set(\"isPopupPanel\", true);\n"));
    auto* w = onlyChildWidget ("P");
    ASSERT_NE (w, nullptr);

    EXPECT_TRUE (w->isPopupPanel());
    EXPECT_FALSE (w->isVisible());

    ASSERT_TRUE (run ("C.showAsPopup(false);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child to show as a popup", [&] { return w->isVisible(); }));

    // Reports a press of the close button without a mouse. The button must not just hide the
    // widget: the script has to learn that the popup is closed, which the next line waits for.
    w->buttonClicked (&w->getCloseButton());
    ASSERT_TRUE (runMessageLoopUntil ("the script to know", [&] { return ! (bool) eval ("C.isVisibleAsPopup()"); }));
    ASSERT_TRUE (runMessageLoopUntil ("the child to hide", [&] { return ! w->isVisible(); }));

    ASSERT_TRUE (run ("C.showAsPopup(false);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child to show again", [&] { return w->isVisible(); }));
    ASSERT_TRUE (run ("C.closeAsPopup();").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ("the child to close by its script", [&] { return ! w->isVisible(); }));
}

// Sends a right click to a child that has "enableMidiLearn" set and counts what the listener gets.
// One event with "rightClick" means that no menu took the click.
TEST_F (PanelWrapperTest, AChildPanelHasNoSlotToLearnAndKeepsItsRightClickForTheScript)
{
    // "enableMidiLearn" on a child would open a learn menu with nothing to learn and swallow
    // the right click: the click reaches the script instead.
    build (parentWithChild ("C.set(\"allowCallbacks\", \"Clicks Only\"); C.set(\"enableMidiLearn\", true);\n"));
    auto* w = onlyChildWidget ("P");
    ASSERT_NE (w, nullptr);

    RecordedMouseEvents recorded;
    w->addMouseCallbackListener (&recorded);
    w->mouseDown (mouseEventOn (*w, { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));
    // Let go with no button held; the release carries no "rightClick" that would be counted a
    // second time.
    w->mouseUp (mouseEventOn (*w, { 5.0f, 5.0f }, {}));
    w->removeCallbackListener (&recorded);

    EXPECT_EQ (recorded.count ("rightClick"), 1);
}

} // namespace kobu::test
