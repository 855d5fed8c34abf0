// The range editor over a knob: the handles and their 0.05 stop, the skew drag, typed ranges
// (refused when the parameter could not use them), the menu's inversion, presets saved by the
// user, and editors that go away while a removal is posted.

#include "GraphGestureTestHelpers.h"
#include "NodeBoxTestNodes.h"

#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ui/RangeComponent.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "ui/widgets/NameEntryWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vantra
{

using namespace boxtest;
using RangeEditor = ParameterSlider::RangeComponent;
using Zone = RangeEditor::MousePosition;

namespace
{
    juce::MouseEvent rangeMouse (juce::Component& c, juce::Point<float> down, juce::Point<float> now, juce::ModifierKeys mods = {})
    {
        const auto t = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), now, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, t, down, t, 1, down != now };
    }

    /** The item of that id anywhere in the menu or its submenus. */
    std::optional<juce::PopupMenu::Item> findMenuItem (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem();

        return std::nullopt;
    }

    kobu::NameEntryWindow* findNameEntryWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* w = dynamic_cast<kobu::NameEntryWindow*> (desktop.getComponent (i)))
                return w;

        return nullptr;
    }

    bool hasNameEntryWindow()                     { return findNameEntryWindow() != nullptr; }

    /** A knob of a 0 ... 1 parameter in a parent, with a sticky range editor over it. */
    struct RangeFixture
    {
        explicit RangeFixture (int height = 76)
        {
            node = net.makeNode ("n", 1);
            tree = node->getParameterTree (0);
            RangeHelpers::storeDoubleRange (tree, ParameterRange ({ 0.0, 1.0 }), nullptr);
            slider = std::make_unique<ParameterSlider> (node.get(), 0, &updater);
            parent.addAndMakeVisible (*slider);
            parent.setSize (300, 200);
            slider->setBounds (0, 0, 100, height);
            editor = slider->showRangeComponent (false);
        }

        ParameterRange storedRange() const        { return RangeHelpers::getDoubleRange (tree); }

        /** Waits until the knob follows the stored range. */
        ::testing::AssertionResult knobFollows()
        {
            return kobu::test::runMessageLoopUntil ("the knob to take the range", [this]
            {
                const auto r = storedRange().range;
                return slider->getMinimum() == r.start && slider->getMaximum() == r.end && slider->getSkewFactor() == r.skew;
            });
        }

        void type (Zone zone, const juce::String& text)
        {
            editor->createLabel (zone);
            editor->getLabel()->setText (text, juce::dontSendNotification);
            editor->textEditorReturnKeyPressed (*editor->getLabel());
        }

        ChainNetwork net;
        kobu::PooledUIUpdater updater;
        NodeBase::Ptr node;
        juce::ValueTree tree;
        juce::Component parent;
        std::unique_ptr<ParameterSlider> slider;
        ParameterSlider::RangeComponent* editor = nullptr;
    };
} // namespace

TEST (RangeComponent, AHandleStopsBeforeTheOther)
{
    RangeFixture f;
    ASSERT_NE (f.editor, nullptr);
    EXPECT_EQ (f.editor->getParentComponent(), &f.parent);
    EXPECT_EQ (f.editor->getBounds(), f.slider->getBounds());

    const auto bar = f.editor->getBarArea (true);
    const juce::Point<float> left (bar.getX() + 1.0f, bar.getCentreY());
    const juce::Point<float> right (bar.getRight() - 1.0f, bar.getCentreY());
    ASSERT_EQ (f.editor->getZone (left), Zone::Minimum);
    ASSERT_EQ (f.editor->getZone (right), Zone::Maximum);
    EXPECT_EQ (f.editor->getZone ({ bar.getCentreX(), bar.getCentreY() }), Zone::Middle);
    EXPECT_EQ (f.editor->getZone ({ 50.0f, 500.0f }), Zone::Nothing);

    // The left handle dragged past the right one.
    f.editor->mouseDown (rangeMouse (*f.editor, left, left));
    f.editor->mouseDrag (rangeMouse (*f.editor, left, left.translated (400.0f, 0.0f)));
    EXPECT_NEAR (f.editor->getWorkingRange().range.start, 0.95, 1.0e-9);
    EXPECT_NEAR (f.storedRange().range.start, 0.95, 1.0e-9);
    f.editor->mouseUp (rangeMouse (*f.editor, left, left.translated (400.0f, 0.0f)));
    ASSERT_TRUE (f.knobFollows());

    // The right handle of the new range (0.95 ... 1) dragged below the left one.
    f.editor->timerCallback();
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the bar to grow back", [&] { return ! f.editor->isTimerRunning(); }));
    const auto bar2 = f.editor->getBarArea (true);
    const juce::Point<float> right2 (bar2.getRight() - 1.0f, bar2.getCentreY());
    f.editor->mouseDown (rangeMouse (*f.editor, right2, right2));
    f.editor->mouseDrag (rangeMouse (*f.editor, right2, right2.translated (-400.0f, 0.0f)));
    f.editor->mouseUp (rangeMouse (*f.editor, right2, right2.translated (-400.0f, 0.0f)));

    const auto r = f.storedRange().range;
    EXPECT_NEAR (r.start, 0.95, 1.0e-9);
    EXPECT_NEAR (r.end, 0.95 + 0.05 * 0.05, 1.0e-9) << "0.05 of the range above the minimum";
}

TEST (RangeComponent, TheSkewDragDoublesPerEditorHeightAndNeedsRoom)
{
    for (const int height : { 76, 18, 10 })
    {
        SCOPED_TRACE (height);
        RangeFixture f (height);
        const auto bar = f.editor->getBarArea (true);
        const juce::Point<float> middle (bar.getCentreX(), juce::jmax (0.0f, bar.getCentreY()));

        f.editor->mouseDown (rangeMouse (*f.editor, middle, middle));
        f.editor->mouseDrag (rangeMouse (*f.editor, middle, middle.translated (0.0f, -(float) (height - 18))));
        f.editor->mouseDrag (rangeMouse (*f.editor, middle, middle.translated (0.0f, -(float) (height - 18) - 0.0f)));
        f.editor->mouseUp (rangeMouse (*f.editor, middle, middle));

        const auto skew = f.storedRange().range.skew;
        EXPECT_TRUE (std::isfinite (skew));
        EXPECT_NEAR (skew, height > 18 ? 2.0 : 1.0, 1.0e-9);
    }
}

TEST (RangeComponent, TypedRangesThatCannotBeUsedAreRefused)
{
    const struct
    {
        Zone zone;
        const char* text;
        bool accepted;
        double start, end, skew;
    } cases[] = {
        { Zone::Minimum, "0.2", true, 0.2, 1.0, 1.0 },
        { Zone::Minimum, "5", false, 0.0, 1.0, 1.0 },
        { Zone::Minimum, "1", false, 0.0, 1.0, 1.0 },
        { Zone::Maximum, "-1", false, 0.0, 1.0, 1.0 },
        { Zone::Maximum, "4", true, 0.0, 4.0, 1.0 },
        { Zone::Middle, "0.25", true, 0.0, 1.0, 0.5 },
        { Zone::Middle, "1.5", false, 0.0, 1.0, 1.0 },
        { Zone::Middle, "0", false, 0.0, 1.0, 1.0 },
        { Zone::Middle, "1", false, 0.0, 1.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.zone) + " " + c.text);
        RangeFixture f;
        f.type (c.zone, c.text);
        ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the field to go", [&] { return f.editor->getLabel() == nullptr; }));

        const auto r = f.storedRange().range;
        EXPECT_DOUBLE_EQ (r.start, c.start);
        EXPECT_DOUBLE_EQ (r.end, c.end);
        EXPECT_NEAR (r.skew, c.skew, 1.0e-9);
        EXPECT_TRUE (f.knobFollows());
    }
}

TEST (RangeComponent, InvertingTwiceRestoresTheRangeAndResetReturnsToTheStart)
{
    RangeFixture f;
    RangeHelpers::storeDoubleRange (f.tree, ParameterRange ({ 20.0, 20000.0, 1.0, 0.3 }), nullptr);
    ASSERT_TRUE (f.knobFollows());
    f.slider->clearRangeComponent();
    f.editor = f.slider->showRangeComponent (false);
    const auto before = f.storedRange();

    f.editor->handleMenuResult (ParameterSlider::RangeComponent::invertRangeId);
    EXPECT_TRUE (RangeHelpers::isInverted (f.tree));
    ASSERT_TRUE (f.knobFollows());

    f.editor->handleMenuResult (ParameterSlider::RangeComponent::invertRangeId);
    EXPECT_FALSE (RangeHelpers::isInverted (f.tree));
    ASSERT_TRUE (f.knobFollows());

    const auto after = f.storedRange();
    EXPECT_EQ (after.range.start, before.range.start);
    EXPECT_EQ (after.range.end, before.range.end);
    EXPECT_EQ (after.range.interval, before.range.interval);
    EXPECT_EQ (after.range.skew, before.range.skew);

    f.editor->handleMenuResult (ParameterSlider::RangeComponent::resetSkewId);
    ASSERT_TRUE (f.knobFollows());
    EXPECT_EQ (f.storedRange().range.skew, 1.0);

    f.editor->handleMenuResult (ParameterSlider::RangeComponent::resetRangeId);
    EXPECT_EQ (f.storedRange().range.skew, 0.3) << "the range the editor opened with";
}

TEST (RangeComponent, TheMenuTicksTheMatchingPresetAndOffersOnlyWhatApplies)
{
    RangeFixture f;
    const RangePresets builtIn;
    const auto steps = builtIn.presets[3];
    ASSERT_EQ (steps.name, "1-16 steps");

    RangeHelpers::storeDoubleRange (f.tree, steps.range, nullptr);
    f.tree.setProperty ("TextToValueConverter", "Decibel", nullptr);
    ASSERT_TRUE (f.knobFollows());

    const auto menu = f.editor->createMenu();

    struct Case { int id; const char* text; bool enabled, ticked; };
    const Case cases[] = {
        { RangeEditor::makeStickyId, "Make sticky", true, true },
        { RangeEditor::presetOffset + steps.id, "1-16 steps", true, true },
        { RangeEditor::presetOffset + builtIn.presets[0].id, "0-1", true, false },
        { RangeEditor::saveRangePresetId, "Save Range Preset", true, false },
        { RangeEditor::resetRangeId, "Reset Range", true, false },
        { RangeEditor::resetSkewId, "Reset skew", false, false },
        { RangeEditor::invertRangeId, "Invert range", true, false },
        { RangeEditor::copyRangeToSourceId, "Copy range to source", false, false },
        { RangeEditor::setAsDefaultId, "Set as default value", true, false },
        { RangeEditor::converterOffset + 0, "Undefined", true, false },
        { RangeEditor::converterOffset + 6, "Decibel", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto item = findMenuItem (menu, c.id);
        ASSERT_TRUE (item.has_value());
        EXPECT_EQ (item->text, c.text);
        EXPECT_EQ (item->isEnabled, c.enabled);
        EXPECT_EQ (item->isTicked, c.ticked);
    }

    EXPECT_FALSE (findMenuItem (menu, RangeEditor::externalModulationOffset).has_value())
        << "the external modulation modes belong to the root container's parameters";

    // A skew one step off the preset's ticks nothing, and makes "Reset skew" available.
    auto nudged = steps.range;
    nudged.range.skew = std::nextafter (1.0, 2.0);
    RangeHelpers::storeDoubleRange (f.tree, nudged, nullptr);
    ASSERT_TRUE (f.knobFollows());

    const auto nudgedMenu = f.editor->createMenu();
    EXPECT_FALSE (findMenuItem (nudgedMenu, RangeEditor::presetOffset + steps.id)->isTicked);
    EXPECT_TRUE (findMenuItem (nudgedMenu, RangeEditor::resetSkewId)->isEnabled);
}

TEST (RangeComponent, TheMenusChoicesWriteTheParameterAndStickyClosesATemporaryEditor)
{
    RangeFixture f;
    f.tree.setProperty ("Value", 0.25, nullptr);
    f.tree.setProperty ("DefaultValue", 0.0, nullptr);

    f.editor->handleMenuResult (RangeEditor::setAsDefaultId);
    EXPECT_EQ ((double) f.tree["DefaultValue"], 0.25);

    f.editor->handleMenuResult (RangeEditor::converterOffset + 2);
    EXPECT_EQ (f.tree["TextToValueConverter"].toString(), "Time");

    // "Make sticky" on a sticky editor makes it temporary and closes it at once.
    ASSERT_FALSE (f.editor->isTemporary());
    f.editor->handleMenuResult (RangeEditor::makeStickyId);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the editor to close", [&f] { return f.slider->getRangeComponent() == nullptr; }));
}

TEST (RangeComponent, ARightClickOpensTheMenuInTheKnobsLook)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    RangeFixture f;
    auto& desktop = juce::Desktop::getInstance();
    juce::Array<juce::Component*> windowsBefore;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        windowsBefore.add (desktop.getComponent (i));

    const juce::Point<float> click (50.0f, 20.0f);
    f.editor->mouseDown (rangeMouse (*f.editor, click, click, juce::ModifierKeys::rightButtonModifier));

    juce::Component* menuWindow = nullptr;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (! windowsBefore.contains (desktop.getComponent (i)))
            menuWindow = desktop.getComponent (i);

    ASSERT_NE (menuWindow, nullptr) << "the menu opened in a window of its own";

    // The window's default look (the plug-in's is JUCE's light one) must not draw the menu.
    EXPECT_EQ (&menuWindow->getLookAndFeel(), &f.slider->getLookAndFeel());
    EXPECT_NE (&menuWindow->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());

    juce::Component::SafePointer<juce::Component> openMenu (menuWindow);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the menu to close", [&] { return openMenu == nullptr; }));
    EXPECT_NE (f.slider->getRangeComponent(), nullptr) << "dismissing the menu keeps a sticky editor";
}

TEST (RangeComponent, ASavedPresetIsStoredAndListedAfterTheBuiltInOnes)
{
    RangeFixture f;
    const auto file = ParameterSlider::RangeComponent::getUserPresetFile();
    file.deleteFile();
    const auto numBuiltIn = RangePresets().presets.size();

    RangeHelpers::storeDoubleRange (f.tree, ParameterRange ({ -24.0, 24.0, 0.5 }), nullptr);
    ASSERT_TRUE (f.knobFollows());

    EXPECT_TRUE (f.editor->saveRangePreset ("Semitones").wasOk());
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (f.editor->getUserPresetsState().wasOk());
    EXPECT_FALSE (findMenuItem (f.editor->createMenu(), RangeEditor::damagedPresetsId).has_value()) << "a sound file shows no notice";
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
    EXPECT_FALSE (f.editor->saveRangePreset ("").wasOk()) << "a name is needed";

    f.slider->clearRangeComponent();
    auto* fresh = f.slider->showRangeComponent (false);
    const auto& presets = fresh->getPresets().presets;
    ASSERT_EQ (presets.size(), numBuiltIn + 1);
    EXPECT_EQ (presets.getLast().name, "Semitones");
    EXPECT_EQ (presets.getLast().range.range.start, -24.0);
    EXPECT_EQ (presets.getLast().range.range.interval, 0.5);

    // Chosen from the menu, it is the range again.
    RangeHelpers::storeDoubleRange (f.tree, ParameterRange ({ 0.0, 1.0 }), nullptr);
    ASSERT_TRUE (f.knobFollows());
    fresh->handleMenuResult (ParameterSlider::RangeComponent::presetOffset + presets.getLast().id);
    EXPECT_EQ (f.storedRange().range.end, 24.0);

    file.deleteFile();
}

TEST (RangeComponent, AnEditorOnScreenFadesOutAsItIsRemoved)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    RangeFixture f;
    f.parent.addToDesktop (0);
    f.parent.setVisible (true);
    ASSERT_TRUE (f.editor->isShowing());

    auto& animator = juce::Desktop::getInstance().getAnimator();
    ASSERT_FALSE (animator.isAnimating());

    f.editor->close (0);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the editor to be removed", [&] { return f.slider->getRangeComponent() == nullptr; }));
    EXPECT_TRUE (animator.isAnimating()) << "a picture of the editor fades out";
    EXPECT_FLOAT_EQ (f.slider->getAlpha(), 1.0f);

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the fade to end", [&] { return ! animator.isAnimating(); }));
    EXPECT_EQ (f.parent.getNumChildComponents(), 1) << "only the knob is left";
    f.parent.removeFromDesktop();
}

TEST (RangeComponent, ADamagedPresetFileIsRefusedAndKeptAsItIs)
{
    RangeFixture f;
    const auto file = ParameterSlider::RangeComponent::getUserPresetFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto numBuiltIn = RangePresets().presets.size();

    // A file cut off while it was written, one nested past any preset list, text that is no
    // UTF-8, and a document of another kind.
    std::string nested = "<RangePresets>";

    for (int i = 0; i < 300; ++i)
        nested += "<a>";

    const struct { const char* what; std::string bytes; } cases[] = {
        { "cut off",       R"(<?xml version="1.0"?><RangePresets><Range Name="Kept" min="0" max="2")" },
        { "nested deeply", nested },
        { "not UTF-8",     "<RangePresets><Range Name=\"\xc3\x28\"/></RangePresets>" },
        { "another kind",  R"(<Preset><Range Name="Kept" min="0" max="2"/></Preset>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const juce::MemoryBlock stored (c.bytes.data(), c.bytes.size());
        ASSERT_TRUE (file.replaceWithData (stored.getData(), stored.getSize()));

        RangePresets presets;
        const auto loaded = presets.addUserPresets (file);
        EXPECT_TRUE (loaded.failed());
        EXPECT_TRUE (loaded.getErrorMessage().startsWith ("The range presets in " + file.getFullPathName() + " are damaged: ")) << loaded.getErrorMessage();
        EXPECT_EQ (presets.presets.size(), numBuiltIn);

        f.slider->clearRangeComponent();
        auto* editor = f.slider->showRangeComponent (false);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getPresets().presets.size(), numBuiltIn);

        // The menu says so where the saved presets would be.
        EXPECT_EQ (editor->getUserPresetsState().getErrorMessage(), loaded.getErrorMessage());
        const auto notice = findMenuItem (editor->createMenu(), RangeEditor::damagedPresetsId);
        ASSERT_TRUE (notice.has_value());
        EXPECT_EQ (notice->text, "Saved presets not loaded: RangePresets.xml is damaged");
        EXPECT_FALSE (notice->isEnabled);

        // Choosing to save tells why nothing is saved, and asks no name.
        gesturetest::RecordedMessages boxes;
        editor->handleMenuResult (RangeEditor::saveRangePresetId);
        kobu::test::dispatchPendingMessages();
        ASSERT_EQ (boxes.messages.size(), 1u);
        EXPECT_EQ (boxes.messages[0].title, RangeEditor::presetNotSavedTitle);
        EXPECT_TRUE (boxes.messages[0].text.startsWith (loaded.getErrorMessage())) << boxes.messages[0].text;
        EXPECT_EQ (boxes.messages[0].iconType, kobu::PresetHandler::Warning);
        EXPECT_FALSE (hasNameEntryWindow());

        // Saving would have replaced the user's file with one preset: it is refused instead.
        const auto saved = editor->saveRangePreset ("Semitones");
        EXPECT_TRUE (saved.failed());
        EXPECT_EQ (saved.getErrorMessage(), loaded.getErrorMessage());

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (after, stored);
    }

    file.deleteFile();
    EXPECT_TRUE (RangePresets().addUserPresets (file).wasOk()) << "no file is no damage";
}

TEST (RangeComponent, ASaveThatFailsAfterTheNameTellsWhy)
{
    KOBU_SKIP_WITHOUT_DISPLAY();

    // A folder where the file would be: nothing to read, and nothing can be written there.
    RangeFixture f;
    const auto file = RangeEditor::getUserPresetFile();
    file.deleteFile();
    ASSERT_TRUE (file.createDirectory());
    f.slider->clearRangeComponent();
    auto* editor = f.slider->showRangeComponent (false);
    ASSERT_TRUE (editor->getUserPresetsState().wasOk());

    gesturetest::RecordedMessages boxes;
    editor->handleMenuResult (RangeEditor::saveRangePresetId);
    auto* window = findNameEntryWindow();
    ASSERT_NE (window, nullptr) << "the name is asked";
    window->getNameEditor()->setText ("Semitones", juce::dontSendNotification);
    window->answer (true);

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the message", [&] { return ! boxes.messages.empty(); }));
    EXPECT_EQ (boxes.messages[0].title, RangeEditor::presetNotSavedTitle);
    EXPECT_EQ (boxes.messages[0].text, "The range presets cannot be written to " + file.getFullPathName());
    EXPECT_TRUE (file.isDirectory());
    file.deleteRecursively();
}

TEST (RangeComponent, ATemporaryEditorFadesAndAPostedRemovalOutlivingItsKnobDoesNothing)
{
    RangeFixture f;
    f.slider->clearRangeComponent();

    auto* temporary = f.slider->showRangeComponent (true);
    EXPECT_TRUE (temporary->isTemporary());
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the fade in", [&] { return temporary->getFadeAlpha() >= 1.0f; }));
    EXPECT_FLOAT_EQ (f.slider->getAlpha(), 0.0f) << "the knob faded out";

    temporary->close (100);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the editor to be removed", [&] { return f.slider->getRangeComponent() == nullptr; }));
    EXPECT_FLOAT_EQ (f.slider->getAlpha(), 1.0f);

    // The knob goes before the posted removal runs.
    f.slider->showRangeComponent (false)->close (0);
    f.slider = nullptr;
    kobu::test::dispatchPendingMessages();
}

} // namespace vantra
