#pragma once

#include "multipage/factory/ui/LabelledComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu::multipage::factory
{

/** The inner component of a CodeEditor: a code document (with the name of its "Syntax") and
    the editor that shows it.
*/
class EditorType : public juce::Component
{
public:
    EditorType();
    ~EditorType() override;

    void resized() override                             { editor.setBounds (getLocalBounds()); }

    juce::String syntax;
    juce::CodeDocument document;
    juce::CodeEditorComponent editor { document, nullptr };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorType)
};

/** A labelled, 360 px high code editor whose value is the whole text of its document. Edits
    are stored as they are made and once more when the page is checked; the check then fails
    with "not implemented", so that a page holding a code editor is not left with Next.
*/
class CodeEditor : public LabelledComponent,
                   private juce::CodeDocument::Listener
{
public:
    static juce::Identifier getStaticId()               { return "CodeEditor"; }

    CodeEditor (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~CodeEditor() override;

    void postInit() override;
    juce::Result checkGlobalState (juce::var) override;

    EditorType& getEditorType()                         { return getComponent<EditorType>(); }

private:
    void codeDocumentTextInserted (const juce::String&, int) override  { writeState (getEditorType().document.getAllContent()); }
    void codeDocumentTextDeleted (int, int) override                  { writeState (getEditorType().document.getAllContent()); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodeEditor)
};

} // namespace kobu::multipage::factory
