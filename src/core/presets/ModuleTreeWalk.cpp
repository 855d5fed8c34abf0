#include "core/presets/ModuleTreeWalk.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "core/modules/RuntimeTargetHolder.h"
#include "core/synth/ModulatorSynth.h"
#include "update/threading/ScopedEngineLock.h"

namespace kobu
{

namespace
{
    /** The first module below the root with the id, a module before its children. */
    Processor* findModuleBelow (Processor* root, const juce::String& id)
    {
        for (int i = 0; i < root->getNumChildProcessors(); ++i)
        {
            if (auto* child = root->getChildProcessor (i))
            {
                if (child->getId() == id)
                    return child;

                if (auto* found = findModuleBelow (child, id))
                    return found;
            }
        }

        return nullptr;
    }

    /** Runs the walk under the IteratorLock, or without it for a thread that the lock rules
        refuse it.
    */
    template <typename Walk>
    void walkModulesUnderIteratorLock (Processor* root, Walk&& walk)
    {
        if (root->getMainController() == nullptr)
        {
            walk (false);
            return;
        }

        ScopedEngineLock sl (root->getEngineLocks(), LockHelpers::Type::IteratorLock);
        walk (sl.isRefused());
    }
} // namespace

ProcessorHelpers::ProcessorList ModuleTreeWalk::collect (Processor* root)
{
    return collect (root, &ProcessorHelpers::collectAllProcessors);
}

ProcessorHelpers::ProcessorList ModuleTreeWalk::collect (Processor* root, Collector collector)
{
    ProcessorHelpers::ProcessorList list;

    if (root == nullptr || collector == nullptr)
        return list;

    walkModulesUnderIteratorLock (root, [&list, root, collector] (bool again)
    {
        if (again)
            list.clearQuick();

        collector (list, root);
    });

    return list;
}

Processor* ModuleTreeWalk::findById (Processor* root, const juce::String& id)
{
    if (root == nullptr || id.isEmpty())
        return nullptr;

    if (root->getId() == id)
        return root;

    // Searched in place, in the order collect() lists the modules, without the list.
    Processor* found = nullptr;
    walkModulesUnderIteratorLock (root, [&found, root, &id] (bool) { found = findModuleBelow (root, id); });
    return found;
}

//==============================================================================
void ModuleTreeWalk::restoreSynthsAfterAllNotesOff (Processor* root, EngineLocks& locks)
{
    ProcessorHelpers::ProcessorList synths;

    {
        ScopedEngineLock sl (locks, LockHelpers::Type::IteratorLock);
        ProcessorHelpers::collectAllOfType<ModulatorSynth> (synths, root);
    }

    for (auto& ref : synths)
    {
        auto* synth = dynamic_cast<ModulatorSynth*> (ref.get());

        if (synth == nullptr)
            continue;

        const auto bypassState = synth->isBypassed();

        // The master effects leave any tail phase and follow their own bypass state again.
        if (auto* effects = synth->getEffectChain())
            effects->restoreMasterEffects();

        synth->setSoftBypass (bypassState);

        if (auto* effects = synth->getEffectChain())
            effects->restoreMasterEffects();
    }
}

void ModuleTreeWalk::releaseModulesBeforeClear (const ProcessorHelpers::ProcessorList& modules)
{
    for (auto& ref : modules)
    {
        auto* p = ref.get();

        if (p == nullptr)
            continue;

        // No network of the old tree follows a source any more: the sources of the new tree
        // take over.
        if (auto* holder = dynamic_cast<RuntimeTargetHolder*> (p))
            holder->disconnectRuntimeTargets (*p);

        // A rebuild still on its way for a module that goes would hold back the rebuild of the
        // new tree.
        p->clearRebuildPending();
    }
}

void ModuleTreeWalk::reconnectRuntimeTargets (Processor* root)
{
    for (auto& p : collect (root, &ProcessorHelpers::collectRuntimeTargetHolders))
    {
        if (auto* holder = dynamic_cast<RuntimeTargetHolder*> (p.get()))
        {
            holder->disconnectRuntimeTargets (*p);
            holder->connectRuntimeTargets (*p);
        }
    }
}

void ModuleTreeWalk::connectPendingGlobalModulators (Processor* root)
{
    for (auto& p : collect (root))
        if (auto* links = dynamic_cast<GlobalModulationLinks*> (p.get()))
            links->connectPendingGlobalModulation();
}

} // namespace kobu
