#include "scripting/components/ScriptPanel.h"

namespace kobu::ScriptingApi
{

Content::ScriptPanel::ScriptPanel (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName)
{
    setDefaultValue ("x", px);
    setDefaultValue ("y", py);
    setDefaultValue ("width", 100);
    setDefaultValue ("height", 50);
    setDefaultValue ("saveInPreset", false);
}

Content::ScriptPanel::~ScriptPanel()
{
    masterReference.clear();
}

} // namespace kobu::ScriptingApi
