#include "scripting/components/ScriptLabel.h"

namespace kobu::ScriptingApi
{

Content::ScriptLabel::ScriptLabel (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    for (auto* id : { "fontName", "fontSize", "fontStyle", "alignment", "editable", "multiline" })
        addPropertyId (id);

    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 128);
    setDefaultValue ("height", 28);
    setDefaultValue ("fontName", "Arial");
    setDefaultValue ("fontSize", 13.0);
    setDefaultValue ("fontStyle", "plain");
    setDefaultValue ("alignment", "centredLeft");
    setDefaultValue ("editable", true);
    setDefaultValue ("multiline", false);
}

Content::ScriptLabel::~ScriptLabel()
{
    masterReference.clear();
}

} // namespace kobu::ScriptingApi
