#include "multipage/factory/ui/CodeEditor.h"

#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

EditorType::EditorType()
{
    addAndMakeVisible (editor);
    editor.setLineNumbersShown (true);
}

EditorType::~EditorType() = default;

//==============================================================================================
CodeEditor::CodeEditor (Dialog& d, int width, const juce::var& info)
    : LabelledComponent (d, width, info, new EditorType())
{
    simple_css::addInlineStyle (&getEditorType(), "height: 360px;");
    setSize (width, 360);
}

CodeEditor::~CodeEditor()
{
    getEditorType().document.removeListener (this);
}

void CodeEditor::postInit()
{
    LabelledComponent::postInit();

    auto& e = getEditorType();
    e.document.removeListener (this);
    e.document.replaceAllContent (getValueFromGlobalState().toString());
    e.document.clearUndoHistory();
    e.syntax = infoObject["Syntax"].toString();
    e.document.addListener (this);
}

juce::Result CodeEditor::checkGlobalState (juce::var)
{
    // The value is kept, but a page with a code editor cannot be left yet.
    writeState (getEditorType().document.getAllContent());
    return juce::Result::fail ("not implemented");
}

} // namespace kobu::multipage::factory
