// The debugger popup of a script slider-pack reference: the pack's own editor.

#include "scripting/objects/ScriptSliderPackData.h"

#include "ui/widgets/SliderPack.h"

namespace kobu::ScriptingObjects
{

void ScriptSliderPackData::installPopupCreator()
{
    setPopupCreator ([] (SliderPackData& data) -> juce::Component*
    {
        auto* editor = new SliderPack();
        editor->setComplexDataUIBase (&data);
        editor->setSize (600, 300);
        return editor;
    });
}

} // namespace kobu::ScriptingObjects
