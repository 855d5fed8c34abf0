#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "update/ui/DummyProfiledComponent.h"

namespace kobu
{

/**
    The label of script labels: a juce::Label whose editor may take several lines (the return
    key then starts a new line) and gets a justification of its own, that can hide its text as
    a password (one asterisk per character), and that style sheets address as "label".
*/
class MultilineLabel : public juce::Label,
                       public dummy::DummyProfiledComponent
{
public:
    explicit MultilineLabel (const juce::String& name = {});
    ~MultilineLabel() override;

    void setMultiline (bool shouldBeMultiline) noexcept              { multiLine = shouldBeMultiline; }
    void setUsePasswordCharacter (bool shouldUsePassword)           { passwordMode = shouldUsePassword; repaint(); }
    void setEditorJustification (juce::Justification j) noexcept    { editorJustification = j; }

    bool isMultiline() const noexcept                               { return multiLine; }
    bool isPasswordMode() const noexcept                            { return passwordMode; }

    void paint (juce::Graphics& g) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    juce::Justification editorJustification { juce::Justification::centred };
    bool passwordMode = false;
    bool multiLine = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultilineLabel)
    JUCE_DECLARE_NON_COPYABLE (MultilineLabel)
};

} // namespace kobu
