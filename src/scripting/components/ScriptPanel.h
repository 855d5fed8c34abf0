#pragma once

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A plain area of a script interface ("ScriptPanel") that groups and frames other
    components. A new panel is 100 x 50. Paint routines, mouse callbacks and child panels are
    not part of this class yet.

    The built-in MIDI processors build it from C++; the script function "addPanel" does not
    make one yet.
*/
class Content::ScriptPanel : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptPanel>;

    ScriptPanel (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptPanel() override;

    static juce::Identifier getStaticObjectName()           { return "ScriptPanel"; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptPanel)
    JUCE_DECLARE_NON_COPYABLE (ScriptPanel)
};

} // namespace kobu::ScriptingApi
