#pragma once

#include "multipage/factory/ui/LabelledComponent.h"
#include "ui/widgets/TextEditorWithAutocompleteComponent.h"

namespace kobu::multipage::factory
{

/** A labelled text field: single- or multi-line ("Multiline", "Height"), with a hint
    ("EmptyText") and, with "ParseArray", a value that is the list of its comma-separated parts.
    A "Required" input fails its check while it is empty. "Items" are suggestions that a popup
    below the field offers while the user types (in a comma-separated list, for the last
    entry); "{DYNAMIC}" asks the nearest enclosing autocomplete provider for them.
*/
class TextInput : public LabelledComponent,
                  public TextEditorWithAutocompleteComponent
{
public:
    static juce::Identifier getStaticId()               { return "TextInput"; }

    TextInput (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~TextInput() override;

    void postInit() override;
    juce::Result loadFromInfo (const juce::var& info) override;
    juce::Result checkGlobalState (juce::var globalState) override;

    juce::NamedValueSet getDefaultProperties() const override;

    /** The text split at commas, each part trimmed. */
    static juce::var parseInputAsArray (const juce::String& text);

    juce::TextEditor& getEditor() override              { return getComponent<juce::TextEditor>(); }
    juce::Identifier getItemsKey() const override       { return id; }

    bool callOnTyping = false;
    juce::String emptyText;
    bool parseArray = false;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void timerCallback() override;

    /** A multi-line input's height: on the row (with a label) and on the editor. */
    juce::String getOwnInlineStyle (const juce::Component& component) const override;

private:
    void writeValueFromText();

    // The height of a multi-line input once it is set up (0 for a single-line one).
    int multilineHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInput)
};

} // namespace kobu::multipage::factory
