#pragma once

#include "scripting/components/ScriptComponent.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    A text label of a script interface ("ScriptLabel"), with its font, alignment and whether
    the user may edit it. A new label is 128 x 28, left-aligned and editable.

    The built-in MIDI processors build it from C++; the script function "addLabel" does not
    make one yet.
*/
class Content::ScriptLabel : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptLabel>;

    ScriptLabel (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptLabel() override;

    static juce::Identifier getStaticObjectName()           { return "ScriptLabel"; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptLabel)
    JUCE_DECLARE_NON_COPYABLE (ScriptLabel)
};

} // namespace kobu::ScriptingApi
