#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Engine": services of the script processor's engine.

    "createFixObjectFactory" (prototype) gives a factory of fixed-layout records
    (fixobj::Factory) declared by the prototype object; a prototype it cannot lay out gives a
    factory with an error text, never a script error.

    "createDspNetwork" (id) gives the network of that id of a script module that holds
    networks, made (with an empty root container) when it has none of that id yet, and made the
    active one: the value is the network's script object. "getDspNetworkReference" (module id,
    network id) finds an existing network of another module of the tree, depth first. Neither
    stops the script: a script processor without networks, an unknown module or network is
    reported on the console and gives an empty value.
*/
class Engine : public ConstScriptingObject
{
public:
    explicit Engine (ProcessorWithScriptingContent* processor);
    ~Engine() override;

    juce::Identifier getObjectName() const override;

    /** A new factory of records laid out as the prototype. */
    juce::var createFixObjectFactory (const juce::var& prototype);

    /** The owning module's network of that id (made when missing), or an empty value. */
    juce::var createDspNetwork (const juce::String& id);

    /** The existing network of that id of the module with that id, or an empty value. */
    juce::var getDspNetworkReference (const juce::String& processorId, const juce::String& networkId);

private:
    /** Writes the text on the console as an error of the owning module; the script goes on. */
    void reportSilently (const juce::String& text) const;

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace kobu::ScriptingApi
