// The product's editor under a display: made from the embedded data, it opens at the size
// that the interface script asks for (900 x 600) and shows the nine effect slots (each a
// panel its routine paints, with a chooser with its network's name and the knobs of the
// parameters that the network uses), the gain, the waveform of the sampler's sound and the list of its
// sample maps; its screenshot matches the reference image, with every knob's, chooser's and
// button's area held strictly (a label changed by one character fails the check), and the
// README's picture, docs/interface.png, is the reference's (KOBU_KEEP_SCREENSHOT=1 also keeps the
// screenshot as build/screenshots/product-editor.png; KOBU_UPDATE_INTERFACE_PICTURE=<file> and
// KOBU_UPDATE_INTERFACE_REFERENCE=<file> write the picture and the reference when they no longer
// match, as scripts/interface-screenshot.sh asks). A slot's menu shows a network that the host
// chose as soon as it has it, on the screen, without the mouse passing over it.

#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "plugin/ScriptedControlAudioParameter.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "modules/sampler/ModulatorSampler.h"
#include "modules/sampler/ui/SamplerSoundWaveform.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/components/ui/InterfaceContentPanel.h"
#include "ui/widgets/KoSlider.h"
#include "ProductHomeTest.h"
#include "support/SourceTree.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/RunningAudio.h"
#include "support/TemporaryFolder.h"
#include "update/threading/LockHelpers.h"

#include "../../apps/common/XWindowCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <typeinfo>
#include <vector>

namespace kobu::test
{

class ProductEditor : public ProductHomeTest
{
protected:
    /** The window of the popup menu that is open, or null. */
    static juce::Component* findMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing()
                    && juce::String (typeid (*c).name()).contains ("MenuWindow"))
                return c;

        return nullptr;
    }

    /** The product's host parameter of that name, or null. */
    static juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    /** The areas of the editor's texts that the image check holds strictly: every knob (its
        label and its value beside it) and every chooser and button that is shown.
    */
    static std::vector<juce::Rectangle<int>> getTextAreas (juce::Component& editor, juce::Component& content)
    {
        std::vector<juce::Rectangle<int>> areas;

        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (! child->isShowing())
                    continue;

                if (dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
                    || dynamic_cast<juce::Button*> (child) != nullptr)
                    areas.push_back (editor.getLocalArea (child, child->getLocalBounds()));
                else
                    collect (*child);
            }
        };

        collect (content);
        return areas;
    }
};

TEST_F (ProductEditor, OpensAtTheInterfaceSizeAndShowsTheNineSlotsAndTheGain)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFromSource (PluginCreationSource::fromEmbeddedData()));
    auto* fp = dynamic_cast<FrontendProcessor*> (plugin.get());
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);

        EXPECT_EQ (editor->getInterfaceWidth(), 900);
        EXPECT_EQ (editor->getInterfaceHeight(), 600);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));

        auto* panel = dynamic_cast<InterfaceContentPanel*> (editor->getInterfaceTile()->getCurrentContent());
        ASSERT_NE (panel, nullptr);
        auto* content = panel->getContent();
        ASSERT_NE (content, nullptr);

        // Each slot's chooser shows its network; the knobs of parameters that it does not use
        // (the Tone's second, the Gate's second and third, the Chorus's second) and those
        // beyond its parameters are hidden.
        const juce::StringArray networks { "Wobble", "Width", "Tone", "Saturation", "Reverb", "Gate", "Filter", "Delay", "Chorus" };
        const char* shownKnobs[] = { "123", "1", "1", "1", "1234", "145", "12", "123", "1345" };

        for (int n = 1; n <= 9; ++n)
        {
            SCOPED_TRACE ("slot " + juce::String (n));
            auto* chooser = dynamic_cast<juce::ComboBox*> (content->getWidgetFor ("Effect" + juce::String (n)));
            ASSERT_NE (chooser, nullptr);
            EXPECT_TRUE (chooser->isVisible());
            EXPECT_EQ (chooser->getText(), networks[n - 1]);
            EXPECT_EQ (chooser->getNumItems(), 9);

            // The chooser and its knobs are drawn by the interface's local look-and-feel.
            auto* chooserLaf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::LocalLaf*> (&chooser->getLookAndFeel());
            ASSERT_NE (chooserLaf, nullptr);
            EXPECT_TRUE (chooserLaf->functionDefined ("drawComboBox"));

            for (int k = 1; k <= 5; ++k)
            {
                auto* knob = dynamic_cast<KoSlider*> (content->getWidgetFor ("Effect" + juce::String (n) + "Param" + juce::String (k)));
                ASSERT_NE (knob, nullptr);
                EXPECT_EQ (knob->isVisible(), juce::String (shownKnobs[n - 1]).containsChar ((juce::juce_wchar) ('0' + k))) << "knob " << k;
                auto* knobLaf = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::LocalLaf*> (&knob->getLookAndFeel());
                ASSERT_NE (knobLaf, nullptr);
                EXPECT_TRUE (knobLaf->functionDefined ("drawRotarySlider"));
            }
        }

        auto* gain = dynamic_cast<KoSlider*> (content->getWidgetFor ("Gain"));
        ASSERT_NE (gain, nullptr);
        EXPECT_TRUE (gain->isVisible());
        EXPECT_EQ (gain->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

        // The host reads the texts that the window shows: the gain with its unit and its step's
        // decimal, a knob with its network's unit and precision (the Filter's high cut).
        auto* gainParameter = dynamic_cast<ScriptedControlAudioParameter*> (findParameter (*fp, "Gain"));
        auto* highCut = dynamic_cast<KoSlider*> (content->getWidgetFor ("Effect7Param2"));
        auto* highCutParameter = findParameter (*fp, "Slot 7 Param 2");
        ASSERT_TRUE (gainParameter != nullptr && highCut != nullptr && highCutParameter != nullptr);

        for (const auto decibels : { -100.0, -6.0, 0.0, 3.2, 12.0 })
        {
            EXPECT_EQ (gainParameter->getText (gainParameter->getParameterRange().convertTo0to1 ((float) decibels), 100),
                       gain->getTextFromValue (decibels));
        }

        for (const auto position : { 0.0, 0.31, 0.5, 0.62, 1.0 })
            EXPECT_EQ (highCutParameter->getText ((float) position, 100), highCut->getTextFromValue (position)) << position;

        EXPECT_EQ (gain->getTextFromValue (-6.0), "-6.0 dB");

        // The balance beside it reads from 100 left to 100 right, in the window as in the host.
        auto* balance = dynamic_cast<KoSlider*> (content->getWidgetFor ("OutputBalance"));
        auto* balanceParameter = findParameter (*fp, "Balance");
        ASSERT_TRUE (balance != nullptr && balanceParameter != nullptr);
        EXPECT_TRUE (balance->isVisible());

        for (const auto value : { -100.0, -50.0, 0.0, 25.0, 100.0 })
            EXPECT_EQ (balanceParameter->getText ((float) (value + 100.0) / 200.0f, 100), balance->getTextFromValue (value)) << value;

        EXPECT_EQ (balance->getTextFromValue (-50.0), "50L");
        EXPECT_EQ (balance->getTextFromValue (0.0), "C");

        // The waveform shows the sampler's sound (the map's first before any note); the list
        // holds the pool's sample map by its name, in rows of 28 pixels.
        auto* waveform = dynamic_cast<SamplerSoundWaveform*> (content->getWidgetFor ("Waveform"));
        ASSERT_NE (waveform, nullptr);
        EXPECT_TRUE (runMessageLoopUntil ("the waveform to show the sampler's first sound", [&]
        {
            auto* s = dynamic_cast<ModulatorSampler*> (waveform->getSampler());
            return s != nullptr && s->getNumSamplerSounds() > 0 && waveform->getCurrentSound() == s->getSamplerSound (0)
                    && waveform->getThumbnail().getMaterial() != nullptr && waveform->getThumbnail().isUpToDate();
        }));

        auto* maps = dynamic_cast<juce::ListBox*> (content->getWidgetFor ("SampleMaps"));
        ASSERT_NE (maps, nullptr);
        ASSERT_NE (maps->getModel(), nullptr);
        EXPECT_EQ (maps->getModel()->getNumRows(), 1);
        EXPECT_EQ (maps->getRowHeight(), 28);
        EXPECT_EQ (maps->getSelectedRow(), 0) << "the loaded map";

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        EXPECT_TRUE (runMessageLoopUntil ("the window to take the interface size", [&]
        {
            return editor->getPeer()->getBounds().getWidth() == 900 && editor->getPeer()->getBounds().getHeight() == 600;
        })) << editor->getPeer()->getBounds().toString();

        dispatchPendingMessages();
        juce::Component::unfocusAllComponents();

        const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (screenshot.getWidth(), 900);
        EXPECT_EQ (screenshot.getHeight(), 600);

        // The texts of the knobs, choosers and buttons match strictly: a changed character is
        // far fewer pixels than the share that the whole editor may differ by.
        ImageTolerance tolerance;
        tolerance.strictAreas = getTextAreas (*editor, *content);
        EXPECT_GE (tolerance.strictAreas.size(), 30u) << "the knobs, choosers and buttons shown";

        // scripts/interface-screenshot.sh makes the reference image and the README's picture of
        // the interface again, both from this screenshot (KOBU_UPDATE_INTERFACE_REFERENCE and
        // KOBU_UPDATE_INTERFACE_PICTURE name them): each is written only when it no longer
        // shows the editor, so that the same interface painted on another machine changes no
        // file.
        for (const auto* variable : { "KOBU_UPDATE_INTERFACE_REFERENCE", "KOBU_UPDATE_INTERFACE_PICTURE" })
            if (const auto update = juce::SystemStats::getEnvironmentVariable (variable, {}); update.isNotEmpty())
                writeImageFileUnlessItMatches (screenshot, juce::File (update), tolerance);

        EXPECT_TRUE (matchesReferenceImage (screenshot, "product-editor.png", tolerance));

        // The README's picture is the reference image's picture of the interface.
        const auto picture = juce::ImageFileFormat::loadFrom (getSourceTree().getChildFile ("docs/interface.png"));
        const auto reference = juce::ImageFileFormat::loadFrom (getReferenceFolder().getChildFile ("product-editor.png"));
        EXPECT_TRUE (imagesMatch (picture, reference, tolerance))
            << "docs/interface.png differs from references/product-editor.png: make both with scripts/interface-screenshot.sh";

        // A knob whose label changed by one character: the check fails, where the share of the
        // whole image alone lets it pass.
        {
            // The first knob that the window shows.
            juce::String id;
            juce::Slider* knob = nullptr;

            for (int n = 1; n <= 9 && knob == nullptr; ++n)
                for (int k = 1; k <= 5 && knob == nullptr; ++k)
                    if (auto* w = dynamic_cast<juce::Slider*> (content->getWidgetFor ("Effect" + juce::String (n) + "Param" + juce::String (k)));
                        w != nullptr && w->isShowing())
                    {
                        knob = w;
                        id = "Effect" + juce::String (n) + "Param" + juce::String (k);
                    }

            auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp);
            auto* component = interface != nullptr && knob != nullptr ? interface->getScriptingContent()->getComponent (id) : nullptr;
            ASSERT_TRUE (knob != nullptr && component != nullptr);

            const auto label = knob->getName();
            ASSERT_TRUE (label.isNotEmpty());
            const auto changed = label.dropLastCharacters (1) + (label.getLastCharacter() == 'x' ? "y" : "x");
            component->setScriptObjectPropertyWithChangeMessage ("text", changed);
            ASSERT_TRUE (runMessageLoopUntil ("the knob to show its new label", [&] { return knob->getName() == changed; }));

            const auto relabelled = editor->createComponentSnapshot (editor->getLocalBounds());
            ImageTolerance wholeImageOnly;
            EXPECT_TRUE (imagesMatch (relabelled, reference, wholeImageOnly)) << "one character is less than 1 % of the editor";
            EXPECT_FALSE (imagesMatch (relabelled, reference, tolerance)) << "\"" << label << "\" painted as \"" << changed << "\"";

            component->setScriptObjectPropertyWithChangeMessage ("text", label);
            ASSERT_TRUE (runMessageLoopUntil ("the knob to show its label again", [&] { return knob->getName() == label; }));
        }

        // Between the slot panels the interface's background shows; inside each, right of its
        // knobs, the colour its paint routine filled the panel with.
        const juce::Colour background (0xff252525), panelFill (0xff2e2e2e);
        EXPECT_EQ (screenshot.getPixelAt (301, 140), background);
        EXPECT_EQ (screenshot.getPixelAt (450, 206), background);
        EXPECT_EQ (screenshot.getPixelAt (598, 500), background);
        EXPECT_EQ (screenshot.getPixelAt (450, 518), background) << "between the slots and the waveform";

        for (int n = 0; n < 9; ++n)
        {
            const auto x = 8 + (n % 3) * 297, y = 52 + (n / 3) * 156;
            EXPECT_EQ (screenshot.getPixelAt (x + 285, y + 140), panelFill) << "slot " << (n + 1);
        }

        keepScreenshotIfAsked (screenshot, "product-editor.png");

        editor->removeFromDesktop();
    }

    plugin.reset();
}

TEST_F (ProductEditor, APanelWhoseRoutineThrowsDrawsNothingReportsOnceAndTheRestPaints)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);

    // The failure of a paint job reaches the interface script's error broadcaster.
    struct ErrorListener
    {
        juce::StringArray texts;
        JUCE_DECLARE_WEAK_REFERENCEABLE (ErrorListener)
    };

    ErrorListener errors;
    interface->getErrorBroadcaster().addListener (errors, [] (ErrorListener& l, const juce::String& text) { l.texts.add (text); }, false);

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (fp->createEditor());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        dispatchPendingMessages();
        errors.texts.clear();

        // Slot 2's routine starts to draw and then fails, at every repaint.
        auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (interface->getScriptingContent()->getComponent ("Slot2Panel"));
        ASSERT_NE (panel, nullptr);
        const auto callsBefore = panel->getNumPaintRoutineCalls();
        juce::Result r = juce::Result::ok();
        interface->getScriptEngine()->evaluate ("slotPanels[1].setPaintRoutine(function(g) { g.fillAll(0xFFFF0000); this.missing(); });", &r);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

        for (int i = 0; i < 3; ++i)
        {
            const auto before = panel->getNumPaintRoutineCalls();
            interface->getScriptEngine()->evaluate ("slotPanels[1].repaint();", &r);
            ASSERT_TRUE (runMessageLoopUntil ("the routine to run", [&] { return panel->getNumPaintRoutineCalls() > before; }));
        }

        EXPECT_GT (panel->getNumPaintRoutineCalls(), callsBefore + 2);

        EXPECT_TRUE (runMessageLoopUntil ("the report", [&] { return ! errors.texts.isEmpty(); }));
        dispatchPendingMessages();
        EXPECT_EQ (errors.texts.size(), 1) << errors.texts.joinIntoString ("\n");
        EXPECT_TRUE (errors.texts[0].startsWith ("Slot2Panel: ")) << errors.texts[0];

        // Its area shows the interface's background (neither the red nor the panel's fill);
        // the other panels keep theirs.
        juce::Image screenshot;
        EXPECT_TRUE (runMessageLoopUntil ("the failed panel to draw nothing", [&]
        {
            screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
            return screenshot.getPixelAt (305 + 285, 52 + 140) == juce::Colour (0xff252525);
        })) << screenshot.getPixelAt (305 + 285, 52 + 140).toDisplayString (true);

        EXPECT_EQ (screenshot.getPixelAt (8 + 285, 52 + 140), juce::Colour (0xff2e2e2e));
        EXPECT_EQ (screenshot.getPixelAt (602 + 285, 52 + 140), juce::Colour (0xff2e2e2e));

        editor->removeFromDesktop();
    }

    interface->getErrorBroadcaster().removeListener (errors);
    fp.reset();
}

TEST_F (ProductEditor, AChoosersMenuIsDrawnByTheInterfacesLookAndFeelAndChoosingDelayLoadsIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    auto* effect3 = findParameter (*fp, "Slot 3 Effect");
    ASSERT_NE (effect3, nullptr);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        auto* panel = dynamic_cast<InterfaceContentPanel*> (editor->getInterfaceTile()->getCurrentContent());
        ASSERT_NE (panel, nullptr);
        auto* chooser = dynamic_cast<juce::ComboBox*> (panel->getContent()->getWidgetFor ("Effect3"));
        ASSERT_NE (chooser, nullptr);
        ASSERT_EQ (chooser->getText(), "Tone");

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));

        chooser->showPopup();
        juce::Component* menu = nullptr;

        // The snapshot is taken in the same turn that finds the menu: a menu closes itself
        // when another window of the shared display takes the focus, and is then opened again.
        juce::Image image;
        ASSERT_TRUE (runMessageLoopUntil ("the chooser's menu to open", [&]
        {
            menu = findMenuWindow();

            if (menu == nullptr || menu->getHeight() <= 0)
            {
                if (! chooser->isPopupActive())
                    chooser->showPopup();

                return false;
            }

            image = menu->createComponentSnapshot (menu->getLocalBounds());
            return true;
        }));

        // The menu's background and items are the interface's (its field colour, its edge and
        // its text), not the framework's.
        keepScreenshotIfAsked (image, "product-editor-menu.png");
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 4, image.getHeight() / 2), juce::Colour (0xff1c1c1c));
        EXPECT_EQ (image.getPixelAt (0, image.getHeight() / 2), juce::Colour (0xff3b3b3b)) << "the menu's edge";

        // Choosing "Delay", the eighth item, as the menu's item does.
        juce::PopupMenu::dismissAllActiveMenus();
        chooser->setSelectedId (8, juce::sendNotificationSync);

        EXPECT_TRUE (runMessageLoopUntil ("the chooser to show the Delay", [&] { return chooser->getText() == "Delay"; })) << chooser->getText().toStdString();
        EXPECT_TRUE (runMessageLoopUntil ("the slot to load the Delay", [&] { return effect3->getText (effect3->getValue(), 100) == "Delay"; }))
            << effect3->getText (effect3->getValue(), 100);

        editor->removeFromDesktop();
    }

    fp.reset();
}

// A host chooses a slot's network while the editor is open, as a DAW's automation or its own
// list of parameters does. The slot's menu is drawn by the interface's look-and-feel, whose
// paint function does not run while the script thread holds the script lock (it runs the
// chooser's callback, which loads the network): a paint then shows the menu as it was. The
// menu shows the new network on the screen all the same once the lock is free, without the
// mouse passing over it. What the X server shows of the window is read: slot 2's menu, set to
// the Delay, looks as slot 8's does, which shows the Delay from the start.
TEST_F (ProductEditor, ASlotsMenuShowsTheNetworkThatTheHostChoseWithoutTheMouseOverIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    auto* effect2 = findParameter (*fp, "Slot 2 Effect");
    ASSERT_NE (effect2, nullptr);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        auto* panel = dynamic_cast<InterfaceContentPanel*> (editor->getInterfaceTile()->getCurrentContent());
        ASSERT_NE (panel, nullptr);
        auto* slot2 = dynamic_cast<juce::ComboBox*> (panel->getContent()->getWidgetFor ("Effect2"));
        auto* slot8 = dynamic_cast<juce::ComboBox*> (panel->getContent()->getWidgetFor ("Effect8"));
        ASSERT_TRUE (slot2 != nullptr && slot8 != nullptr);
        ASSERT_EQ (slot2->getText(), "Width");
        ASSERT_EQ (slot8->getText(), "Delay");
        ASSERT_EQ (slot2->getBounds().getWidth(), slot8->getBounds().getWidth());

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));

        // The callbacks of the host's values wait for the script thread, as while a DAW plays.
        const RunningAudio audio (*fp);
        const auto window = (unsigned long) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();

        // The menu's area as the X server shows it.
        const auto onScreen = [&] (juce::ComboBox& box)
        {
            const auto shot = tool::captureXWindow (window);
            const auto area = editor->getLocalArea (&box, box.getLocalBounds());
            return shot.isValid() && shot.getBounds().contains (area) ? shot.getClippedImage (area).createCopy() : juce::Image();
        };

        // Alike within the image check's tolerance of a channel, in every pixel (the two
        // menus' rounded corners lie over their panels a shade apart).
        const auto looksAlike = [] (const juce::Image& a, const juce::Image& b)
        {
            ImageTolerance everyPixel;
            everyPixel.share = 0.0;
            return (bool) imagesMatch (a, b, everyPixel);
        };

        // Both menus with their networks' names: the first frames may show a menu's box before
        // its look-and-feel has drawn the text into it.
        ASSERT_TRUE (runMessageLoopUntil ("the window to show slot 2's Width beside slot 8's Delay", [&]
        {
            const auto menu2 = onScreen (*slot2);
            const auto menu8 = onScreen (*slot8);
            return menu2.isValid() && menu8.isValid()
                && menu8.getPixelAt (menu8.getWidth() / 2, menu8.getHeight() / 2) != juce::Colours::black
                && ! looksAlike (menu2, menu8);
        }));

        // The script thread is busy: a thread of the test holds the script lock.
        std::atomic<bool> lockHeld { false }, releaseLock { false };
        std::thread scriptThread ([&]
        {
            const LockHelpers::ScopedLock sl (fp->getEngineLocks(), LockHelpers::Type::ScriptLock);
            lockHeld.store (true);
            EXPECT_TRUE (waitUntil ("the test to release the script lock", [&] { return releaseLock.load(); }));
        });

        const auto held = waitUntil ("the script lock to be held", [&] { return lockHeld.load(); });

        if (held)
        {
            // The host's message thread sets the network; the menu takes it and is painted
            // while the lock is busy.
            effect2->setValue (effect2->getValueForText ("Delay"));
            EXPECT_TRUE (runMessageLoopUntil ("the menu to take the Delay", [&] { return slot2->getText() == "Delay"; }));
            editor->getPeer()->performAnyPendingRepaintsNow();
        }

        releaseLock.store (true);
        scriptThread.join();
        ASSERT_TRUE (held);

        EXPECT_TRUE (runMessageLoopUntil ("slot 2's menu to show the Delay on the screen", [&]
        {
            return looksAlike (onScreen (*slot2), onScreen (*slot8));
        }));

        EXPECT_TRUE (runMessageLoopUntil ("the slot to load the Delay", [&] { return effect2->getText (effect2->getValue(), 100) == "Delay"; }));
        keepScreenshotIfAsked (tool::captureXWindow (window), "product-editor-host-chose-delay.png");

        editor->removeFromDesktop();
    }

    fp.reset();
}

} // namespace kobu::test
