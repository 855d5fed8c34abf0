#pragma once

#include "scripting/components/dynamic/ui/WrapperBase.h"
#include "ui/widgets/MultilineLabel.h"

namespace kobu::dyncomp
{

/** A text label ("Label"); its value is the text. "editable" opens an editor on a single click
    and "multiline" lets it take several lines; the edited text is written when editing ends,
    and with "updateEachKey" also 500 ms after the last key.
*/
class Label : public WrapperBase<MultilineLabel>,
              public juce::Timer,
              public juce::Label::Listener,
              public juce::TextEditor::Listener
{
public:
    Label (Data::Ptr data, const juce::ValueTree& node);
    ~Label() override;

    void updateValue (const juce::var& newValue) override;
    void onPropertyChange (const juce::Identifier& id, const juce::var& newValue) override;

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor& editor) override;
    void editorHidden (juce::Label*, juce::TextEditor& editor) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void timerCallback() override;

private:
    juce::String pendingText;

    JUCE_DECLARE_NON_COPYABLE (Label)
};

} // namespace kobu::dyncomp
