/*
 * Finds the module that serves as source of global modulation for a node, a cable or a caller,
 * without knowing its class. Nodes and container searches go down the module tree and take the
 * first match, while a cable starts at its modulator and goes up to the generator above it. The
 * modules found do the connecting themselves through the virtual methods of the interface.
 */
#include "core/modulation/GlobalModulationLinks.h"

#include "core/modulation/Modulator.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/synth/ModulatorSynth.h"

namespace kobu
{

bool GlobalModulationLinks::connectNodeToGlobalModulation (MainController* mc, vantra::OpaqueNode& node, bool shouldAdd)
{
    if (mc == nullptr || ProcessorHelpers::isBeingDeleted (mc))
        return false;

    // Each module is offered the node in tree order, and the first to accept ends the search, so
    // one source at most takes it. Disconnecting walks the same way.
    for (auto& p : ModuleTreeWalk::collect (ProcessorHelpers::getMainSynthChain (mc)))
        if (auto* links = dynamic_cast<GlobalModulationLinks*> (p.get()))
            if (links->connectToRuntimeTargets (node, shouldAdd))
                return true;

    return false;
}

bool GlobalModulationLinks::connectCableToGlobalModulator (MainController* mc, const juce::String& modulatorId,
                                                          vantra::routing::GlobalRoutingManager::Cable* cable, bool shouldAdd)
{
    if (mc == nullptr || cable == nullptr)
        return false;

    auto* module = ProcessorHelpers::getFirstProcessorWithId (ProcessorHelpers::getMainSynthChain (mc), modulatorId);

    if (module == nullptr)
        return false;

    // For a modulator in a synth inside a container, the chain between is stepped over and the
    // synth ends the walk; the container above is not asked.
    for (auto* p = ProcessorHelpers::findParentProcessor (module); p != nullptr; p = ProcessorHelpers::findParentProcessor (p))
    {
        if (dynamic_cast<ModulatorSynth*> (p) == nullptr)
            continue;

        // Only the first generator above the modulator counts.
        auto* source = dynamic_cast<GlobalModulationLinks*> (p);
        return source != nullptr && source->registerMatrixConnection (dynamic_cast<Modulator*> (module), cable, shouldAdd);
    }

    return false;
}

//==============================================================================
void collectGlobalModulatorContainers (ProcessorHelpers::ProcessorList& result, Processor* p)
{
    ProcessorHelpers::ProcessorList links;
    ProcessorHelpers::collectAllOfType<GlobalModulationLinks> (links, p);

    // Readers share this interface with the sources, so the type alone does not tell them apart
    // and each module is asked.
    for (auto& m : links)
        if (auto* l = dynamic_cast<GlobalModulationLinks*> (m.get()); l != nullptr && l->isGlobalModulationSource())
            result.add (m);
}

GlobalModulationLinks* findFirstGlobalModulatorContainer (Processor* root)
{
    if (root == nullptr || ProcessorHelpers::isBeingDeleted (root->getMainController()))
        return nullptr;

    // A thread that may not take the IteratorLock now (a preparation that holds the AudioLock)
    // walks the tree as it is.
    for (auto& p : ModuleTreeWalk::collect (root, &collectGlobalModulatorContainers))
        if (auto* links = dynamic_cast<GlobalModulationLinks*> (p.get()))
            return links;

    return nullptr;
}

} // namespace kobu
