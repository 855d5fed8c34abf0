#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The base of the framework's editable labels: a juce::Label whose editor has a taller top
    indent, whose Return key always reports the edit (also when the text did not change, so
    that a search runs again) and which can pass every finished edit on as a text change.
*/
class NiceLabel : public juce::Label
{
public:
    NiceLabel (const juce::String& name = {}, const juce::String& text = {});
    ~NiceLabel() override = default;

    /** When set (the default), a committed edit also runs textWasChanged(). */
    bool forwardEdits = true;

    void textEditorReturnKeyPressed (juce::TextEditor& ed) override;

protected:
    /** The ordinary editor, with the indents 4 (left) and 7 (top). */
    juce::TextEditor* createEditorComponent() override;

    void textWasEdited() override;

private:
    JUCE_DECLARE_NON_COPYABLE (NiceLabel)
};

} // namespace kobu
