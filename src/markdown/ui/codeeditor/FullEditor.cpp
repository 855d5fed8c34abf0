/*
 * Makes the editor member the panel's visible child on construction.
 */
#include "markdown/ui/codeeditor/FullEditor.h"

namespace vesk
{

FullEditor::FullEditor()
{
    addAndMakeVisible (editor);
}

FullEditor::~FullEditor() = default;

} // namespace vesk
