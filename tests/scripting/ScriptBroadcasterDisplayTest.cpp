// The map of a broadcaster in the debugger: its size follows the targets, its switches turn
// targets off, what is typed into its editor becomes a message, and the value displays of
// component items draw their bars; the map of a three-target broadcaster against its
// reference image.

#include "components/ComponentTestHelpers.h"

#include "scripting/api/DebugInformation.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ComponentRefreshItem.h"
#include "scripting/api/broadcaster/ui/BroadcasterItemMap.h"
#include "scripting/api/broadcaster/ui/ComponentValueDisplay.h"
#include "scripting/api/broadcaster/ui/RadioButtonItem.h"
#include "scripting/api/broadcaster/ui/RefreshBlinkItem.h"
#include "scripting/api/broadcaster/ui/ScriptBroadcasterDisplay.h"
#include "support/ComponentImage.h"
#include "support/DebugEntryPopup.h"
#include "support/ReferenceImage.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "update/PresetHandler.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

namespace
{
    /** Keeps the texts of the message boxes instead of showing them. */
    struct MapDisplayDialogs : public PresetHandler::DialogHandler
    {
        // The handler is registered for exactly as long as the object lives, so a test must create
        // it before the action that may open a message box.
        MapDisplayDialogs()             { PresetHandler::addDialogHandler (this); }
        ~MapDisplayDialogs() override   { PresetHandler::removeDialogHandler (this); }

        void showMessage (const juce::String& title, const juce::String& text, int) override { titles.add (title); texts.add (text); }
        // Questions are answered with yes at once and a folder choice with an empty file, so no
        // test waits for a user.
        void askYesNo (const juce::String&, const juce::String&, int, PresetHandler::Answer onAnswer) override { onAnswer (true); }
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder onChosen) override { onChosen ({}); }

        juce::StringArray titles, texts;
    };

    /** The dark background of the debugger behind a map. */
    struct MapDisplayBackground : public juce::Component
    {
        // An opaque fill gives the parts of the map that it does not paint itself a fixed colour,
        // so the picture can be compared pixel by pixel.
        void paint (juce::Graphics& g) override         { g.fillAll (juce::Colour (0xFF262626)); }
    };

    /** The painted pixels of a row of the image between two columns. */
    int countPaintedPixels (const juce::Image& image, int y, int x0, int x1)
    {
        // The column x1 is not included. An alpha of 25 or less out of 255 counts as empty, so
        // faint edges do not widen the result. For a bar that crosses the row, the count is its
        // width in pixels.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int n = 0;

        for (int x = x0; x < x1; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 25)
                ++n;

        return n;
    }
}

// The interface is a button and a knob; the tests create their broadcaster in a later run. They
// call timerCallback() themselves instead of waiting for a timer, so they decide when a view takes
// over a change.
class ScriptBroadcasterDisplayTest : public ContentTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first, because runInit() compiles in the environment it provides.
        ContentTest::SetUp();
        runInit ("var got = [];\n"
                 "const var A = Content.addButton(\"A\", 0, 0);\n"
                 "const var K = Content.addKnob(\"K\", 0, 40);\n");
    }

    // Returns the object that the script's variable holds. The reference must not be used after
    // the script has overwritten that variable or was compiled again.
    ScriptBroadcaster& broadcaster (const juce::String& name)
    {
        if (auto* b = dynamic_cast<ScriptBroadcaster*> (get (name).getObject()))
            return *b;

        throw std::runtime_error ("no broadcaster in " + name.toStdString());
    }

    // The assertion ends this helper and not the test that called it, so the checks that follow a
    // failed run still execute.
    void runOk (const juce::String& code)
    {
        const auto r = run (code);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    }

    /** A broadcaster "bc" of two arguments with a value source and three targets, in the
        order first, knob, third (targets of one priority: each later one goes right behind
        the first, so the knob is added last).
    */
    void makeThreeTargets()
    {
        // The source is attached before the targets are added, so a new target may be called at
        // once with the current value; got is emptied last for that reason. The first target
        // records the second argument, the knob target copies the last argument into K, and the
        // third does nothing.
        runOk ("var bc = Engine.createBroadcaster({\"id\": \"map\", \"args\": [\"component\", \"value\"]});\n"
               "bc.setForceSynchronousExecution(true);\n"
               "bc.attachToComponentValue(A, \"source\");\n"
               "bc.addListener(\"first target\", \"first\", function(c, v) { got.push(v); });\n"
               "bc.addListener({\"some\": 1}, \"third\", function(c, v) {});\n"
               "bc.addComponentValueListener(K, \"knob\", 0);\n"
               "got = [];\n");
    }
};

TEST_F (ScriptBroadcasterDisplayTest, TheMapGrowsByARowPerTargetAtTheNextTick)
{
    makeThreeTargets();
    ScriptBroadcaster::Display display (&broadcaster ("bc"));

    // The height is 60 for the fixed parts plus 28 per row: 60 + 3 * 28 = 144, and with a fourth
    // target 60 + 4 * 28 = 172.
    EXPECT_EQ (display.getWidth(), 400);
    EXPECT_EQ (display.getHeight(), 144);
    ASSERT_EQ (display.rows.size(), 3);
    EXPECT_EQ (display.rows[0]->getText(), "first target");
    // A target whose object is neither a text nor a script object shows it written as JSON.
    EXPECT_EQ (display.rows[2]->getText(), "{\"some\": 1}");
    auto* knob = component ("K");
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (display.rows[1]->getText(), knob->getDisplayName()) << "a script object shows its name";

    runOk ("bc.addListener(\"fourth\", \"fourth\", function(c, v) {});");
    EXPECT_EQ (display.getHeight(), 144) << "not before the tick";
    // The rows are compared with the broadcaster's targets in the tick, so the new target has no
    // row before this call.
    display.timerCallback();
    EXPECT_EQ (display.getHeight(), 172);
    EXPECT_EQ (display.rows.size(), 4);

    // The editor shows the last values, without the brackets.
    runOk ("A.setValue(1);");
    display.timerCallback();
    // The first value is the component and its text is not checked; the end must be the new value
    // 1, with no bracket left anywhere.
    const auto shown = display.valueEditor.getText();
    EXPECT_TRUE (shown.endsWith (", 1") && ! shown.containsAnyOf ("[]")) << shown;

    // A broadcaster that is gone leaves rows that show so, until the next tick.
    runOk ("bc = 0;");
    // Overwriting the variable lets go of the broadcaster while the map is still open. The row
    // looks at its target when it is asked for its text, so it shows the loss before any tick.
    EXPECT_EQ (display.rows[0]->getText(), "Dangling");
    display.timerCallback();
    EXPECT_TRUE (display.rows.isEmpty());
}

TEST_F (ScriptBroadcasterDisplayTest, TheWatchTablePopupOfABroadcasterIsItsMap)
{
    makeThreeTargets();
    // The creator has to be installed before the popup is requested, since it is what makes the
    // map for a broadcaster.
    ScriptBroadcaster::installViewerCreator();

    juce::Component requester;
    // A made-up click with the requester as its component; the popup functions take a mouse event,
    // and no real one exists in a test.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &requester, &requester, juce::Time(), {}, juce::Time(), 1, false);

    // Through the row of the watch table, as the debugger asks for it.
    const auto held = get ("bc");
    // The lambda keeps a copy of the var and with it a reference to the broadcaster, so the entry
    // can return it without asking the script again.
    DebugInformationBase::Ptr entry (new LambdaValueInformation ([held] { return held; }, "bc", {}, 1, {}));
    std::unique_ptr<juce::Component> popup (entry->createViewerComponent (click, &requester));

    auto* map = dynamic_cast<ScriptBroadcaster::Display*> (popup.get());
    ASSERT_NE (map, nullptr) << "the broadcaster's popup is its map";
    EXPECT_EQ (map->rows.size(), 3);
    EXPECT_EQ (map->getHeight(), 144);

    // Without a creator (an engine without interface) the broadcaster offers no popup of its own.
    ScriptBroadcaster::setViewerCreator (nullptr);
    EXPECT_EQ (broadcaster ("bc").createPopupComponent (click, &requester), nullptr);
    // The creator is shared by all broadcasters of the program, not by this test alone, so it is
    // put back for whatever runs next.
    ScriptBroadcaster::installViewerCreator();
}

// The map opened from the watch table after the script was compiled again: it shows the new
// script's broadcaster of the same name, under the lock that a compile holds.
TEST_F (ScriptBroadcasterDisplayTest, TheMapShowsTheBroadcasterOfTheRecompiledScript)
{
    ScriptBroadcaster::installViewerCreator();

    // Compiles a whole new script each time, with one target per name and the broadcaster under
    // the same variable, bc. The same name is what connects the open map with the new script.
    const auto compileWithTargets = [this] (const juce::StringArray& names)
    {
        juce::String code ("const var bc = Engine.createBroadcaster({\"id\": \"map\", \"args\": [\"component\", \"value\"]});\n");

        for (const auto& n : names)
            code << "bc.addListener(\"" << n << "\", \"" << n << "\", function(c, v) {});\n";

        runInit (code);
    };

    compileWithTargets ({ "one" });

    juce::Component requester;
    // The popup is opened once and stays open while the script is compiled again; the checks after
    // that look at the same map object.
    auto popup = openDebugEntryPopup (*script->getScriptEngine(), "bc", requester);

    auto* map = dynamic_cast<ScriptBroadcaster::Display*> (popup.get());
    ASSERT_NE (map, nullptr) << "the popup of the broadcaster's row";
    ASSERT_EQ (map->rows.size(), 1);
    // The addresses are compared, because two separate locks would not keep the map and a compile
    // apart.
    EXPECT_EQ (&map->getDebugLock(), &script->getDebugLock());

    compileWithTargets ({ "first", "second" });
    // The tick finds the broadcaster of the new script and builds the rows again: one row becomes
    // two, and the height 28 * 2 + 60 = 116.
    map->timerCallback();
    ASSERT_EQ (map->rows.size(), 2) << "the new script's broadcaster";
    EXPECT_EQ (map->rows[1]->getText(), "second");
    EXPECT_EQ (map->getHeight(), 28 * 2 + 60);
}

TEST_F (ScriptBroadcasterDisplayTest, ARowsSwitchTurnsItsTargetOffAndOn)
{
    makeThreeTargets();
    ScriptBroadcaster::Display display (&broadcaster ("bc"));
    auto& b = broadcaster ("bc");
    ASSERT_EQ (display.rows.size(), 3);

    // Rows and targets have the same order, so index 1 is the knob in both.
    auto* knobRow = display.rows[1];
    auto* knobTarget = b.getTarget (1);
    ASSERT_NE (knobTarget, nullptr);
    ASSERT_EQ (knobRow->target.get(), knobTarget);
    EXPECT_TRUE (knobRow->enableButton.getToggleState());

    knobRow->enableButton.triggerClick();
    // triggerClick() posts the click and returns before it is handled, so the message loop has to
    // run until the target's flag has changed.
    ASSERT_TRUE (runMessageLoopUntil ("the click", [knobTarget] { return ! knobTarget->enabled; }));

    // Switched off, the value target leaves the knob alone.
    runOk ("K.setValue(0.0); bc.sendMessage([A, 0.75], true);");
    EXPECT_DOUBLE_EQ ((double) component ("K")->getValue(), 0.0);

    knobRow->enableButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ("the second click", [knobTarget] { return knobTarget->enabled; }));
    // Once switched on again, the target writes the last argument, 0.5, which also shows that the
    // 0.75 sent in between was not kept for later.
    runOk ("bc.sendMessage([A, 0.5], true);");
    EXPECT_DOUBLE_EQ ((double) component ("K")->getValue(), 0.5);
}

TEST_F (ScriptBroadcasterDisplayTest, WhatIsTypedIntoTheEditorIsSentAsAMessage)
{
    makeThreeTargets();
    ScriptBroadcaster::Display display (&broadcaster ("bc"));
    MapDisplayDialogs dialogs;
    // Takes out what the setup wrote to the console, because two of the rows expect it to stay
    // empty.
    mc.getConsoleHandler().takeMessages ([] (const CodeHandler::ConsoleMessage&) {});

    // The record grows over the rows. 1, 2, 3 has one value too many and is reported, but still
    // delivered, and the first target records the second value, 2. 4, 5 adds 5. abc cannot be read
    // as values, so nothing is sent and a message box appears instead.
    const struct
    {
        const char* name;
        const char* typed;
        const char* delivered;     // got afterwards
        const char* console;       // a console text, or empty
        const char* dialog;        // the error window's title, or empty
    } cases[] = {
        { "three values for two arguments", "1, 2, 3",  "2",    "argument amount mismatch. Expected: 2", "" },
        { "two values",                     "4, 5",     "2,5",  "",                                       "" },
        { "no JSON",                        "abc",      "2,5",  "",                                       "Error at evaluating input" },
    };

    for (const auto& c : cases)
    {
        dialogs.titles.clear();
        // The synchronous notification makes the editor act on the text as if it had been typed,
        // within this call.
        display.valueEditor.setText (c.typed, juce::sendNotificationSync);
        dispatchPendingMessages();

        EXPECT_EQ (get ("got.join(',')").toString(), juce::String (c.delivered)) << c.name;

        juce::StringArray console;
        mc.getConsoleHandler().takeMessages ([&console] (const CodeHandler::ConsoleMessage& m) { console.add (m.text); });
        // Every text contains the empty string, so this line proves nothing for rows without an
        // expected message; the check below covers those.
        EXPECT_EQ (console.joinIntoString ("\n").contains (c.console), true) << c.name;

        if (*c.console == 0)
        {
            EXPECT_TRUE (console.isEmpty()) << c.name;
        }

        EXPECT_EQ (dialogs.titles.joinIntoString (","), juce::String (c.dialog)) << c.name;
    }

    // The input that could not be read has not touched the last values, which are still those of
    // the second row.
    EXPECT_EQ (broadcaster ("bc").getLastValues(), (juce::Array<juce::var> { 4, 5 }));
}

TEST_F (ScriptBroadcasterDisplayTest, AValueDisplayDrawsItsBarByTheComponentsValue)
{
    // A full bar is 39 pixels wide. 0.5 gives 39 * 0.5 = 19.5, a value of 0 still draws 8 pixels,
    // and 2.0 is limited to the full width.
    const struct
    {
        double value;
        float barWidth;
    } cases[] = {
        { 0.0, 8.0f },
        { 0.5, 19.5f },
        { 1.0, 39.0f },
        { 2.0, 39.0f },
    };

    auto* knob = component ("K");
    ASSERT_NE (knob, nullptr);

    for (const auto& c : cases)
    {
        knob->setValue (c.value);
        ScriptingObjects::ComponentValueDisplay item (knob);
        item.setSize (item.getPreferredWidth(), item.getPreferredHeight());
        // The item takes over the component's value in its tick, so it is ticked once before it is
        // painted.
        item.timerCallback();

        const auto image = paintIntoImage (item);

        // The frame spans 114 ... 159; the bar starts 3 inside it, in the middle row 26.
        EXPECT_NEAR ((float) countPaintedPixels (image, 26, 116, 158), c.barWidth, 1.0f) << c.value;
    }

    // For a value that is no component, create() returns null and no item.
    EXPECT_EQ (ScriptingObjects::ComponentValueDisplay::create (nullptr, juce::var (3)), nullptr);
}

TEST_F (ScriptBroadcasterDisplayTest, ARefreshIndicatorFlashesOnEveryRefreshAndFadesOut)
{
    // Repaint with a capital R is not a known mode, so K is not refreshed. The item shows the text
    // all the same, which is why it is used for the width below.
    runOk ("var bc = Engine.createBroadcaster({\"id\": \"r\", \"args\": [\"x\"]});\n"
           "bc.addComponentRefreshListener(K, \"Repaint\", \"refresh\");\n");

    auto* refresh = dynamic_cast<ScriptBroadcaster::ComponentRefreshItem*> (broadcaster ("bc").getTarget (0));
    ASSERT_NE (refresh, nullptr);
    const auto children = refresh->createChildArray();
    ASSERT_EQ (children.size(), 1);

    std::unique_ptr<ComponentWithPreferredSize> body (ScriptingObjects::RefreshBlinkItem::create (nullptr, children[0]));
    auto* item = dynamic_cast<ScriptingObjects::RefreshBlinkItem*> (body.get());
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getPreferredHeight(), 32);
    // The width is that of the mode's text, rounded up to whole pixels, plus 50.
    EXPECT_EQ (item->getPreferredWidth(),
               (int) std::ceil (ScriptingObjects::RefreshBlinkItem::getLabelFont().getStringWidthFloat ("Repaint")) + 50);
    EXPECT_EQ (ScriptingObjects::RefreshBlinkItem::create (nullptr, juce::var (2)), nullptr);

    // An unknown mode refreshes nothing, but the indicator still flashes.
    juce::Thread::sleep (2);
    // After the pause above, the time stamp of this refresh differs from the one the item read
    // when it was created, and that difference starts the flash.
    runOk ("bc.sendMessage(1, true);");
    item->timerCallback();
    // The same tick that notices the refresh also takes the first step of the fade, so the value
    // is 1 - 0.05 and not 1.
    EXPECT_FLOAT_EQ (item->getBlinkAlpha(), 0.95f);

    int ticks = 1;

    // The limit of 100 ticks ends the loop if the indicator does not fade; the check of the tick
    // count then fails.
    while (item->getBlinkAlpha() > 0.0f && ticks < 100)
    {
        item->timerCallback();
        ++ticks;
    }

    // 1 / 0.05 makes 20 ticks. One more or less is allowed because repeated subtraction of 0.05 is
    // not exact in floating point.
    EXPECT_NEAR (ticks, 20, 1) << "fades out in steps of 0.05";
    // A further tick must leave the value at exactly 0 and not take it below.
    item->timerCallback();
    EXPECT_EQ (item->getBlinkAlpha(), 0.0f);
}

TEST_F (ScriptBroadcasterDisplayTest, ARadioButtonItemShowsADotWhileItsButtonIsOn)
{
    runOk ("A.set(\"text\", \"First\"); A.setValue(0);");
    std::unique_ptr<ComponentWithPreferredSize> body (ScriptingObjects::RadioButtonItem::create (nullptr, get ("A")));
    auto* item = dynamic_cast<ScriptingObjects::RadioButtonItem*> (body.get());
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getPreferredWidth(), 100);
    EXPECT_EQ (item->getPreferredHeight(), 28);
    item->setSize (100, 28);

    // The middle of the circle, around (14, 14), is empty while the button is off and filled while on.
    const juce::Rectangle<int> dot (12, 12, 4, 4);

    // Off, on and off again covers both changes, so a dot that is not taken away again would be
    // noticed.
    for (auto on : { false, true, false })
    {
        runOk (juce::String ("A.setValue(") + (on ? "1" : "0") + ");");
        // The item reads the button's state in its tick; without it the picture would show the
        // state of the pass before.
        item->timerCallback();
        EXPECT_EQ (item->isOn(), on);
        EXPECT_EQ (maxBrightness (paintIntoImage (*item), dot.withSizeKeepingCentre (2, 2)) > 0.5f, on) << (int) on;
    }
}

TEST_F (ScriptBroadcasterDisplayTest, TheMapOfThreeTargetsLooksAsBefore)
{
    makeThreeTargets();
    runOk ("A.setValue(1);");

    // The background is declared before the map that it contains, so the map is destroyed first
    // and is taken out of a parent that still exists.
    MapDisplayBackground background;
    ScriptBroadcaster::Display display (&broadcaster ("bc"));
    background.setSize (display.getWidth(), display.getHeight());
    background.addAndMakeVisible (display);
    // The tick brings the last values into the editor before the picture is taken.
    display.timerCallback();

    EXPECT_TRUE (matchesReferenceImage (paintAtScale (background, 1.0f), "broadcaster-map.png", { 16, 0.01 }));
}

TEST_F (ScriptBroadcasterDisplayTest, AClickOnTheCaptionOpensTheMapOfEveryItemWithItsBodies)
{
    makeThreeTargets();
    runOk ("A.setValue(1);");

    ScriptBroadcaster::Display display (&broadcaster ("bc"));
    EXPECT_FALSE (display.showItemMap()) << "no tile to open it in";

    // The item map opens as a popup of the tile around the display, so the display needs a tile as
    // its parent from here on.
    FloatingTile root (nullptr);
    root.setSize (900, 700);
    root.addAndMakeVisible (display);

    // A press below the caption strip opens nothing; one on it opens the item map.
    const auto pressAt = [&display] (int y)
    {
        // The column stays the same for both presses, so the row alone decides whether the press
        // meets the caption strip: 40 lies below it, 10 on it.
        const juce::Point<float> p (200.0f, (float) y);
        display.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                             0.0f, &display, &display, juce::Time(), p, juce::Time(), 1, false));
    };

    pressAt (40);
    EXPECT_EQ (root.getCurrentPopup(), nullptr);
    pressAt (10);
    auto* popup = root.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    auto* map = dynamic_cast<ScriptingObjects::BroadcasterItemMap*> (popup->getContent());
    ASSERT_NE (map, nullptr);

    // The source, then the three targets, each with the bodies of its children.
    ASSERT_EQ (map->getNumChildrenWithPreferredSize(), 4);
    // A title is made of the kind of the item and the name it was given in the script. The knob
    // stands before the third target because the list follows the order of the targets, not the
    // order in which they were added.
    const char* titles[] = { "ComponentValue: source", "Script Callback: first", "ComponentValue: knob", "Script Callback: third" };

    for (int i = 0; i < 4; ++i)
    {
        auto* view = map->getView (i);
        ASSERT_NE (view, nullptr) << i;
        EXPECT_EQ (view->getTitle(), juce::String (titles[i]));
        EXPECT_EQ (view->getNumChildrenWithPreferredSize(), 1) << view->getTitle();
    }

    // Returns null when there is no view or no child, so the checks below report a missing body
    // instead of reading past the end of the list.
    const auto firstBody = [map] (int i) -> ComponentWithPreferredSize*
    {
        auto* view = map->getView (i);
        return view != nullptr && view->getNumChildrenWithPreferredSize() > 0 ? view->children.getUnchecked (0) : nullptr;
    };

    EXPECT_NE (dynamic_cast<ScriptingObjects::ComponentValueDisplay*> (firstBody (0)), nullptr);
    EXPECT_NE (dynamic_cast<ScriptingObjects::ComponentValueDisplay*> (firstBody (2)), nullptr);
    // The map has been given its full preferred height, so the picture below shows all four items.
    EXPECT_EQ (map->getHeight(), map->getPreferredHeight());

    // Bodies that update by a timer are ticked once, so that they show the current value in the
    // picture; the cast passes over bodies without a timer.
    for (int i = 0; i < 4; ++i)
        if (auto* body = dynamic_cast<PooledUIUpdater::SimpleTimer*> (firstBody (i)))
            body->timerCallback();

    EXPECT_TRUE (matchesReferenceImage (paintAtScale (*map, 1.0f), "broadcaster-item-map.png", { 16, 0.01 }));
}

} // namespace kobu::test
