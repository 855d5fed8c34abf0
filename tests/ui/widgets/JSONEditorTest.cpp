// The JSON editor: its text and layout, applying an edit with F5 or "Apply", the parser's
// error, the hint after a change, and closing the popup that holds it after an apply.

#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "ui/widgets/JSONEditor.h"
#include "update/PresetHandler.h"

#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kobu::test
{

namespace
{
    struct MessageRecorder : public PresetHandler::DialogHandler
    {
        MessageRecorder()       { PresetHandler::setDialogHandler (this); }
        ~MessageRecorder()      { PresetHandler::setDialogHandler (nullptr); }

        void showMessage (const juce::String& title, const juce::String& text, int icon) override
        {
            messages.add (title + ": " + text);
            icons.add (icon);
        }

        void askYesNo (const juce::String&, const juce::String&, int, PresetHandler::Answer a) override  { a (true); }
        void chooseDirectory (const juce::String&, const juce::File&, PresetHandler::ChosenFolder f) override                 { f ({}); }

        juce::StringArray messages;
        juce::Array<int> icons;
    };

    juce::var parse (const char* text)
    {
        return juce::JSON::parse (text);
    }
}

TEST (JSONEditor, ShowsTheValueOverSeveralLines)
{
    // JUCE 7.0.5's writer ignores the limit of decimal places: doubles keep every digit.
    const auto value = parse (R"({"gain": 0.123456789123, "list": [1, 2]})");
    JSONEditor editor (value);

    EXPECT_TRUE (editor.getText().contains ("\n"));
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (editor.getText()), true), juce::JSON::toString (value, true));
    EXPECT_FALSE (editor.getDocument().getUndoManager().canUndo());
    EXPECT_EQ (editor.getApplyButton().getButtonText(), "Apply");

    struct Case { int width, height; juce::Rectangle<int> apply, hint, code; };

    for (const auto& c : { Case { 400, 300, { 350, 276, 50, 24 }, { 0, 276, 350, 24 }, { 0, 0, 400, 276 } },
                           Case { 40, 300, { 0, 276, 40, 24 }, { 0, 276, 0, 24 }, { 0, 0, 40, 276 } },
                           Case { 400, 10, { 350, 0, 50, 10 }, { 0, 0, 350, 10 }, { 0, 0, 400, 0 } } })
    {
        editor.setSize (c.width, c.height);
        EXPECT_EQ (editor.getApplyButton().getBounds(), c.apply) << c.width << " x " << c.height;
        EXPECT_EQ (editor.getHintLabel().getBounds(), c.hint) << c.width << " x " << c.height;
        EXPECT_EQ (editor.getCodeEditor().getBounds(), c.code) << c.width << " x " << c.height;
        EXPECT_EQ (editor.getResizer().getBounds(), juce::Rectangle<int> (c.width - 12, c.height - 12, 12, 12));
    }
}

TEST (JSONEditor, F5AndApplyHandTheParsedValueToTheCallback)
{
    MessageRecorder recorder;
    JSONEditor editor (parse (R"({"a": 1})"));

    // Without a callback F5 is not the editor's.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));

    juce::Array<juce::var> applied;
    editor.applyCallback = [&applied] (const juce::var& v) { applied.add (v); };

    editor.getDocument().replaceAllContent (R"({"a": 2})");
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::shiftModifier, 0)));
    ASSERT_EQ (applied.size(), 1);
    EXPECT_EQ (applied[0]["a"], juce::var (2));

    editor.getApplyButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (applied.size(), 2);

    // A text that does not parse: the parser's error, and the callback gets nothing.
    editor.getDocument().replaceAllContent ("{");
    editor.executeCallback();
    dispatchPendingMessages();
    EXPECT_EQ (applied.size(), 2);
    ASSERT_EQ (recorder.messages.size(), 1);
    EXPECT_TRUE (recorder.messages[0].startsWith ("JSON Parser Error: ")) << recorder.messages[0];
    EXPECT_EQ (recorder.icons[0], (int) PresetHandler::Error);

    // Another parser.
    editor.parseFunction = [] (const juce::String& text, juce::var& result)
    {
        result = text.length();
        return juce::Result::ok();
    };

    editor.executeCallback();
    EXPECT_EQ (applied.getLast(), juce::var (1));
}

TEST (JSONEditor, AChangeAfterTheFirstSecondShowsTheHint)
{
    JSONEditor editor (parse ("[]"));
    EXPECT_EQ (editor.getHintLabel().getText(), "") << "filling the document shows nothing";

    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (runMessageLoopUntil ("a second to pass", [start] { return juce::Time::getMillisecondCounter() - start > 1000; }));

    editor.getDocument().insertText (1, "1");
    EXPECT_EQ (editor.getHintLabel().getText(), "Press F5 or Apply to apply the changes");
    EXPECT_EQ (editor.getHintLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0x22ff0000));
}

TEST (JSONEditor, ClosesItsPopupAfterASuccessfulApply)
{
    FloatingTile root (nullptr);
    root.setSize (800, 600);

    auto owned = std::make_unique<JSONEditor> (parse (R"({"a": 1})"));
    auto* editor = owned.get();
    editor->applyCallback = [] (const juce::var&) {};
    editor->closeAfterApply = true;

    juce::Component::SafePointer<juce::Component> popup (root.showComponentInPopup (std::move (owned), &root, { 10, 10 }));
    ASSERT_NE (popup, nullptr);

    editor->executeCallback();
    EXPECT_NE (popup, nullptr) << "closed later, not at once";
    ASSERT_TRUE (runMessageLoopUntil ("the popup to close", [&] { return popup == nullptr; }));
    EXPECT_EQ (root.getCurrentPopup(), nullptr);

    // An editor closed before the delayed close comes: nothing happens.
    auto second = std::make_unique<JSONEditor> (parse ("{}"));
    second->applyCallback = [] (const juce::var&) {};
    second->closeAfterApply = true;
    auto* secondEditor = second.get();
    root.showComponentInPopup (std::move (second), &root, {});
    secondEditor->executeCallback();
    root.showComponentInPopup (nullptr, nullptr, {});

    bool fired = false;
    juce::Timer::callAfterDelay (300, [&fired] { fired = true; });
    ASSERT_TRUE (runMessageLoopUntil ("the delayed close to pass", [&] { return fired; }));
}

// The code editor's scroll bars are its own children: a colour set on the code editor alone
// never reaches them, and the thumb would show the look-and-feel's blue.
TEST (JSONEditor, ALongTextScrollsWithAFaintWhiteThumb)
{
    juce::Array<juce::var> numbers;

    for (int i = 0; i < 200; ++i)
        numbers.add (i);

    JSONEditor editor { juce::var (numbers) };
    editor.setSize (300, 300);

    juce::ScrollBar* vertical = nullptr;

    for (auto* c : editor.getCodeEditor().getChildren())
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (c); bar != nullptr && bar->isVertical())
            vertical = bar;

    ASSERT_NE (vertical, nullptr);
    ASSERT_TRUE (vertical->isVisible()) << "two hundred lines do not fit";

    // The thumb lies at the top of the bar: 0x3DFFFFFF over the editor's 0xFF262626.
    const auto image = paintIntoImage (editor);
    const auto bar = vertical->getBoundsInParent() + editor.getCodeEditor().getPosition();
    const auto thumb = image.getPixelAt (bar.getCentreX(), bar.getY() + 8);
    const auto expected = juce::Colour (0xff262626).overlaidWith (juce::Colour (0x3dffffff));

    EXPECT_NEAR (thumb.getRed(), expected.getRed(), 3) << thumb.toString();
    EXPECT_NEAR (thumb.getGreen(), expected.getGreen(), 3) << thumb.toString();
    EXPECT_NEAR (thumb.getBlue(), expected.getBlue(), 3) << thumb.toString();
}

TEST (JSONEditor, LooksAsBefore)
{
    JSONEditor editor (parse (R"({"Attack": 12.5, "Release": 400, "Curve": [0.25, 0.5, 1.0], "Name": "Pad"})"));
    editor.setSize (320, 240);
    EXPECT_MATCHES_REFERENCE_IMAGES (editor, "json-editor");
}

// The plug-in runs in the "C" locale (it never sets one): a user's words in letters beyond
// ASCII are coloured as identifiers there too, not as errors.
TEST (JSONEditor, WordsInLettersOfAnyScriptAreColouredAsIdentifiers)
{
    const std::string previous (std::setlocale (LC_ALL, nullptr));
    std::setlocale (LC_ALL, "C");

    JSONEditor editor (parse ("{}"));
    editor.setSize (320, 240);
    editor.getDocument().replaceAllContent (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 = caf\xc3\xa9;")));

    dispatchPendingMessages();     // the editor takes the new text up asynchronously

    const auto image = paintIntoImage (editor.getCodeEditor());
    std::setlocale (LC_ALL, previous.c_str());

    // The error colour is a red (0xffbb3333), the identifier colour a pale blue (0xffddddff).
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int reddish = 0, bluish = 0;

    for (int y = 0; y < 30; ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = pixels.getPixelColour (x, y);
            reddish += (p.getRed() > p.getGreen() + 40 && p.getRed() > p.getBlue() + 40) ? 1 : 0;
            bluish += (p.getBlue() > p.getRed() + 12 && p.getBlue() > 120) ? 1 : 0;
        }
    }

    EXPECT_EQ (reddish, 0) << "no part of the line is coloured as an error";
    EXPECT_GT (bluish, 30) << "both words are coloured as identifiers";
}

} // namespace kobu::test
