#pragma once

#include "markdown/ui/codeeditor/TextEditor.h"

namespace vesk
{

/** The code-editor panel: a code document with its editor. Components that insert text
    into the nearest editor look for one of these among their parents and children.
*/
class FullEditor : public juce::Component,
                   public juce::Button::Listener
{
public:
    FullEditor();
    ~FullEditor() override;

    void resized() override                                 { editor.setBounds (getLocalBounds()); }
    void buttonClicked (juce::Button*) override             {}

    juce::CodeDocument codeDocument;

    /** The outermost fold ranges; each holds the ranges nested in it. */
    juce::ReferenceCountedArray<FoldableLineRange> foldMap;

    TextDocument document { codeDocument };
    TextEditor editor { document };

    JUCE_DECLARE_NON_COPYABLE (FullEditor)
};

} // namespace vesk
