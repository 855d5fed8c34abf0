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
        return ComplexDataEditorPanel::createDefaultEditor (type, &data).release();
    });
}

} // namespace kobu::ScriptingObjects
