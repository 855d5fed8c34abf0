// The debugger popup of a script complex-data reference: the default editor of its data, the
// one the data panels show.

#include "scripting/objects/ScriptComplexDataReferenceBase.h"

#include "ui/panels/ComplexDataEditorPanel.h"

namespace kobu::ScriptingObjects
{

void ScriptComplexDataReferenceBase::installPopupCreator()
{
    setPopupCreator ([] (DataType type, ComplexDataUIBase& data) -> juce::Component*
    {
        auto editor = ComplexDataEditorPanel::createDefaultEditor (type, &data);

        if (editor != nullptr)
            editor->setSize (600, 300);

        return editor.release();
    });
}

} // namespace kobu::ScriptingObjects
