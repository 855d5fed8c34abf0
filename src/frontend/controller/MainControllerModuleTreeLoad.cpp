#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/MainController.h"
#include "identifiers/ProcessorIds.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

/*  The load of a stored module tree and the recompilation of every script: main controller
    operations that belong with the user presets.
*/

namespace kobu
{

namespace moduleTreeLoading
{
    const juce::Identifier MidiAutomation ("MidiAutomation");
    const juce::Identifier MainSynthChain ("MainSynthChain");

    /** The modules of the tree collected under the IteratorLock (without it when the calling
        thread may not take it now).
    */
    static ProcessorHelpers::ProcessorList collectModules (Processor* root)
    {
        return ModuleTreeWalk::collect (root);
    }

} // namespace moduleTreeLoading

void MainController::compileAllScripts (Processor* root)
{
    if (root == nullptr || ! isScriptCompilationEnabled())
        return;

    const auto scripts = ModuleTreeWalk::collect (root, &ProcessorHelpers::collectAllOfType<JavascriptProcessor>);

    // The compiles run in tree order, and the holders join their sources only after the last
    // of them, when the scripts have made their cables.
    const SafeFunctionCall::Function compileAll = [scripts] (Processor* tree)
    {
        for (auto& p : scripts)
        {
            if (auto* jp = dynamic_cast<JavascriptProcessor*> (p.get()))
            {
                // The interface's watcher holds its notifications back meanwhile and gives
                // one at the end for what arrived.
                auto* withContent = dynamic_cast<ProcessorWithScriptingContent*> (jp);
                auto* content = withContent != nullptr ? withContent->getScriptingContent() : nullptr;
                const ValueTreeUpdateWatcher::ScopedDelay delay (content != nullptr ? content->getUpdateWatcher() : nullptr);

                jp->rebuildInterfaceFromDescription();
                jp->compileScriptOnCallingThread();
            }
        }

        ModuleTreeWalk::reconnectRuntimeTargets (tree);
        return SafeFunctionCall::succeeded;
    };

    // A thread that may do the work now (no audio runs, or a job of the kill-state handler,
    // such as a module-tree load, runs here with the voices killed) compiles at once, so that
    // what comes after it in that job finds the compiled scripts. Any other thread hands the
    // compiles to the scripting thread as one job.
    if (killStateHandler.voicesAreKilled())
        SafeFunctionCall (root, compileAll).call();
    else
        killStateHandler.deferToThread (root, compileAll, TargetThread::ScriptingThread);
}

void MainController::startScriptCompilation (Processor* module)
{
    if (auto* script = dynamic_cast<JavascriptProcessor*> (module); script != nullptr && isScriptCompilationEnabled())
        script->compileScript();
}

void MainController::loadPresetInternal (const juce::ValueTree& storedTree)
{
    const auto copy = storedTree.createCopy();

    killStateHandler.deferToThread (getMainSynthChain(), [this, copy] (Processor*)
    {
        return loadModuleTree (copy);
    }, TargetThread::SampleLoadingThread);
}

juce::ValueTree MainController::storeModuleTree() const
{
    auto* root = getMainSynthChain();
    return root != nullptr ? root->storeAsValueTree() : juce::ValueTree();
}

SafeFunctionCall::Status MainController::loadModuleTree (const juce::ValueTree& storedTree)
{
    using namespace moduleTreeLoading;

    auto* root = getMainSynthChain();

    if (root == nullptr)
        return SafeFunctionCall::aborted;

    auto& samples = getSampleManager();
    const SampleManager::ScopedPresetLoad presetLoad (samples);

    // Preloading that already waits (the instance has not found its samples yet) keeps
    // waiting after the load; otherwise the load ends it again below.
    const bool preloadWasPending = samples.isPreloadPending();
    samples.setCurrentlyLoading (true);
    setLoadingStatus ("Closing...");

    // The old tree goes (on this thread: the voices are killed already).
    clearPreset (juce::dontSendNotification);

    samples.setPreloadPending (true);

    auto tree = storedTree.hasType (ProcessorIds::Processor) ? storedTree
                                                             : storedTree.getChildWithName (ProcessorIds::Processor);

    if (! tree.isValid())
        tree = juce::ValueTree (ProcessorIds::Processor);

    root->setId (tree.getProperty (ProcessorIds::ID, MainSynthChain.toString()).toString());

    buildingModuleTree.store (true);
    setLoadingStatus ("Building modules...");

    {
        const juce::ScopeGuard endBuilding { [this] { buildingModuleTree.store (false); } };
        root->restoreFromValueTree (tree);

        // Global modulators restored before their container connect now that the whole tree
        // exists; one that names no container keeps its text.
        ModuleTreeWalk::connectPendingGlobalModulators (root);
    }

    setLoadingStatus ("Compiling scripts...");

    // Parked under its lock: exports that run meanwhile return it unchanged.
    auto& midiAutomation = getMidiControllerAutomationHandler();
    midiAutomation.setParkedTree (tree.getChildWithName (MidiAutomation));

    // Inside this job: the preparation, the MIDI mappings, the macros and the default preset
    // below find the compiled scripts and the controls they made.
    compileAllScripts (root);

    if (getOriginalSampleRate() > 0.0)
    {
        setLoadingStatus ("Initialising audio...");
        prepareToPlay (getOriginalSampleRate(), getOriginalBlockSize());
    }

    midiAutomation.restoreFromParkedTree();

    if (auto* macros = getMacroManager())
        macros->loadMacrosFromValueTree (tree, true);

    // Only products whose expansions are full instruments announce the new tree.
    sendKobuPresetLoadMessage (juce::sendNotificationAsync);

    // The samplers of the new tree postponed the refresh of their preload buffers; without this
    // every later change of their preload settings would wait as well.
    if (! preloadWasPending)
        samples.preloadEverything();

    if (! killStateHandler.isAudioRunning())
        samples.setCurrentlyLoading (false);

    // Every generator of the new tree follows its own bypass state again, the master effects
    // leave any tail, and the next block ends every note.
    allNotesOff (true);

    getUserPresetHandler().getDefaultPresetManager().resetToDefault ({});
    return SafeFunctionCall::succeeded;
}

void MainController::recompileAllScriptProcessors()
{
    auto* root = getMainSynthChain();

    // The script processors are collected first and compiled afterwards, each only while it
    // still exists.
    const auto modules = moduleTreeLoading::collectModules (root);

    // A clean start: every global keeps its name but loses its value, and the script files
    // get the text of their documents.
    for (const auto& property : getGlobalVariableObject()->getProperties())
        getGlobalVariableObject()->setProperty (property.name, juce::var());

    writeBackExternalScriptFiles();

    // A processor connected to a script file takes the file's text again before it compiles.
    for (auto& p : modules)
    {
        if (auto* jp = dynamic_cast<JavascriptProcessor*> (p.get()))
        {
            if (const auto reference = jp->getExternalFileReference(); reference.isNotEmpty())
                jp->loadExternalScript (reference, true);
            else
                jp->compileScript();
        }
    }

    getUserPresetHandler().getDefaultPresetManager().resetToDefault ({});
}

} // namespace kobu
