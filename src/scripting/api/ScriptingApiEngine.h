#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Engine": services of the script processor's engine.

    "createFixObjectFactory" (prototype) gives a factory of fixed-layout records
    (fixobj::Factory) declared by the prototype object; a prototype it cannot lay out gives a
    factory with an error text, never a script error.
*/
class Engine : public ConstScriptingObject
{
public:
    explicit Engine (ProcessorWithScriptingContent* processor);
    ~Engine() override;

    juce::Identifier getObjectName() const override;

    /** A new factory of records laid out as the prototype. */
    juce::var createFixObjectFactory (const juce::var& prototype);

private:
    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace kobu::ScriptingApi
