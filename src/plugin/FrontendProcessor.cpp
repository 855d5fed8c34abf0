#include "plugin/FrontendProcessor.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "identifiers/ProcessorIds.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/presets/UserPresetHandler.h"
#include "core/settings/KobuSettingsData.h"
#include "core/synth/ModulatorSynthChain.h"
#include "plugin/PluginParameters.h"
#include "plugin/ScriptedControlAudioParameter.h"
#include "frontend/controller/PluginBypassHandler.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "update/ValueTreeStreamValidator.h"
#include "scripting/api/engine/GlobalServer.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <kobu_product_settings.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace kobu
{

/** The names of the host state tree. */
namespace frontendHostStateIds
{
    const juce::Identifier ControlData ("ControlData");
    const juce::Identifier CurrentExpansion ("CurrentExpansion");
    const juce::Identifier MidiChannelFilterData ("MidiChannelFilterData");
    const juce::Identifier Program ("Program");
    const juce::Identifier HostTempo ("HostTempo");
    const juce::Identifier UserPreset ("UserPreset");
    const juce::Identifier Version ("Version");
    const juce::Identifier InterfaceData ("InterfaceData");
    const juce::Identifier Processor ("Processor");
    const juce::Identifier Modules ("Modules");
    const juce::Identifier MidiAutomation ("MidiAutomation");
    const juce::Identifier CustomJSON ("CustomJSON");
    const juce::Identifier MPEData ("MPEData");
} // namespace frontendHostStateIds

namespace frontendHostStateHelpers
{
    /** The script processors of the root chain's MIDI chain that are the front interface, in
        chain order.
    */
    static juce::Array<JavascriptMidiProcessor*> getFrontInterfaceProcessors (ModulatorSynthChain* root)
    {
        juce::Array<JavascriptMidiProcessor*> list;

        if (root == nullptr)
            return list;

        if (auto* midiChain = root->getMidiProcessorChain())
            for (int i = 0; i < midiChain->getNumChildProcessors(); ++i)
                if (auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (midiChain->getChildProcessor (i)))
                    if (jmp->isFront())
                        list.add (jmp);

        return list;
    }
} // namespace frontendHostStateHelpers

namespace hostCallHelpers
{
    /** Runs one step of a host call. Nothing may leave a host call: whatever the step throws
        stays here and is reported (see FrontendProcessor::reportHostCallFailure()), and the
        call goes on with what the step left. Returns the error, or an empty text when the
        step ran through.

        On a wrapper's own thread that holds the message manager's lock, the modules defer
        what the lock order refuses that thread to the sample-loading thread; those calls wait
        until the step is over, so that they never rebuild what the step is still working on.
    */
    template <typename Step>
    static juce::String runGuarded (FrontendProcessor& fp, const char* what, Step&& step)
    {
        const SampleManager::ScopedDeferredCallHold hold (fp.getSampleManager(),
                                                          EngineLocks::holdsMessageManagerLockOffMessageThread());

        juce::String error;

        try
        {
            step();
        }
        catch (const juce::String& text)
        {
            error = text;
        }
        catch (const std::exception& e)
        {
            error = e.what();
        }
        catch (...)
        {
            error = "unknown error";
        }

        if (error.isNotEmpty())
            fp.reportHostCallFailure (what, error);

        return error;
    }
} // namespace hostCallHelpers

FrontendProcessor::BusesProperties FrontendProcessor::createBusesProperties()
{
    BusesProperties buses;

    if (juce::PluginHostType::getPluginLoadedAs() == wrapperType_Standalone)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Channel " + juce::String (1) + "+" + juce::String (2),
                             juce::AudioChannelSet::stereo(), true);
}

FrontendProcessor::FrontendProcessor (const juce::ValueTree& preset,
                                      juce::InputStream* imagePool,
                                      juce::InputStream* audioFilePool,
                                      juce::InputStream* sampleMapPool,
                                      juce::InputStream* midiFilePool,
                                      const juce::ValueTree* externalFiles)
    : PluginParameterAudioProcessor (KOBU_PRODUCT_NAME, createBusesProperties()),
      presetTree (preset.createCopy())
{
    if (externalFiles != nullptr)
        externalFilesTree = externalFiles->createCopy();

    getDebugLogger().setHostDescription (juce::PluginHostType().getHostDescription(),
                                         juce::PluginHostType::getPluginLoadedAs() == wrapperType_AudioUnit);

    rootChain = std::make_unique<ModulatorSynthChain> (this, "Master Chain", 256);
    setMainSynthChain (rootChain.get());

    // The settings: the data of the settings categories, then "GeneralSettings.xml" (the
    // sample references are settled once the instance is complete).
    setSettingsData (std::make_unique<KobuSettings::Data> (this));
    GlobalSettingManager::restoreGlobalSettings (this, false);

    // The pools take over their streams.
    restorePoolFromStream (imagePool, 1, "ImageResources.dat");
    restorePoolFromStream (audioFilePool, 0, "AudioResources.dat");
    restorePoolFromStream (sampleMapPool, 2, "SampleMapResources.dat");
    restorePoolFromStream (midiFilePool, 3, "MidiFilesResources.dat");

    // The product's expansion type, then the expansions that are installed.
    if (auto* expansions = getExpansionHandler())
    {
        const auto expansionType = FullInstrumentExpansion::getExpansionType();

        if (expansionType == "FilesOnly")
            expansions->setExpansionType<Expansion>();
        else if (expansionType == "Disabled")
            expansions->setExpansionType<ExpansionHandler::Disabled>();

        expansions->scanForNewExpansions();
    }

    if (externalFiles != nullptr)
        restoreExternalFiles (externalFilesTree);

    rootChain->setId (presetTree.getProperty (ProcessorIds::ID).toString());

    // Before the scripts compile: the interface script may order the host parameters.
    getUserPresetHandler().setHostParameterList (this);

    hostCallHelpers::runGuarded (*this, "Restoring the module tree", [this] { restoreModuleTreeAndParameters (presetTree); });

    // The interface's size until the interface script sets its own.
    interfaceSizeBroadcaster.sendMessage (juce::dontSendNotification, 600, 50);

    // Without an editor the interface timers are suspended half a second from now.
    timersSuspended = true;
    suspendUpdater.start();

    // The user preset handler learns about the host's parameter gestures.
    addListener (&hostGestureForwarder);
}

FrontendProcessor::~FrontendProcessor()
{
    // The LV2 wrapper deletes the processor on the host's thread while the message thread it
    // started keeps delivering timers and pooled updates to the objects deleted here: that
    // thread is held until the last base is gone.
    if (wrapperType == wrapperType_LV2)
        lockMessageThreadForTeardown();

    removeListener (&hostGestureForwarder);

    // A script's comparator holds a script function: it goes before the scripts do.
    getUserPresetHandler().setHostParameterList (nullptr);
    setParameterComparator (nullptr);

    // No host parameter calls the host or the engine from now on.
    for (auto* p : getParameters())
        if (auto* kp = dynamic_cast<KobuPluginParameterBase*> (p))
            kp->disconnect();


    getRootDispatcher().setState (dispatch::HashedPath::all(), dispatch::shutdown);

    // Tells the controlled objects, lets the voices die out, stops the threads.
    shutdown();

    // The host parameters' dispatch listeners belong to this controller's dispatch root: they
    // go while it is still there, and after the script thread (which applies host values) ended.
    setParameterTree (juce::AudioProcessorParameterGroup());

    // The settings that the instance changed while it ran go into "GeneralSettings.xml".
    samplesFound = getSampleManager().getProjectHandler() != nullptr
                && getSampleManager().getProjectHandler()->areSamplesFound();
    channelData = rootChain->getChannelFilter().exportData();

    // A host thread that holds the message manager's lock (JUCE's VST3 wrapper deletes on one)
    // is refused the engine's lock kinds: the clear, which works under them, is left out, and
    // the tree simply goes with the root chain below.
    if (! EngineLocks::holdsMessageManagerLockOffMessageThread())
        clearPreset (juce::dontSendNotification);

    setMainSynthChain (nullptr);
    rootChain.reset();
}

//==============================================================================
void FrontendProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto raster = BlockRasterAdapter::raster;
    const auto rounded = (samplesPerBlock + raster - 1) / raster * raster;

    hostCallHelpers::runGuarded (*this, "Preparing to play", [&]
    {
        MainController::prepareToPlay (sampleRate, juce::jmin (rounded, getMaximumBlockSize()));
    });
}

void FrontendProcessor::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages)
{
    // Counted before the engine looks at the state-restore flag: a restore that sets the flag
    // and then finds no callback counted knows that every later block sees the flag.
    activeHostCallbacks.fetch_add (1);

    // During a restore the block goes back to the host as it came.
    if (! getKillStateHandler().isRestoringState())
    {
        // Nothing renders by throwing; should anything throw all the same, the host gets a
        // silent block instead of an exception in its audio thread.
        try
        {
            getBlockRasterAdapter().processHostBlock (buffer, midiMessages);
        }
        catch (...)
        {
            buffer.clear();
            midiMessages.clear();
        }
    }

    // The reports to the host that the LV2 wrapper hands over after this block are on their
    // way until it ends (see KobuPluginParameterBase).
    countRenderedBlock();
    activeHostCallbacks.fetch_sub (1);
}

void FrontendProcessor::processBlockBypassed (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages)
{
    countRenderedBlock();

    if (! buffer.hasBeenCleared())
        buffer.clear();

    midiMessages.clear();
    requestAllNotesOff();
}

//==============================================================================
void FrontendProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A value that the host set on its audio thread a moment ago waits for the script thread,
    // which applies it and runs its control callback (a choice of network loads the network).
    // It is the host's latest word on its parameter, so the state holds it: the waiting values
    // are applied here first, as the script thread would apply them, and the state is taken
    // after them (a project saved right after an automation point keeps that point's value).
    runHostCallStep ("Applying the host's values before its state is saved", [this] { applyPendingHostValues(); });

    runHostCallStep ("Saving the host's state", [this, &destData]
    {
        const auto state = createHostState();
        juce::MemoryOutputStream output (destData, false);
        state.writeToStream (output);
    });
}

void FrontendProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The interface timers run while the state is restored.
    const bool resumeTimers = timersSuspended;

    if (resumeTimers)
    {
        timersSuspended = false;
        updateSuspendedState();
    }

    // From now on the audio callback leaves every block alone; a block that was already
    // inside the engine is waited for, so that the restore never overlaps rendering.
    auto& killState = getKillStateHandler();
    const bool wasRestoring = killState.isRestoringState();
    killState.setStateRestore (true);

    while (activeHostCallbacks.load() > 0)
        juce::Thread::yield();

    {
        const UserPresetHandler::ScopedInternalPresetLoadSetter internalLoad (*this);

        // Damaged bytes (a count beyond the data, a nesting too deep) give an empty tree, which
        // restores the defaults.
        juce::ValueTree state;

        if (data != nullptr && sizeInBytes > 0)
            state = ValueTreeStreamValidator::readSafely (data, (size_t) sizeInBytes);

        recordStateRestore (data, sizeInBytes, state);

        // The host reads every parameter after it restored a state: the values that the
        // restore sets are not sent to it one by one (which would call into the host while it
        // may be busy with the instance elsewhere).
        setHostNotificationsEnabled (false);

        // What the host set before and the script thread has not applied yet belongs to the
        // state that is replaced now: applied after the restore, it would undo it. So do the
        // control callbacks that those sets queued (see markStateReplaced()).
        replaceValuesOfEarlierHostSets();

        // Nothing may leave a host call; whatever part threw keeps what it had.
        hostCallHelpers::runGuarded (*this, "Restoring the host's state", [this, &state] { restoreHostState (state); });

        for (auto* p : getParameters())
            if (auto* kp = dynamic_cast<KobuPluginParameterBase*> (p))
                kp->takeValueAsKnownToHost();

        setHostNotificationsEnabled (true);

        // An LV2 host reads no parameter back after a restore: it knows the values that the
        // plug-in reports, which the wrapper sends it with the next block. Every restored
        // value is reported (to the listeners only, never through the host's own setter).
        if (wrapperType == wrapperType_LV2)
            for (auto* p : getParameters())
                p->sendValueChangedMessageToListeners (p->getValue());
    }

    if (resumeTimers)
    {
        timersSuspended = true;
        suspendUpdater.start();
    }

    killState.setStateRestore (wasRestoring);
}

void FrontendProcessor::recordStateRestore (const void* data, int sizeInBytes, const juce::ValueTree& state)
{
    namespace ids = frontendHostStateIds;
    juce::String problem;

    if (data == nullptr || sizeInBytes <= 0)
        problem = "the state it was given holds no bytes";
    else if (! ValueTreeStreamValidator::isSafeToRead (data, (size_t) sizeInBytes))
        problem = "the state's " + juce::String (sizeInBytes) + " bytes are not a whole value tree (a count runs past their end, "
                  "a nesting is too deep or a text is not UTF-8)";
    else if (! ValueTreeStreamValidator::isComplete (data, (size_t) sizeInBytes))
        problem = "the state is cut off: its " + juce::String (sizeInBytes) + " bytes end inside the tree they begin";
    else if (! state.hasType (ids::ControlData))
        problem = "the state is a tree of type \"" + state.getType().toString() + "\", not the plug-in's \"" + ids::ControlData.toString() + "\"";

    const juce::ScopedLock sl (stateRestoreRecordLock);
    ++stateRestoreRecord.numRestores;
    stateRestoreRecord.problem = problem;
}

FrontendProcessor::StateRestoreRecord FrontendProcessor::getStateRestoreRecord() const
{
    const juce::ScopedLock sl (stateRestoreRecordLock);
    return stateRestoreRecord;
}

void FrontendProcessor::discardPendingHostValues()
{
    const auto discard = [this]
    {
        for (auto* p : getParameters())
            if (auto* kp = dynamic_cast<KobuPluginParameterBase*> (p))
                kp->discardPendingHostValue();
    };

    // The script thread applies the waiting values under the script lock: under it, each is
    // either applied before the restore (which then replaces it) or never. A thread that the
    // order refuses the lock discards them without it.
    const LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::ScriptLock);
    discard();
}

void FrontendProcessor::applyPendingHostValues()
{
    // A knob that a control callback of an older host's set gave another value after the
    // host's latest set of it holds that value until the message thread hears of the change
    // and gives it the host's value again. The script thread applies values that the host sets
    // meanwhile in the order they had when it took them: a knob set right after a choice of
    // network may have had its value applied before the choice, whose callback then gave it
    // the new network's start value.
    const auto takesBackAHostValue = [this]
    {
        for (auto* p : getParameters())
            if (auto* kp = dynamic_cast<KobuPluginParameterBase*> (p); kp != nullptr && kp->hasOlderConsequenceThanLatestHostSet())
                return true;

        return false;
    };

    if (getNumHostValuesAwaitingScript() <= 0 && ! takesBackAHostValue())
        return;

    // Under the script lock, as the script thread applies them: each value is applied once,
    // here or there, in the order the host set them, and its control callback runs here with
    // it (the message thread, where a save may come, would leave the callbacks to the script
    // thread, and the state would miss what they do). Nothing waits for the audio thread: a
    // network that a value chooses is handed over for the next block, and the state holds it.
    // A thread that the lock order refuses the lock leaves them to the script thread.
    const LockHelpers::ScopedLock sl (getEngineLocks(), LockHelpers::Type::ScriptLock);

    if (sl.isRefused())
        return;

    const ProcessorWithScriptingContent::ScopedRunsOnThisThread runsHere;

    // A callback that gives a knob an older value than the host's latest set of it has the
    // host's value applied again: that one waits anew, and is applied in a further pass.
    for (int pass = 0; pass < 4; ++pass)
    {
        for (auto* p : getParameters())
            if (auto* kp = dynamic_cast<KobuPluginParameterBase*> (p))
                kp->takeBackLatestHostValue();

        if (pass == 3 || getNumHostValuesAwaitingScript() <= 0)
            break;

        ScriptedControlAudioParameter::applyPendingHostValues (*this);
    }
}

void FrontendProcessor::reportHostCallFailure (const juce::String& what, const juce::String& error)
{
    const auto text = what + ": " + error;
    getConsoleHandler().addConsoleMessage (text, CodeHandler::Error, getMainSynthChain());
    getDebugLogger().logMessage (text);
}

juce::String FrontendProcessor::runHostCallStep (const char* what, const std::function<void()>& step)
{
    return hostCallHelpers::runGuarded (*this, what, step);
}

juce::File FrontendProcessor::getHostStateUserPresetFolder()
{
    if (auto* expansions = getExpansionHandler())
        if (auto* e = expansions->getCurrentExpansion())
            return e->getSubDirectory (FileHandlerBase::UserPresets);

    return FrontendHandler::getUserPresetDirectory();
}

juce::ValueTree FrontendProcessor::createHostState()
{
    namespace ids = frontendHostStateIds;

    juce::ValueTree state (ids::ControlData);
    auto& presets = getUserPresetHandler();

    if (auto* expansions = getExpansionHandler())
        if (auto* e = expansions->getCurrentExpansion())
            state.setProperty (ids::CurrentExpansion, e->getName(), nullptr);

    presets.processStateManagers (true, state, ids::Modules);
    presets.processStateManagers (true, state, ids::MidiAutomation);

    if (presets.isUsingCustomDataModel())
    {
        presets.processStateManagers (true, state, ids::CustomJSON);
    }
    else
    {
        juce::ValueTree interfaceData (ids::InterfaceData);

        for (auto* jmp : frontendHostStateHelpers::getFrontInterfaceProcessors (rootChain.get()))
        {
            if (auto* content = jmp->getScriptingContent())
            {
                auto contentTree = content->exportAsValueTree();
                contentTree.setProperty (ids::Processor, jmp->getId(), nullptr);
                interfaceData.addChild (contentTree, -1, nullptr);
            }
        }

        state.addChild (interfaceData, -1, nullptr);
    }

    state.setProperty (ids::MidiChannelFilterData, rootChain->getChannelFilter().exportData(), nullptr);
    state.setProperty (ids::Program, currentProgram, nullptr);
    state.setProperty (ids::HostTempo, getBpmOverride(), nullptr);

    // A preset inside the preset folder is stored relative to it, so that the project finds
    // it on another machine.
    juce::String presetPath;
    const auto presetFile = presets.getCurrentlyLoadedFile();

    if (presetFile != juce::File())
    {
        const auto folder = getHostStateUserPresetFolder();

        presetPath = presetFile.isAChildOf (folder) ? presetFile.getRelativePathFrom (folder).replaceCharacter ('\\', '/')
                                                    : presetFile.getFullPathName();
    }

    state.setProperty (ids::UserPreset, presetPath, nullptr);
    state.setProperty (ids::Version, KOBU_PRODUCT_VERSION, nullptr);

    presets.processStateManagers (true, state, ids::MPEData);

    if (areMacroControlsEnabled())
        if (auto* macros = getMacroManager())
            macros->exportMacroControlsAsValueTree (state);

    return state;
}

void FrontendProcessor::restoreHostState (juce::ValueTree state)
{
    namespace ids = frontendHostStateIds;

    auto& presets = getUserPresetHandler();

    // Only a "ControlData" tree is a host state; anything else restores the defaults.
    if (! state.hasType (ids::ControlData))
        state = {};

    presets.prepareThroughListeners (state, presets.getCurrentlyLoadedFile());

    if (! state.hasType (ids::ControlData))
        state = {};

    if (auto* expansions = getExpansionHandler())
    {
        const auto name = state.getProperty (ids::CurrentExpansion).toString();
        Expansion* match = nullptr;

        for (int i = 0; i < expansions->getNumExpansions() && match == nullptr; ++i)
            if (auto* e = expansions->getExpansion (i); e != nullptr && name.isNotEmpty() && e->getName() == name)
                match = e;

        expansions->setCurrentExpansion (match, juce::sendNotificationSync);
    }

    currentProgram = (int) state.getProperty (ids::Program, 0);

    if (areMacroControlsEnabled())
        if (auto* macros = getMacroManager())
            if (state.getChildWithName ("macro_controls").isValid())
                macros->loadMacrosFromValueTree (state, true);

    presets.processStateManagers (false, state, ids::MidiAutomation);

    // Every stored mask is applied, also one that closes every channel (the user closed them).
    // A missing value, and one that is no whole number (a damaged state's text or fraction),
    // reads as -1 and leaves the filter as it is.
    const auto filterValue = state.getProperty (ids::MidiChannelFilterData);
    const auto isWholeNumber = filterValue.isInt()
                            || (filterValue.isInt64() && juce::isPositiveAndBelow ((juce::int64) filterValue + 0x80000000LL, (juce::int64) 0x100000000LL));

    channelData = isWholeNumber ? (int) filterValue : -1;

    if (channelData != -1)
        rootChain->getChannelFilter().channelFlagsFromBitMask (channelData);

    globalBPM = (double) state.getProperty (ids::HostTempo, -1.0);
    setBpmOverride (globalBPM);

    presets.processStateManagers (false, state, ids::Modules);

    const auto presetPath = state.getProperty (ids::UserPreset).toString();

    if (presetPath.isNotEmpty())
    {
        if (isAbsolutePathOnAnyPlatform (presetPath))
        {
            if (juce::File::isAbsolutePath (presetPath))
                presets.setCurrentlyLoadedFile (juce::File (presetPath));
        }
        else
        {
            // A relative path stays inside the preset folder.
            const auto f = FileHandlerBase::getChildFileSafely (getHostStateUserPresetFolder(), presetPath);

            if (f != juce::File())
                presets.setCurrentlyLoadedFile (f);
        }
    }

    if (presets.isUsingCustomDataModel())
    {
        presets.processStateManagers (false, state, ids::CustomJSON);
    }
    else
    {
        const auto interfaceData = state.getChildWithName (ids::InterfaceData);

        if (interfaceData.isValid())
        {
            for (auto* jmp : frontendHostStateHelpers::getFrontInterfaceProcessors (rootChain.get()))
            {
                const auto contentTree = interfaceData.getChildWithProperty (ids::Processor, jmp->getId());

                if (contentTree.isValid())
                    if (auto* content = jmp->getScriptingContent())
                        content->restoreControlValuesFromTree (contentTree);
            }
        }
    }

    presets.processStateManagers (false, state, ids::MPEData);
    presets.postPresetLoad();
}

//==============================================================================
void FrontendProcessor::restorePoolFromStream (juce::InputStream* stream, int poolKind, const juce::String& fileName)
{
    std::unique_ptr<juce::InputStream> input (stream);

    if (input == nullptr)
    {
        const auto file = FrontendHandler::getAppDataDirectory().getChildFile (fileName);

        if (! file.existsAsFile())
        {
            sendOverlayMessage (CriticalCustomErrorMessage, "The file " + file.getFullPathName() + " can't be found.");
            return;
        }

        input = file.createInputStream();

        if (input == nullptr)
            return;
    }

    auto* projectHandler = getSampleManager().getProjectHandler();
    auto* pools = projectHandler != nullptr ? projectHandler->getPoolCollection() : nullptr;

    if (pools == nullptr)
        return;

    auto* pool = [pools, poolKind]() -> PoolBase*
    {
        switch (poolKind)
        {
            case 0:  return &pools->getAudioSampleBufferPool();
            case 1:  return &pools->getImagePool();
            case 2:  return &pools->getSampleMapPool();
            case 3:  return &pools->getMidiFilePool();
            default: return nullptr;
        }
    }();

    if (pool == nullptr)
        return;

    if (auto* provider = pool->getDataProvider(); provider != nullptr)
        provider->restorePool (input.release());
}

void FrontendProcessor::restoreExternalFiles (const juce::ValueTree& externalFiles)
{
    if (auto* projectHandler = getSampleManager().getProjectHandler())
    {
        const auto networks = externalFiles.getChildWithName ("Networks");
        projectHandler->setNetworks (networks.isValid() ? networks : juce::ValueTree ("Networks"));
    }

    // The embedded script files, read by name when scripts include them.
    const auto scripts = externalFiles.getChildWithName ("ExternalScripts");
    setExternalScriptData (scripts.isValid() ? scripts : juce::ValueTree ("ExternalScripts"));

    restoreCustomFonts (externalFiles.getChildWithName ("CustomFonts"));

    // The documents replace the documentation's tree only when the product embeds some.
    if (const auto docs = externalFiles.getChildWithName ("MarkdownDocs"); docs.isValid())
        setEmbeddedMarkdownDocs (docs);

    // The web views serve the resources embedded for them; the registry is emptied either way.
    restoreWebViewResources (externalFiles.getChildWithName ("WebViewResources"));

    // The default preset is the first child of "DefaultPreset".
    getUserPresetHandler().getDefaultPresetManager().resetToDefault (externalFiles.getChildWithName ("DefaultPreset").getChild (0));
}

void FrontendProcessor::restoreModuleTreeAndParameters (const juce::ValueTree& preset)
{
    // The samplers restored below hold back the refresh of their preload buffers until the
    // instance's creation has checked the samples and preloads them (preloadEverything()).
    getSampleManager().setPreloadPending (true);

    // Everything below runs with the soft bypass off; it is on again however this ends.
    const ScopedSoftBypassDisabler softBypassOff (this);

    // The calls that the scripts queue while they compile wait until the instance stands:
    // the script server serves from the end of this restore, however it ends.
    const auto server = GlobalServer::getOrCreate (*this);
    server->setReady (false);
    const juce::ScopeGuard serveAfterwards { [&server] { server->setReady (true); } };

    {
        // The scripts are compiled once the whole tree exists.
        const auto wasCompiling = isScriptCompilationEnabled();
        const juce::ScopeGuard compileAgain { [this, wasCompiling] { setScriptCompilationEnabled (wasCompiling); } };
        setScriptCompilationEnabled (false);

        // A damaged preset (an invalid tree) restores the root chain from an empty one.
        const auto tree = preset.isValid() ? preset : juce::ValueTree (ProcessorIds::Processor);
        hostCallHelpers::runGuarded (*this, "Restoring the modules", [this, &tree] { rootChain->restoreFromValueTree (tree); });

        // A reader of global modulation restored before its container joins it now.
        ModuleTreeWalk::connectPendingGlobalModulators (rootChain.get());
    }

    {
        // Every script compiles and the network hosts join the sources that the scripts made,
        // under the script lock. A host thread that holds the message manager's lock may not
        // take the engine's lock kinds; nothing else runs on the tree while it is built, so it
        // goes on without it.
        const LockHelpers::ScopedLock scriptLock (getEngineLocks(), LockHelpers::Type::ScriptLock);
        compileAllScripts (rootChain.get());
    }

    const auto midiAutomation = preset.getChildWithName ("MidiAutomation");

    if (midiAutomation.isValid())
        getMidiControllerAutomationHandler().restoreFromValueTree (midiAutomation);

    rootChain->loadMacrosFromValueTree (preset, true);

    // The default preset (stored by the external files) is loaded into the finished tree.
    getUserPresetHandler().getDefaultPresetManager().resetToDefault ({});

    try
    {
        buildHostParameters();
    }
    catch (const juce::String& error)
    {
        getConsoleHandler().addConsoleMessage (error, CodeHandler::Error, nullptr);
    }

    if (getSampleRate() > 0.0)
        rootChain->prepareToPlay (getSampleRate(), getBlockSize());
}

void FrontendProcessor::buildHostParameters()
{
    std::vector<std::unique_ptr<KobuPluginParameterBase>> list;

    for (auto& p : CustomAutomationParameter::createForAllSlots (*this))
        list.push_back (std::move (p));

    // Then the interface's controls that are marked as plug-in parameters.
    for (auto& p : ScriptedControlAudioParameter::createForFrontInterface (*this, (int) list.size()))
        list.push_back (std::move (p));

    {
        std::vector<KobuPluginParameterBase*> order;

        for (auto& p : list)
            order.push_back (p.get());

        sortHostParameters (order);

        std::sort (list.begin(), list.end(), [] (const auto& a, const auto& b)
        {
            return a->getParameterListIndex() < b->getParameterListIndex();
        });
    }

    // Parameters with a group name go into a sub-group of that name, placed where the group's
    // first parameter stands; within a group the parameters keep their order.
    struct Entry
    {
        std::unique_ptr<juce::AudioProcessorParameter> parameter;    // an ungrouped parameter
        juce::String groupName;                                      // or the first of a group
    };

    std::vector<Entry> entries;
    std::map<juce::String, std::vector<std::unique_ptr<juce::AudioProcessorParameter>>> groupMembers;

    for (auto& p : list)
    {
        const auto groupName = p->getParameterGroup();
        auto* parameter = dynamic_cast<juce::AudioProcessorParameter*> (p.get());

        if (parameter == nullptr)
            continue;

        p.release();
        std::unique_ptr<juce::AudioProcessorParameter> owned (parameter);

        if (groupName.isEmpty())
        {
            entries.push_back ({ std::move (owned), {} });
            continue;
        }

        auto& members = groupMembers[groupName];

        if (members.empty())
            entries.push_back ({ nullptr, groupName });

        members.push_back (std::move (owned));
    }

    juce::AudioProcessorParameterGroup root;

    for (auto& e : entries)
    {
        if (e.parameter != nullptr)
        {
            root.addChild (std::move (e.parameter));
            continue;
        }

        auto group = std::make_unique<juce::AudioProcessorParameterGroup> (e.groupName, e.groupName, juce::String());

        for (auto& member : groupMembers[e.groupName])
            group->addChild (std::move (member));

        root.addChild (std::move (group));
    }

    // The host sees the parameters in the tree's depth-first order: their indices follow it,
    // also after each parameter source added its own.
    int index = 0;

    for (auto* parameter : root.getParameters (true))
        if (auto* kp = dynamic_cast<KobuPluginParameterBase*> (parameter))
            kp->setParameterListIndex (index++);

    addParametersFromSources (root);

    setParameterTree (std::move (root));
}

void FrontendProcessor::updateSuspendedState()
{
    auto* updater = getGlobalUIUpdater();

    if (updater->isSuspended() == timersSuspended)
        return;

    // The modules' own timers follow (the script interfaces' panels and deferred events, the
    // samplers' sample-change polls): nothing shows what they refresh without an editor. They
    // are told after the tree's lock is released, so that they may lock what they need.
    const auto managers = ModuleTreeWalk::collect (rootChain.get(), &ProcessorHelpers::collectSuspendableTimerManagers);
    const auto suspend = timersSuspended;

    for (auto& m : managers)
        if (auto* manager = dynamic_cast<SuspendableTimer::Manager*> (m.get()))
            manager->suspendStateChanged (suspend);

    updater->suspendTimer (suspend);
}

void FrontendProcessor::editorWasCreated()
{
    if (editorCount <= 0)
    {
        timersSuspended = false;
        updateSuspendedState();
    }

    ++editorCount;
}

void FrontendProcessor::editorWasDestroyed()
{
    editorCount = juce::jmax (editorCount, 1) - 1;

    if (editorCount == 0)
    {
        timersSuspended = true;
        suspendUpdater.start();
    }
}

void FrontendProcessor::SuspendUpdater::timerCallback()
{
    stopTimer();
    processor.updateSuspendedState();
}

//==============================================================================
int FrontendProcessor::getNumHostParameters() const
{
    return getParameters().size();
}

HostParameterList::Description FrontendProcessor::describeHostParameter (const KobuPluginParameterBase& parameter)
{
    Description d;
    d.type = parameter.getParameterType();
    d.typeIndex = parameter.getDataIndex();
    d.parameterIndex = parameter.getParameterListIndex();
    d.name = parameter.getParameterName();
    d.group = parameter.getParameterGroup();
    return d;
}

bool FrontendProcessor::getHostParameterDescription (int listIndex, Description& description) const
{
    const auto& parameters = getParameters();

    if (! juce::isPositiveAndBelow (listIndex, parameters.size()))
        return false;

    auto* kp = dynamic_cast<const KobuPluginParameterBase*> (parameters[listIndex]);

    if (kp == nullptr)
        return false;

    description = describeHostParameter (*kp);
    return true;
}

bool FrontendProcessor::sendHostParameterGesture (int type, int typeIndex, bool starts)
{
    for (auto* p : getParameters())
    {
        auto* kp = dynamic_cast<KobuPluginParameterBase*> (p);

        if (kp == nullptr || kp->getParameterType() != type || kp->getDataIndex() != typeIndex)
            continue;

        if (starts)
            p->beginChangeGesture();
        else
            p->endChangeGesture();

        return true;
    }

    return false;
}

void FrontendProcessor::setHostParameterComparator (Comparator comparator)
{
    if (comparator == nullptr)
    {
        setParameterComparator (nullptr);
        return;
    }

    setParameterComparator ([c = std::move (comparator)] (const KobuPluginParameterBase* a, const KobuPluginParameterBase* b)
    {
        return c (describeHostParameter (*a), describeHostParameter (*b));
    });
}

//==============================================================================
void FrontendProcessor::HostGestureForwarder::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    processor.getUserPresetHandler().hostParameterGesture (true, parameterIndex);
}

void FrontendProcessor::HostGestureForwarder::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    processor.getUserPresetHandler().hostParameterGesture (false, parameterIndex);
}

} // namespace kobu
