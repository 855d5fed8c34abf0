// The label's widget set up from its properties: its own name in its font and colours, the
// masked text of "Password", the highlighted text colour, the alignment and editability; the
// typed text that reaches the value and the control callback once when the editor closes
// (or while typing with "updateEachKey"), and the focus request that opens the editor.

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/LabelWrapper.h"

namespace kobu::test
{

namespace
{
    using LabelWrapper = ScriptCreatedComponentWrappers::LabelWrapper;

    /** A widget set up from the label as the wrapper does it. */
    void setUpFrom (MultilineLabel& widget, const ScriptLabel& l)
    {
        // The size comes from the label's properties, as the picture and the centring check below
        // depend on it.
        widget.setSize ((int) l.getPropertyValue ("width"), (int) l.getPropertyValue ("height"));
        // No wrapper watches this free-standing widget, so a later property or value change shows
        // only after these steps run again.
        LabelWrapper::applyFontProperties (widget, l);
        LabelWrapper::applyColourProperties (widget, l);
        LabelWrapper::applyEditableProperties (widget, l);
    }
} // namespace

TEST_F (ContentTest, ALabelWidgetShowsItsNameInItsFontAndColour)
{
    // The opaque black background leaves the white text as the only bright part of the picture,
    // which the column search relies on.
    runInit ("const var Caption = Content.addLabel(\"Caption\", 0, 0);\nCaption.set(\"bgColour\", 0xFF000000);");
    auto* l = label ("Caption");
    ASSERT_NE (l, nullptr);

    MultilineLabel widget ("Caption");
    setUpFrom (widget, *l);

    EXPECT_EQ (widget.getText(), "Caption");
    EXPECT_EQ (widget.getFont().getTypefaceName(), "Arial");
    EXPECT_FLOAT_EQ (widget.getFont().getHeight(), 13.0f);
    // 4294967295 is 0xFFFFFFFF, opaque white. The script sets no text colour, so this is the
    // label's default.
    EXPECT_EQ (widget.findColour (juce::Label::textColourId).getARGB(), 4294967295u);
    EXPECT_EQ (widget.findColour (juce::Label::backgroundColourId).getARGB(), 0xff000000u);
    EXPECT_EQ (widget.getJustificationType(), juce::Justification (juce::Justification::centred));

    // The white text is as wide as the font measures it ("Arial" may resolve to another
    // family here), centred in the black label.
    const auto image = paintIntoImage (widget);
    // Written before the checks, so the picture is there to look at when one of them fails.
    writeActualImage (image, "label-caption");
    const auto columns = brightColumns (image);
    const auto measured = widget.getFont().getStringWidthFloat ("Caption");

    ASSERT_FALSE (columns.isEmpty()) << "the text is painted";
    // The painted glyphs rarely fill their measured advance width exactly, hence the 3 pixels of
    // tolerance.
    EXPECT_NEAR ((double) columns.getLength(), (double) measured, 3.0);
    // The midpoint of the bright columns must lie within 3 pixels of the label's middle: columns
    // 40 to 88 have the midpoint 64, which would suit a label 128 wide.
    EXPECT_NEAR ((double) (columns.getStart() + columns.getEnd()) * 0.5, widget.getWidth() * 0.5, 3.0);
}

// The mask is checked by its painted width, since the number of stars follows the number of
// characters.
TEST_F (ContentTest, APasswordLabelShowsOneStarPerCharacter)
{
    auto* l = make<ScriptLabel> ("Secret");
    // 0xff000000 is 4278190080, too large for a signed 32-bit int. The cast keeps the colour a
    // positive number.
    l->setScriptObjectPropertyWithChangeMessage ("bgColour", (juce::int64) 0xff000000);
    l->setScriptObjectPropertyWithChangeMessage ("fontStyle", "Password");

    MultilineLabel widget ("Secret");

    struct Case { const char* text; };

    // One widget takes 3, then 6, then 1 characters, so a mask left over from the previous text
    // would be too short or too long.
    for (const auto& c : { Case { "abc" }, Case { "abcdef" }, Case { "x" } })
    {
        l->setValue (juce::String (c.text));
        setUpFrom (widget, *l);
        ASSERT_TRUE (widget.isPasswordMode());

        const auto image = paintIntoImage (widget);
        writeActualImage (image, juce::String ("label-password-") + c.text);

        // "abc" becomes "***", measured in the widget's own font. Counting bytes with strlen is
        // enough because the texts are plain ASCII.
        const auto stars = juce::String::repeatedString ("*", (int) strlen (c.text));
        EXPECT_NEAR ((double) brightColumns (image).getLength(), (double) widget.getFont().getStringWidthFloat (stars), 3.0) << c.text;
    }

    // Plain again: the text itself shows.
    l->setScriptObjectPropertyWithChangeMessage ("fontStyle", "plain");
    // The font step alone has to switch the password mode off again; the other two steps are not
    // repeated.
    LabelWrapper::applyFontProperties (widget, *l);
    EXPECT_FALSE (widget.isPasswordMode());
}

TEST_F (ContentTest, TheLabelWidgetFollowsColoursAlignmentAndEditability)
{
    struct ColourCase { juce::uint32 text; juce::uint32 highlighted; };

    // White and yellow expect black, black and blue expect white. Blue has a channel at 255 just
    // as yellow does, so the brightest channel alone could not decide this.
    for (const auto& c : { ColourCase { 0xffffffff, 0xff000000 }, ColourCase { 0xff000000, 0xffffffff },
                           ColourCase { 0xffffff00, 0xff000000 }, ColourCase { 0xff0000ff, 0xffffffff } })
        EXPECT_EQ (LabelWrapper::getHighlightedTextColour (c.text).getARGB(), c.highlighted) << juce::String::toHexString ((int) c.text);

    auto* l = make<ScriptLabel> ("L");
    MultilineLabel widget ("L");

    struct Case { const char* alignment; bool editable; bool multiline; int flags; };

    // The widget is reused, so every row must also undo the one before: "nonsense" has to replace
    // topRight with centred instead of keeping it, and editable flips from row to row.
    const Case cases[] = {
        { "left",        true,  false, juce::Justification::left },
        { "topRight",    false, true,  juce::Justification::topRight },
        { "nonsense",    true,  true,  juce::Justification::centred },
        // A name of the toolkit's that is not one of the script justification names.
        { "centredLeft", false, false, juce::Justification::centred },
    };

    for (const auto& c : cases)
    {
        l->setScriptObjectPropertyWithChangeMessage ("alignment", c.alignment);
        l->setScriptObjectPropertyWithChangeMessage ("editable", c.editable);
        l->setScriptObjectPropertyWithChangeMessage ("multiline", c.multiline);
        setUpFrom (widget, *l);

        EXPECT_EQ (widget.getJustificationType().getFlags(), c.flags) << c.alignment;
        EXPECT_EQ (widget.isEditableOnSingleClick(), c.editable) << c.alignment;
        // Double click stays off for editable labels too; a single click is what opens their
        // editor.
        EXPECT_FALSE (widget.isEditableOnDoubleClick());
        EXPECT_EQ (widget.isMultiline(), c.multiline) << c.alignment;

        bool self = false, children = false;
        widget.getInterceptsMouseClicks (self, children);
        EXPECT_EQ (self, c.editable) << "an uneditable label lets clicks through: " << c.alignment;
        EXPECT_EQ (children, c.editable) << c.alignment;
    }
}

//==============================================================================
TEST_F (WrapperTest, AShownLabelTakesTypedTextWhenItsEditorCloses)
{
    build ("Content.makeFrontInterface(600, 400);\nvar calls = 0;\nvar last = \"\";\nconst var Name = Content.addLabel(\"Name\", 0, 0);\n"
           "inline function onName(component, value) { calls += 1; last = value; }\nName.setControlCallback(onName);");

    // Unlike the tests above, this one uses the widget that the built interface made, so changes
    // travel through the wrapper and the message loop.
    auto* w = wrapperOf<ScriptCreatedComponentWrappers::LabelWrapper> ("Name");
    ASSERT_NE (w, nullptr) << "the registry makes a label wrapper";
    auto* l = w->getLabel();
    ASSERT_NE (l, nullptr);

    EXPECT_EQ (l->getText(), "Name") << "a new label shows its own name";
    EXPECT_EQ (l->getFont().getTypefaceName(), "Arial");
    EXPECT_EQ (l->findColour (juce::Label::textColourId).getARGB(), 4294967295u);
    EXPECT_TRUE (l->isEditableOnSingleClick());
    // Changes still waiting from the build are delivered first, so that they cannot arrive while
    // the editor is open.
    deliverPropertyChanges();

    l->showEditor();
    auto* editor = l->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Typed text; the editor's change message is left out: off the screen the label would take
    // it for a lost focus and close the editor at once.
    editor->setText ("typed", false);
    dispatchPendingMessages();
    EXPECT_EQ (label ("Name")->getValue().toString(), "Name") << "typing alone changes nothing";

    // The argument false keeps the editor's contents, so closing commits the typed text.
    l->hideEditor (false);
    // The value is there as soon as the editor has closed, while the control callback comes later
    // and needs the message loop.
    EXPECT_EQ (label ("Name")->getValue().toString(), "typed");
    ASSERT_TRUE (runMessageLoopUntil ("the control callback", [this] { return (int) get ("calls") > 0; }));
    // The wait ends at the first call. Handling the remaining messages lets a surplus second
    // callback show up in the count.
    dispatchPendingMessages();
    EXPECT_EQ ((int) get ("calls"), 1) << "one callback for one edit";
    EXPECT_EQ (get ("last").toString(), "typed");

    // An editor closed without a change sends nothing.
    l->showEditor();
    l->hideEditor (false);
    dispatchPendingMessages();
    EXPECT_EQ ((int) get ("calls"), 1);

    // The script's text reaches the widget.
    label ("Name")->setValue ("from the script");
    ASSERT_TRUE (runMessageLoopUntil ("the widget to show the text", [l] { return l->getText() == "from the script"; }));
}

TEST_F (WrapperTest, WithUpdateEachKeyTheTextGoesOutWhileTyping)
{
    build ("Content.makeFrontInterface(600, 400);\nvar calls = 0;\nconst var Name = Content.addLabel(\"Name\", 0, 0);\nName.set(\"updateEachKey\", true);\n"
           "inline function onName(component, value) { calls += 1; }\nName.setControlCallback(onName);");

    auto* l = widgetOf<ScriptCreatedComponentWrappers::LabelWrapper> ("Name", &ScriptCreatedComponentWrappers::LabelWrapper::getLabel);
    ASSERT_NE (l, nullptr);

    l->showEditor();
    auto* editor = l->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("abc", false);

    // The editor is told to send no change message, so the test waits for the text to get out
    // instead of expecting it on return.
    ASSERT_TRUE (runMessageLoopUntil ("the text while typing", [this] { return label ("Name")->getValue().toString() == "abc"; }));
    ASSERT_TRUE (runMessageLoopUntil ("its control callback", [this] { return (int) get ("calls") == 1; }));
    EXPECT_TRUE (l->isBeingEdited()) << "the editor stays open";

    // While the user types, the script's value does not overwrite the editor.
    label ("Name")->setValue ("script");
    deliverPropertyChanges();
    EXPECT_EQ (editor->getText(), "abc");
    EXPECT_TRUE (l->isBeingEdited());

    editor->setText ("abcd", false);
    // Closing commits "abcd" over the "script" value that was set in the meantime: the user's text
    // wins.
    l->hideEditor (false);
    EXPECT_EQ (label ("Name")->getValue().toString(), "abcd");
    // The count is only bounded from below: at least one more call must follow the one for "abc".
    ASSERT_TRUE (runMessageLoopUntil ("the closing callback", [this] { return (int) get ("calls") >= 2; }));
}

TEST_F (WrapperTest, AFocusRequestOpensTheEditorOfAnEditableLabelOnly)
{
    build ("const var Open = Content.addLabel(\"Open\", 0, 0);\n"
           "const var Fixed = Content.addLabel(\"Fixed\", 0, 30);\nFixed.setEditable(false);");

    auto* open = widgetOf<ScriptCreatedComponentWrappers::LabelWrapper> ("Open", &ScriptCreatedComponentWrappers::LabelWrapper::getLabel);
    auto* fixed = widgetOf<ScriptCreatedComponentWrappers::LabelWrapper> ("Fixed", &ScriptCreatedComponentWrappers::LabelWrapper::getLabel);
    ASSERT_TRUE (open != nullptr && fixed != nullptr);

    // The uneditable label is asked first, so its request is already out when the wait for the
    // other editor ends. Asked last, it might be checked before the request had any effect.
    label ("Fixed")->grabFocus();
    label ("Open")->grabFocus();
    ASSERT_TRUE (runMessageLoopUntil ("the editor to open", [open] { return open->isBeingEdited(); }));
    EXPECT_FALSE (fixed->isBeingEdited());

    // Both start as true, so the false expected below can only come from the widget.
    bool self = true, children = true;
    fixed->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self) << "clicks pass through an uneditable label";

    // The argument true discards the editor's contents, so the test ends with the editor closed
    // and nothing committed.
    open->hideEditor (true);
}

} // namespace kobu::test
