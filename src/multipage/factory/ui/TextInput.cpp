#include "multipage/factory/ui/TextInput.h"

#include "identifiers/StaticTypefaces.h"
#include "multipage/DescriptionValues.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/widgets/TextEditorStyle.h"

namespace kobu::multipage::factory
{

TextInput::TextInput (Dialog& d, int width, const juce::var& info)
    : LabelledComponent (d, width, info, new juce::TextEditor (juce::String()))
{
    auto& editor = getEditor();

    // The framework's editing style first; the dialog's settings, font, highlight colours and
    // style sheet follow.
    applyTextEditorStyle (editor);

    editor.addListener (this);
    editor.addKeyListener (&navigator);
    parseArray = (bool) info["ParseArray"];

    if (info.hasProperty ("EmptyText"))
    {
        emptyText = info["EmptyText"].toString();
        editor.setTextToShowWhenEmpty (emptyText, editor.findColour (juce::TextEditor::textColourId).withAlpha ((juce::uint8) 0x80));
    }

    // A focus keeps the caret where it is, and Tab moves on to the next input. Up and Down
    // reach the autocomplete navigator first: the key listeners hear a key before the editor.
    editor.setSelectAllWhenFocused (false);
    editor.setTabKeyUsedAsCharacter (false);

    d.stateWatcher.registerComponent (&editor);
    loadFromInfo (info);

    if ((bool) info["Multiline"])
        simple_css::addInlineStyle (&editor, "height:" + juce::String (readInt (info["Height"], 80)) + "px;");
    else
        rebuildLayout();
}

TextInput::~TextInput()
{
    stopTimer();
    popup = nullptr;
    getEditor().removeKeyListener (&navigator);
    getEditor().removeListener (this);
}

juce::String TextInput::getOwnInlineStyle (const juce::Component& target) const
{
    if (multilineHeight == 0)
        return {};

    const auto height = "height:" + juce::String (multilineHeight) + "px;";

    if (&target == static_cast<const juce::Component*> (this))
        return height;

    if (&target == component.get())
        return "vertical-align:top;" + (showLabel ? juce::String ("height:100%;") : height);

    return {};
}

juce::NamedValueSet TextInput::getDefaultProperties() const
{
    return { { "Text", "Label" }, { "ID", "textId" }, { "Help", "" }, { "Required", false }, { "Multiline", false },
             { "Items", juce::Array<juce::var> { juce::var ("Autocomplete 1"), juce::var ("Autocomplete 2") } } };
}

juce::Result TextInput::loadFromInfo (const juce::var& info)
{
    LabelledComponent::loadFromInfo (info);

    auto& editor = getEditor();

    if ((bool) info["Multiline"])
    {
        editor.setMultiLine (true, true);
        editor.setReturnKeyStartsNewLine (true);
        editor.setTabKeyUsedAsCharacter (true);
        editor.setFont (StaticTypefaces::getMonospaceFont (14.0f));
    }

    if (info.hasProperty ("Items"))
    {
        useDynamicItems = info["Items"].toString() == "{DYNAMIC}";

        if (useDynamicItems)
            autocompleteItems.clear();
        else
            autocompleteItems = getItemsAsStringArray();
    }

    return juce::Result::ok();
}

void TextInput::postInit()
{
    LabelledComponent::postInit();
    callOnTyping = (bool) infoObject["CallOnTyping"];

    auto& editor = getEditor();

    if ((bool) infoObject["Multiline"])
    {
        // The editor fills the row. Its height goes into the inline style, which the sheets'
        // input rules (a fixed height for single-line inputs) do not outrank; the component
        // that takes the element's "Style" (the row with a label, the editor without) gets
        // it after the style, so that a script's new style keeps it. The element is set up
        // again whenever a script changes it: the styles are made afresh, never appended to.
        multilineHeight = juce::jlimit (80, 16384, readInt (infoObject["Height"]));
        auto* styleTarget = getStyleTarget();

        for (auto* c : { static_cast<juce::Component*> (this), static_cast<juce::Component*> (&editor) })
        {
            if (c != styleTarget)
            {
                c->getProperties().set (simple_css::ComponentPropertyIds::inlineStyle, getOwnInlineStyle (*c));
                simple_css::refreshComponentStyle (c);   // the sheet cached before takes the height
            }
        }

        updateStyleSheetInfo (false);
    }
    else
    {
        editor.setFont (Dialog::getDefaultFont (*this).first);
    }

    const auto v = getValueFromGlobalState (juce::String());
    juce::String text;

    if (parseArray && v.isArray())
    {
        juce::StringArray parts;

        for (const auto& item : *v.getArray())
            parts.add (item.toString());

        text = parts.joinIntoString (", ");
    }
    else
    {
        text = v.toString();

        if (text.startsWith ("${"))
            text = rootDialog.getState().loadText (text, true);
    }

    editor.setText (text, true);

    const auto highlight = rootDialog.getStyleData().headlineColour;
    editor.setColour (juce::TextEditor::focusedOutlineColourId, highlight);
    editor.setColour (juce::Label::outlineWhenEditingColourId, highlight);
    editor.setColour (juce::TextEditor::highlightColourId, highlight);

    if ((bool) infoObject["Autofocus"])
    {
        editor.selectAll();
        juce::MessageManager::callAsync ([ref = juce::Component::SafePointer<juce::TextEditor> (&editor)]
        {
            if (ref != nullptr && ref->isShowing())
                ref->grabKeyboardFocus();
        });
    }

    editor.repaint();
}

juce::var TextInput::parseInputAsArray (const juce::String& text)
{
    juce::Array<juce::var> parts;

    for (const auto& p : juce::StringArray::fromTokens (text, ",", ""))
        parts.add (p.trim());

    return parts;
}

void TextInput::writeValueFromText()
{
    const auto text = getEditor().getText();
    writeState (parseArray ? parseInputAsArray (text) : juce::var (text));
}

void TextInput::textEditorTextChanged (juce::TextEditor& e)
{
    writeValueFromText();
    TextEditorWithAutocompleteComponent::textEditorTextChanged (e);
}

void TextInput::timerCallback()
{
    if (callOnTyping)
        callOnValueChange ("change");

    TextEditorWithAutocompleteComponent::timerCallback();
}

void TextInput::textEditorReturnKeyPressed (juce::TextEditor& e)
{
    TextEditorWithAutocompleteComponent::textEditorReturnKeyPressed (e);

    // The input is done with the keyboard: the dialog takes it back (Return and Escape reach
    // its buttons again).
    rootDialog.grabKeyboardFocusAsync (this);
    callOnValueChange ("submit");
}

juce::Result TextInput::checkGlobalState (juce::var)
{
    if (required && getEditor().isEmpty())
        return juce::Result::fail (label + " must not be empty");

    writeValueFromText();
    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
