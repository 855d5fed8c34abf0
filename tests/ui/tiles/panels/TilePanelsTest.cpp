// The small panels of the tiles: the empty placeholder, the spacer, the note, the interface
// panel (with and without an interface script) and the Lottie development panel.

#include "core/midi/MidiProcessorChain.h"
#include "core/settings/GlobalSettingManager.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/RLottieManager.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ui/tiles/EmptyComponent.h"
#include "ui/tiles/ResizableFloatingTileContainer.h"
#include "ui/tiles/SpacerPanel.h"
#include "scripting/components/ui/InterfaceContentPanel.h"
#include "ui/tiles/panels/Note.h"
#include "scripting/graphics/ui/RLottieFloatingTile.h"

#include "../TileTestHelpers.h"
#include "support/AllocationCounter.h"
#include "support/ScriptControls.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** A main controller with settings, as the plug-in's, and a root chain. */
    struct Controller : public MainController,
                        public GlobalSettingManager
    {
        Controller()
        {
            // The chain is built in the constructor body because it needs a finished
            // MainController to point at. This struct owns it and the controller is handed only
            // the raw pointer, so the two have to be separated again before the chain is freed.
            root = std::make_unique<ModulatorSynthChain> (this, "Root", 8);
            setMainSynthChain (root.get());
        }

        // The order of the steps matters. Waiting messages are delivered while the chain and its
        // processors still exist, then the script threads are stopped so that no script runs
        // during the teardown. The controller forgets the chain before it is deleted, so it never
        // holds a dangling pointer.
        ~Controller() override
        {
            dispatchPendingMessages();
            getJavascriptThreadPool().cancelAndStop();
            setMainSynthChain (nullptr);
            root.reset();
        }

        // Adds a script processor to the root chain after a test has begun, so a test can decide
        // whether a panel is made before or after the script exists. The new processor is handed
        // to the chain's handler; callers use the returned pointer for comparison and must not
        // delete it.
        JavascriptMidiProcessor* addInterfaceScript()
        {
            auto* p = new JavascriptMidiProcessor (this, "Interface");
            p->setOwnerSynth (root.get());
            root->getMidiProcessorChain()->getHandler()->add (p, nullptr);
            return p;
        }

        // Freed explicitly in the destructor, since by the time members are destroyed it would be
        // too late to control what happens between the controller and the chain.
        std::unique_ptr<ModulatorSynthChain> root;
    };

    // Builds the smallest description a tile accepts, an object with nothing but its type. The var
    // holds the DynamicObject by reference count, so nobody has to delete it.
    juce::var withType (const char* type)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("Type", type);
        return juce::var (o);
    }
}

TEST (EmptyComponent, EachPlaceholderHasAFaintTintOfItsOwnAndWritesOnlyTheBaseKeys)
{
    // Neither placeholder gets a tile, so construction has to work with a null parent. Two exist
    // at once because the point is that their tints differ while their alpha is the same 0x1a,
    // which is 26 of 255 or about a tenth.
    EmptyComponent a (nullptr), b (nullptr);

    EXPECT_EQ (a.getFillColour().getAlpha(), 0x1a);
    EXPECT_EQ (b.getFillColour().getAlpha(), 0x1a);
    EXPECT_NE (a.getFillColour(), b.getFillColour());
    EXPECT_EQ (a.getTooltip(), "Right click to create a Panel");

    // A tile made without a controller and without data already has a content, the empty one,
    // which is why it can be written out at once.
    FloatingTile tile (nullptr);
    const auto written = tile.getCurrentContent()->toDynamicObject();
    EXPECT_EQ (written["Type"], juce::var ("Empty"));
    // The whole list is compared as one string, so an extra key fails the test just as a lost one
    // does.
    EXPECT_EQ (keysOf (written), "Type,StyleData,Font,FontSize,LayoutData,ColourData");
}

TEST (EmptyComponent, TheMouseOverAnEmptyTileFindsItsTooltip)
{
    // The placeholder lets the tile take the clicks; what the mouse finds there (as a tooltip
    // window or the tooltip bar asks) still tells the user how to make a panel, and a tile
    // with a panel of its own says nothing of it.
    const struct { const char* json; const char* tooltip; } cases[] = {
        { R"({"Type": "Empty"})", "Right click to create a Panel" },
        { R"({"Type": "Spacer"})", nullptr },
    };

    // Both cases go through the same split, so the hit test runs on a tile inside a real layout
    // and not on a loose component.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        auto root = makeTree (R"({"Type": "VerticalTile", "Dynamic": false, "Content": [)" + juce::String (c.json) + "]}", 200, 100);
        auto* split = panelOf<VerticalTile> (root.get());
        ASSERT_NE (split, nullptr);
        auto* tile = split->getComponent (0);
        ASSERT_NE (tile, nullptr);

        const auto centre = tile->getLocalBounds().getCentre();
        // This is the lookup JUCE makes for the mouse: it descends through the children that
        // accept the point and gives the deepest one. The placeholder passes clicks on, so the
        // tooltip has to be offered by whatever is found instead.
        auto* underMouse = tile->getComponentAt (centre);

        if (c.tooltip == nullptr)
        {
            auto* client = dynamic_cast<juce::TooltipClient*> (underMouse);
            // Three outcomes are fine for a spacer: nothing under the mouse, a component that
            // gives no tooltips, or one whose tooltip is empty. The dynamic_cast yields null for
            // the first two.
            EXPECT_TRUE (client == nullptr || client->getTooltip().isEmpty());
            continue;
        }

        ASSERT_NE (underMouse, nullptr);
        auto* client = dynamic_cast<juce::TooltipClient*> (underMouse);
        ASSERT_NE (client, nullptr) << "the component under the mouse shows no tooltip";
        EXPECT_EQ (client->getTooltip(), juce::String (c.tooltip));
    }
}

TEST (SpacerPanel, FillsItsContentAreaAndLetsClicksThrough)
{
    // The first spacer is coloured and open, the second is folded, so a single picture can show
    // both the filled and the undrawn state.
    auto root = makeTree (R"({"Type": "VerticalTile", "Dynamic": false, "Content": [)"
                          R"({"Type": "Spacer", "ColourData": {"bgColour": "ff336699"}}, {"Type": "Spacer", "LayoutData": {"Folded": 1}}]})", 200, 100);
    auto* split = panelOf<VerticalTile> (root.get());
    ASSERT_NE (split, nullptr);
    auto* spacerTile = split->getComponent (0);
    ASSERT_NE (spacerTile, nullptr);

    EXPECT_FALSE (spacerTile->showTitle());
    // A null result means that the tile itself refuses the point, not only the panel in it. If the
    // tile still accepted it, the tile would be returned here and would swallow the click.
    EXPECT_EQ (spacerTile->getComponentAt (50, 50), nullptr) << "clicks reach what lies behind it";

    const auto image = paintAtScale (*root, 1.0f);
    EXPECT_EQ (image.getPixelAt (50, 50), juce::Colour (0xff336699));
    // The sampled point is 12 pixels to the right of the first spacer's edge, which puts it beyond
    // the bar between the tiles and into the folded one.
    EXPECT_EQ (image.getPixelAt (spacerTile->getWidth() + 4 + 8, 80), juce::Colour (0xff414141)) << "a folded spacer draws nothing";
}

TEST (Note, WritesItsTextAndPlacesTheEditorBelowAStrip)
{
    // LayoutData is given but empty, so the size checked further down has to come from the note
    // itself and not from the JSON.
    auto root = makeTree (R"({"Type": "HorizontalTile", "Content": [{"Type": "Note", "Text": "line one\nline two", "LayoutData": {}}, {}]})");
    auto* split = panelOf<HorizontalTile> (root.get());
    ASSERT_NE (split, nullptr);
    auto* tile = split->getComponent (0);
    ASSERT_NE (tile, nullptr);
    auto* note = panelOf<Note> (tile);
    ASSERT_NE (note, nullptr);

    EXPECT_EQ (note->getEditor().getText(), "line one\nline two");
    EXPECT_EQ (note->toDynamicObject()["Text"], juce::var ("line one\nline two"));
    EXPECT_EQ (tile->getLayoutData().getCurrentSize(), 150.0) << "its fixed height";
    EXPECT_TRUE (note->getEditor().isMultiLine());
    EXPECT_TRUE (note->getEditor().getReturnKeyStartsNewLine());

    // An object without a Text key clears the editor instead of leaving the old text standing. An
    // empty text is then left out when writing, so reading and writing agree on what a missing key
    // means.
    note->fromDynamicObject (json ("{}"));
    EXPECT_EQ (note->getEditor().getText(), "");
    EXPECT_FALSE (note->toDynamicObject().getDynamicObject()->hasProperty ("Text"));

    struct Case { int height; juce::Rectangle<int> editor; };

    // The editor starts 16 pixels down and takes the rest: a height of 40 leaves 24. A height of
    // 10 would leave -6, which has to be limited to 0 so that the editor never gets a negative
    // height.
    for (const auto& c : { Case { 40, { 0, 16, 120, 24 } }, Case { 10, { 0, 16, 120, 0 } } })
    {
        note->setSize (120, c.height);
        EXPECT_EQ (note->getEditor().getBounds(), c.editor) << c.height;
    }
}

TEST (Note, LooksAsBefore)
{
    // A titled note beside a second one in a vertical split: the title bars, the bar between
    // them and the texts under the strips.
    auto root = makeTree (R"({"Type": "VerticalTile", "Dynamic": false, "Content": [)"
                          R"({"Type": "Note", "Title": "Lyrics", "Text": "Verse 1: the night train\nleaves at nine"},)"
                          R"({"Type": "Note", "Title": "Chords", "Text": "Am F C G"}]})", 360, 120);
    ASSERT_NE (panelOf<VerticalTile> (root.get()), nullptr);
    EXPECT_MATCHES_REFERENCE_IMAGES (*root, "note-two-side-by-side");
}

TEST (InterfaceContentPanel, WithoutAnInterfaceScriptItOffersRefreshAndFindsTheScriptLater)
{
    Controller mc;
    // Declared after the controller and so destroyed before it, which lets the panel use the
    // controller until its own end. The other tests with a controller keep the same order.
    FloatingTile tile (&mc);
    tile.setSize (600, 400);
    tile.setContentComponent (tile.getPanelFactory().createContent ("InterfacePanel", &tile));

    auto* panel = panelOf<InterfaceContentPanel> (&tile);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getContent(), nullptr);
    ASSERT_NE (panel->getRefreshButton(), nullptr);
    EXPECT_EQ (panel->getRefreshButton()->getButtonText(), "Refresh");
    // The button is centred: (600 - 200) / 2 gives x = 200 and (400 - 30) / 2 gives y = 185.
    EXPECT_EQ (panel->getRefreshButton()->getBounds(), juce::Rectangle<int> (200, 185, 200, 30));
    EXPECT_TRUE (panel->getRefreshButton()->isVisible());

    // "No interface found" in a band at most 40 pixels high at the top.
    const auto image = paintAtScale (tile, 1.0f);
    // Counts nearly white pixels in the rows from y0 up to but not including y1. That finds the
    // text without depending on the font's exact shapes.
    const auto whiteIn = [&image] (int y0, int y1)
    {
        int n = 0;

        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.95f ? 1 : 0;

        return n;
    };

    EXPECT_GT (whiteIn (0, 40), 50);
    // The rows end at 180, just above the button at y = 185, so the button's own label cannot be
    // counted as stray text.
    EXPECT_EQ (whiteIn (40, 180), 0);
    EXPECT_MATCHES_REFERENCE_IMAGES (tile, "interface-panel-no-interface");

    // A short panel draws the text in a band of its own height.
    tile.setSize (600, 20);
    const auto shortImage = paintAtScale (tile, 1.0f);
    EXPECT_EQ (shortImage.getHeight(), 20);

    // A tree with an interface script arrives by other means; Refresh shows it filling the panel.
    tile.setSize (600, 400);
    // Adding the processor sends no preset load notification, so the panel goes on showing its
    // message until the button is pressed.
    auto* script = mc.addInterfaceScript();
    // triggerClick only posts the click as a message. Without the dispatch on the next line the
    // checks would run before the panel had looked for the script again.
    panel->getRefreshButton()->triggerClick();
    dispatchPendingMessages();

    ASSERT_NE (panel->getContent(), nullptr);
    EXPECT_EQ (panel->getContent()->getName(), "Content");
    EXPECT_EQ (panel->getContent()->getScriptProcessor(), script);
    EXPECT_EQ (panel->getConnectedProcessor(), script);
    EXPECT_EQ (panel->getContent()->getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_FALSE (panel->getRefreshButton()->isVisible());

    // The content has to follow later resizes as well, not only take the panel's size at the
    // moment it is made.
    tile.setSize (500, 300);
    EXPECT_EQ (panel->getContent()->getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
}

TEST (InterfaceContentPanel, ALoadedModuleTreeGetsANewContent)
{
    Controller mc;
    // Here the script exists before the panel, the reverse of the test above, so the panel finds
    // it at its first attempt and never makes a button.
    auto* script = mc.addInterfaceScript();

    FloatingTile tile (&mc);
    tile.setSize (300, 200);
    tile.setContentComponent (tile.getPanelFactory().createContent ("InterfacePanel", &tile));
    auto* panel = panelOf<InterfaceContentPanel> (&tile);

    ASSERT_NE (panel->getContent(), nullptr);
    EXPECT_EQ (panel->getRefreshButton(), nullptr) << "the first attempt found the script";
    EXPECT_EQ (panel->getContent()->getScriptProcessor(), script);

    // A SafePointer turns null when its component is deleted. Comparing plain addresses would not
    // do, since the new content could be allocated where the old one was.
    juce::Component::SafePointer<juce::Component> first (panel->getContent());
    // The listeners are called before this returns: the old content is already gone on the next
    // line although no messages are dispatched in between.
    mc.getLockFreeDispatcher().sendPresetLoadNotifications();
    EXPECT_EQ (first, nullptr) << "the old content goes";
    ASSERT_NE (panel->getContent(), nullptr);
    EXPECT_EQ (panel->getContent()->getBounds(), juce::Rectangle<int> (0, 0, 300, 200));

    // Its JSON is the base properties only.
    EXPECT_EQ (keysOf (panel->toDynamicObject()), "Type,StyleData,Font,FontSize,LayoutData,ColourData");
    EXPECT_EQ (panel->getDisplayTitle(), "InterfacePanel");

    // Unregistered when it goes: a load after that reaches nobody.
    tile.setContent (withType ("Note"));
    mc.getLockFreeDispatcher().sendPresetLoadNotifications();
    mc.getLockFreeDispatcher().removePresetLoadListener (nullptr);
    EXPECT_EQ (mc.getLockFreeDispatcher().getNumPresetLoadListeners(), 0);
}

TEST (InterfaceContentPanel, ANewPanelBuildsItsContentOnce)
{
    // Registering for preset loads tells the panel of the current tree at once; the content it
    // has just built for that tree stays (building it again doubled the cost of every editor).
    Controller mc;
    auto* script = mc.addInterfaceScript();
    auto& content = *script->getScriptingContent();

    // Many controls make one build of the content expensive, so a second build stands out clearly
    // against the allocations of the tile and the panel.
    for (int i = 0; i < 24; ++i)
        addControl (content, ScriptingApi::Content::ScriptSlider::getStaticObjectName(), "Knob" + juce::String (i), 0.5);

    int oneBuild = 0;
    {
        // The counter is made before the content and read while the content is still alive, so it
        // covers the construction and nothing of the destruction. The same pattern measures the
        // panel below, which keeps the two numbers comparable.
        ScopedAllocationCounter allocations;
        ScriptContentComponent once (script);
        oneBuild = allocations.getCount();
    }

    // With a count of zero the limit below would be zero too and the comparison would say nothing
    // about repeated builds.
    ASSERT_GT (oneBuild, 0);

    FloatingTile tile (&mc);
    tile.setSize (300, 200);
    int panelBuild = 0;
    {
        ScopedAllocationCounter allocations;
        tile.setContentComponent (tile.getPanelFactory().createContent ("InterfacePanel", &tile));
        panelBuild = allocations.getCount();
    }

    auto* panel = panelOf<InterfaceContentPanel> (&tile);
    ASSERT_NE (panel->getContent(), nullptr);
    EXPECT_EQ (panel->getContent()->getScriptProcessor(), script);
    EXPECT_EQ (panel->getContent()->getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    // The limit leaves half a build for the tile and panel. If one build took 1000 allocations,
    // the panel would have to stay below 1500, while two builds would need at least about 2000.
    EXPECT_LT (panelBuild, oneBuild + oneBuild / 2) << "the content was built more than once";

    // A load after that still builds a new one.
    juce::Component::SafePointer<juce::Component> first (panel->getContent());
    mc.getLockFreeDispatcher().sendPresetLoadNotifications();
    EXPECT_EQ (first, nullptr);
    EXPECT_NE (panel->getContent(), nullptr);
}

TEST (RLottieFloatingTile, ShowsThePreviewTheEditorAndTheControlsFillingItsTile)
{
    MainController mc;
    FloatingTile tile (&mc, nullptr, withType ("RLottieDevPanel"));
    tile.setSize (640, 480);

    auto* panel = panelOf<RLottieFloatingTile> (&tile);
    ASSERT_NE (panel, nullptr);
    auto& dev = panel->getDevComponent();
    EXPECT_EQ (dev.getBounds(), juce::Rectangle<int> (0, 0, 640, 480));
    EXPECT_EQ (dev.getPreview().getAnimation(), nullptr);
    EXPECT_EQ (dev.getDocument().getAllContent(), "");

    // The controls are visible only when the Lottie manager can render; the last test in this
    // group covers the case where it cannot.
    for (auto* c : dev.getChildren())
        EXPECT_TRUE (c->isVisible()) << c->getName();

    // Loading an animation and compressing it: the compressed text loads the same animation.
    const juce::String lottie = R"({"v": "5.7.4", "fr": 30, "ip": 0, "op": 60, "w": 100, "h": 100, "layers": []})";
    dev.loadText (lottie);
    ASSERT_NE (dev.getPreview().getAnimation(), nullptr);
    EXPECT_EQ (dev.getPreview().getAnimation()->getNumFrames(), 60);
    EXPECT_EQ (dev.getPreview().getCurrentFrame(), 0);
    EXPECT_TRUE (dev.getDocument().getAllContent().contains ("\n")) << "written over several lines";
    dispatchPendingMessages(); // the code editor takes the new lines asynchronously
    EXPECT_MATCHES_REFERENCE_IMAGES (tile, "lottie-dev-panel-loaded");

    dev.compress();
    const auto compressed = dev.getDocument().getAllContent();
    EXPECT_FALSE (compressed.contains ("\n"));
    // The compressed text begins with a decimal number and a dot, the form in which JUCE's
    // MemoryBlock writes its size ahead of its encoded data.
    EXPECT_TRUE (compressed.upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));

    // loadText accepts both forms, plain JSON and the compressed text, so the result of compress
    // can be fed straight back.
    dev.loadText (compressed);
    EXPECT_EQ (dev.getPreview().getAnimation()->getNumFrames(), 60);
    // Both sides are parsed and written again on one line. That removes the difference in line
    // breaks and spacing and leaves only the data to compare.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (dev.getDocument().getAllContent()), true),
               juce::JSON::toString (juce::JSON::parse (lottie), true));

    // Playing disables the timeline; scrubbing stops playing and shows the frame under it.
    dev.getPlayButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (dev.getPlayButton().getButtonText(), "Stop");
    EXPECT_FALSE (dev.getTimeline().isEnabled());

    // The timeline runs from 0 to 1 over the whole animation, so 0.5 of 60 frames is frame 30. The
    // synchronous notification reaches the panel before setValue returns, so no dispatch is needed
    // here, and setting the value from code works although the slider is disabled.
    dev.getTimeline().setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (dev.getPlayButton().getButtonText(), "Play");
    EXPECT_TRUE (dev.getTimeline().isEnabled());
    EXPECT_EQ (dev.getPreview().getCurrentFrame(), 30);
}

TEST (RLottieFloatingTile, ThePreviewIsOpaqueAndCoversEveryPixelOfItsArea)
{
    // The panel marks its preview opaque (JUCE then clips the panel's grey from beneath it),
    // which is sound only while the preview itself paints every pixel of its bounds opaque:
    // without an animation, and with one loaded whose frame leaves most of it empty.
    MainController mc;
    FloatingTile tile (&mc, nullptr, withType ("RLottieDevPanel"));
    tile.setSize (640, 480);
    auto& dev = panelOf<RLottieFloatingTile> (&tile)->getDevComponent();
    auto& preview = dev.getPreview();

    ASSERT_TRUE (preview.isVisible());
    EXPECT_TRUE (preview.isOpaque());

    // Paints the preview anew at each call, so the same check can be made before and after
    // loading. A single pixel with an alpha below 255 is enough to fail.
    const auto translucentPixels = [&preview]
    {
        const auto image = paintAtScale (preview, 1.0f);
        int translucent = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                translucent += image.getPixelAt (x, y).getAlpha() < 0xff ? 1 : 0;

        return translucent;
    };

    EXPECT_EQ (translucentPixels(), 0) << "without an animation";

    // The animation has no layers, so its frame draws nothing and every opaque pixel must come
    // from the preview's own background.
    dev.loadText (R"({"v": "5.7.4", "fr": 30, "ip": 0, "op": 60, "w": 100, "h": 100, "layers": []})");
    ASSERT_NE (preview.getAnimation(), nullptr);
    EXPECT_EQ (translucentPixels(), 0) << "with an empty animation loaded";
}

TEST (RLottieFloatingTile, AManagerThatCannotRenderLeavesOnlyItsMessage)
{
    // Returning an empty file leaves the manager without a library folder, which brings about its
    // error state whether or not the library is installed on the machine running the test.
    struct Uninitialised : public RLottieManager
    {
        juce::File getLibraryFolder() const override    { return {}; }
    };

    Uninitialised manager;
    ASSERT_TRUE (manager.getErrorText().isNotEmpty());

    // The component is used directly, without a tile or controller, since the manager is all it
    // needs. The manager is declared first and therefore outlives it.
    RLottieDevComponent dev (&manager);

    for (auto* c : dev.getChildren())
        EXPECT_FALSE (c->isVisible());

    // No size has been set yet, so this also depends on the component giving itself one when it is
    // constructed.
    const auto image = paintAtScale (dev, 1.0f);
    int white = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            white += image.getPixelAt (x, y).getBrightness() > 0.95f ? 1 : 0;

    EXPECT_GT (white, 50) << "the message is drawn";
    // The reference image needs a fixed size, independent of the one the component chooses for
    // itself.
    dev.setSize (480, 240);
    EXPECT_MATCHES_REFERENCE_IMAGES (dev, "lottie-dev-panel-no-renderer");
}

} // namespace kobu::test
