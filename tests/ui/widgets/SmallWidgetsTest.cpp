// Small widgets of the toolkit: the number tag, the text-editor style, the menu at a
// component and the tile popup toggle's data.

#include "ui/laf/PopupMenuAtComponent.h"
#include "ui/widgets/NumberTag.h"
#include "ui/widgets/TextEditorStyle.h"
#include "ui/widgets/TilePopupToggle.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/RecordingGraphics.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace numberTagHelpers
{
    struct RecordingMethods : public juce::LookAndFeel_V3,
                              public NumberTag::LookAndFeelMethods
    {
        void drawNumberTag (juce::Graphics&, juce::Component&, juce::Colour& colour, juce::Rectangle<int> area,
                            int offset, int size, int number) override
        {
            calls.push_back ({ colour, area, offset, size, number });
        }

        struct Call
        {
            juce::Colour colour;
            juce::Rectangle<int> area;
            int offset, size, number;
        };

        std::vector<Call> calls;
    };
}

TEST (NumberTag, PaintsItsNumberThroughTheLookAndFeel)
{
    numberTagHelpers::RecordingMethods methods;
    NumberTag tag;
    tag.setSize (48, 48);
    tag.setLookAndFeel (&methods);

    paintIntoImage (tag);
    EXPECT_TRUE (methods.calls.empty());   // 0 shows nothing

    tag.number = 3;
    tag.offset = 2.5f;                      // rounded to the even 2
    paintIntoImage (tag);
    ASSERT_EQ (methods.calls.size(), 1u);
    EXPECT_EQ (methods.calls[0].number, 3);
    EXPECT_EQ (methods.calls[0].offset, 2);
    EXPECT_EQ (methods.calls[0].size, 14);
    EXPECT_EQ (methods.calls[0].area, juce::Rectangle<int> (0, 0, 48, 48));
    EXPECT_EQ (methods.calls[0].colour, juce::Colour (0xff90ffb1));

    // A look-and-feel without the methods: nothing drawn.
    juce::LookAndFeel_V4 plain;
    tag.setLookAndFeel (&plain);
    EXPECT_FALSE (paintsSomething (tag));
    tag.setLookAndFeel (nullptr);

    // A new tag draws with its own: the badge at the top right. Clicks pass through.
    NumberTag own;
    own.setSize (48, 48);
    own.number = 7;
    const auto image = paintIntoImage (own);
    EXPECT_TRUE (isPaintedIn (image, { 31, 3, 14, 14 }));
    EXPECT_FALSE (isPaintedIn (image, { 0, 24, 20, 20 }));

    bool self = true, children = true;
    own.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (NumberTag, TagsShareTheirDefaultLookAndFeelAndTheLastOneKeepsIt)
{
    auto first = std::make_unique<NumberTag>();
    NumberTag second;
    EXPECT_EQ (&first->getLookAndFeel(), &second.getLookAndFeel());

    // The tag that stays still draws its badge with it once the other is gone.
    first.reset();
    second.setSize (48, 48);
    second.number = 2;
    EXPECT_NE (dynamic_cast<NumberTag::DefaultLookAndFeel*> (&second.getLookAndFeel()), nullptr);
    EXPECT_TRUE (isPaintedIn (paintIntoImage (second), { 31, 3, 14, 14 }));
}

TEST (TextEditorStyle, LightFieldGreenAccentAndSelectAll)
{
    juce::TextEditor editor;
    editor.setColour (juce::CaretComponent::caretColourId, juce::Colours::red);
    editor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::blue);
    applyTextEditorStyle (editor);

    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), juce::Colours::black);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x73ffffff));
    EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xff90ffb1));
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff90ffb1));
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xcc000000));
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 14.0f);

    // Left as they were.
    EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId), juce::Colours::red);
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightedTextColourId), juce::Colours::blue);

    // Focus selects the whole text.
    juce::Component window;
    window.setSize (200, 40);
    window.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 200, 24);
    editor.setText ("FilterCutoff");
    editor.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_EQ (editor.getHighlightedText(), "FilterCutoff");
}

TEST (PopupMenuAtComponent, OpensAtThePointerOrBesideTheTarget)
{
    juce::Component target;
    target.setBounds (100, 100, 50, 20);

    const auto atTarget = getPopupMenuOptionsAtComponent (&target, true);
    EXPECT_EQ (atTarget.getTargetComponent(), &target);
    EXPECT_EQ (atTarget.getTargetScreenArea(), target.getScreenBounds());

    const auto atMouse = getPopupMenuOptionsAtComponent (&target, false);
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    EXPECT_EQ (atMouse.getTargetScreenArea(), juce::Rectangle<int> (mouse.x, mouse.y, 0, 0));
    EXPECT_EQ (atMouse.getTargetComponent(), &target);
}

TEST (PopupMenuAtComponent, ADismissedMenuAnswersZeroAndAGoneTargetNothing)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: a menu needs a window";

    juce::PopupMenu menu;
    menu.addItem (1, "One");

    auto target = std::make_unique<juce::Component>();
    target->setBounds (0, 0, 50, 20);
    target->addToDesktop (0);
    target->setVisible (true);

    int result = -1;
    showPopupMenuAtComponent (menu, target.get(), true, [&] (int r) { result = r; });
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessageLoopUntil ("the dismissed menu to answer", [&] { return result != -1; }));
    EXPECT_EQ (result, 0);

    bool called = false;
    showPopupMenuAtComponent (menu, target.get(), false, [&] (int) { called = true; });
    target.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoopFor (100);
    EXPECT_FALSE (called);
}

TEST (TilePopupToggle, ItsOwnDataHandedBackStaysWhatItWas)
{
    TilePopupToggle toggle;
    auto* layout = new juce::DynamicObject();
    layout->setProperty ("Type", "Keyboard");
    toggle.setPopupData (juce::var (layout), { 0, 0, 200, 100 });

    // A caller that moves the popup hands back the data it read: the one reference there is.
    toggle.setPopupData (toggle.getPopupData(), { 10, 10, 300, 80 });

    ASSERT_TRUE (toggle.getPopupData().isObject());
    EXPECT_EQ (toggle.getPopupData()["Type"].toString(), "Keyboard");
    EXPECT_EQ (toggle.getPopupArea(), juce::Rectangle<int> (10, 10, 300, 80));
}

} // namespace kobu::test
