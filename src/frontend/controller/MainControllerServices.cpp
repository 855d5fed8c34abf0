#include "frontend/controller/MainController.h"
#include "frontend/controller/ScopedEngineLock.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/synth/HotswappableProcessor.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/RuntimeTargetHolder.h"
#include "frontend/controller/NonRealtimeProcessor.h"
#include "resources/expansions/FullInstrumentExpansion.h"

namespace kobu
{

namespace controllerServiceHelpers
{
    /** Only products of the full-instrument expansion type announce loaded module trees. */
    static bool productAnnouncesPresetLoads()
    {
        return FullInstrumentExpansion::isFullExpansionType();
    }

    /** The master clock as it is before anything started it; its tempo, rate, block size,
        grid length and tolerance and its two switches stay.
    */
    static void resetClock (MasterClock& clock) noexcept
    {
        clock.gridEnabled = false;
        clock.gridIndex = TempoSyncer::numTempos;
        clock.syncMode = 0;
        clock.position = 0;
        clock.samplesToNextGrid = 0;
        clock.gridCounter = 0;
        clock.startOffset = 0;
        clock.state = MasterClock::Stopped;
        clock.requestedState = MasterClock::Stopped;
        clock.internalClockStarted = false;
        clock.hostWasPlaying = false;
        clock.offGrid = false;
    }

    /** Hands every child of the chain to the deferred deletion; the chain stays in the tree. */
    static void clearChain (Processor* chainProcessor)
    {
        if (auto* chain = dynamic_cast<Chain*> (chainProcessor))
            chain->getHandler()->clearAsync (nullptr);
    }
}

//==============================================================================
void MainController::allNotesOff (bool deferToLoadingThread)
{
    auto job = [this] (Processor* root)
    {
        ProcessorHelpers::ProcessorList synths;

        {
            ScopedEngineLock sl (engineLocks, LockHelpers::Type::IteratorLock);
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

        requestAllNotesOff();
        return SafeFunctionCall::succeeded;
    };

    if (deferToLoadingThread)
        killStateHandler.deferToThread (getMainSynthChain(), job, TargetThread::SampleLoadingThread);
    else
        job (getMainSynthChain());
}

//==============================================================================
void MainController::clearPreset (juce::NotificationType)
{
    auto* root = getMainSynthChain();

    if (root == nullptr)
        return;

    const auto modules = ModuleTreeWalk::collect (root);

    // Panels that show the tree let go of it now: at once on the message thread, otherwise
    // as soon as the message thread gets to it.
    processorChangeHandler.sendProcessorChangeMessage (root, ProcessorChangeHandler::TreeCleared, true);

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

    // The reset never announces a preset load, whatever the caller asked for.
    auto reset = [this] (Processor*)
    {
        return resetMainController (juce::dontSendNotification);
    };

    if (isBeingDeleted())
        reset (root);
    else
        killStateHandler.deferToThread (root, reset, TargetThread::SampleLoadingThread);
}

SafeFunctionCall::Status MainController::resetMainController (juce::NotificationType notification)
{
    using namespace controllerServiceHelpers;

    const dispatch::RootObject::ScopedGlobalSuspender suspender (rootDispatcher, "reset main controller");

    getMidiControllerAutomationHandler().getMPEData().reset();
    controlUndoManager.clearUndoHistory();
    resetClock (masterClock);

    auto* root = dynamic_cast<ModulatorSynthChain*> (getMainSynthChain());

    if (root != nullptr)
    {
        if (isBeingDeleted())
        {
            // The instance goes: everything that watches a module hears it before anything is
            // removed.
            root->sendDeleteNotification();

            for (auto& ref : ProcessorHelpers::collectUnderIteratorLock (root))
                if (auto* p = ref.get())
                    p->sendDeleteNotification();
        }

        // The global modulation sources let go of the network nodes they feed and of their
        // matrix connections before their modules go.
        for (auto& ref : ProcessorHelpers::collectUnderIteratorLock (root))
            if (auto* links = dynamic_cast<GlobalModulationLinks*> (ref.get()))
                links->releaseGlobalModulationTargets();

        // The compiled networks are unloaded and leave the tempo source while their modules
        // still stand.
        for (auto& ref : ModuleTreeWalk::collect (root, &ProcessorHelpers::collectHardcodedSwappableEffects))
            if (auto* h = dynamic_cast<HotswappableProcessor*> (ref.get()))
                h->resetHardcodedEffect();

        clearChain (root->getMidiProcessorChain());
        clearChain (root->getGainChain());
        clearChain (root->getPitchChain());
        clearChain (root->getEffectChain());

        // The children are detached here and deleted later on the message thread (at once
        // while the instance is being destroyed).
        for (int i = root->getNumChildSynths(); --i >= 0;)
        {
            auto* child = root->getChildSynth (0);

            if (child == nullptr)
                break;

            root->getHandler()->remove (child, false);
            asyncModuleHandler.removeAsync (child, {});
        }

        auto& matrix = root->getMatrix();
        matrix.init (root);

        if (matrix.getNumSourceChannels() != 2)
        {
            matrix.setNumSourceChannels (2);
            matrix.refreshConnectedChannels();
        }

        root->setIconColour (0);
        root->getDispatcher().getOtherSender().sendChangeMessage ((uint8_t) Processor::CustomContentChanged, dispatch::dispatchAsync);

        for (int i = 0; i < root->getNumInternalChains(); ++i)
            if (auto* chain = root->getChildProcessor (i))
                chain->setEditorState (Processor::Visible, false);

        // Fresh macro slots: default names, value 0, no targets.
        if (auto* macros = getMacroManager())
            macros->resetMacros();

        for (int i = 0; i < root->getNumAttributes(); ++i)
            root->setAttribute (i, root->getDefaultValue (i), dispatch::dispatchAsync);
    }

    // What scripts share: globals, key colours, the script look-and-feel, included files.
    resetSharedScriptServices();

    // The host's own values: the processing rate already holds the oversampling factor, which
    // the preparation would apply a second time.
    const auto hostRate = hostSampleRate.load();
    const auto hostBlock = hostBlockSize.load();

    if (hostRate > 0.0 && hostBlock > 0)
        prepareToPlay (hostRate, hostBlock);

    if (root != nullptr)
        processorChangeHandler.sendProcessorChangeMessage (root, ProcessorChangeHandler::TreeRebuilt, false);

    sendKobuPresetLoadMessage (notification);
    return SafeFunctionCall::succeeded;
}

//==============================================================================
void MainController::sendKobuPresetLoadMessage (juce::NotificationType notification)
{
    if (notification == juce::dontSendNotification || ! controllerServiceHelpers::productAnnouncesPresetLoads())
        return;

    if (notification == juce::sendNotificationSync)
    {
        deliverPresetLoadMessage();
        return;
    }

    lockFreeDispatcher.callOnMessageThread (getMainSynthChain(), [this] (Dispatchable*)
    {
        return deliverPresetLoadMessage();
    });
}

Dispatchable::Status MainController::deliverPresetLoadMessage()
{
    sampleManager->setPreloadMessage ("Building UI...");

    // Nothing is sent while a rebuild of the root chain is on its way.
    if (auto* root = getMainSynthChain())
        root->sendRebuildMessage (true);

    sampleManager->setPreloadMessage ("Done...");
    lockFreeDispatcher.sendPresetLoadNotifications();
    return Dispatchable::Status::done;
}

//==============================================================================
void MainController::collectNonRealtimeProcessors (juce::Array<juce::WeakReference<Processor>>& list, Processor* root)
{
    if (root == nullptr)
        return;

    if (dynamic_cast<NonRealtimeProcessor*> (root) != nullptr)
        list.add (root);

    for (int i = 0; i < root->getNumChildProcessors(); ++i)
        collectNonRealtimeProcessors (list, root->getChildProcessor (i));
}


//==============================================================================

} // namespace kobu
