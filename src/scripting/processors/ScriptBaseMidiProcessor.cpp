/*
 * Maps a MIDI module's attributes and saved state onto its script interface's controls: reads ask
 * the control at that index directly, while writes go through applyControlValue(), which also
 * routes the value.
 */
#include "scripting/processors/ScriptBaseMidiProcessor.h"

#include "scripting/components/ScriptComponent.h"

namespace kobu
{

ScriptBaseMidiProcessor::ScriptBaseMidiProcessor (MainController* mc, const juce::String& id)
    : MidiProcessor (mc, id),
      ProcessorWithScriptingContent (mc)
{
}

ScriptBaseMidiProcessor::~ScriptBaseMidiProcessor()
{
    // Weak references to this processor are empty before its content goes.
    masterReference.clear();
}

juce::ValueTree ScriptBaseMidiProcessor::storeAsValueTree() const
{
    auto v = MidiProcessor::storeAsValueTree();

    // Index -1 appends, so children that the MIDI processor stored keep their positions.
    if (auto* c = getScriptingContent())
        v.addChild (c->exportAsValueTree(), -1, nullptr);

    return v;
}

void ScriptBaseMidiProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    MidiProcessor::restoreFromValueTree (v);
    restoreContent (v);
}

float ScriptBaseMidiProcessor::getAttribute (int index) const
{
    // The value passes through double, so a control holding true reads 1.0 and one holding the
    // text "0.5" reads 0.5.
    if (auto* content = getScriptingContent())
        if (auto c = content->getComponentPtr (index))
            return (float) (double) c->getValue();

    return 1.0f;
}

float ScriptBaseMidiProcessor::getDefaultValue (int index) const
{
    if (auto* content = getScriptingContent())
        if (auto c = content->getComponentPtr (index))
            return (float) (double) c->getPropertyValueByIndex (ScriptComponent::defaultValue);

    return 0.0f;
}

void ScriptBaseMidiProcessor::setInternalAttribute (int index, float value)
{
    applyControlValue (index, value);
}

int ScriptBaseMidiProcessor::getParameterIndex (const juce::Identifier& id) const
{
    if (auto* content = getScriptingContent())
        return content->getComponentIndex (id);

    // Without content no name can match, so callers get the same -1 as for an unknown name.
    return -1;
}

} // namespace kobu
