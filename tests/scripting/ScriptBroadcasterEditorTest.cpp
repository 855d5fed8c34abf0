// The plug-in's editor under a display with a test interface: a panel that its timer repaints
// five times (each tick draws one more bar) and a knob drawn by the interface's own
// "drawRotarySlider" function, whose value a broadcaster with three targets watches. The
// editor's window and the opened map of the broadcaster are written as PNGs and compared with
// their reference images (KOBU_KEEP_SCREENSHOT=1 also keeps them in build/screenshots/).

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ui/ScriptBroadcasterDisplay.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "ui/widgets/KoSlider.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace kobu::test
{

namespace
{
    bool broadcasterEditorHasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    /** The widget of that name below the component, or null. */
    juce::Component* findWidget (juce::Component* c, const juce::String& name)
    {
        if (c->getName() == name && dynamic_cast<juce::Slider*> (c) != nullptr)
            return c;

        for (auto* child : c->getChildren())
            if (auto* found = findWidget (child, name))
                return found;

        return nullptr;
    }

    /** A processor of the product's module tree (with its interface script processor) and
        empty pools, as a host makes it.
    */
    std::unique_ptr<FrontendProcessor> makeProcessorWithInterface()
    {
        auto xml = juce::XmlDocument::parse (getSourceTree().getChildFile ("product/ModuleTree.xml"));
        const auto tree = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
        auto emptyPool = [] { return new juce::MemoryInputStream (nullptr, 0, false); };
        return std::make_unique<FrontendProcessor> (tree, emptyPool(), emptyPool(), emptyPool(), emptyPool(), nullptr);
    }

    /** The dark background of the debugger behind an opened map, as a window of its own. */
    struct MapWindow : public juce::Component
    {
        void paint (juce::Graphics& g) override         { g.fillAll (juce::Colour (0xFF262626)); }
    };

    const char* const testInterface = R"(Content.makeFrontInterface(400, 200);

for (c in Content.getAllComponents(".*"))
    c.set("visible", false);

const var laf = Content.createLocalLookAndFeel();

laf.registerFunction("drawRotarySlider", function(g, obj)
{
    var a = obj.area;
    g.setColour(0xFF303840);
    g.fillEllipse([2, 2, a[3] - 4, a[3] - 4]);
    g.setColour(0xFF90FFB1);
    g.fillRect([a[3] / 2 - 2, 6, 4, (a[3] - 12) * obj.value]);
    g.setColour(0xFFFFFFFF);
    g.drawRect([a[3] + 4, 4, a[2] - a[3] - 8, a[3] - 8], 1.0);
});

const var Knob = Content.addKnob("Knob", 20, 40);
Knob.set("width", 120);
Knob.set("height", 48);
Knob.setLocalLookAndFeel(laf);

var ticks = 0;
const var Bars = Content.addPanel("Bars", 180, 20);
Bars.set("width", 200);
Bars.set("height", 160);

Bars.setPaintRoutine(function(g)
{
    g.fillAll(0xFF203040);
    g.setColour(0xFFE0A040);

    for (i = 0; i < ticks; i++)
        g.fillRect([10 + i * 38, 150 - 25 * (i + 1), 30, 25 * (i + 1)]);
});

Bars.setTimerCallback(function()
{
    if (ticks < 5)
    {
        ticks = ticks + 1;
        this.repaint();
    }
    else
        this.stopTimer();
});

Bars.startTimer(30);

var got = [];
const var bc = Engine.createBroadcaster({"id": "knobWatch", "args": ["component", "value"]});
bc.setForceSynchronousExecution(true);
bc.attachToComponentValue(Knob, "knob");
bc.addListener("record", "first", function(c, v) { got.push(v); });
// Targets of one priority: each later one goes right behind the first.
bc.addDelayedListener(100, "later", "third", function(c, v) {});
bc.addListener({"scale": 2}, "second", function(c, v) {});
)";
}

TEST (ScriptBroadcasterEditor, TheEditorWithATimerPanelAndAScriptedKnobAndTheOpenedMapMatchTheirImages)
{
    if (! broadcasterEditorHasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    TemporaryFolder home;
    const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);

    // A user whose sample folder is set: the editor asks for no sample installation.
    FrontendHandler::setSampleFolder (home.getFolder().getChildFile ("Samples"));

    {
        auto fp = makeProcessorWithInterface();
        fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

        auto* interface = JavascriptMidiProcessor::findFirstInModuleTree (fp.get());
        ASSERT_NE (interface, nullptr);
        auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
        ASSERT_NE (onInit, nullptr);
        onInit->replaceContentWithoutUndo (testInterface);

        std::optional<JavascriptProcessor::SnippetResult> outcome;
        interface->compileScript ([&outcome] (const JavascriptProcessor::SnippetResult& r) { outcome = r; });
        ASSERT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));
        ASSERT_TRUE (outcome->r.wasOk()) << outcome->r.getErrorMessage();

        auto evaluate = [interface] (const juce::String& expression)
        {
            juce::Result r = juce::Result::ok();
            auto v = interface->getScriptEngine()->evaluate (expression, &r);
            EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
            return v;
        };

        // Set after the compile, which gives the knob its stored value: the value source sends it.
        evaluate ("Knob.setValue(0.75)");
        EXPECT_EQ (evaluate ("got.join(',')").toString(), juce::String ("0.0,0.75"));

        // The editor installs the map as the broadcaster's popup in the watch table.
        ScriptingObjects::ScriptBroadcaster::setViewerCreator (nullptr);
        auto editor = std::make_unique<FrontendProcessorEditor> (*fp);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        EXPECT_TRUE (runMessageLoopUntil ("the window to take the interface size", [&]
        {
            return editor->getPeer()->getBounds().getWidth() == 400 && editor->getPeer()->getBounds().getHeight() == 200;
        })) << editor->getPeer()->getBounds().toString();

        // The knob is drawn by the script's function.
        juce::Component* knob = nullptr;
        ASSERT_TRUE (runMessageLoopUntil ("the knob's widget", [&] { return (knob = findWidget (editor.get(), "Knob")) != nullptr; }));
        auto* knobLaf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::LocalLaf*> (&knob->getLookAndFeel());
        ASSERT_NE (knobLaf, nullptr);
        EXPECT_TRUE (knobLaf->functionDefined ("drawRotarySlider"));

        // The panel's timer ran five times and stopped; each tick repainted the panel.
        ASSERT_TRUE (runMessageLoopUntil ("the panel's five ticks", [&] { return (int) evaluate ("ticks") == 5; }));
        runMessageLoopFor (200);
        dispatchPendingMessages();
        juce::Component::unfocusAllComponents();

        const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (screenshot.getWidth(), 400);
        EXPECT_EQ (screenshot.getHeight(), 200);

        // The knob's function drew its value bar, three quarters of the way down.
        EXPECT_EQ (screenshot.getPixelAt (20 + 24, 40 + 20), juce::Colour (0xFF90FFB1));
        EXPECT_NE (screenshot.getPixelAt (20 + 24, 40 + 38), juce::Colour (0xFF90FFB1));

        // The fifth bar is there: the panel painted after its last tick.
        EXPECT_EQ (screenshot.getPixelAt (180 + 10 + 4 * 38 + 15, 20 + 150 - 120), juce::Colour (0xFFE0A040));
        EXPECT_EQ (screenshot.getPixelAt (180 + 5, 20 + 5), juce::Colour (0xFF203040));

        keepScreenshotIfAsked (screenshot, "broadcaster-editor.png");
        EXPECT_TRUE (matchesReferenceImage (screenshot, "broadcaster-editor.png", { 16, 0.005 }));

        // The map of the broadcaster, opened in a window of its own.
        auto* b = dynamic_cast<ScriptingObjects::ScriptBroadcaster*> (evaluate ("bc").getObject());
        ASSERT_NE (b, nullptr);
        ASSERT_EQ (b->getNumTargets(), 3);

        {
            const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                          editor.get(), editor.get(), juce::Time(), {}, juce::Time(), 1, false);
            std::unique_ptr<juce::Component> popup (b->createPopupComponent (click, editor.get()));
            EXPECT_NE (dynamic_cast<ScriptingObjects::ScriptBroadcaster::Display*> (popup.get()), nullptr);
        }

        {
            MapWindow window;
            ScriptingObjects::ScriptBroadcaster::Display map (b);
            EXPECT_EQ (map.getWidth(), 400);
            EXPECT_EQ (map.getHeight(), 144);
            window.setSize (map.getWidth(), map.getHeight());
            window.addAndMakeVisible (map);
            map.timerCallback();

            window.addToDesktop (0);
            window.setVisible (true);
            ASSERT_TRUE (runMessageLoopUntil ("the map's window to show", [&] { return window.isShowing() && window.getPeer() != nullptr; }));
            EXPECT_TRUE (runMessageLoopUntil ("the map's window to take its size", [&]
            {
                return window.getPeer()->getBounds().getWidth() == 400 && window.getPeer()->getBounds().getHeight() == 144;
            })) << window.getPeer()->getBounds().toString();

            dispatchPendingMessages();
            juce::Component::unfocusAllComponents();
            const auto mapShot = window.createComponentSnapshot (window.getLocalBounds());
            keepScreenshotIfAsked (mapShot, "broadcaster-editor-map.png");
            EXPECT_TRUE (matchesReferenceImage (mapShot, "broadcaster-editor-map.png", { 16, 0.005 }));
            window.removeFromDesktop();
        }

        editor->removeFromDesktop();
        editor.reset();
    }

    dispatchPendingMessages();
    setenv ("HOME", previousHome.toRawUTF8(), 1);
}

} // namespace kobu::test
