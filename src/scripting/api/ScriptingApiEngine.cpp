#include "scripting/api/ScriptingApiEngine.h"

#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/network/DspNetworkHolder.h"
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

    registerMethod1 ("createDspNetwork", [] (ApiClass* o, const juce::var& id) -> juce::var
    {
        auto* e = dynamic_cast<Engine*> (o);
        return e != nullptr ? e->createDspNetwork (id.toString()) : juce::var();
    });

    registerMethod2 ("getDspNetworkReference", [] (ApiClass* o, const juce::var& processorId, const juce::var& networkId) -> juce::var
    {
        auto* e = dynamic_cast<Engine*> (o);
        return e != nullptr ? e->getDspNetworkReference (processorId.toString(), networkId.toString()) : juce::var();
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

//==============================================================================
juce::var Engine::createDspNetwork (const juce::String& id)
{
    auto* holder = dynamic_cast<vantra::DspNetwork::Holder*> (getOwnerProcessor());

    if (holder == nullptr)
    {
        reportSilently ("Not available on this script processor");
        return {};
    }

    auto result = juce::Result::ok();

    if (auto* network = holder->getOrCreate (id, &result))
        return juce::var (network);

    reportSilently (result.getErrorMessage());
    return {};
}

juce::var Engine::getDspNetworkReference (const juce::String& processorId, const juce::String& networkId)
{
    auto* owner = getOwnerProcessor();
    auto* mc = owner != nullptr ? owner->getMainController() : nullptr;

    if (mc == nullptr)
        return {};

    // The modules are collected under the iterator lock and looked at after it.
    for (auto& p : ProcessorHelpers::collectUnderIteratorLock (mc->getMainSynthChain()))
    {
        auto* module = p.get();
        auto* holder = dynamic_cast<vantra::DspNetwork::Holder*> (module);

        if (holder == nullptr || module == nullptr || module->getId() != processorId)
            continue;

        for (int i = 0; i < holder->getNumNetworks(); ++i)
            if (auto* n = holder->getNetwork (i); n != nullptr && n->getValueTree()["ID"].toString() == networkId)
                return juce::var (holder->getOrCreate (networkId));

        reportSilently ("Can't find DSP network with given ID");
    }

    return {};
}

void Engine::reportSilently (const juce::String& text) const
{
    auto* owner = getOwnerProcessor();

    if (auto* mc = owner != nullptr ? owner->getMainController() : nullptr)
        mc->getConsoleHandler().addConsoleMessage (text, MainController::CodeHandler::Error, owner);
}

} // namespace kobu::ScriptingApi
