// The mouse events and context menus that a component's widget hands to the broadcasters
// attached to it: what each callback level lets through, the menu built from the broadcaster's
// items and states, the flags that open it, and the wrapper that serves every entry.

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/AdditionalMouseCallback.h"
#include "scripting/components/dynamic/ui/Base.h"
#include "ui/presetbrowser/PresetBrowser.h"
#include "ui/widgets/ComponentWithAdditionalMouseProperties.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <thread>

namespace kobu::test
{

namespace
{
    /** A mouse event on the component at the position, the mouse pressed at downAt. */
    juce::MouseEvent additionalMouseEventAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt,
                                             juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                             int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now, clicks, position != downAt);
    }
}

class AdditionalMouseCallbackTest : public WrapperTest
{
protected:
    using Callback = ScriptCreatedComponentWrapper::AdditionalMouseCallback;

    void SetUp() override
    {
        WrapperTest::SetUp();
        widget.setBounds (0, 0, 100, 40);
    }

    /** The interface: three buttons and a recorder of what the broadcasters deliver. */
    void buildButtons (const juce::String& code)
    {
        build ("var got = [];\n"
               "function kind(e) {\n"
               "  if (e.clicked) return 'down'; if (e.mouseUp) return 'up'; if (e.doubleClick) return 'double';\n"
               "  if (e.drag) return 'drag'; return e.hover ? 'hover' : 'exit'; }\n"
               "const var A = Content.addButton(\"A\", 0, 0);\n"
               "const var B = Content.addButton(\"B\", 0, 30);\n"
               "const var C = Content.addButton(\"C\", 0, 60);\n" + code);
    }

    juce::String got()                                      { return get ("got.join(',')").toString(); }
    void clearGot()                                         { ASSERT_TRUE (run ("got = [];").wasOk()); }

    /** A callback on the plain widget for the newest entry of the component. */
    std::unique_ptr<Callback> callbackForNewestEntry (const char* name, int delay = -1)
    {
        auto* c = component (name);

        if (c == nullptr || c->getMouseListenerEntries().empty())
            return nullptr;

        auto entry = c->getMouseListenerEntries().back();

        if (delay >= 0)
            entry.delay = delay;

        return std::make_unique<Callback> (c, &widget, entry);
    }

    /** Holds the script lock on a thread of its own, as a compilation or a script callback
        on another thread does, while sendEvent() delivers an event: once `reached` tells that
        the event has passed its first checks (it then waits for the lock), whileHeld runs and
        the lock goes. False when the event never got that far (after 10 s).
    */
    bool holdScriptLockWhileAnEventWaits (std::atomic<bool>& reached, const std::function<void()>& whileHeld,
                                          const std::function<void()>& sendEvent)
    {
        std::atomic<bool> locked { false }, timedOut { false };

        std::thread holder ([&]
        {
            const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
            locked = true;

            const auto deadline = juce::Time::getMillisecondCounter() + 10000;

            while (! reached.load())
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                {
                    timedOut = true;
                    break;
                }

                juce::Thread::sleep (1);
            }

            whileHeld();
        });

        while (! locked.load())
            juce::Thread::sleep (1);

        sendEvent();
        holder.join();
        return ! timedOut.load();
    }

    juce::Component widget;
};

TEST_F (AdditionalMouseCallbackTest, EachCallbackLevelLetsThroughItsEvents)
{
    buildButtons ("");

    const struct
    {
        const char* level;
        const char* expected;
    } cases[] = {
        { "No Callbacks",               "" },
        { "Clicks Only",                "A:down,A:up,A:double" },
        { "Clicks & Hover",             "A:hover,A:down,A:up,A:double,A:exit" },
        { "Clicks, Hover & Dragging",   "A:hover,A:down,A:drag,A:up,A:double,A:exit" },
        { "All Callbacks",              "A:hover,A:hover,A:down,A:drag,A:up,A:double,A:exit" },
        { "clicks only",                "" },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        const auto name = "bc" + juce::String (n++);
        ASSERT_TRUE (run ("var " + name + " = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
                          + name + ".setForceSynchronousExecution(true);\n"
                          + name + ".addListener(0, \"rec\", function(c, e) { got.push(c.getId() + ':' + kind(e)); });\n"
                          + name + ".attachToComponentMouseEvents(\"A\", \"" + c.level + "\", \"\");").wasOk()) << c.level;
        clearGot();

        auto callback = callbackForNewestEntry ("A");
        ASSERT_NE (callback, nullptr) << c.level;

        const juce::Point<float> press (10.0f, 10.0f);
        callback->mouseEnter (additionalMouseEventAt (widget, press, press));
        callback->mouseMove (additionalMouseEventAt (widget, { 12.0f, 10.0f }, { 12.0f, 10.0f }));
        callback->mouseDown (additionalMouseEventAt (widget, press, press));
        callback->mouseDrag (additionalMouseEventAt (widget, { 13.0f, 10.0f }, press));
        callback->mouseDrag (additionalMouseEventAt (widget, { 14.0f, 10.0f }, press));
        callback->mouseUp (additionalMouseEventAt (widget, { 14.0f, 10.0f }, press));
        callback->mouseDoubleClick (additionalMouseEventAt (widget, press, press, juce::ModifierKeys::leftButtonModifier, 2));
        callback->mouseExit (additionalMouseEventAt (widget, { 200.0f, 10.0f }, { 200.0f, 10.0f }));

        EXPECT_EQ (got(), juce::String (c.expected)) << c.level << " (a drag of 3 pixels is no drag, one of 4 is)";
    }
}

TEST_F (AdditionalMouseCallbackTest, AnEventObjectDescribesTheGestureAndIsFilledAgainByTheNextOne)
{
    buildButtons ("var events = [];\n"
                  "const var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
                  "bc.setForceSynchronousExecution(true);\n"
                  "bc.addListener(0, \"rec\", function(c, e) { events.push(e); got.push(c.getId()); });\n"
                  "bc.attachToComponentMouseEvents([\"A\", \"B\"], \"Clicks, Hover & Dragging\", \"\");");

    auto callback = callbackForNewestEntry ("B");
    ASSERT_NE (callback, nullptr);

    const struct
    {
        const char* name;
        juce::Point<float> position;
        juce::ModifierKeys mods;
        double dragX;
        bool rightClick;
        int insideDrag;
    } drags[] = {
        { "a right-button drag inside",    { 20.0f, 5.0f },  juce::ModifierKeys::rightButtonModifier, 10.0,  true,  1 },
        { "a left-button drag outside",    { 150.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier,  140.0, false, 0 },
    };

    for (const auto& d : drags)
    {
        callback->mouseDrag (additionalMouseEventAt (widget, d.position, { 10.0f, 5.0f }, d.mods));
        EXPECT_DOUBLE_EQ ((double) get ("events[events.length - 1].dragX"), d.dragX) << d.name;
        EXPECT_EQ ((bool) get ("events[events.length - 1].rightClick"), d.rightClick) << d.name;
        EXPECT_EQ ((int) get ("events[events.length - 1].insideDrag"), d.insideDrag) << d.name;
        EXPECT_TRUE ((bool) get ("events[events.length - 1].isDragOnly")) << d.name;
    }

    EXPECT_EQ (got(), "B,B");
    EXPECT_TRUE ((bool) get ("events[0] == events[1]")) << "one object per kind of action, filled again";
    EXPECT_DOUBLE_EQ ((double) get ("events[0].dragX"), 140.0);
}

TEST_F (AdditionalMouseCallbackTest, PressPositionsAndDragDistancesKeepTheirFractions)
{
    buildButtons ("var last = {};\n"
                  "const var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
                  "bc.setForceSynchronousExecution(true);\n"
                  "bc.addListener(0, \"rec\", function(c, e) { last = [e.mouseDownX, e.mouseDownY, e.x, e.y, e.dragX, e.dragY, e.insideDrag]; });\n"
                  "bc.attachToComponentMouseEvents(\"A\", \"Clicks, Hover & Dragging\", \"\");");

    auto callback = callbackForNewestEntry ("A");
    ASSERT_NE (callback, nullptr);

    const juce::Point<float> press (10.25f, 5.5f);

    const struct
    {
        const char* name;
        juce::Point<float> position;
        bool isDrag;
        double dragX, dragY;
        int x, y, insideDrag;
    } cases[] = {
        { "a press between pixels",               press,             false, 0.0,    0.0,   10, 6, 1 },
        { "a drag by a fraction of a pixel more", { 20.75f, 7.0f },  true,  10.5,   1.5,   21, 7, 1 },
        { "a drag to just left of the widget",    { -0.5f, 5.5f },   true,  -10.75, 0.0,   0,  6, 0 },
    };

    for (const auto& c : cases)
    {
        const auto e = additionalMouseEventAt (widget, c.position, press);

        if (c.isDrag)
            callback->mouseDrag (e);
        else
            callback->mouseDown (e);

        EXPECT_DOUBLE_EQ ((double) get ("last[0]"), 10.25) << c.name;
        EXPECT_DOUBLE_EQ ((double) get ("last[1]"), 5.5) << c.name;
        EXPECT_EQ ((int) get ("last[2]"), c.x) << c.name;
        EXPECT_EQ ((int) get ("last[3]"), c.y) << c.name;

        if (! c.isDrag)
            continue;

        EXPECT_DOUBLE_EQ ((double) get ("last[4]"), c.dragX) << c.name;
        EXPECT_DOUBLE_EQ ((double) get ("last[5]"), c.dragY) << c.name;
        EXPECT_EQ ((int) get ("last[6]"), c.insideDrag) << c.name;
    }
}

TEST_F (AdditionalMouseCallbackTest, AWidgetThatDescribesItsTargetAddsItsKeysToTheEventObject)
{
    /** A child of the widget that names the row under the mouse, as a list of presets does. */
    struct DescribedRow : public juce::Component,
                          public ComponentWithAdditionalMouseProperties
    {
        void attachAdditionalMouseProperties (const juce::MouseEvent& e, juce::var& eventObject) override
        {
            if (auto* o = eventObject.getDynamicObject())
            {
                o->setProperty ("target", "listItem");
                o->setProperty ("rowIndex", (int) e.position.y / 10);
            }
        }
    };

    buildButtons ("var events = [];\n"
                  "const var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
                  "bc.setForceSynchronousExecution(true);\n"
                  "bc.addListener(0, \"rec\", function(c, e) { events.push(e.target + ':' + e.rowIndex + ':' + e.clicked); });\n"
                  "bc.attachToComponentMouseEvents(\"A\", \"Clicks Only\", \"\");");

    DescribedRow row;
    juce::Component label;
    row.setBounds (0, 0, 100, 40);
    widget.addAndMakeVisible (row);
    row.addAndMakeVisible (label);

    auto callback = callbackForNewestEntry ("A");
    ASSERT_NE (callback, nullptr);

    callback->mouseDown (additionalMouseEventAt (label, { 5.0f, 25.0f }, { 5.0f, 25.0f }));
    callback->mouseDown (additionalMouseEventAt (widget, { 5.0f, 5.0f }, { 5.0f, 5.0f }));

    EXPECT_EQ (get ("events.join(',')").toString(), "listItem:2:1,listItem:2:1")
        << "a child of the describing widget is described by it; keys it added stay until they are written again";
}

TEST_F (AdditionalMouseCallbackTest, TheContextMenuShowsTheBroadcastersItemsAndSendsTheChosenIndex)
{
    buildButtons ("const var menu = Engine.createBroadcaster({\"id\": \"menu\", \"args\": [\"component\", \"index\"]});\n"
                  "menu.setForceSynchronousExecution(true);\n"
                  "menu.addListener(0, \"rec\", function(c, i) { got.push(c.getId() + i); });\n"
                  "function state(property, i) {\n"
                  "  if (property == 'active') return i == 1;\n"
                  "  if (property == 'enabled') return i != 0;\n"
                  "  return 'x' + i; }\n"
                  "menu.attachToContextMenu(\"C\", state, [\"**Head\", \"one\", \"___\", \"two {DYNAMIC}\", \"Sub::three\"], \"\", false);");
    clearGot();

    auto callback = callbackForNewestEntry ("C", 0);
    ASSERT_NE (callback, nullptr);

    const auto content = callback->createMenuContent();
    EXPECT_EQ (content.items, (juce::StringArray { "**Head", "~~one~~", "___", "two x1", "Sub::three" }))
        << "headers and separators are not counted; a disabled item is greyed out";
    EXPECT_EQ (content.ticked, (juce::Array<int> { 1 }));

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: a menu needs a window";

    auto* modal = juce::ModalComponentManager::getInstance();
    const juce::Point<float> at (5.0f, 5.0f);

    const struct
    {
        const char* name;
        juce::ModifierKeys mods;
        bool opens;
    } presses[] = {
        { "a left click",               juce::ModifierKeys::leftButtonModifier,                                          false },
        { "a right click with shift",   juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier), false },
        { "a right click",              juce::ModifierKeys::rightButtonModifier,                                         true },
    };

    for (const auto& p : presses)
    {
        callback->mouseDown (additionalMouseEventAt (widget, at, at, p.mods));
        EXPECT_EQ (modal->getNumModalComponents() > 0, p.opens) << p.name;
        juce::PopupMenu::dismissAllActiveMenus();
        dispatchPendingMessages();
    }

    EXPECT_EQ (got(), "") << "a press that opens the menu sends nothing, nor does a dismissed menu";

    // What choosing the second counted item sends.
    callback->sendMessage (additionalMouseEventAt (widget, at, at, juce::ModifierKeys::rightButtonModifier),
                           MouseCallbackComponent::Clicked, MouseCallbackComponent::EnterState::Nothing, 1);
    EXPECT_EQ (got(), "C1");
}

TEST_F (AdditionalMouseCallbackTest, AChosenMenuItemSendsItsOwnNumberWhereverTheMenuPutsIt)
{
    // The menu numbers its ids in the order it adds its items: a sub-menu gathers its items
    // where the first of them stands, and a text holding "**" elsewhere than at its start is
    // a header without an id. The broadcaster still hears each item's own number, and the
    // ticked item is the one whose number its state function names.
    buildButtons ("function state(property, i) { return property == 'active' ? i == 1 : true; }");

    struct Case
    {
        const char* items;
        std::vector<std::pair<const char*, int>> numbers;   // menu text, number sent
    };

    const Case cases[] = {
        { "['**Head', 'one', '___', 'two']",  { { "one", 0 }, { "two", 1 } } },
        { "['A::x', 'b', 'A::y']",            { { "x", 0 }, { "b", 1 }, { "y", 2 } } },
        { "['G::S::x', 'G::y']",              { { "x", 0 }, { "y", 1 } } },
        { "['Go **now**', 'b', 'c']",         { { "b", 1 }, { "c", 2 } } },
        // An empty last level ("A::") is the sub-menu A itself: both items go into it, in their order.
        { "['A::::x', 'A::y']",               { { "x", 0 }, { "y", 1 } } },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        const auto name = "menu" + juce::String (n++);
        ASSERT_TRUE (run ("var " + name + " = Engine.createBroadcaster({\"id\": \"menu\", \"args\": [\"component\", \"index\"]});\n"
                          + name + ".attachToContextMenu(\"C\", state, " + c.items + ", \"\", false);").wasOk()) << c.items;

        auto callback = callbackForNewestEntry ("C", 0);
        ASSERT_NE (callback, nullptr) << c.items;

        const auto content = callback->createMenuContent();
        const auto menu = Callback::createMenu (content, nullptr);
        std::map<juce::String, std::pair<int, bool>> shown;   // text: id, ticked

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (const auto& item = it.getItem(); item.subMenu == nullptr && item.itemID != 0)
                shown[item.text] = { item.itemID, item.isTicked };

        EXPECT_EQ (shown.size(), c.numbers.size()) << c.items;

        for (const auto& [text, number] : c.numbers)
        {
            ASSERT_TRUE (shown.count (text) == 1) << c.items << ": " << text;
            EXPECT_EQ (Callback::getChosenItem (content, shown[text].first), number) << c.items << ": " << text;
            EXPECT_EQ (shown[text].second, number == 1) << c.items << ": " << text << " (ticked)";
        }

        EXPECT_EQ (Callback::getChosenItem (content, 0), -1) << "a dismissed menu";
    }
}

TEST_F (AdditionalMouseCallbackTest, TheWrapperServesEveryEntryAndADelayedEventDiesWithIt)
{
    build ("var got = [];\n"
           "const var A = Content.addButton(\"A\", 0, 0);\n"
           "const var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
           "bc.setForceSynchronousExecution(true);\n"
           "bc.addListener(0, \"rec\", function(c, e) { got.push(c.getId()); });\n"
           "bc.attachToComponentMouseEvents(\"A\", \"Clicks Only\", \"\");\n"
           "bc.attachToComponentMouseEvents(\"A\", \"All Callbacks\", \"\");");

    auto* w = shown->getWrapper (content().getComponentIndex (juce::Identifier ("A")));
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getNumAdditionalMouseCallbacks(), 2) << "the same broadcaster twice is two entries";

    auto* a = component ("A");
    ASSERT_NE (a, nullptr);
    auto entry = a->getMouseListenerEntries().front();
    entry.delay = 20;

    auto delayed = std::make_unique<Callback> (a, &widget, entry);
    const juce::Point<float> at (5.0f, 5.0f);
    delayed->mouseDown (additionalMouseEventAt (widget, at, at));
    delayed.reset();

    // A second one that lives, with a longer delay: when its click arrives, the first one's
    // would have arrived before it.
    entry.delay = 60;
    auto living = std::make_unique<Callback> (a, &widget, entry);
    living->mouseUp (additionalMouseEventAt (widget, at, at));
    ASSERT_TRUE (runMessageLoopUntil ("the delayed click", [this] { return got().isNotEmpty(); }));
    dispatchPendingMessages();
    EXPECT_EQ (got(), "A");
}

TEST_F (AdditionalMouseCallbackTest, ADelayedEventOrMenuWhoseClickedChildWentArrivesOnTheWidget)
{
    buildButtons ("var last = '';\n"
                  "const var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
                  "bc.setForceSynchronousExecution(true);\n"
                  "bc.addListener(0, \"rec\", function(c, e) { last = c.getId() + ':' + e.x + ',' + e.y + ':' + e.clicked; });\n"
                  "bc.attachToComponentMouseEvents(\"A\", \"Clicks Only\", \"\");\n"
                  "const var menu = Engine.createBroadcaster({\"id\": \"menu\", \"args\": [\"component\", \"index\"]});\n"
                  "menu.attachToContextMenu(\"C\", function(p, i) { return p == 'enabled'; }, [\"one\"], \"\", false);");

    /** A child that goes before the delayed event is used, as the elements of a dynamic
        container go when it rebuilds them. Its memory is overwritten once it is destroyed, so
        that a pointer kept to it fails at once instead of reading what happens to be left.
    */
    struct GoingChild
    {
        explicit GoingChild (juce::Component& parent)
        {
            child = new (storage) juce::Component();
            child->setBounds (10, 10, 50, 20);
            parent.addAndMakeVisible (child);
        }

        ~GoingChild()                      { destroy(); }

        void destroy()
        {
            if (child == nullptr)
                return;

            child->~Component();
            child = nullptr;
            std::memset (storage, 0xff, sizeof (storage));
        }

        alignas (juce::Component) unsigned char storage[sizeof (juce::Component)];
        juce::Component* child = nullptr;
    };

    const juce::Point<float> at (5.0f, 5.0f);

    // A click on the child, delivered after the entry's delay: the child at (10, 10) has gone,
    // and the click arrives as one on the widget at the same place.
    {
        GoingChild going (widget);
        auto callback = callbackForNewestEntry ("A", 20);
        ASSERT_NE (callback, nullptr);

        callback->mouseDown (additionalMouseEventAt (*going.child, at, at));
        going.destroy();

        ASSERT_TRUE (runMessageLoopUntil ("the delayed click", [this] { return get ("last").toString().isNotEmpty(); }));
        EXPECT_EQ (get ("last").toString(), juce::String ("A:15,15:1"));
    }

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: a menu needs a window";

    // A right click on the child opens the menu after the entry's delay (60 ms): the child
    // has gone by then, and the menu opens on the widget.
    widget.addToDesktop (0);
    widget.setVisible (true);

    GoingChild going (widget);
    auto callback = callbackForNewestEntry ("C");
    ASSERT_NE (callback, nullptr);

    auto* modal = juce::ModalComponentManager::getInstance();
    callback->mouseDown (additionalMouseEventAt (*going.child, at, at, juce::ModifierKeys::rightButtonModifier));
    going.destroy();

    EXPECT_TRUE (runMessageLoopUntil ("the delayed menu", [modal] { return modal->getNumModalComponents() > 0; }));
    juce::PopupMenu::dismissAllActiveMenus();
    dispatchPendingMessages();
}

TEST_F (AdditionalMouseCallbackTest, AWidgetThatDescribesTheClickedPartAddsItsKeysToTheEventObject)
{
    // The preset browser names the part of it that was clicked: its favourites button (with
    // its state) or its save button; a click elsewhere in it adds nothing.
    buildButtons ("var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
                  "bc.setForceSynchronousExecution(true);\n"
                  "bc.addListener(0, \"rec\", function(c, e) { got.push(e.target == \"favoriteButton\" ? e.target + (e.buttonState ? ':on' : ':off') : e.target); });\n"
                  "bc.attachToComponentMouseEvents(\"A\", \"Clicks Only\", \"\");");

    PresetBrowser browser (&mc);
    auto* a = component ("A");
    ASSERT_NE (a, nullptr);
    ASSERT_FALSE (a->getMouseListenerEntries().empty());
    Callback callback (a, &browser, a->getMouseListenerEntries().back());

    const juce::Point<float> p (5.0f, 5.0f);
    callback.mouseDown (additionalMouseEventAt (browser.getFavoriteButton(), p, p));
    EXPECT_EQ (got(), "favoriteButton:off");

    clearGot();
    callback.mouseDown (additionalMouseEventAt (browser.getSaveButton(), p, p));
    EXPECT_EQ (got(), "saveButton");

    // Another widget adds nothing to a fresh object.
    clearGot();
    Callback plain (a, &widget, a->getMouseListenerEntries().back());
    plain.mouseDown (additionalMouseEventAt (widget, p, p));
    EXPECT_EQ (got(), "undefined");
}

TEST_F (AdditionalMouseCallbackTest, AnEventDuringACompilationIsDroppedAndOneBesideOtherReadersArrives)
{
    buildButtons ("const var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
                  "bc.setForceSynchronousExecution(true);\n"
                  "bc.addListener(0, \"rec\", function(c, e) { got.push(c.getId() + ':' + kind(e)); });\n"
                  "bc.attachToComponentMouseEvents(\"A\", \"Clicks Only\", \"\");");

    auto callback = callbackForNewestEntry ("A");
    ASSERT_NE (callback, nullptr);

    auto& drawingLock = mc.getJavascriptThreadPool().getDrawingLock();
    const juce::Point<float> at (5.0f, 5.0f);

    /** Holds one side of the pool's drawing lock on a thread of its own while the click goes. */
    const auto clickWhileHeld = [&] (bool asWriter)
    {
        std::atomic<bool> held { false }, done { false };

        std::thread holder ([&]
        {
            if (asWriter)
            {
                const ReadWriteSpinLock::ScopedWriteLock sl (drawingLock);
                held = true;
                while (! done.load()) juce::Thread::sleep (1);
            }
            else
            {
                const ReadWriteSpinLock::ScopedReadLock sl (drawingLock);
                held = true;
                while (! done.load()) juce::Thread::sleep (1);
            }
        });

        while (! held.load())
            juce::Thread::sleep (1);

        callback->mouseDown (additionalMouseEventAt (widget, at, at));
        done = true;
        holder.join();
    };

    // A compilation holds the write side: the click is lost, not queued.
    clickWhileHeld (true);
    callback->mouseUp (additionalMouseEventAt (widget, at, at));
    EXPECT_EQ (got(), "A:up") << "the press during the compilation is dropped";

    // Another reader (a scripted paint) does not keep the click away.
    clearGot();
    clickWhileHeld (false);
    EXPECT_EQ (got(), "A:down");
}

TEST_F (AdditionalMouseCallbackTest, ACallableReleasedWhileTheEventWaitsForTheScriptLockIsNotCalled)
{
    // A compilation that begins after the event passed its checks takes the script lock first
    // and releases the old script's callables under it; the event, waiting for the lock
    // meanwhile, must look again before it calls.
    buildButtons ("");

    struct Recorder : public WeakCallbackHolder::CallableObject
    {
        explicit Recorder (std::atomic<int>& c) : calls (c) {}

        juce::Result performCall (KobuJavascriptEngine*, const juce::var::NativeFunctionArgs&, juce::var*) override
        {
            ++calls;
            return juce::Result::ok();
        }

        bool isRealtimeSafe() const override              { return false; }
        juce::String getCallableName() const override     { return "recorder"; }

        std::atomic<int>& calls;
    };

    /** Tells when the event has passed the checks that come before the script lock. */
    struct Describing : public juce::Component, public ComponentWithAdditionalMouseProperties
    {
        void attachAdditionalMouseProperties (const juce::MouseEvent&, juce::var&) override  { reached = true; }
        std::atomic<bool> reached { false };
    };

    auto* a = component ("A");
    ASSERT_NE (a, nullptr);

    std::atomic<int> calls { 0 };

    // The callable's memory is overwritten once it is destroyed, so that a call through a
    // pointer kept to it fails at once.
    alignas (Recorder) unsigned char storage[sizeof (Recorder)];
    auto* recorder = new (storage) Recorder (calls);

    Describing describing;
    describing.setBounds (0, 0, 100, 40);

    ScriptComponent::MouseListenerData entry;
    entry.listener = recorder;
    entry.level = MouseCallbackComponent::ClicksOnly;

    Callback callback (a, &describing, entry);
    const juce::Point<float> at (5.0f, 5.0f);

    // A plain click reaches the callable.
    callback.mouseDown (additionalMouseEventAt (describing, at, at));
    ASSERT_EQ (calls.load(), 1);
    describing.reached = false;

    // Once the click has passed its checks (it then waits for the lock), the callable goes,
    // as a compilation lets it go.
    EXPECT_TRUE (holdScriptLockWhileAnEventWaits (describing.reached, [&]
    {
        recorder->~Recorder();
        std::memset (storage, 0xff, sizeof (storage));
    }, [&] { callback.mouseDown (additionalMouseEventAt (describing, at, at)); })) << "the click never reached the widget's hook";

    EXPECT_EQ (calls.load(), 1) << "the released callable was called";

    // Later events find the callable gone.
    callback.mouseUp (additionalMouseEventAt (describing, at, at));
    EXPECT_EQ (calls.load(), 1);
}

TEST_F (AdditionalMouseCallbackTest, AnEventObjectThatAScriptKeepsChangesOnlyUnderTheScriptLock)
{
    // A script keeps the event object and reads it from a callback on another thread, which
    // runs under the script lock: the next event must not write into it meanwhile.
    buildButtons ("var kept;\n"
                  "const var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
                  "bc.setForceSynchronousExecution(true);\n"
                  "bc.addListener(0, \"rec\", function(c, e) { kept = e; got.push(e.x); });\n"
                  "bc.attachToComponentMouseEvents(\"A\", \"Clicks Only\", \"\");");

    /** Tells when the event is gathered, just before it goes for the script lock. */
    struct Describing : public juce::Component, public ComponentWithAdditionalMouseProperties
    {
        void attachAdditionalMouseProperties (const juce::MouseEvent&, juce::var& o) override
        {
            if (auto* d = o.getDynamicObject())
                d->setProperty ("part", "body");

            reached = true;
        }

        std::atomic<bool> reached { false };
    };

    auto* a = component ("A");
    ASSERT_NE (a, nullptr);
    ASSERT_FALSE (a->getMouseListenerEntries().empty());

    Describing describing;
    describing.setBounds (0, 0, 100, 40);
    Callback callback (a, &describing, a->getMouseListenerEntries().back());

    callback.mouseDown (additionalMouseEventAt (describing, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
    ASSERT_EQ (got(), "5");

    const auto kept = get ("kept");
    ASSERT_NE (kept.getDynamicObject(), nullptr);
    EXPECT_EQ (kept.getDynamicObject()->getProperty ("part").toString(), "body");
    describing.reached = false;

    juce::var seenWhileLocked;

    EXPECT_TRUE (holdScriptLockWhileAnEventWaits (describing.reached, [&]
    {
        seenWhileLocked = kept.getDynamicObject()->getProperty ("x");
    }, [&] { callback.mouseDown (additionalMouseEventAt (describing, { 30.0f, 12.0f }, { 30.0f, 12.0f })); }))
        << "the click never reached the widget's hook";

    EXPECT_EQ ((int) seenWhileLocked, 5) << "the kept object was written while a script callback held the lock";
    EXPECT_EQ ((int) kept.getDynamicObject()->getProperty ("x"), 30) << "the click arrives once the lock is free";
    EXPECT_EQ (kept.getDynamicObject()->getProperty ("part").toString(), "body");
    EXPECT_EQ (got(), "5,30");
}

TEST_F (AdditionalMouseCallbackTest, TheMenuReadsTheBroadcastersStateUnderTheScriptLock)
{
    // The menu's items, ticks and texts are what the broadcaster's state function left, which
    // a script may refresh from a callback on another thread, under the script lock: the menu
    // reads them under that lock too.
    buildButtons ("const var menu = Engine.createBroadcaster({\"id\": \"menu\", \"args\": [\"component\", \"index\"]});\n"
                  "menu.attachToContextMenu(\"C\", function(p, i) { return true; }, [\"one\", \"two\"], \"\", false);");

    auto* c = component ("C");
    ASSERT_NE (c, nullptr);
    ASSERT_FALSE (c->getMouseListenerEntries().empty());

    auto entry = c->getMouseListenerEntries().back();
    entry.delay = 0;

    int asked = 0, askedUnderLock = 0;
    auto& locks = mc.getEngineLocks();

    // No items: the menu is not shown, so no window is needed.
    entry.itemFunction = [&]
    {
        ++asked;
        askedUnderLock += locks.currentThreadHoldsLock (LockHelpers::Type::ScriptLock) ? 1 : 0;
        return juce::StringArray();
    };

    Callback callback (c, &widget, entry);
    const juce::Point<float> at (5.0f, 5.0f);
    callback.mouseDown (additionalMouseEventAt (widget, at, at, juce::ModifierKeys::rightButtonModifier));

    EXPECT_EQ (asked, 1);
    EXPECT_EQ (askedUnderLock, 1) << "the state was read without the script lock";
    EXPECT_FALSE (locks.currentThreadHoldsLock (LockHelpers::Type::ScriptLock)) << "the lock is let go again";
}

} // namespace kobu::test

namespace kobu::test
{

namespace
{
    /** The dynamic element of the node with that id below the component, depth first. */
    juce::Component* findElement (juce::Component* c, const juce::String& id)
    {
        if (auto* b = dynamic_cast<dyncomp::Base*> (c); b != nullptr && b->getNode()["id"].toString() == id)
            return c;

        for (auto* child : c->getChildren())
            if (auto* found = findElement (child, id))
                return found;

        return nullptr;
    }
}

// Where a context menu opens: a panel asks its "popupMenuAlign", a dynamic container the
// nearest element around the clicked part (its own value, else the element default, false),
// every other component attaches the menu to what was clicked.
TEST_F (AdditionalMouseCallbackTest, TheMenuOpensAttachedToTheClickedPartWhereTheComponentAsksForIt)
{
    build ("const var Aligned = Content.addPanel(\"Aligned\", 0, 0);\n"
           "Aligned.set(\"popupMenuAlign\", true);\n"
           "const var Loose = Content.addPanel(\"Loose\", 0, 100);\n"
           "const var Button = Content.addButton(\"Button\", 200, 0);\n"
           "const var dc = Content.addDynamicContainer(\"DC\", 300, 0);\n"
           "dc.set(\"width\", 300); dc.set(\"height\", 200);\n"
           "dc.setData([\n"
           "  {\"type\": \"Panel\", \"id\": \"Outer\", \"x\": 0, \"y\": 0, \"width\": 200, \"height\": 100, \"popupMenuAlign\": true, \"childComponents\": [\n"
           "     {\"type\": \"Button\", \"id\": \"Inner\", \"x\": 10, \"y\": 10, \"width\": 50, \"height\": 30}]},\n"
           "  {\"type\": \"Button\", \"id\": \"Plain\", \"x\": 0, \"y\": 120, \"width\": 50, \"height\": 30}\n"
           "]);\n"
           "const var menu = Engine.createBroadcaster({\"id\": \"menu\", \"args\": [\"component\", \"index\"]});\n"
           "menu.attachToContextMenu([\"Aligned\", \"Loose\", \"Button\", \"DC\"], function(p, i) { return p == 'enabled'; }, [\"one\"], \"\", false);");

    ASSERT_NE (shown, nullptr);
    dispatchPendingMessages();

    auto widgetOfName = [this] (const char* name) -> juce::Component*
    {
        auto* w = shown->getWrapper (script->getScriptingContent()->getComponentIndex (juce::Identifier (name)));
        return w != nullptr ? w->getComponent() : nullptr;
    };

    auto alignedFor = [this, &widgetOfName] (const char* name, juce::Component* clicked)
    {
        auto* c = component (name);
        auto* w = widgetOfName (name);

        if (c == nullptr || w == nullptr || c->getMouseListenerEntries().empty())
        {
            ADD_FAILURE() << "no widget or menu entry for " << name;
            return std::optional<bool>();
        }

        Callback callback (c, w, c->getMouseListenerEntries().back());
        return std::optional<bool> (callback.isMenuAlignedTo (clicked != nullptr ? clicked : w));
    };

    EXPECT_EQ (alignedFor ("Aligned", nullptr), std::optional<bool> (true)) << "a panel that asks for it";
    EXPECT_EQ (alignedFor ("Loose", nullptr), std::optional<bool> (false)) << "a panel at its default";
    EXPECT_EQ (alignedFor ("Button", nullptr), std::optional<bool> (true)) << "any other component";

    auto* container = widgetOfName ("DC");
    ASSERT_NE (container, nullptr);
    auto* outer = findElement (container, "Outer");
    auto* inner = findElement (container, "Inner");
    auto* plain = findElement (container, "Plain");
    ASSERT_NE (outer, nullptr);
    ASSERT_NE (inner, nullptr);
    ASSERT_NE (plain, nullptr);

    const auto* innerChild = inner->getNumChildComponents() > 0 ? inner->getChildComponent (0) : inner;

    EXPECT_EQ (alignedFor ("DC", outer), std::optional<bool> (true)) << "the clicked element's own value";
    EXPECT_EQ (alignedFor ("DC", inner), std::optional<bool> (false)) << "the nearest element is the inner one, at the default";
    EXPECT_EQ (alignedFor ("DC", const_cast<juce::Component*> (innerChild)), std::optional<bool> (false));
    EXPECT_EQ (alignedFor ("DC", plain), std::optional<bool> (false)) << "an element at the default";
    EXPECT_EQ (alignedFor ("DC", container), std::optional<bool> (false)) << "no element around the click";
}

} // namespace kobu::test

namespace kobu::test
{

// The wrapper serves the entries the component had when its interface was built: a broadcaster
// attached later hears nothing until the interface is built again.
TEST_F (AdditionalMouseCallbackTest, AnEntryAddedAfterTheInterfaceWasBuiltWaitsForTheNextBuild)
{
    buildButtons ("const var first = Engine.createBroadcaster({\"id\": \"first\", \"args\": [\"component\", \"event\"]});\n"
                  "first.setForceSynchronousExecution(true);\n"
                  "first.addListener(0, \"rec\", function(c, e) { got.push('first:' + kind(e)); });\n"
                  "first.attachToComponentMouseEvents(\"A\", \"Clicks Only\", \"\");");

    auto* w = shown->getWrapper (content().getComponentIndex (juce::Identifier ("A")));
    ASSERT_NE (w, nullptr);
    ASSERT_NE (w->getComponent(), nullptr);
    EXPECT_EQ (w->getNumAdditionalMouseCallbacks(), 1);

    ASSERT_TRUE (run ("const var later = Engine.createBroadcaster({\"id\": \"later\", \"args\": [\"component\", \"event\"]});\n"
                      "later.setForceSynchronousExecution(true);\n"
                      "later.addListener(0, \"rec\", function(c, e) { got.push('later:' + kind(e)); });\n"
                      "later.attachToComponentMouseEvents(\"A\", \"Clicks Only\", \"\");").wasOk());
    deliverPropertyChanges();
    ASSERT_EQ (component ("A")->getMouseListenerEntries().size(), (size_t) 2);

    EXPECT_EQ (w->getNumAdditionalMouseCallbacks(), 1) << "the later broadcaster waits for the next build";

    // The interface built again.
    shown.reset();
    shown = std::make_unique<ScriptContentComponent> (script);
    shown->setBounds (0, 0, 600, 400);
    w = shown->getWrapper (content().getComponentIndex (juce::Identifier ("A")));
    ASSERT_NE (w, nullptr);
    ASSERT_NE (w->getComponent(), nullptr);
    EXPECT_EQ (w->getNumAdditionalMouseCallbacks(), 2);
}

} // namespace kobu::test

namespace kobu::test
{

// A disabled item greys out only its own text: the sub-menu path before the first "::" stays
// as it is, and an item that is greyed out already is left alone.
TEST_F (AdditionalMouseCallbackTest, ADisabledItemKeepsItsSubMenuPathAndAGreyedItemStaysAsWritten)
{
    buildButtons ("const var menu = Engine.createBroadcaster({\"id\": \"menu\", \"args\": [\"component\", \"index\"]});\n"
                  "function state(property, i) { return false; }\n"
                  "menu.attachToContextMenu(\"C\", state, [\"Sub::one\", \"~~kept~~\", \"Sub::two::deep\", \"plain\", \"A::~~b~~\"], \"\", false);");

    auto callback = callbackForNewestEntry ("C", 0);
    ASSERT_NE (callback, nullptr);
    const auto content = callback->createMenuContent();
    EXPECT_EQ (content.items, (juce::StringArray { "Sub::~~one~~", "~~kept~~", "Sub::~~two::deep~~", "~~plain~~", "A::~~b~~" }));
    EXPECT_TRUE (content.ticked.isEmpty());
}

} // namespace kobu::test
