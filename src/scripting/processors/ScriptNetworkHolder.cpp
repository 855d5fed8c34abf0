/*
 * Ties a module's active network to the engine around it. Connecting and disconnecting go through
 * one change notification, made under the audio lock once the module is attached to the tree. A
 * node is then linked to the controller's targets, a pitch chain and the module's extra modulation
 * targets. Modulation queries read the network under its read lock, and the list of callback names
 * is read under the script lock.
 */
#include "scripting/processors/ScriptNetworkHolder.h"

#include "core/modules/RuntimeTargetConnector.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "networks/hosts/FrontendHostFactory.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/core/OpaqueNode.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ScriptModuleParameters.h"
#include "update/threading/LockHelpers.h"
#include "update/threading/ScopedEngineLock.h"

#include <optional>

namespace kobu
{

void ScriptNetworkHolder::connectToRuntimeTargets (vantra::OpaqueNode& node, bool shouldAdd)
{
    auto* mc = getMainController();

    // A node without runtime targets leaves here, before the search through the parents.
    if (mc == nullptr || mc->isBeingDeleted() || ! node.hasRuntimeTargets())
        return;

    RuntimeTargetConnector::connectToRuntimeTargets (mc, node, shouldAdd);

    // The pitch chain of the first sound generator from the module up (the module's own for
    // a script synthesiser).
    auto* p = module != nullptr ? const_cast<Processor*> (module) : dynamic_cast<Processor*> (this);

    // The walk begins at the module itself, so a sound generator finds itself first; with none
    // above, p ends as null and no pitch chain is connected.
    while (p != nullptr && dynamic_cast<ModulatorSynth*> (p) == nullptr)
        p = p->getCachedParent();

    if (auto* synth = dynamic_cast<ModulatorSynth*> (p))
        if (auto* pitchChain = synth->getPitchChain())
            pitchChain->connectToRuntimeTargets (node, shouldAdd);

    // The same flag goes to all three sources, so a removal has to find the same pitch chain and
    // extra targets that the connection used.
    if (extraModulationTargets != nullptr)
        node.connectToRuntimeTarget (shouldAdd, extraModulationTargets->createConnection());
}

void ScriptNetworkHolder::connectRuntimeTargets (Processor& audioModule)
{
    auto* mc = getMainController();

    // Tested before the lock, so a holder without an active network never takes the audio lock.
    if (mc == nullptr || mc->isBeingDeleted() || getActiveNetwork() == nullptr)
        return;

    // Empty until emplaced: a module outside the tree changes its connections without the lock.
    // Once taken, it is held until the function returns, past the change below.
    std::optional<ScopedEngineLock> audioLock;

    if (audioModule.isAttachedToTree())
        audioLock.emplace (mc->getEngineLocks(), LockHelpers::Type::AudioLock);

    sendRuntimeTargetChange (true);
}

void ScriptNetworkHolder::disconnectRuntimeTargets (Processor& audioModule)
{
    auto* mc = getMainController();

    // Unlike connecting, this goes on while the controller is being deleted, and without a
    // controller it runs unlocked.
    if (getActiveNetwork() == nullptr)
        return;

    std::optional<ScopedEngineLock> audioLock;

    if (mc != nullptr && audioModule.isAttachedToTree())
        audioLock.emplace (mc->getEngineLocks(), LockHelpers::Type::AudioLock);

    sendRuntimeTargetChange (false);
}

void ScriptNetworkHolder::addExtraFactories (vantra::DspNetwork& network)
{
    network.addFactory (new FrontendHostFactory (&network));
}

void ScriptNetworkHolder::reportNodeCreationFailure (const juce::String& message)
{
    if (auto* mc = getMainController())
        mc->getConsoleHandler().addConsoleMessage (message, MainController::CodeHandler::Error, dynamic_cast<Processor*> (this));
}

void ScriptNetworkHolder::updateModulationProperties (const vantra::modulation::ParameterProperties& properties,
                                                      const std::function<vantra::modulation::ParameterInitData (int)>& getInitData)
{
    if (extraModulationTargets != nullptr)
        extraModulationTargets->updateModulationProperties (properties, getInitData);
}

namespace
{
    /** The query function of the chain that drives the network's root parameter; called under
        the network's read side (its modulation settings change under the write side).
    */
    ModulationDisplayValue::QueryFunction::Ptr createChainQueryFunction (ModulatorChain::ExtraModulatorRuntimeTargetSource* targets,
                                                                         ModulatorChainList* chains, vantra::DspNetwork* n, int parameterIndex)
    {
        // Null stands for no modulation display; the network is tested here because callers pass
        // the active one unchecked.
        if (targets == nullptr || chains == nullptr || n == nullptr)
            return nullptr;

        return targets->createQueryFunction (n->getModulationProperties().getProperties(), parameterIndex, *chains);
    }
}

ModulationDisplayValue::QueryFunction::Ptr ScriptNetworkHolder::createNetworkModulationQueryFunction (int parameterIndex) const
{
    // Taking the lock changes it, hence the cast in a const method. It is held until the query
    // function is made, so the modulation properties cannot change midway.
    ReadWriteSpinLock::ScopedReadLock sl (const_cast<ScriptNetworkHolder*> (this)->getNetworkLock());
    return createChainQueryFunction (extraModulationTargets, chains, getActiveNetwork(), parameterIndex);
}

ModulationDisplayValue::QueryFunction::Ptr ScriptNetworkHolder::createAttributeModulationQueryFunction (int attributeIndex,
                                                                                                   int firstParameterAttribute) const
{
    // Attributes below the first parameter belong to the module itself. With a first parameter at
    // 4, attribute 3 gives null and attribute 6 asks for root parameter 2.
    if (attributeIndex < firstParameterAttribute)
        return nullptr;

    // One read side for the check and the query, so that both see the same network (the read
    // side cannot be taken twice: a writer waiting between would hold both threads). Without
    // forwarding the attribute is an interface control, whatever the network's parameter at
    // the same position takes.
    ReadWriteSpinLock::ScopedReadLock sl (const_cast<ScriptNetworkHolder*> (this)->getNetworkLock());
    auto* n = ScriptModuleParameters::getForwardingNetwork (getActiveNetwork());

    if (n == nullptr)
        return nullptr;

    return createChainQueryFunction (extraModulationTargets, chains, n, attributeIndex - firstParameterAttribute);
}

juce::StringArray ScriptNetworkHolder::getNodeCallbackNames()
{
    auto* script = dynamic_cast<JavascriptProcessor*> (this);

    // A holder that is no script processor, or whose script did not compile, offers no names and
    // takes no lock.
    if (script == nullptr || ! script->isCompiledOK())
        return {};

    // A compile replaces the engine under the script lock.
    std::optional<LockHelpers::ScopedLock> scriptLock;

    if (auto* mc = static_cast<vantra::DspNetwork::Holder*> (this)->getMainController())
        scriptLock.emplace (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

    // Fetched only after the lock is taken, which lasts until the names are copied into the
    // result; a missing engine or root object gives an empty list.
    auto* engine = script->getScriptEngine();
    auto* root = engine != nullptr ? engine->getRootObject() : nullptr;
    return root != nullptr ? root->getInlineFunctionNames (1) : juce::StringArray();
}

void ScriptNetworkHolder::activeNetworkChanged()
{
    // The count is clamped before the cast to 16 bits: 70000 becomes 65535, where a bare cast
    // would wrap to 4464. The attributes can follow the network's parameters, so their number may
    // differ after a change of network.
    if (auto* p = dynamic_cast<Processor*> (this))
        p->getDispatcher().setNumAttributes ((uint16_t) juce::jlimit (0, 0xffff, p->getNumAttributes()));
}

} // namespace kobu
