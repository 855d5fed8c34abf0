#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"

#include "core/effects/dynamic_matrix.h"
#include "core/modules/Processor.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/LearnTarget.h"
#include "frontend/controller/ScriptComponentSelection.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"

namespace kobu
{

MainController::MainController()
    : BufferPreview (*this),
      TempoListenerRegistry (*this)
{
    globalUIUpdater.startTimer (PooledUIUpdater::defaultIntervalMilliseconds);

    // The routing family's "matrix" nodes use the modules' routing matrix.
    vantra::routing::dynamic_matrix::registerNodeType();

    // Starts the sample-loading thread: jobs may run on it from here on.
    sampleManager = std::make_unique<SampleManager> (*this);

    // After the sample manager, which has built the project's handler and pools.
    expansionHandler = std::make_unique<ExpansionHandler> (this);

    javascriptThreadPool = std::make_unique<JavascriptThreadPool> (this);

    // The user preset handler, the MIDI controller automation and the module state manager
    // (core/presets/).
    createPresetServices();

    // Control changes within one tick form one undo step.
    startTimer (500);

    // The scripting thread starts last, once everything it may use exists. JUCE's priorities
    // have five levels: the two highest stand for 9 (sample loading) and 8 (scripting) on the
    // engine's scale of 0 to 10.
    javascriptThreadPool->startThread (juce::Thread::Priority::high);
    engineLocks.setScriptingThread (javascriptThreadPool->getThreadId());

    setAsCurrentMainController();
}

MainController::~MainController()
{
    clearCurrentMainController();
    shutdown();

    // The interface's look-and-feel lets go of the script objects it drew with, under the
    // script pool's drawing lock: it goes while the pool is there.
    releaseGlobalLookAndFeel();

    // The global script look-and-feel object takes the script pool's drawing lock when it
    // goes: it goes while the pool is there.
    setScriptLookAndFeelObject (nullptr);
    masterReference.clear();

    stopTimer();
    expansionHandler.reset();
    sampleManager.reset();
    javascriptThreadPool.reset();
    globalUIUpdater.stopTimer();

    // What the members declared last held goes first, while every service that it
    // unregisters from still exists: the preset services, then the objects of the instance.
    presetServices.reset();
    releaseInstanceObjects();
}

void MainController::shutdown()
{
    if (isShutDown)
        return;

    isShutDown = true;
    beingDeleted.store (true);

    // Deletion jobs still in the queue own their modules: dropping them deletes the modules
    // now, while every service they unregister from still exists.
    lockFreeDispatcher.clearQueueWithoutCalling();

    auto objects = takeRegisteredObjects();

    // The objects are dropped from the list: they no longer unregister when they go.
    for (auto& o : objects)
    {
        if (auto* object = o.get())
        {
            object->registered = false;
            object->controllerClosing();
        }
    }

    // From here on voices die out instead of being killed, and heavy work runs at once.
    killStateHandler.setShuttingDown();

    // A dump's render runs through this controller's callback: it ends first.
    debugLogger.getRecordDumper().stopRender();

    // The threads stop before any service they use is deleted.
    if (javascriptThreadPool != nullptr)
        javascriptThreadPool->cancelAndStop();

    if (sampleManager != nullptr)
        sampleManager->stopLoadingThread (5000);
}

void MainController::timerCallback()
{
    controlUndoManager.beginNewTransaction();
}

void MainController::setMainSynthChain (Processor* root) noexcept
{
    mainSynth.store (dynamic_cast<ModulatorSynth*> (root));
    mainSynthChain.store (root);
}

void MainController::setNonRealtime (bool shouldBeNonRealtime)
{
    sampleManager->setNonRealtimeRequest (shouldBeNonRealtime);
    sampleManager->applyNonRealtimeMode();
}

bool MainController::voicesTakeNoteEvents() const noexcept
{
    if (isProcessingSuspended())
        return false;

    const auto state = killStateHandler.getState();
    return state != KillStateHandler::KillingVoices && state != KillStateHandler::VoicesKilled;
}

} // namespace kobu
