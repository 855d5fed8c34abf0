// The content component: one wrapper per script component, made through the wrapper
// registry, placed under the widget of its parent component, numbered when it is a plug-in
// parameter, rebuilt once per compile; the wrappers follow properties, parents, z-levels and keys, a
// posted call whose wrapper is gone does nothing, and a screenshot's preparation never blocks.

#include "WrapperTestHelpers.h"

#include "core/presets/MacroControlBroadcaster.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/components/ui/SliderWrapper.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/panels/ExpansionEditBar.h"
#include "ui/tiles/FloatingTile.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <thread>

namespace kobu::test
{

// Each test builds a script into `shown`, changes components through script statements or C++
// calls, lets the queued work run on the message thread, and then compares the widgets with the
// script's components. The order matters: a property or z-level arrives only after
// `deliverPropertyChanges` or a message loop has run, so a check placed before that would read the
// old state. Screenshots, fonts, macro connections and the popup overlay are tested on the same
// 600 x 400 interface.
class ScriptContentComponentTest : public WrapperTest
{
protected:
    // Looks the widget up in the present build by the component's name. A rebuild deletes the
    // widget behind the pointer, so tests that rebuild look it up again or hold a SafePointer.
    juce::Component* widget (const char* name) const    { return shown->getWidgetFor (juce::Identifier (name)); }
};

TEST_F (ScriptContentComponentTest, AnEmptyContentPaintsTheInterfaceBackground)
{
    build ("");

    EXPECT_EQ (shown->getNumWrappers(), 0);
    EXPECT_EQ (shown->getName(), "Content");
    EXPECT_NE (dynamic_cast<dummy::DummyProfiledComponent*> (shown.get()), nullptr) << "a profiler finds the interface";

    const auto image = paintIntoImage (*shown);

    // The first pixel, the middle and the last pixel of the 600 x 400 area, so a background that
    // stops short of an edge is noticed as well.
    for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (300, 200), juce::Point<int> (599, 399) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), juce::Colour (0xff252525)) << p.toString();
}

TEST_F (ScriptContentComponentTest, OnlyThePluginParametersAreNumberedInListOrder)
{
    build ("const var a = Content.addKnob(\"A\", 0, 0);\n"
           "const var b = Content.addKnob(\"B\", 0, 60);\n"
           "const var c = Content.addKnob(\"C\", 0, 120);\n"
           "a.set(\"isPluginParameter\", true);\n"
           "c.set(\"isPluginParameter\", true);\n");

    ASSERT_EQ (shown->getNumWrappers(), 3);

    struct Case { const char* name; juce::var expected; };
    // The number counts plug-in parameters, not components: C is component 2 but only the second
    // parameter, so it gets 1. B is no parameter, and reading a property that was never set gives
    // a void var.
    const Case cases[] = { { "A", 0 }, { "B", juce::var() }, { "C", 1 } };

    for (const auto& c : cases)
    {
        auto* w = widget (c.name);
        ASSERT_NE (w, nullptr) << c.name;
        EXPECT_EQ (w->getProperties()["AAXPluginParameterIndex"], c.expected) << c.name;
        EXPECT_EQ (w->getComponentID(), c.name);
        EXPECT_EQ (w->getParentComponent(), shown.get());
    }

    // Wrapper i belongs to component i, and the kind's creator made it.
    for (int i = 0; i < 3; ++i)
    {
        auto* w = shown->getWrapper (i);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getScriptComponent(), content().getComponent (i));
        EXPECT_NE (dynamic_cast<ScriptCreatedComponentWrappers::SliderWrapper*> (w), nullptr);
    }
}

/** A component kind that no wrapper creator knows. */
class ContentComponentTestKind : public ScriptComponent
{
public:
    ContentComponentTestKind (ProcessorWithScriptingContent* p, const juce::Identifier& name, int x, int y)
        : ScriptComponent (p, name)
    {
        // Position and size go in as default values, so the component has usable bounds although
        // no script ever sets a property on it.
        setDefaultValue ("x", x);
        setDefaultValue ("y", y);
        setDefaultValue ("width", 90);
        setDefaultValue ("height", 40);
        deactivateDefaultProperties();
    }

    // The static and the virtual getter return the same name, so the test's `hasCreator` check
    // concerns the very kind that the instance reports.
    static juce::Identifier getStaticObjectName()                   { return "ContentComponentTestKind"; }
    juce::Identifier getObjectName() const override                 { return getStaticObjectName(); }
};

TEST_F (ScriptContentComponentTest, AKindWithoutACreatorGetsAPlaceholderThatFollowsItsBounds)
{
    runInit ("");
    // A precondition for the rest: if a creator were registered for this kind, the test would
    // check that creator's widget and no longer the placeholder.
    ASSERT_FALSE (ScriptCreatedComponentWrapper::hasCreator (ContentComponentTestKind::getStaticObjectName()));
    ASSERT_NE (make<ContentComponentTestKind> ("Thing", 20, 30), nullptr);
    // The component was made from C++ after the script's onInit had run, so the test itself closes
    // the content to further additions before an interface is built from it.
    content().setAllowedToAddComponents (false);

    shown = std::make_unique<ScriptContentComponent> (script);
    shown->setBounds (0, 0, 600, 400);

    ASSERT_EQ (shown->getNumWrappers(), 1);
    auto* w = widget ("Thing");
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getParentComponent(), shown.get());
    EXPECT_EQ (w->getComponentID(), "Thing");
    EXPECT_EQ (w->getBounds(), juce::Rectangle<int> (20, 30, 90, 40));
    EXPECT_TRUE (w->isVisible());

    // Position, size and visibility follow the component.
    struct Change { int property; juce::var value; };
    // The three changes are written first and delivered together. From (20, 30, 90, 40), x becomes
    // 50 and width 120 while y and height keep their defaults, which gives (50, 30, 120, 40).
    const Change changes[] = {
        { ScriptComponent::x, 50 }, { ScriptComponent::width, 120 }, { ScriptComponent::visible, false },
    };

    for (const auto& c : changes)
        component ("Thing")->setPropertyValueByIndex (c.property, c.value, 1);

    deliverPropertyChanges();
    EXPECT_EQ (w->getBounds(), juce::Rectangle<int> (50, 30, 120, 40));
    EXPECT_FALSE (w->isVisible());
}

TEST_F (ScriptContentComponentTest, ARecompileRebuildsEveryWidgetOnce)
{
    build ("const var a = Content.addKnob(\"A\", 0, 0);\n"
           "const var b = Content.addKnob(\"B\", 0, 60);\n"
           "const var c = Content.addButton(\"C\", 0, 120);\n");

    const auto buildsBefore = shown->getNumBuilds();
    // The counter is static and so not tied to this interface; only the difference from here on
    // says something about the rebuild.
    const auto widgetsBefore = ScriptCreatedComponentWrapper::getNumWidgetsInitialised();
    // A SafePointer turns null when its component is deleted. A raw pointer would dangle after the
    // rebuild and could not show that the old widget is gone.
    juce::Component::SafePointer<juce::Component> oldWidget (widget ("A"));

    // With audio running the compile runs on the script thread, as in the plug-in; the content's
    // rebuild message and the compile message both ask for the rebuild.
    {
        RunningAudio audio (mc);
        const auto r = compile();
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
        // This wait ends with the first rebuild. The two calls after it let the script thread
        // finish and the remaining messages run, so that a second, superfluous rebuild would have
        // happened before the counts are compared.
        ASSERT_TRUE (runMessageLoopUntil ("the rebuild", [&] { return shown->getNumBuilds() > buildsBefore; }));
        waitForScriptThread();
        dispatchPendingMessages();
    }

    EXPECT_EQ (shown->getNumBuilds(), buildsBefore + 1);
    // One build of three components initialises three widgets; two builds would give six, even if
    // the wrappers left at the end were again three.
    EXPECT_EQ (ScriptCreatedComponentWrapper::getNumWidgetsInitialised(), widgetsBefore + 3);
    EXPECT_EQ (shown->getNumWrappers(), 3);
    EXPECT_EQ (oldWidget.getComponent(), nullptr) << "the widgets of the old build are gone";

    for (int i = 0; i < 3; ++i)
    {
        auto* w = shown->getWrapper (i);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getScriptComponent(), content().getComponent (i));
    }
}

TEST_F (ScriptContentComponentTest, ARebuildOnTheMessageThreadReplacesTheWidgetsAtOnce)
{
    build ("const var a = Content.addKnob(\"A\", 0, 0);\n");

    const auto buildsBefore = shown->getNumBuilds();
    juce::Component::SafePointer<juce::Component> oldWidget (widget ("A"));

    // No message loop runs between the content's rebuild and the checks.
    content().rebuildComponentsFromPropertyTree();

    // Nothing has been dispatched since the rebuild call, so a rebuild that was only posted would
    // leave the count at `buildsBefore` here.
    EXPECT_EQ (shown->getNumBuilds(), buildsBefore + 1);
    EXPECT_EQ (oldWidget.getComponent(), nullptr) << "the widgets of the old build are gone";
    ASSERT_EQ (shown->getNumWrappers(), 1);
    EXPECT_EQ (shown->getWrapper (0)->getScriptComponent(), content().getComponent (0));
}

TEST_F (ScriptContentComponentTest, AProcessorThatGoesLeavesNoWidgetsBehind)
{
    build ("const var a = Content.addKnob(\"A\", 0, 0);\n");

    const auto buildsBefore = shown->getNumBuilds();
    // Only the notification is sent; the processor itself stays alive, which is why its content
    // can still be asked for its components at the end of the test.
    script->sendDeleteNotification();

    // Neither the content's rebuild nor a request that waited for the message loop shows the
    // widgets of a processor that goes.
    EXPECT_EQ (shown->getNumWrappers(), 0);
    dispatchPendingMessages();
    EXPECT_EQ (shown->getNumWrappers(), 0);
    // Taking the widgets away does not count as a build, so an unchanged number shows that no
    // empty or late rebuild ran either.
    EXPECT_EQ (shown->getNumBuilds(), buildsBefore);
    EXPECT_EQ (content().getNumComponents(), 1) << "the content keeps its components";
}

TEST_F (ScriptContentComponentTest, AWidgetMovesToItsParentComponentAndBack)
{
    build ("const var p = Content.addKnob(\"Parent\", 100, 100);\n"
           "p.set(\"width\", 300); p.set(\"height\", 200);\n"
           "const var c = Content.addKnob(\"Child\", 10, 20);\n");

    // The raw pointers stay valid through the whole test because a new parent moves the existing
    // widget; no rebuild replaces it.
    auto* parent = widget ("Parent");
    auto* child = widget ("Child");
    ASSERT_NE (parent, nullptr);
    ASSERT_NE (child, nullptr);
    EXPECT_EQ (child->getParentComponent(), shown.get());

    ASSERT_TRUE (run ("c.set(\"parentComponent\", \"Parent\");").wasOk());
    deliverPropertyChanges();
    EXPECT_EQ (child->getParentComponent(), parent);
    // JUCE keeps children from back to front, so the last index means that the moved widget lies
    // in front of its new siblings.
    EXPECT_EQ (parent->getIndexOfChildComponent (child), parent->getNumChildComponents() - 1) << "at the end of the children";
    // The position is relative to the parent. The bounds still read (10, 20), but with the parent
    // at (100, 100) the widget now appears at (110, 120) of the interface.
    EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (10, 20, 128, 48));

    ASSERT_TRUE (run ("c.set(\"parentComponent\", \"\");").wasOk());
    deliverPropertyChanges();
    EXPECT_EQ (child->getParentComponent(), shown.get());
    EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (10, 20, 128, 48));

    // A name that no widget has leaves the widget where it is.
    ASSERT_TRUE (run ("c.set(\"parentComponent\", \"Nobody\");").wasOk());
    deliverPropertyChanges();
    EXPECT_EQ (child->getParentComponent(), shown.get());
}

TEST_F (ScriptContentComponentTest, AComponentsPropertiesReachItsWidgetThroughTheDispatcher)
{
    build ("const var k = Content.addKnob(\"Knob\", 10, 10);\n");

    auto* w = widget ("Knob");
    ASSERT_NE (w, nullptr);

    struct Case { const char* statement; std::function<bool (juce::Component&)> check; };
    // The cases run in this order on one widget. Each "true" follows its "false", so it has to
    // undo a state that the previous case really reached, rather than find the initial one.
    const Case cases[] = {
        { "k.set(\"visible\", false);", [] (juce::Component& c) { return ! c.isVisible(); } },
        { "k.set(\"visible\", true);",  [] (juce::Component& c) { return c.isVisible(); } },
        { "k.set(\"enabled\", false);", [] (juce::Component& c) { return ! c.isEnabled(); } },
        { "k.set(\"enabled\", true);",  [] (juce::Component& c) { return c.isEnabled(); } },
        { "k.setPosition(40, 50, 70, 80);", [] (juce::Component& c) { return c.getBounds() == juce::Rectangle<int> (40, 50, 70, 80); } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (c.statement).wasOk()) << c.statement;
        deliverPropertyChanges();
        EXPECT_TRUE (c.check (*w)) << c.statement;
    }
}

// A z-level moves the widget among its siblings: "Back" behind all, "Front" to the front (below
// the siblings that stay on top), "AlwaysOnTop" above them for as long as it is the level, and
// "Default" or a name that is no level leave it where it is and take it off the top.
TEST_F (ScriptContentComponentTest, AZLevelMovesTheWidgetAmongItsSiblings)
{
    build ("const var A = Content.addKnob(\"A\", 0, 0);\n"
           "const var B = Content.addKnob(\"B\", 0, 50);\n"
           "const var C = Content.addKnob(\"C\", 0, 100);\n");

    juce::Component* widgets[] = { widget ("A"), widget ("B"), widget ("C") };

    for (auto* w : widgets)
        ASSERT_NE (w, nullptr);

    auto* parent = widgets[0]->getParentComponent();
    ASSERT_NE (parent, nullptr);

    // The three widgets back to front, each followed by "^" while it is always on top.
    const auto order = [&]
    {
        juce::String text;

        // Walks the parent's children in their stacking order and picks out the three knobs; other
        // children, such as the popup overlay, are left out of the text.
        for (auto* child : parent->getChildren())
            for (auto* w : widgets)
                if (child == w)
                    text << w->getComponentID() << (w->isAlwaysOnTop() ? "^" : "");

        return text;
    };

    ASSERT_EQ (order(), "ABC");

    struct Step { const char* statement; const char* expected; };

    // The steps build on each other. From ABC, C to the back gives CAB, and A always on top gives
    // CBA^. B to the front has to stop below A, so nothing moves. "Default" only takes A off the
    // top, A to the back gives ACB, and C to the front gives ABC. B always on top gives ACB^, and
    // the unknown "Middle" removes the mark but keeps the place.
    const Step steps[] = {
        { "C.setZLevel(\"Back\");",        "CAB" },
        { "A.setZLevel(\"AlwaysOnTop\");", "CBA^" },
        { "B.setZLevel(\"Front\");",       "CBA^" },
        { "A.setZLevel(\"Default\");",     "CBA" },
        { "A.setZLevel(\"Back\");",        "ACB" },
        { "C.setZLevel(\"Front\");",       "ABC" },
        { "B.setZLevel(\"AlwaysOnTop\");", "ACB^" },
        { "B.setZLevel(\"Middle\");",      "ACB" },
    };

    for (const auto& step : steps)
    {
        ASSERT_TRUE (run (step.statement).wasOk()) << step.statement;
        // Needed for a step whose expected order equals the one before it, such as B to "Front":
        // the condition below already holds there, and without this call the step could pass
        // before the z-level had arrived.
        dispatchPendingMessages();
        const auto arrived = runMessageLoopUntil (step.statement, [&] { return order() == step.expected; });
        EXPECT_TRUE (arrived) << step.statement << " gave " << order();
    }
}

TEST_F (ScriptContentComponentTest, AScreenshotTakesTheAreaInWholePixelsAndReplacesTheFile)
{
    build ("const var p = Content.addPanel(\"P\", 0, 0);\n"
           "p.set(\"width\", 200); p.set(\"height\", 100);\n");

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("shot.png");
    // JUCE's FileOutputStream starts at the end of an existing file, so a picture written without
    // replacing the old content would sit behind this text and could not be loaded.
    ASSERT_TRUE (file.replaceWithText ("an older file that is no picture"));

    // Each value is rounded on its own: width 100.6 becomes 101 and height 50.2 becomes 50. The
    // smallest whole-pixel rectangle around the area would be 51 high, since 0.4 + 50.2 reaches
    // 50.6.
    ASSERT_TRUE (shown->makeScreenshotNow (file, { 0.4f, 0.4f, 100.6f, 50.2f }));
    EXPECT_FALSE (ScriptContentComponent::isScreenshotInProgress()) << "the flag lasts one screenshot";

    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid()) << "the file holds the picture, not the older text";
    EXPECT_EQ (image.getWidth(), 101);
    EXPECT_EQ (image.getHeight(), 50);

    // An area reaching out of the interface is cut at its edge.
    ASSERT_TRUE (shown->makeScreenshotNow (file, { 550.0f, 380.0f, 100.0f, 100.0f }));
    const auto clipped = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (clipped.getWidth(), 50);
    EXPECT_EQ (clipped.getHeight(), 20);
}

TEST_F (ScriptContentComponentTest, TheTabKeyNeverMovesTheFocusBetweenWidgets)
{
    // Both knobs want the keyboard; a widget asks its parents for the traverser, so the
    // content's own one decides, and it offers no widget to move to.
    build ("const var a = Content.addKnob(\"A\", 0, 0);\n"
           "const var b = Content.addKnob(\"B\", 0, 60);\n"
           "for (k in [a, b]) k.setKeyPressCallback(function(e) {});\n");

    auto* first = widget ("A");
    ASSERT_NE (first, nullptr);
    // An ordinary traverser passes over components that do not want the keyboard, so the null
    // answers below only mean something when both knobs do want it.
    ASSERT_TRUE (first->getWantsKeyboardFocus());
    ASSERT_TRUE (widget ("B")->getWantsKeyboardFocus());

    const auto traverser = first->createKeyboardFocusTraverser();
    ASSERT_NE (traverser, nullptr);
    EXPECT_EQ (traverser->getNextComponent (first), nullptr);
    EXPECT_EQ (traverser->getPreviousComponent (widget ("B")), nullptr);
    EXPECT_TRUE (traverser->getAllComponents (shown.get()).empty());

    // The content itself is the default only while it wants the keyboard.
    shown->setWantsKeyboardFocus (false);
    EXPECT_EQ (traverser->getDefaultComponent (shown.get()), nullptr);
    shown->setWantsKeyboardFocus (true);
    EXPECT_EQ (traverser->getDefaultComponent (shown.get()), shown.get());
}

TEST_F (ScriptContentComponentTest, AConsumedKeyIsReportedToTheScriptAndConsumed)
{
    // The callback writes the key code plus 1000 into the second knob, so the press of "a" leaves
    // 65 + 1000 = 1065 there. The raised maximum keeps that value within the knob's range, and the
    // `isFocusChange` test keeps focus events from being read as key presses.
    build ("const var k = Content.addKnob(\"Knob\", 0, 0);\n"
           "const var r = Content.addKnob(\"Result\", 0, 60);\n"
           "r.set(\"max\", 100000);\n"
           "k.setConsumedKeyPresses([\"a\", {\"keyCode\": 83, \"cmd\": true}, {\"keyCode\": 68, \"ctrl\": true}]);\n"
           "k.setKeyPressCallback(function(e) { if (!e.isFocusChange && e.character == \"a\") r.setValue(e.keyCode + 1000); });\n");

    auto* wrapper = shown->getWrapper (0);
    ASSERT_NE (wrapper, nullptr);
    EXPECT_TRUE (widget ("Knob")->getWantsKeyboardFocus());

    struct Case { juce::KeyPress key; bool consumed; };
    // The plain string "a" matches only the press without modifiers: with shift the same key code
    // is not consumed. Codes 83 and 68 are S and D, and S without the command key does not match
    // its entry.
    const Case cases[] = { { juce::KeyPress ('A', juce::ModifierKeys(), 'a'), true },
                           { juce::KeyPress ('B', juce::ModifierKeys(), 'b'), false },
                           { juce::KeyPress ('A', juce::ModifierKeys::shiftModifier, 'A'), false },
                           // A key object's "cmd" and "ctrl" name the command key, which is the
                           // control key on this platform: a press of either matches both.
                           { juce::KeyPress ('S', juce::ModifierKeys::ctrlModifier, 0), true },
                           { juce::KeyPress ('S', juce::ModifierKeys::commandModifier, 0), true },
                           { juce::KeyPress ('D', juce::ModifierKeys::ctrlModifier, 0), true },
                           { juce::KeyPress ('S', juce::ModifierKeys(), 's'), false } };

    // `keyPressed` answers at once whether the key is consumed, while the script's callback runs
    // later on the script thread. That is why the result is awaited separately below.
    for (const auto& c : cases)
        EXPECT_EQ (wrapper->keyPressed (c.key, widget ("Knob")), c.consumed) << c.key.getTextDescription();

    auto* result = component ("Result");
    ASSERT_NE (result, nullptr);

    EXPECT_TRUE (runMessageLoopUntil ("the key callback to run on the script thread", [result]
    {
        return (int) result->getValue() == 'A' + 1000;
    }));

    // The object of a key press.
    const auto o = ScriptCreatedComponentWrapper::createKeyPressObject (juce::KeyPress (juce::KeyPress::returnKey));
    // The return key carries no printable character, so the object has an empty "character" and is
    // marked by "specialKey" instead.
    EXPECT_EQ (o["character"].toString(), "");
    EXPECT_TRUE ((bool) o["specialKey"]);
    const auto five = ScriptCreatedComponentWrapper::createKeyPressObject (juce::KeyPress ('5', juce::ModifierKeys(), '5'));
    EXPECT_EQ (five["character"].toString(), "5");
    EXPECT_TRUE ((bool) five["isDigit"]);
}

TEST_F (ScriptContentComponentTest, APostedCallWhoseWrapperIsGoneDoesNothing)
{
    build ("const var p = Content.addKnob(\"Parent\", 100, 100);\n"
           "const var c = Content.addKnob(\"Child\", 10, 20);\n");

    // The component belongs to the script's content, not to the interface, so this pointer
    // outlives the removal of the wrappers.
    auto* child = component ("Child");

    // From another thread: the moved tree posts the re-parenting, the z-level posts itself.
    std::thread writer ([this, child]
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        child->setScriptObjectPropertyWithChangeMessage ("parentComponent", "Parent");
        child->setZLevel ("Front");
    });
    // The message thread waits here, so it cannot run the posted calls meanwhile. After the join
    // both writes have been made and their calls are still queued when the wrappers are removed.
    writer.join();

    shown->removeAllWrappers();
    EXPECT_EQ (shown->getNumWrappers(), 0);

    // The posted calls find their targets gone.
    dispatchPendingMessages();
    // Calls the dispatcher's timer function by hand instead of waiting for the timer, so that
    // property changes still held there also meet the missing wrappers.
    content().getUpdateDispatcher()->timerCallback();
    ASSERT_EQ (shown->getNumChildComponents(), 1) << "only the popup overlay stays";
    EXPECT_EQ (shown->getChildComponent (0), &shown->getPopupOverlay());
}

TEST_F (ScriptContentComponentTest, ACursorIsInheritedFromTheNearestPanelAbove)
{
    using W = ScriptCreatedComponentWrapper;

    struct Case { const char* name; int index; bool error; };
    // The index is the value in JUCE's StandardCursorType. The unknown name "Hand" gives 2, the
    // NormalCursor, together with an error, so a caller that ignores the error still has a usable
    // cursor.
    const Case cases[] = { { "ParentCursor", 0, false }, { "PointingHandCursor", 7, false },
                           { "BottomRightCornerResizeCursor", 19, false }, { "Hand", 2, true } };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (W::getCursorIndexFromName (c.name, &error), c.index) << c.name;
        EXPECT_EQ (error.isNotEmpty(), c.error) << c.name;

        if (c.error)
        {
            EXPECT_EQ (error, "Unknown Cursor name. Use the JUCE enum as string");
        }
    }

    // Twenty names cover the indexes 0 to 19; the last of them is the
    // BottomRightCornerResizeCursor checked above.
    EXPECT_EQ (W::getCursorNames().size(), 20);

    build ("const var k = Content.addKnob(\"Knob\", 0, 0);\n");

    juce::MouseCursor cursor;
    EXPECT_FALSE (W::findInheritedMouseCursor (component ("Knob"), cursor)) << "no panel above it";
    EXPECT_FALSE (W::findInheritedMouseCursor (nullptr, cursor));

    auto* panel = make<ScriptingApi::Content::ScriptPanel> ("Panel");
    ASSERT_NE (panel, nullptr);
    component ("Knob")->setScriptObjectPropertyWithChangeMessage ("parentComponent", "Panel");
    // The return value tells whether a panel was found above the component, not whether that panel
    // had its cursor set: a panel without its own cursor still gives true, with the normal cursor.
    EXPECT_TRUE (W::findInheritedMouseCursor (component ("Knob"), cursor));
    EXPECT_TRUE (cursor == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // The panel's own cursor is the one inherited.
    panel->setMouseCursor ("PointingHandCursor", 0, 0);
    EXPECT_TRUE (W::findInheritedMouseCursor (component ("Knob"), cursor));
    EXPECT_TRUE (cursor == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (ScriptContentComponentTest, TheScreenshotsPreparationGivesUpWhileTheMessageThreadIsBusy)
{
    build ("const var k = Content.addKnob(\"Knob\", 0, 0);\n");

    // This thread is the message thread; while it waits here it answers nothing.
    std::atomic<int> outcome { -1 };
    std::thread t ([this, &outcome] { outcome = shown->repaintForScreenshot() ? 1 : 0; });
    // The join keeps the message thread blocked for as long as the preparation runs. If that
    // waited for the message thread without a limit, the two would wait for each other and the
    // test would hang.
    t.join();
    EXPECT_EQ (outcome.load(), 0) << "it gave up instead of waiting for the lock";

    // With the message loop running it gets the lock.
    outcome = -1;
    std::thread t2 ([this, &outcome] { outcome = shown->repaintForScreenshot() ? 1 : 0; });
    // The loop runs first and the join follows, because a join at this point would again block the
    // thread whose answer the preparation needs.
    EXPECT_TRUE (runMessageLoopUntil ("the preparation to end", [&outcome] { return outcome.load() != -1; }));
    t2.join();
    EXPECT_EQ (outcome.load(), 1);
}

TEST_F (ScriptContentComponentTest, AScriptsScreenshotIsAPictureOfTheAreaInTheFolderItNames)
{
    TemporaryFolder home;
    const auto shots = home.getChildFile ("Shots");
    // The knob's position and its default size of 128 x 48 matter for the second case below, where
    // the component itself is passed as the area.
    build ("const var k = Content.addKnob(\"Knob\", 10, 20);\n"
           "const var shots = FileSystem.fromAbsolutePath(\"" + shots.getFullPathName() + "\");\n");

    // The folder is made; the name's extension becomes "png"; a component gives its bounds.
    const struct { const char* call; const char* file; int width, height; } cases[] =
    {
        { "Content.createScreenshot([0, 0, 120, 60], shots, \"first.jpg\");", "first.png", 120, 60 },
        { "Content.createScreenshot(k, shots, \"knob\");", "knob.png", 128, 48 },
        { "Content.createScreenshot([0.4, 0.4, 100.6, 50.2], shots, \"rounded\");", "rounded.png", 101, 50 },   // each value rounded
        { "Content.createScreenshot([550, 350, 100, 100], shots, \"clipped\");", "clipped.png", 50, 50 },     // inside the 600 x 400 interface
    };

    for (const auto& c : cases)
    {
        const auto r = run (c.call);
        ASSERT_TRUE (r.wasOk()) << c.call << ": " << r.getErrorMessage();

        const auto file = shots.getChildFile (c.file);
        // The script call returns before the picture is there; the file appears only while the
        // message loop runs, so its size cannot be read directly after the call.
        ASSERT_TRUE (runMessageLoopUntil (c.file, [&file] { return file.existsAsFile(); })) << c.call;

        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << c.call;
        EXPECT_EQ (image.getWidth(), c.width) << c.call;
        EXPECT_EQ (image.getHeight(), c.height) << c.call;
    }

    // A name that leads out of the folder is an error and writes nothing there or beside it.
    for (auto* name : { "../outside", "sub/inner", "/tmp/absolute", "" })
    {
        const auto r = run ("Content.createScreenshot([0, 0, 10, 10], shots, \"" + juce::String (name) + "\");");
        EXPECT_TRUE (r.getErrorMessage().contains ("The screenshot's file name must name a file in its folder")) << name << ": " << r.getErrorMessage();
    }

    // Lets anything that a refused call might still have posted run before the files are counted;
    // otherwise a late picture would be missed.
    dispatchPendingMessages();
    // The search is recursive and starts at `home`, one level above the screenshot folder, so a
    // file written by "../outside" or inside "sub" would raise the count above 1 + 4 = 5.
    EXPECT_EQ (home.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 5) << "the folder and its four pictures";
}

TEST_F (ScriptContentComponentTest, AScreenshotWithoutAnInterfaceShownMakesNoFolder)
{
    TemporaryFolder home;
    const auto shots = home.getChildFile ("Shots");
    // `runInit` only runs the script and `shown` is never created here, so there is nothing to
    // take a picture of, and the call must not leave an empty folder behind.
    runInit ("Content.createScreenshot([0, 0, 10, 10], FileSystem.fromAbsolutePath(\"" + shots.getFullPathName() + "\"), \"a\");");
    EXPECT_FALSE (shots.exists());
}

TEST_F (ScriptContentComponentTest, TheGlobalFontOfAScriptIsTheFontOfTheWidgets)
{
    // Compares only the area that both images share, so images of different size are never read
    // outside their bounds. A result of 0 means that the shared area is identical.
    const auto numDifferentPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;

        for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return n;
    };

    const juce::String widgets ("const var b = Content.addButton(\"B\", 0, 0);\n"
                                "const var k = Content.addKnob(\"K\", 0, 40);\n");

    // The framework's own fonts, before any script set one.
    build (widgets);
    const auto ownButton = paintIntoImage (*widget ("B"));
    const auto ownKnob = paintIntoImage (*widget ("K"));

    run ("Engine.setGlobalFont(\"DejaVu Serif\");");
    // Building again replaces the widgets, so this part checks that new widgets start with the
    // font set before them; the later `setGlobalFont` call checks widgets that already exist.
    build (widgets);
    EXPECT_EQ (shown->getLookAndFeel().getPopupMenuFont().getTypefaceName(), "DejaVu Serif");

    const auto serifButton = paintIntoImage (*widget ("B"));
    // A font reports the name it was asked for, whatever typeface is drawn in the end. Only the
    // changed pixels show that the letters themselves became different.
    EXPECT_GT (numDifferentPixels (ownButton, serifButton), 0) << "the button's text";
    EXPECT_GT (numDifferentPixels (ownKnob, paintIntoImage (*widget ("K"))), 0) << "the knob's name";

    // A later call reaches the widgets that are shown.
    ASSERT_TRUE (run ("Engine.setGlobalFont(\"Liberation Mono\");").wasOk());
    // No rebuild happens here, so the shown button is painted anew in each pass until its picture
    // differs from the serif one.
    EXPECT_TRUE (runMessageLoopUntil ("the new font to reach the shown widgets", [&]
    {
        return numDifferentPixels (serifButton, paintIntoImage (*widget ("B"))) > 0;
    }));
    EXPECT_EQ (shown->getLookAndFeel().getPopupMenuFont().getTypefaceName(), "Liberation Mono");
}

TEST_F (ScriptContentComponentTest, TheGlobalFontOfAScriptReachesTheInstancesGlobalLook)
{
    // The knobs' automation and MIDI-learn menus and the expansion selector draw with the
    // instance's global look-and-feel, not the widgets' own: a script's global font reaches
    // it, and the selector on the screen shows its text in it.
    build ("const var k = Content.addKnob(\"K\", 0, 0);\n");

    FloatingTile tile (&mc, nullptr, juce::JSON::parse (R"({"Type": "Spacer"})"));
    // The bar is declared after the tile it gets a pointer to, and is therefore destroyed before
    // it. Keep this order.
    ExpansionEditBar bar (&tile);
    bar.setSize (400, 28);
    bar.addToDesktop (0);

    auto& selector = bar.getSelector();
    // The look-and-feel is asked for its font anew at each call, so the same lambda serves before
    // and after each change of the global font.
    const auto menuFont = [&] { return GlobalLookAndFeelProvider::getPopupMenuLookAndFeel (*widget ("K"), &mc).getPopupMenuFont(); };
    // A JUCE ComboBox shows its text in a child Label with a font of its own. Reading that label
    // shows that the selector took the new font over, which the look-and-feel's answer alone would
    // not prove. Without a label the empty string matches none of the expected names.
    const auto selectorTextFont = [&]
    {
        for (auto* c : selector.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (c))
                return label->getFont().getTypefaceName();

        return juce::String();
    };

    // The two looks must be different objects, or the checks below would only repeat what the
    // widgets' own look-and-feel already does.
    ASSERT_NE (&GlobalLookAndFeelProvider::getPopupMenuLookAndFeel (*widget ("K"), &mc), &widget ("K")->getLookAndFeel());
    EXPECT_EQ (menuFont().getTypefaceName(), "Lato");

    ASSERT_TRUE (run ("Engine.setGlobalFont(\"DejaVu Serif\");").wasOk());
    EXPECT_TRUE (runMessageLoopUntil ("the selector to show its text in the new font", [&] { return selectorTextFont() == "DejaVu Serif"; }))
        << selectorTextFont();

    EXPECT_EQ (menuFont().getTypefaceName(), "DejaVu Serif");
    EXPECT_EQ (menuFont().getHeight(), 14.0f);
    EXPECT_EQ (selector.getLookAndFeel().getComboBoxFont (selector).getTypefaceName(), "DejaVu Serif");

    // A later font replaces it; the framework's default typeface for no name.
    ASSERT_TRUE (run ("Engine.setGlobalFont(\"Liberation Mono\");").wasOk());
    EXPECT_TRUE (runMessageLoopUntil ("the second font", [&] { return menuFont().getTypefaceName() == "Liberation Mono"; }));
    EXPECT_TRUE (runMessageLoopUntil ("the selector's text in it", [&] { return selectorTextFont() == "Liberation Mono"; }));

    bar.removeFromDesktop();
}

TEST_F (ScriptContentComponentTest, TheRebuildingVeilShowsWhileARebuildIsPending)
{
    build ("const var k = Content.addKnob(\"Knob\", 0, 0);\n");

    shown->contentRebuildStateChanged (true);
    EXPECT_EQ (shown->getNumWrappers(), 0);
    EXPECT_TRUE (shown->isRebuildingMessageShown());

    const auto veiled = paintIntoImage (*shown);
    // The veil is black with alpha 0xcc, that is 204 of 255 or 80 percent, so the background's
    // 0x25 (37) drops to about 7 in each channel. The pixel near the corner stays clear of the
    // message text.
    EXPECT_EQ (veiled.getPixelAt (2, 2), juce::Colour (0xff252525).overlaidWith (juce::Colour (0xcc000000)));

    // A build during the pending state brings the wrapper back but does not lift the veil; only
    // `contentRebuildStateChanged (false)` ends it.
    shown->setNewContent (&content());
    EXPECT_EQ (shown->getNumWrappers(), 1);
    EXPECT_TRUE (shown->isRebuildingMessageShown()) << "until the rebuild state ends";

    shown->contentRebuildStateChanged (false);
    EXPECT_FALSE (shown->isRebuildingMessageShown());
}

TEST_F (ScriptContentComponentTest, AnOtherChangeOfTheProcessorBringsEveryWidgetBackInStep)
{
    build ("const var k = Content.addKnob(\"Knob\", 10, 20);\n"
           "const var b = Content.addKnob(\"Hidden\", 10, 80);\n"
           "b.set(\"visible\", false);\n");

    auto* knob = widget ("Knob");
    auto* hidden = widget ("Hidden");
    ASSERT_NE (knob, nullptr);
    ASSERT_NE (hidden, nullptr);

    // Widgets pushed out of step behind the components' backs.
    knob->setBounds (300, 300, 5, 5);
    knob->setVisible (false);
    knob->setEnabled (false);
    hidden->setVisible (true);

    Processor& processor = *script;
    // The message is sent asynchronously, so the widgets are still out of step after this line and
    // the message loop has to run.
    processor.getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::CustomContentChanged, dispatch::dispatchAsync);

    ASSERT_TRUE (runMessageLoopUntil ("the widgets to follow their components", [&]
    {
        return knob->getBounds() == juce::Rectangle<int> (10, 20, 128, 48) && knob->isVisible() && knob->isEnabled()
                 && ! hidden->isVisible();
    }));

    // Without the content component the change reaches nobody.
    shown.reset();
    processor.getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::CustomContentChanged, dispatch::dispatchAsync);
    dispatchPendingMessages();
}

TEST_F (ScriptContentComponentTest, AMacroConnectionWhoseNameNoLongerMatchesItsComponentIsDropped)
{
    runInit ("const var a = Content.addKnob(\"A\", 0, 0);\n"
             "const var b = Content.addKnob(\"B\", 0, 60);\n"
             "const var c = Content.addKnob(\"C\", 0, 120);\n");

    auto* macros = mc.getMacroManager();
    ASSERT_NE (macros, nullptr);

    // Slot i drives parameter i of the script under the name; "Old" is a name that component 1
    // had before it was renamed.
    struct Case { int parameter; const char* connectedName; bool kept; };
    // The parameter number also serves as the slot number, so slot 1 is the one that must end up
    // empty: its connection says "Old" while component 1 is called "B".
    const Case cases[] = { { 0, "A", true }, { 1, "Old", false }, { 2, "C", true } };

    for (const auto& c : cases)
    {
        auto* slot = macros->getMacroControlData (c.parameter);
        ASSERT_NE (slot, nullptr);
        slot->addParameter (script, c.parameter, c.connectedName, {}, { 0.0, 1.0 }, true, false, juce::dontSendNotification);
    }

    dispatchPendingMessages();
    // Creating the interface is what drops the stale connection, so the connections must be in
    // place beforehand. No bounds are set because nothing here is painted.
    shown = std::make_unique<ScriptContentComponent> (script);

    for (const auto& c : cases)
    {
        // -1 means that no macro drives the parameter. The slot's own count is checked too, so
        // that a connection hidden from the search but still stored in the slot would be found.
        EXPECT_EQ (macros->findMacroIndexForParameter (script, c.parameter), c.kept ? c.parameter : -1) << c.connectedName;
        EXPECT_EQ (macros->getMacroControlData (c.parameter)->getNumParameters(), c.kept ? 1 : 0) << c.connectedName;
    }

    // A second build leaves the matching connections alone.
    shown->setNewContent (&content());
    EXPECT_EQ (macros->findMacroIndexForParameter (script, 0), 0);
    EXPECT_EQ (macros->findMacroIndexForParameter (script, 2), 2);
}

TEST_F (ScriptContentComponentTest, APopupPanelShowsOverADarkenedInterfaceUntilAClickOnTheVeil)
{
    build ("const var k = Content.addKnob(\"Knob\", 0, 0);\n");

    auto& overlay = shown->getPopupOverlay();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), shown->getLocalBounds());

    juce::Component popup;
    popup.setBounds (200, 100, 100, 80);
    // `addChildComponent` neither takes ownership nor makes the popup visible; `showPopup` has to
    // do the latter. The popup is a local variable, so the test takes it out of the interface
    // again at the end.
    shown->addChildComponent (popup);

    int closed = 0;
    overlay.showPopup (popup, [&closed] { ++closed; });
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (popup.isVisible());
    EXPECT_GT (shown->getIndexOfChildComponent (&popup), shown->getIndexOfChildComponent (&overlay)) << "the popup lies above the veil";

    const auto image = paintIntoImage (*shown);
    // The point lies outside the popup, which covers x 200 to 300 and y 100 to 180. Alpha 0x99 is
    // 153 of 255 or 60 percent black, so 0x25 (37) drops to about 14.
    EXPECT_EQ (image.getPixelAt (590, 390), juce::Colour (0xff252525).overlaidWith (juce::Colour (0x99000000)));
    writeActualImage (image, "popup-overlay");

    overlay.mouseDown (mouseEventOn (overlay, { 5.0f, 5.0f }));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (overlay.getPopupComponent(), nullptr);
    EXPECT_EQ (closed, 1);

    // The overlay forgets its popup when it closes, so this second call finds nothing to close and
    // the callback's count stays at 1.
    overlay.closePopup();
    EXPECT_EQ (closed, 1) << "a closed popup is not closed twice";
    EXPECT_EQ (paintIntoImage (*shown).getPixelAt (590, 390), juce::Colour (0xff252525));

    shown->removeChildComponent (&popup);
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (ScriptContentComponentTest, WidgetsInsideAPanelShowThePanelsCursor)
{
    runInit ("const var P = Content.addPanel(\"P\", 0, 0);\n"
             "P.set(\"width\", 300); P.set(\"height\", 200);\n"
             "const var Inside = Content.addKnob(\"Inside\", 10, 10);\n"
             "Inside.set(\"parentComponent\", \"P\");\n"
             "const var Outside = Content.addKnob(\"Outside\", 400, 10);\n"
             "const var Button = Content.addButton(\"Button\", 10, 100);\n"
             "Button.set(\"parentComponent\", \"P\");\n");

    auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (component ("P"));
    ASSERT_NE (panel, nullptr);
    // The cursor is set before the interface exists, so the widgets have to pick it up while they
    // are built rather than through a later change.
    panel->setMouseCursor ("PointingHandCursor", 0, 0);
    dispatchPendingMessages();

    shown = std::make_unique<ScriptContentComponent> (script);
    shown->setBounds (0, 0, 600, 400);
    deliverPropertyChanges();

    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor), normal (juce::MouseCursor::NormalCursor);

    struct Case { const char* name; bool hand; };
    // "Inside" and "Button" are two different kinds of widget in the same panel, so both must take
    // over its cursor. "Outside" has no parent component and keeps the normal one.
    const Case cases[] = { { "Inside", true }, { "Outside", false }, { "Button", true } };

    for (const auto& c : cases)
    {
        auto* w = widget (c.name);
        ASSERT_NE (w, nullptr) << c.name;

        // What the framework shows over the widget (a parent cursor resolved through its parents).
        const auto cursor = w->getLookAndFeel().getMouseCursorFor (*w);
        EXPECT_TRUE (cursor == (c.hand ? hand : normal)) << c.name;
    }
}

} // namespace kobu::test
