// The text input that a script asks for with Content.showModalTextInput(): where its editor
// opens, how it looks, that return confirms and escape or a lost focus cancels, that every
// input answers once, and that an input left open over a rebuild opens again.

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/components/ui/LabelWrapper.h"
#include "scripting/components/ui/ScriptTextInputPopup.h"

namespace kobu::test
{

// Each test sends its request through a script and then looks at the widgets in shown. The editor
// is one of those widgets, so a pointer to it is good only until its input finishes or the content
// is built again.
class ScriptTextInputPopupTest : public WrapperTest
{
protected:
    /** A label "Box" at (20, 30, 200, 60), then the request made with the properties; the
        answers go into the script's "answers" as [confirmed, text].
    */
    void buildWithRequest (const juce::String& properties)
    {
        // The script declares answers anew as an empty array in each build, so a test that builds
        // once per case can expect exactly one answer every time.
        build ("var answers = [];\n"
               "const var box = Content.addLabel(\"Box\", 20, 30);\n"
               "box.setPosition(20, 30, 200, 60);\n"
               "Content.showModalTextInput(" + properties + ", function(ok, text) { answers.push([ok, text]); });\n");
        // The tests ask for editor() straight after this call, so whatever the request posted to
        // the message thread has to be delivered here.
        dispatchPendingMessages();
    }

    // Asks the content on every call, because the editor comes and goes: the result is null once
    // an input has finished.
    ScriptTextInputPopup* editor() const                { return shown->getTextInputEditor(); }

    // Counts c itself and then everything below it, so an editor left behind inside a label is
    // found as well as one directly in the content.
    int numEditorsBelow (juce::Component& c) const
    {
        int n = dynamic_cast<ScriptTextInputPopup*> (&c) != nullptr ? 1 : 0;

        for (auto* child : c.getChildren())
            n += numEditorsBelow (*child);

        return n;
    }
};

TEST_F (ScriptTextInputPopupTest, TheEditorOpensWhereItsRequestSays)
{
    // The bounds are relative to the parent, which is either the content itself or the label.
    struct Case { const char* properties; const char* parent; juce::Rectangle<int> bounds; };
    // Without a full set of bounds the editor is 20 high, as wide as its parent and centred in its
    // height: in the box, 60 high, y is (60 - 20) / 2 = 20. A width alone (50) is ignored, while
    // x, y, width and height together are taken as they are. An unknown parent name falls back to
    // the content.
    const Case cases[] = {
        { "{}",                                                               "Content", { 0, 190, 600, 20 } },
        { "{\"parentComponent\": \"Box\"}",                                   "Box",     { 0, 20, 200, 20 } },
        { "{\"parentComponent\": \"Box\", \"x\": 5, \"y\": 6, \"width\": 50, \"height\": 30}", "Box", { 5, 6, 50, 30 } },
        { "{\"parentComponent\": \"Box\", \"width\": 50}",                    "Box",     { 0, 20, 200, 20 } },
        { "{\"parentComponent\": \"Nobody\"}",                                "Content", { 0, 190, 600, 20 } },
    };

    for (const auto& c : cases)
    {
        buildWithRequest (c.properties);
        auto* e = editor();
        ASSERT_NE (e, nullptr) << c.properties;
        ASSERT_NE (e->getParentComponent(), nullptr) << c.properties;

        // The content is recognised by its address and gets a name for the comparison; a widget is
        // known by its component ID.
        const auto parentName = e->getParentComponent() == shown.get() ? juce::String ("Content")
                                                                        : e->getParentComponent()->getComponentID();
        EXPECT_EQ (parentName, c.parent) << c.properties;
        EXPECT_EQ (e->getBounds(), c.bounds) << c.properties;
        EXPECT_TRUE (e->isVisible()) << c.properties;
        EXPECT_EQ (numEditorsBelow (*shown), 1) << c.properties;
        // Compares addresses: the content must hold the very request that the broadcaster sent
        // last, not a copy of it.
        EXPECT_EQ (shown->getActiveTextInput(), std::get<0> (content().getTextInputBroadcaster().getLastValue()).get());
    }
}

TEST_F (ScriptTextInputPopupTest, TheEditorTakesTheRequestsTextColoursFontAndAlignment)
{
    // The justification is JUCE's flag value: 36 is centred (4 horizontally + 32 vertically), 18
    // is bottom right (16 + 2) and 1 is left.
    struct Case { const char* properties; float fontHeight; int justification; juce::uint32 background; juce::uint32 text; };
    // Colours come from the script as decimal ARGB numbers: 4278190335 is 0xff0000ff and
    // 4294901760 is 0xffff0000. An alignment name that is not known, such as "nowhere" or
    // "centredLeft", gives the centred default.
    const Case cases[] = {
        // Without a font name the size is not used: the framework's font at 14.
        { "{\"text\": \"abc\", \"fontSize\": 30}",                                    14.0f, 36, 0x88000000, 0xaaffffff },
        { "{\"text\": \"abc\", \"fontName\": \"Arial\", \"fontSize\": 30, \"alignment\": \"left\"}", 30.0f, 1, 0x88000000, 0xaaffffff },
        { "{\"text\": \"abc\", \"alignment\": \"nowhere\", \"bgColour\": 4278190335, \"textColour\": 4294901760}", 14.0f, 36, 0xff0000ff, 0xffff0000 },
        { "{\"text\": \"abc\", \"alignment\": \"centredLeft\"}",                     14.0f, 36, 0x88000000, 0xaaffffff },
        { "{\"text\": \"abc\", \"alignment\": \"bottomRight\"}",                     14.0f, 18, 0x88000000, 0xaaffffff },
    };

    for (const auto& c : cases)
    {
        buildWithRequest (c.properties);
        auto* e = editor();
        ASSERT_NE (e, nullptr) << c.properties;

        EXPECT_EQ (e->getText(), "abc") << c.properties;
        EXPECT_EQ (e->getHighlightedRegion(), juce::Range<int> (0, 3)) << "all text selected: " << c.properties;
        EXPECT_FLOAT_EQ (e->getFont().getHeight(), c.fontHeight) << c.properties;
        EXPECT_EQ (e->getJustificationType().getFlags(), c.justification) << c.properties;
        EXPECT_EQ (e->findColour (juce::TextEditor::backgroundColourId).getARGB(), c.background) << c.properties;
        EXPECT_EQ (e->findColour (juce::TextEditor::textColourId).getARGB(), c.text) << c.properties;
        // The selection has the text's colour at alpha 0x80, whatever alpha the text has:
        // 0xffff0000 gives 0x80ff0000, and 0xaaffffff gives 0x80ffffff.
        EXPECT_EQ (e->findColour (juce::TextEditor::highlightColourId).getARGB(), (c.text & 0x00ffffffu) | 0x80000000u) << c.properties;

        // The difference of the addresses is the index of the case, which works because c is a
        // reference into the array and not a copy.
        writeActualImage (paintIntoImage (*shown), "text-input-" + juce::String (&c - cases));
    }
}

TEST_F (ScriptTextInputPopupTest, ReturnConfirmsEscapeAndALostFocusCancelAndEachInputAnswersOnce)
{
    // The endings call the editor's handlers directly, so the test needs no real keyboard focus.
    struct Case { const char* name; std::function<void (ScriptTextInputPopup&)> end; bool confirmed; };
    const Case cases[] = {
        { "return", [] (ScriptTextInputPopup& e) { e.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, true },
        { "escape", [] (ScriptTextInputPopup& e) { e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, false },
        { "focus",  [] (ScriptTextInputPopup& e) { e.focusLost (juce::Component::focusChangedByMouseClick); }, false },
    };

    for (const auto& c : cases)
    {
        buildWithRequest ("{\"text\": \"abc\"}");
        auto* e = editor();
        ASSERT_NE (e, nullptr) << c.name;
        // Ending the input may delete the editor, so after that the test goes through this
        // pointer, which becomes null with the deletion, and no longer through e.
        juce::Component::SafePointer<juce::Component> safe (e);

        // The new text differs from the requested "abc", so the answer proves that the current
        // text is sent, for a cancelled input too.
        e->setText ("typed", false);
        c.end (*e);

        ASSERT_TRUE (runMessageLoopUntil ("the answer", [this] { return get ("answers.length").toString() == "1"; })) << c.name;
        EXPECT_EQ ((bool) get ("answers[0][0]"), c.confirmed) << c.name;
        EXPECT_EQ (get ("answers[0][1]").toString(), "typed") << c.name;

        // The editor goes; whatever it hears on its way, and a rebuild, answer nothing more.
        if (auto* still = dynamic_cast<ScriptTextInputPopup*> (safe.getComponent()))
            still->finish (true);

        // The pointer is cleared by the destructor, so this waits until the editor is deleted and
        // not just taken out of its parent.
        ASSERT_TRUE (runMessageLoopUntil ("the editor to go", [&safe] { return safe.getComponent() == nullptr; })) << c.name;
        EXPECT_EQ (editor(), nullptr) << c.name;
        EXPECT_TRUE (shown->getActiveTextInput()->isDone()) << c.name;

        shown->setNewContent (&content());
        EXPECT_EQ (editor(), nullptr) << "a finished input never opens again: " << c.name;
        // A second answer would travel over the script thread, so both threads are given time to
        // finish before the answers are counted again.
        waitForScriptThread();
        dispatchPendingMessages();
        EXPECT_EQ (get ("answers.length").toString(), "1") << c.name;
    }
}

TEST_F (ScriptTextInputPopupTest, AnInputLeftOpenOverARebuildOpensAgainInTheNewWidget)
{
    buildWithRequest ("{\"parentComponent\": \"Box\", \"text\": \"abc\"}");
    ASSERT_NE (editor(), nullptr);
    // Kept as a safe pointer so that the test can see the old label being deleted by the rebuild.
    juce::Component::SafePointer<juce::Component> oldBox (widgetOf<ScriptCreatedComponentWrappers::LabelWrapper> ("Box", &ScriptCreatedComponentWrappers::LabelWrapper::getLabel));
    ASSERT_NE (oldBox.getComponent(), nullptr);

    // Two builds in a row would show an editor that the first of them left behind.
    for (int build = 0; build < 2; ++build)
        shown->setNewContent (&content());

    EXPECT_EQ (oldBox.getComponent(), nullptr) << "the widgets were made again";
    ASSERT_NE (editor(), nullptr);
    auto* newBox = widgetOf<ScriptCreatedComponentWrappers::LabelWrapper> ("Box", &ScriptCreatedComponentWrappers::LabelWrapper::getLabel);
    EXPECT_EQ (editor()->getParentComponent(), newBox);
    EXPECT_EQ (numEditorsBelow (*shown), 1) << "one editor after any number of builds";
    EXPECT_FALSE (shown->getActiveTextInput()->isDone());

    waitForScriptThread();
    dispatchPendingMessages();
    EXPECT_EQ (get ("answers.length").toString(), "0") << "a rebuild answers nothing";

    // A new request from the script replaces the open one.
    ASSERT_TRUE (run ("Content.showModalTextInput({\"text\": \"second\"}, function(ok, text) { answers.push([ok, text]); });").wasOk());
    // Until the new request arrives, editor() may be null or still the first editor, so both the
    // pointer and the text are checked.
    ASSERT_TRUE (runMessageLoopUntil ("the second editor", [this] { return editor() != nullptr && editor()->getText() == "second"; }));
    // The second request names no parent, so the editor moves from the box to the content, and the
    // count of one shows that the first is gone.
    EXPECT_EQ (editor()->getParentComponent(), shown.get());
    EXPECT_EQ (numEditorsBelow (*shown), 1);
}

} // namespace kobu::test
