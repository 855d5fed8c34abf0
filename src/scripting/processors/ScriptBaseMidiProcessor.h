#pragma once

#include "core/midi/MidiProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu
{

/** The base of the MIDI processors whose behaviour comes from a script interface: it joins a
    MIDI processor with the content side of scripting and maps the module's attributes onto
    the interface controls.

    Attribute i is the value of control i (creation order); outside the controls, and without
    content, an attribute reads 1.0 and its default 0. Setting attribute i sets control i and
    routes the value like any control change (see ProcessorWithScriptingContent). The module's
    state carries the controls' values as its last child, a "Content" tree.
*/
class ScriptBaseMidiProcessor : public MidiProcessor,
                                public ProcessorWithScriptingContent
{
public:
    /** The query function that the script registered for the control with this index. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int componentIndex) const override
    {
        return ProcessorWithScriptingContent::getModulationQueryFunction (componentIndex);
    }

    ScriptBaseMidiProcessor (MainController* mc, const juce::String& id);

    /** Clears its own weak references first, then the content goes (its components last
        first), then the MIDI processor.
    */
    ~ScriptBaseMidiProcessor() override;

    /** The module's state, then the content's "Content" tree (when there is content). */
    juce::ValueTree storeAsValueTree() const override;

    /** The module's state, then the control values of the tree's "Content" child. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    int getNumAttributes() const override                       { return getNumScriptParameters(); }
    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    juce::Identifier getAttributeId (int index) const override  { return getControlIdentifier (index); }
    int getAttributeIndex (const juce::Identifier& id) const override { return getParameterIndex (id); }
    void setInternalAttribute (int index, float value) override;

    /** The index of the first control of that name, -1 when none has it. */
    int getParameterIndex (const juce::Identifier& id) const;

    /** "onControl" is callback 5 of a script MIDI processor. */
    int getOnControlCallbackIndex() const override              { return 5; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptBaseMidiProcessor)
    JUCE_DECLARE_NON_COPYABLE (ScriptBaseMidiProcessor)
};

} // namespace kobu
