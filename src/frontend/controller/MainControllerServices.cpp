#include "frontend/controller/MainController.h"

#include "core/modules/Processor.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/synth/ModulatorSynthChain.h"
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
}

//==============================================================================
void MainController::allNotesOff (bool deferToLoadingThread)
{
    auto job = [this] (Processor* root)
    {
        ModuleTreeWalk::restoreSynthsAfterAllNotesOff (root, engineLocks);

        requestAllNotesOff();
        return SafeFunctionCall::succeeded;
    };

    if (deferToLoadingThread)
        killStateHandler.deferToThread (getMainSynthChain(), job, TargetThread::SampleLoadingThread);
    else
        job (getMainSynthChain());
}

//==============================================================================
void MainController::clearPreset (juce::NotificationType notification)
{
    auto* root = getMainSynthChain();

    if (root == nullptr)
        return;

    const auto modules = ModuleTreeWalk::collect (root);

    // Panels that show the tree let go of it now: at once on the message thread, otherwise
    // as soon as the message thread gets to it.
    processorChangeHandler.sendProcessorChangeMessage (root, ProcessorChangeHandler::TreeCleared, true);

    ModuleTreeWalk::releaseModulesBeforeClear (modules);

    // The reset announces the empty tree as the caller asked (the load and the teardown ask
    // for nothing). It may run on the loading thread: a synchronous announcement is then
    // posted to the message thread, whose listeners it reaches.
    auto reset = [this, notification] (Processor*)
    {
        const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        return resetMainController (notification == juce::sendNotificationSync && ! onMessageThread ? juce::sendNotificationAsync
                                                                                                    : notification);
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
        root->resetToEmptyTree();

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
    // A loaded tree is no change of the user's, also where the product announces nothing.
    setChanged (false);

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
    // Through the same status as the load's earlier steps: a listener of the status follows
    // the load to its end instead of staying on the last step of the loading thread.
    setLoadingStatus ("Building UI...");

    // Nothing is sent while a rebuild of the root chain is on its way.
    if (auto* root = getMainSynthChain())
        root->sendRebuildMessage (true);

    setLoadingStatus ("Done...");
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
