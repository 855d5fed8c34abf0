#include "scripting/api/ScriptingApiEngine.h"

#include "scripting/objects/fixobj/Factory.h"

namespace kobu::ScriptingApi
{

Engine::Engine (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    registerMethod1 ("createFixObjectFactory", [] (ApiClass* o, const juce::var& prototype) -> juce::var
    {
        auto* e = dynamic_cast<Engine*> (o);
        return e != nullptr ? e->createFixObjectFactory (prototype) : juce::var();
    });
}

Engine::~Engine() = default;

juce::Identifier Engine::getObjectName() const
{
    static const juce::Identifier name ("Engine");
    return name;
}

juce::var Engine::createFixObjectFactory (const juce::var& prototype)
{
    return juce::var (new fixobj::Factory (getScriptProcessor(), prototype));
}

} // namespace kobu::ScriptingApi
