// The widget of a script floating tile: a FloatingTile whose panel is built from the
// component's description, built again when the description is set (also with the same
// type), and whose panels find the interface's script processor above them.

#include "WrapperTestHelpers.h"

#include "../../hardcoded/HardcodedProcessorTestHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "modules/sampler/ui/SampleMapBrowser.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/components/ScriptFloatingTile.h"
#include "scripting/components/ui/FloatingTileWrapper.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTileContent.h"
#include "ui/tiles/panels/Note.h"
#include "ui/panels/KeyboardBase.h"
#include "ui/panels/MidiKeyboardPanel.h"
#include "plugin/ui/ProcessorPanels.h"
#include "ui/tiles/PanelWithProcessorConnection.h"
#include "ui/widgets/Plotter.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/effects/PolyFilterEffect.h"
#include "ui/widgets/FilterGraph.h"
#include "modules/effects/ui/FilterGraphPanel.h"
#include "core/effects/EffectProcessorChain.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::FloatingTileWrapper;

// The helpers look the tile up by its name on each call and so see the panel it holds at that
// moment. A missing tile or panel gives null or "none" instead of a crash, and the test's own
// check then reports it.
class FloatingTileWrapperTest : public WrapperTest
{
protected:
    FloatingTile* tileWidget (const char* name)     { return widgetOf<FloatingTileWrapper> (name, &FloatingTileWrapper::getFloatingTile); }

    // Returns text in all cases, so a failed comparison prints which panel was there; the keyboard
    // test uses it as its failure message too.
    juce::String panelType (const char* name)
    {
        auto* t = tileWidget (name);
        auto* c = t != nullptr ? t->getCurrentContent() : nullptr;
        return c != nullptr ? c->getTypeId().toString() : juce::String ("none");
    }

    /** What the module panel of the tile shows, as the type (null for none or another). */
    template <typename Content>
    Content* panelContent (const char* name)
    {
        // Two casts narrow the result: the tile's content must be a panel connected to a
        // processor, and the component inside that panel must be of the asked type. The pointer
        // belongs to the panel, so fetch it again after the description was set anew.
        auto* t = tileWidget (name);
        auto* panel = t != nullptr ? dynamic_cast<PanelWithProcessorConnection*> (t->getCurrentContent()) : nullptr;
        return panel != nullptr ? dynamic_cast<Content*> (panel->getContentComponent()) : nullptr;
    }
};

TEST_F (FloatingTileWrapperTest, TheTileShowsThePanelOfTheDescriptionAndBuildsItAgainWhenItIsSet)
{
    build ("const var T = Content.addFloatingTile(\"T\", 10, 20);\nT.setContentData({ \"Type\": \"Note\" });");

    auto* t = tileWidget ("T");
    ASSERT_NE (t, nullptr) << "the registry makes a tile wrapper";
    EXPECT_EQ (t->getComponentID(), "T");
    EXPECT_FALSE (t->isOpaque());
    // The position comes from the script's addFloatingTile call; the script sets no size, so 200 x
    // 100 is the component's default.
    EXPECT_EQ (t->getBounds(), juce::Rectangle<int> (10, 20, 200, 100));
    EXPECT_EQ (panelType ("T"), "Note");

    struct SetCase { const char* data; const char* shownType; };

    // The order matters: the tile already shows a Note, so the first case sets the type that is
    // there. An update that compared types and skipped equal ones would fail on it.
    const SetCase cases[] = {
        { "{ \"Type\": \"Note\" }", "Note" },                 // the same type: a new panel
        { "{ \"Type\": \"Spacer\" }", "Spacer" },
        { "{ \"Type\": \"Note\" }", "Note" },
    };

    for (const auto& c : cases)
    {
        // Kept for its address alone: once the description is set the old panel may be gone, so it
        // must not be dereferenced. The tile itself stays the same through all cases.
        const auto* before = t->getCurrentPanelComponent();
        ASSERT_TRUE (run ("T.setContentData(" + juce::String (c.data) + ");").wasOk());
        deliverPropertyChanges();
        EXPECT_NE (t->getCurrentPanelComponent(), before) << c.data;
        EXPECT_EQ (panelType ("T"), c.shownType) << c.data;
    }
}

TEST_F (FloatingTileWrapperTest, AKeyboardTileOfAScriptTakesTheKeyboardSettingsOfItsDescription)
{
    // Has to come before build(), because the tile makes its panel from the description while the
    // interface is built.
    ProcessorPanels::installInterfaceCreators();    // as the plug-in's editor does
    build ("const var T = Content.addFloatingTile(\"T\", 0, 0);\nT.set(\"width\", 600);\nT.set(\"height\", 72);\n"
           "T.setContentData({ \"Type\": \"Keyboard\", \"KeyWidth\": 20, \"LowKey\": 24, \"HiKey\": 96, \"BlackKeyRatio\": 0.5,"
           " \"DisplayOctaveNumber\": true, \"ToggleMode\": true, \"MidiChannel\": 3, \"UseFlatStyle\": true });");

    auto* t = tileWidget ("T");
    ASSERT_NE (t, nullptr);
    // Each cast is asserted before the next step uses it; if another panel was made, the message
    // names its type.
    auto* panel = dynamic_cast<MidiKeyboardPanel*> (t->getCurrentContent());
    ASSERT_NE (panel, nullptr) << panelType ("T");
    auto* keyboard = dynamic_cast<KeyboardBase*> (panel->getKeyboard());
    ASSERT_NE (keyboard, nullptr);

    // The description says nothing about MPE, so the plain keyboard is expected. The checks after
    // this one each match a key of the description.
    EXPECT_FALSE (keyboard->isMPEKeyboard());
    EXPECT_FLOAT_EQ (keyboard->getKeyWidth(), 20.0f);
    EXPECT_EQ (keyboard->getRangeStart(), 24);
    EXPECT_EQ (keyboard->getRangeEnd(), 96);
    EXPECT_FLOAT_EQ (keyboard->getBlackNoteLengthProportion(), 0.5f);
    EXPECT_TRUE (keyboard->isShowingOctaveNumbers());
    EXPECT_TRUE (keyboard->isToggleModeEnabled());
    EXPECT_EQ (keyboard->getMidiChannel(), 3);
    EXPECT_TRUE (keyboard->isUsingFlatStyle());
}

TEST_F (FloatingTileWrapperTest, ASampleMapBrowserInATileFindsTheInterfacesProcessor)
{
    // Installed before the build for the same reason as the keyboard's creators: the panel is made
    // during it.
    SamplerSetup::installInterfaceCreators();

    build ("const var T = Content.addFloatingTile(\"T\", 0, 0);\nT.setContentData({ \"Type\": \"SampleMapBrowser\" });");

    auto* t = tileWidget ("T");
    ASSERT_NE (t, nullptr);
    auto* browser = dynamic_cast<SampleMapBrowser*> (t->getCurrentContent());
    ASSERT_NE (browser, nullptr);
    // The script processor is cast to Processor so that both sides are pointers of the same type
    // to the same part of the object.
    EXPECT_EQ (browser->getScriptProcessor(), dynamic_cast<Processor*> (script));

    // The interface of a built-in MIDI processor is shown the same way, but it is no script:
    // a panel in it refers to no processor.
    HardcodedInstance builtIn ("MidiMuter");
    ASSERT_NE (builtIn.processor, nullptr);
    // Declared after the instance and before the tile: destruction runs backwards, so the tile
    // leaves its parent first, then the interface goes, then the processor it shows.
    ScriptContentComponent builtInInterface (builtIn.processor);
    FloatingTile builtInTile (&builtIn.mc);
    // The tile needs its parent for the last check to mean something. Without an interface above
    // it the browser would have no processor to find anyway, and null would prove nothing.
    builtInInterface.addAndMakeVisible (builtInTile);

    // Not deleted here: the object is reference-counted and the juce::var made from it takes it
    // over.
    auto* description = new juce::DynamicObject();
    description->setProperty ("Type", "SampleMapBrowser");
    builtInTile.setContent (juce::var (description));

    auto* builtInBrowser = dynamic_cast<SampleMapBrowser*> (builtInTile.getCurrentContent());
    ASSERT_NE (builtInBrowser, nullptr);
    EXPECT_EQ (builtInBrowser->getScriptProcessor(), nullptr);
}

TEST_F (FloatingTileWrapperTest, TheTileIsMarkedAsAnInterfacesAndItsFontChoicesNameEveryFont)
{
    // The font is registered under a name of its own, so its place in the list cannot be mixed up
    // with that of the built-in "Oxygen".
    mc.addCustomTypeface (StaticTypefaces::get (StaticTypefaces::Face::oxygenBold), "Tile Face");
    build ("const var T = Content.addFloatingTile(\"T\", 0, 0);");

    auto* t = tileWidget ("T");
    ASSERT_NE (t, nullptr);
    EXPECT_TRUE (t->hasInterfaceMark()) << "panels build themselves for a script interface in it";
    EXPECT_FALSE (FloatingTile (&mc, nullptr, juce::var()).hasInterfaceMark()) << "a tile of its own is not marked";

    auto* st = component ("T");
    ASSERT_NE (st, nullptr);
    const auto fonts = st->getOptionsForProperty ("Font");
    const auto systemFonts = juce::Font::findAllTypefaceNames();

    // Four stands for the three fixed names and "Tile Face"; other loaded fonts may add to it.
    // This is an assertion because the next line reads three strings straight from the start of
    // the array.
    ASSERT_GE (fonts.size(), 4 + systemFonts.size());
    EXPECT_EQ (juce::StringArray (fonts.begin(), 3), juce::StringArray ({ "Default", "Oxygen", "Source Code Pro" }));
    // The system's fonts fill the end of the list. With 100 of them in a list of 104, the index
    // must be below 4, and with the next check that leaves exactly 3.
    EXPECT_LT (fonts.indexOf ("Tile Face"), fonts.size() - systemFonts.size()) << "the loaded fonts before the system's";
    // Also catches a missing font: indexOf() then gives -1, which the check above would let
    // through.
    EXPECT_GE (fonts.indexOf ("Tile Face"), 3);

    for (const auto& name : systemFonts)
        EXPECT_TRUE (fonts.contains (name)) << name;
}

TEST_F (FloatingTileWrapperTest, ThePanelIsDrawnByTheScriptsLookAndFeelDownToItsOwnChildren)
{
    // "local" and "global" say which look-and-feel the set-up creates; with neither, the wrapper
    // is expected to have none for its tile.
    struct Case { const char* setUp; bool local; bool global; };

    // The component's own look-and-feel first, else the interface's global one, else none.
    // A global one stays registered with the controller: the case without one comes first.
    const Case cases[] = {
        { "", false, false },
        { "const var laf = Content.createLocalLookAndFeel();\nT.setLocalLookAndFeel(laf);\n", true, false },
        { "const var g = Engine.createGlobalScriptLookAndFeel();\n", false, true },
    };

    for (const auto& c : cases)
    {
        // The set-up runs between the creation of the tile and its description, so the
        // look-and-feel is in place before the Note panel is made.
        build ("const var T = Content.addFloatingTile(\"T\", 0, 0);\n" + juce::String (c.setUp)
               + "T.setContentData({ \"Type\": \"Note\" });");

        auto* w = wrapperOf<FloatingTileWrapper> ("T");
        ASSERT_NE (w, nullptr) << c.setUp;
        auto* note = dynamic_cast<Note*> (w->getFloatingTile()->getCurrentContent());
        ASSERT_NE (note, nullptr) << c.setUp;

        auto* laf = w->getTileLookAndFeel();
        EXPECT_EQ (laf != nullptr, c.local || c.global) << c.setUp;

        if (c.local)
        {
            // Only the local one can be compared with a getter of the wrapper. For the global one,
            // the checks further down show that the editor draws with whatever the wrapper
            // returned.
            EXPECT_EQ (laf, w->getLocalLookAndFeel());
        }

        if (laf == nullptr)
        {
            EXPECT_NE (&note->getEditor().getLookAndFeel(), w->getLocalLookAndFeel()) << "the note keeps its own drawing";
            // This path skips the end of the loop body, so it has to take the interface down
            // itself before the next case builds another.
            shown.reset();
            continue;
        }

        // The note's editor had a look-and-feel of its own: the script's replaces it.
        EXPECT_EQ (&note->getEditor().getLookAndFeel(), laf) << c.setUp;

        // A rebuilt panel is a new component, drawn the same way.
        ASSERT_TRUE (run ("T.setContentData({ \"Type\": \"Note\" });").wasOk());
        deliverPropertyChanges();
        // Fetched again from the tile, since "note" belongs to the panel that was just replaced.
        // The wrapper and its look-and-feel outlive the rebuild.
        auto* rebuilt = dynamic_cast<Note*> (w->getFloatingTile()->getCurrentContent());
        ASSERT_NE (rebuilt, nullptr);
        EXPECT_EQ (&rebuilt->getEditor().getLookAndFeel(), laf) << c.setUp;

        shown.reset();
    }
}

TEST_F (FloatingTileWrapperTest, APlotterTileIsDrawnByTheScriptsRingBufferFunctions)
{
    ProcessorPanels::installInterfaceCreators();
    // The modulator must exist before the script runs, because the description refers to it by its
    // id "LFO". The chain takes over the new object.
    sine->getGainChain()->getHandler()->add (new LfoModulator (&mc, "LFO", Modulation::Gain), nullptr);

    // The script counts its own calls in an object that the test reads back later. The path
    // function draws nothing, so the background colour stays visible all over the plotter.
    build ("var calls = { background: 0, path: 0 };\n"
           "const var T = Content.addFloatingTile(\"T\", 0, 0);\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawAnalyserBackground\", function(g, obj) { calls.background++; g.fillAll(0xff102030); });\n"
           "laf.registerFunction(\"drawAnalyserPath\", function(g, obj) { calls.path++; });\n"
           "T.setLocalLookAndFeel(laf);\n"
           "T.setContentData({ \"Type\": \"Plotter\", \"ProcessorId\": \"LFO\" });\n");

    auto* plotter = panelContent<Plotter> ("T");
    ASSERT_NE (plotter, nullptr);
    EXPECT_EQ (&plotter->getLookAndFeel(), wrapperOf<FloatingTileWrapper> ("T")->getTileLookAndFeel());

    // Gives the plotter a known size, so that the pixel checked below lies inside it. The snapshot
    // paints at once, with no message loop needed, and accounts for the single call of each
    // function.
    plotter->setSize (200, 100);
    const auto image = plotter->createComponentSnapshot (plotter->getLocalBounds());

    EXPECT_EQ (image.getPixelAt (10, 50).getARGB(), 0xff102030u) << "the script's background";
    EXPECT_EQ ((int) eval ("calls.background"), 1);
    EXPECT_EQ ((int) eval ("calls.path"), 1);
}

TEST_F (FloatingTileWrapperTest, AFilterGraphTileIsStyledByTheScriptsFilterGraphRule)
{
    ProcessorPanels::installInterfaceCreators();
    // Added before the build, as the description connects the panel to the processor called
    // "Filter".
    sine->getEffectChain()->getHandler()->add (new PolyFilterEffect (&mc, "Filter", 8), nullptr);

    // Here the look-and-feel has no paint functions, just a style sheet, so a red background can
    // come from nothing but the rule for the class "filtergraph".
    build ("const var T = Content.addFloatingTile(\"T\", 0, 0);\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.setInlineStyleSheet(\".filtergraph { background-color: #ff0000; }\");\n"
           "T.setLocalLookAndFeel(laf);\n"
           "T.setContentData({ \"Type\": \"FilterDisplay\", \"ProcessorId\": \"Filter\" });\n");

    auto* graph = panelContent<FilterGraph> ("T");
    ASSERT_NE (graph, nullptr);

    graph->setSize (200, 100);
    const auto image = graph->createComponentSnapshot (graph->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xffff0000u) << "the rule's background";
}

TEST_F (FloatingTileWrapperTest, AMouseListenerOfTheTileHearsTheClicksOnItsPanel)
{
    // The broadcaster is forced to run synchronously, so the listener has run by the time a mouse
    // event returns and "got" can be read straight away. An event that is neither a press nor a
    // release would be recorded as "other".
    build ("var got = [];\n"
           "const var T = Content.addFloatingTile(\"T\", 10, 10);\n"
           "T.setContentData({ \"Type\": \"Spacer\" });\n"
           "const var bc = Engine.createBroadcaster({\"id\": \"mouse\", \"args\": [\"component\", \"event\"]});\n"
           "bc.setForceSynchronousExecution(true);\n"
           "bc.addListener(0, \"rec\", function(c, e) { got.push(c.getId() + ':' + (e.clicked ? 'down' : (e.mouseUp ? 'up' : 'other'))); });\n"
           "bc.attachToComponentMouseEvents(\"T\", \"Clicks Only\", \"\");");

    auto* w = wrapperOf<FloatingTileWrapper> ("T");
    ASSERT_NE (w, nullptr);
    EXPECT_EQ (w->getNumAdditionalMouseCallbacks(), 1) << "one callback for the one entry";

    auto* tile = w->getFloatingTile();
    ASSERT_NE (tile, nullptr);
    // The clicks are aimed at the panel, a component inside the tile, while the listener is
    // attached to the tile: a callback that heard the tile alone would miss them.
    auto* panel = tile->getCurrentPanelComponent();
    ASSERT_NE (panel, nullptr);

    // The clicks reach the interface's window as the system sends them, on the panel.
    shown->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    shown->setVisible (true);
    // A window may take a while to appear, and the events below are sent through its peer, which
    // must exist by then.
    ASSERT_TRUE (runMessageLoopUntil ("the window", [this] { return shown->isShowing() && shown->getPeer() != nullptr; }));

    auto time = juce::Time::currentTimeMillis();
    // The interface is itself the window, so a point in its coordinates is also a point in the
    // peer's.
    const auto at = shown->getLocalPoint (panel, panel->getLocalBounds().getCentre()).toFloat();

    // Three button states make one click: nothing held moves the mouse into place, the left button
    // then counts as a press, and nothing held again as the release. The time grows by 10 ms per
    // event, so they arrive in order.
    for (auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        shown->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time += 10);

    // The whole list is compared, so the first event, a mere move, must not have been reported: it
    // would have put "T:other" in front.
    EXPECT_EQ (get ("got.join(',')").toString(), "T:down,T:up");
    shown->removeFromDesktop();
}

} // namespace kobu::test
