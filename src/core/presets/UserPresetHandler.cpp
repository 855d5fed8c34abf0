#include "core/presets/UserPresetHandler.h"
#include "core/presets/TagCache.h"
#include "resources/pools/ScriptObjectConversion.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/presets/CustomAutomationData.h"
#include "core/presets/FrontInterface.h"
#include "core/presets/InterfaceContentHolder.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/presets/PresetFileHelpers.h"
#include "update/DelayedFunctionCaller.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FrontendHandler.h"
#include "update/ValueTreeHelpers.h"
#include "update/PresetHandler.h"
#include "update/FileReplacement.h"

#include <kobu_product_settings.h>

namespace kobu
{

namespace userPresetIds
{
    const juce::Identifier Preset ("Preset");
    const juce::Identifier Version ("Version");
    const juce::Identifier RequiredExpansions ("RequiredExpansions");
    const juce::Identifier Processor ("Processor");
    const juce::Identifier Tags ("Tags");
    const juce::Identifier Notes ("Notes");
    const juce::Identifier MidiAutomation ("MidiAutomation");
    const juce::Identifier MPEData ("MPEData");
    const juce::Identifier CustomJSON ("CustomJSON");
    const juce::Identifier Modules ("Modules");
    const juce::Identifier AdditionalStates ("AdditionalStates");
    const juce::Identifier PresetFile ("PresetFile");
    const juce::Identifier FileName ("FileName");
    const juce::Identifier isDirectory ("isDirectory");
} // namespace userPresetIds

namespace userPresetHelpers
{
    /** The built-in state ids, which "AdditionalStates" leaves out. */
    static const juce::Array<juce::Identifier>& getBuiltInStateIds()
    {
        static const juce::Array<juce::Identifier> ids { userPresetIds::MidiAutomation, userPresetIds::MPEData,
                                                         userPresetIds::CustomJSON, userPresetIds::Modules };
        return ids;
    }

    /** The preset tree; without an interface processor, either an invalid tree or (for the
        state that an undoable load goes back to) a tree without the interface's parts.
    */
    static juce::ValueTree createPresetTree (Processor* rootChain, bool requireInterface)
    {
        using namespace userPresetIds;

        auto* mc = rootChain != nullptr ? rootChain->getMainController() : nullptr;

        if (mc == nullptr)
            return {};

        auto& handler = mc->getUserPresetHandler();
        juce::ValueTree preset;

        if (auto* front = FrontInterface::findFirstInModuleTree (mc))
        {
            preset = juce::ValueTree (Preset);

            if (handler.isUsingCustomDataModel())
            {
                handler.processStateManagers (true, preset, CustomJSON);
            }
            else if (auto* holder = InterfaceContentHolder::of (front))
            {
                if (auto contentTree = holder->exportInterfaceValues(); contentTree.isValid())
                {
                    contentTree.setProperty (userPresetIds::Processor, front->getId(), nullptr);
                    preset.addChild (contentTree, -1, nullptr);
                }
            }

            handler.processStateManagers (true, preset, Modules);
        }
        else if (! requireInterface)
        {
            preset = juce::ValueTree (Preset);
        }

        handler.processStateManagers (true, preset, MidiAutomation);
        handler.processStateManagers (true, preset, userPresetIds::MPEData);

        if (! preset.isValid())
            return {};

        preset.setProperty (Version, KOBU_PRODUCT_VERSION, nullptr);

        if (mc->areMacroControlsEnabled())
            if (auto* macros = mc->getMacroManager())
                macros->exportMacroControlsAsValueTree (preset);

        handler.processStateManagers (true, preset, AdditionalStates);

        // Named once the whole state is in the tree, so that the references of every state
        // count; the property still follows "Version", as nothing else writes the root's.
        if (const auto required = PresetFileHelpers::getRequiredExpansions (mc, preset); required.isNotEmpty())
            preset.setProperty (RequiredExpansions, required, nullptr);

        return preset;
    }

    /** The ".preset" files below (or directly in) a folder, filtered and sorted by path. */
    static juce::Array<juce::File> collectPresetFiles (MainController& mc, const juce::File& folder, bool recursive)
    {
        auto files = folder.isDirectory() ? folder.findChildFiles (juce::File::findFiles, recursive, "*.preset")
                                          : juce::Array<juce::File>();

        PresetFileHelpers::removeUnavailablePresetFiles (&mc, files);

        if (files.size() > 1)
        {
            std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
            {
                return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase()) < 0;
            });
        }

        return files;
    }

    static int indexOfPath (const juce::Array<juce::File>& files, const juce::File& f)
    {
        for (int i = 0; i < files.size(); ++i)
            if (files.getReference (i).getFullPathName().equalsIgnoreCase (f.getFullPathName()))
                return i;

        return -1;
    }
} // namespace userPresetHelpers

using UserPresetHandler = MainController::UserPresetHandler;

//==============================================================================
UserPresetHandler::ScopedInternalPresetLoadSetter::ScopedInternalPresetLoadSetter (MainController& mc)
    : handler (mc.getUserPresetHandler()),
      previousValue (handler.internalPresetLoad.exchange (true))
{
}

UserPresetHandler::ScopedInternalPresetLoadSetter::~ScopedInternalPresetLoadSetter()
{
    handler.internalPresetLoad.store (previousValue);
}

//==============================================================================
UserPresetHandler::UserPresetHandler (MainController& owner)
    : mc (owner)
{
}

UserPresetHandler::~UserPresetHandler()
{
    masterReference.clear();
    clearDispatchableReferences();

    juce::ReferenceCountedArray<CustomAutomationData> oldList;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (customAutomationLock);
        oldList.swapWith (customAutomationList);
    }

    oldList.clear();
    customDataModel.reset();
    defaultPresetManager.reset();
}

//==============================================================================
void UserPresetHandler::loadUserPresetFromValueTree (const juce::ValueTree& preset, const juce::File& oldFile,
                                                     const juce::File& newFile, bool useUndo)
{
    if (useUndo && useUndoForPresetLoad.load())
    {
        auto* um = mc.getControlUndoManager();
        um->beginNewTransaction();
        um->perform (new UndoableUserPresetLoad (mc, oldFile, newFile, preset, {}));
        return;
    }

    // The listeners see the file that is being loaded (it becomes the current file below).
    auto prepared = preset;
    prepareThroughListeners (prepared, newFile);

    {
        const juce::ScopedLock sl (fileLock);
        currentFile = newFile;
        pendingPreset = prepared;
    }

    mc.requestAllNotesOff();

    mc.getKillStateHandler().deferToThread (mc.getMainSynthChain(), [this] (Processor*)
    {
        return runPresetLoad();
    }, TargetThread::SampleLoadingThread);
}

bool UserPresetHandler::loadUserPresetFromFile (const juce::File& presetFile)
{
    return loadUserPresetFromFile (presetFile, getCurrentlyLoadedFile());
}

bool UserPresetHandler::loadUserPresetFromFile (const juce::File& presetFile, const juce::File& fileBeforeTheLoad)
{
    const auto tree = PresetFileHelpers::readPresetTree (presetFile);

    if (! tree.isValid())
        return false;

    loadUserPresetFromValueTree (tree, fileBeforeTheLoad, presetFile, true);
    return true;
}

SafeFunctionCall::Status UserPresetHandler::runPresetLoad()
{
    using namespace userPresetIds;

    const auto previousThread = loadingThread.exchange (juce::Thread::getCurrentThreadId());
    const juce::ScopeGuard restoreThread { [this, previousThread] { loadingThread.store (previousThread); } };

    timeOfLastLoad.store (juce::Time::getMillisecondCounter());

    // A preset that the user loads is the latest word on the values it holds, as a restored
    // state of the host's is: what the host set before and the script thread has not applied
    // yet, and the control callbacks that those sets left waiting, would undo it afterwards.
    // Every load of a preset comes here (the interface's buttons, Engine.loadUserPreset, the
    // preset browser, an undo); a host's state restore marks its own replacement.
    mc.replaceValuesOfEarlierHostSets();

    juce::ValueTree preset;

    {
        const juce::ScopedLock sl (fileLock);
        preset = pendingPreset;
    }

    mc.getSampleManager().setPreloadPending (true);

    auto* macros = mc.areMacroControlsEnabled() ? mc.getMacroManager() : nullptr;

    if (macros != nullptr)
        macros->loadMacrosFromValueTree (preset, false);

    ProcessorHelpers::ProcessorList scriptProcessors;

    {
        for (auto& p : ModuleTreeWalk::collect (mc.getMainSynthChain()))
            if (FrontInterface::of (p.get()) != nullptr)
                scriptProcessors.add (p);
    }

    try
    {
        for (auto& p : scriptProcessors)
        {
            auto* front = FrontInterface::of (p.get());

            if (front == nullptr || ! front->isFront())
                continue;

            processStateManagers (false, preset, Modules);

            if (isUsingCustomDataModel())
            {
                processStateManagers (false, preset, CustomJSON);
            }
            else
            {
                const auto id = p->getId();

                for (const auto& child : preset)
                {
                    if (child.getProperty (userPresetIds::Processor).toString() == id)
                    {
                        if (auto* holder = InterfaceContentHolder::of (p.get()))
                            holder->restoreInterfaceValues (child);

                        break;
                    }
                }
            }
        }
    }
    catch (const juce::String& error)
    {
        // A script that failed to restore its state ends the walk; the other states are
        // still restored.
        mc.getConsoleHandler().addConsoleMessage (error, MainController::CodeHandler::Error, nullptr);
    }

    processStateManagers (false, preset, MidiAutomation);
    processStateManagers (false, preset, userPresetIds::MPEData);

    if (macros != nullptr)
        macros->loadMacroValuesFromValueTree (preset);

    processStateManagers (false, preset, AdditionalStates);

    // What the interface shows is the preset's now, not a change of the user's.
    mc.setChanged (false);

    postPresetLoad();

    mc.getSampleManager().preloadEverything();
    return SafeFunctionCall::succeeded;
}

void UserPresetHandler::savePreset (juce::String presetName)
{
    const auto wasNamed = presetName.isNotEmpty();
    presetName = UserPresetHelpers::sanitisePresetName (presetName);

    // A name that was nothing but path characters names no file; it must not turn into a
    // save over the current file.
    if (wasNamed && presetName.isEmpty())
        return;

    juce::WeakReference<UserPresetHandler> weakThis (this);

    new DelayedFunctionCaller ([weakThis, presetName]()
    {
        auto* handler = weakThis.get();

        if (handler == nullptr)
            return;

        auto f = handler->getCurrentlyLoadedFile();

        if (presetName.isNotEmpty())
        {
            if (f == juce::File())
                f = FrontendHandler::getUserPresetDirectory().getChildFile (presetName + ".preset");
            else
                f = f.getSiblingFile (presetName + ".preset");
        }

        if (f != juce::File())
            UserPresetHelpers::saveUserPreset (handler->mc.getMainSynthChain(), f, true);
    }, 300);
}

void UserPresetHandler::stepPreset (bool next, bool stayInDirectory)
{
    using namespace userPresetHelpers;

    auto* expansions = mc.getExpansionHandler();
    const bool full = FullInstrumentExpansion::isFullExpansionType();

    auto folder = FrontendHandler::getUserPresetDirectory();

    if (full && expansions != nullptr)
        if (auto* e = expansions->getCurrentExpansion())
            folder = e->getSubDirectory (FileHandlerBase::UserPresets);

    auto list = collectPresetFiles (mc, folder, true);

    const auto expansionFolder = expansions != nullptr ? expansions->getExpansionFolder() : juce::File();
    const auto oldFile = getCurrentlyLoadedFile();
    const bool wasInExpansion = expansionFolder != juce::File() && oldFile.isAChildOf (expansionFolder);

    juce::File chosen;

    if (! oldFile.existsAsFile())
    {
        chosen = list.isEmpty() ? juce::File() : list.getFirst();
    }
    else
    {
        if (stayInDirectory)
        {
            list = collectPresetFiles (mc, oldFile.getParentDirectory(), false);
        }
        else if (! full && expansions != nullptr && expansions->isEnabled())
        {
            for (int i = 0; i < expansions->getNumExpansions(); ++i)
                if (auto* e = expansions->getExpansion (i))
                    list.addArray (collectPresetFiles (mc, e->getSubDirectory (FileHandlerBase::UserPresets), true));
        }

        const int n = list.size();

        if (n == 1)
            return;

        int i = indexOfPath (list, oldFile);

        if (n > 0)
        {
            if (next)
                i = (i + 1) % n;
            else
                i = i == 0 ? n - 1 : i - 1;
        }

        if (juce::isPositiveAndBelow (i, n))
            chosen = list[i];
    }

    // Current from here on, also when it loads nothing; an undo shows the file before the step.
    setCurrentlyLoadedFile (chosen);

    if (! full && expansions != nullptr)
    {
        const bool isInExpansion = expansionFolder != juce::File() && chosen.isAChildOf (expansionFolder);

        if (isInExpansion)
        {
            for (int i = 0; i < expansions->getNumExpansions(); ++i)
            {
                auto* e = expansions->getExpansion (i);

                if (e != nullptr && chosen.isAChildOf (e->getRootFolder()))
                {
                    expansions->setCurrentExpansion (e, juce::sendNotificationAsync);
                    break;
                }
            }
        }
        else if (wasInExpansion)
        {
            expansions->setCurrentExpansion (nullptr, juce::sendNotificationAsync);
        }
    }

    loadUserPresetFromFile (chosen, oldFile);
}

void UserPresetHandler::postPresetLoad()
{
    mc.getLockFreeDispatcher().callOnMessageThread (this, [] (Dispatchable* d)
    {
        auto* handler = static_cast<UserPresetHandler*> (d);
        const auto f = handler->getCurrentlyLoadedFile();

        const juce::ScopedLock sl (handler->listenerLock);

        for (int i = 0; i < handler->listeners.size(); ++i)
            if (auto* l = handler->listeners.getReference (i).get())
                l->userPresetLoaded (f);

        return Dispatchable::Status::done;
    });
}

void UserPresetHandler::sendRebuildMessage()
{
    mc.getLockFreeDispatcher().callOnMessageThread (this, [] (Dispatchable* d)
    {
        auto* handler = static_cast<UserPresetHandler*> (d);
        const juce::ScopedLock sl (handler->listenerLock);

        for (int i = 0; i < handler->listeners.size(); ++i)
            if (auto* l = handler->listeners.getReference (i).get())
                l->userPresetListChanged();

        return Dispatchable::Status::done;
    });
}

void UserPresetHandler::processStateManagers (bool shouldSave, juce::ValueTree& preset, const juce::Identifier& stateId)
{
    for (int i = stateManagers.size(); --i >= 0;)
        if (stateManagers.getReference (i).get() == nullptr)
            stateManagers.remove (i);

    const auto& builtIn = userPresetHelpers::getBuiltInStateIds();
    const bool additional = stateId == userPresetIds::AdditionalStates;

    // A copy: a manager may register others while it restores.
    const auto managers = stateManagers;

    for (auto& weak : managers)
    {
        auto* manager = weak.get();

        if (manager == nullptr)
            continue;

        const auto managerId = manager->getUserPresetStateId();
        const bool taken = additional ? ! builtIn.contains (managerId) : managerId == stateId;

        if (! taken)
            continue;

        if (shouldSave)
        {
            auto child = manager->exportAsValueTree();

            if (child.isValid() && preset.isValid())
                preset.addChild (child, -1, nullptr);
        }
        else
        {
            const auto child = preset.getChildWithName (managerId);

            if (child.isValid())
                manager->restoreFromValueTree (child);
            else
                manager->resetUserPresetState();
        }
    }
}

//==============================================================================
void UserPresetHandler::addStateManager (UserPresetStateManager* manager)
{
    if (manager == nullptr)
        return;

    for (auto& existing : stateManagers)
        if (existing.get() == manager)
            return;

    stateManagers.add (manager);
}

void UserPresetHandler::removeStateManager (UserPresetStateManager* manager)
{
    for (int i = stateManagers.size(); --i >= 0;)
    {
        auto* existing = stateManagers.getReference (i).get();

        if (existing == manager || existing == nullptr)
            stateManagers.remove (i);
    }
}

void UserPresetHandler::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.add (l);
}

void UserPresetHandler::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = listeners.size(); --i >= 0;)
    {
        auto* existing = listeners.getReference (i).get();

        if (l != nullptr ? existing == l : existing == nullptr)
            listeners.remove (i);
    }
}

void UserPresetHandler::prepareThroughListeners (juce::ValueTree& preset, const juce::File& fileToLoad)
{
    const auto copy = listeners;

    for (auto& weak : copy)
        if (auto* l = weak.get())
            preset = l->prepareForLoad (preset, fileToLoad);
}

juce::File UserPresetHandler::getCurrentlyLoadedFile() const
{
    const juce::ScopedLock sl (fileLock);
    return currentFile;
}

void UserPresetHandler::setCurrentlyLoadedFile (const juce::File& f)
{
    const juce::ScopedLock sl (fileLock);
    currentFile = f;
}

void UserPresetHandler::setCustomDataModel (std::unique_ptr<CustomStateManager> newModel)
{
    if (customDataModel != nullptr)
        removeStateManager (customDataModel.get());

    customDataModel = std::move (newModel);

    if (customDataModel != nullptr)
        addStateManager (customDataModel.get());
}

double UserPresetHandler::getSecondsSinceLastPresetLoad() const noexcept
{
    return (double) (juce::Time::getMillisecondCounter() - timeOfLastLoad.load()) * 0.001;
}

UserPresetHandler::DefaultPresetManager& UserPresetHandler::getDefaultPresetManager()
{
    if (defaultPresetManager == nullptr)
        defaultPresetManager = std::make_unique<DefaultPresetManager> (mc);

    return *defaultPresetManager;
}

//==============================================================================
void UserPresetHandler::setCustomAutomationData (juce::ReferenceCountedArray<CustomAutomationData> newList)
{
    {
        ReadWriteSpinLock::ScopedWriteLock sl (customAutomationLock);
        newList.swapWith (customAutomationList);
    }

    // The old list is released here, outside the lock.
    newList.clear();

    customAutomationChanged.sendMessage (juce::sendNotificationSync, true);
}

int UserPresetHandler::getNumCustomAutomationData() const
{
    ReadWriteSpinLock::ScopedReadLock sl (customAutomationLock);
    return customAutomationList.size();
}

UserPresetHandler::CustomAutomationPtr UserPresetHandler::getCustomAutomationData (int index) const
{
    ReadWriteSpinLock::ScopedReadLock sl (customAutomationLock);
    return customAutomationList[index];
}

UserPresetHandler::CustomAutomationPtr UserPresetHandler::getCustomAutomationData (const juce::String& id) const
{
    ReadWriteSpinLock::ScopedReadLock sl (customAutomationLock);

    for (auto* d : customAutomationList)
        if (d->id == id)
            return d;

    return nullptr;
}

int UserPresetHandler::getCustomAutomationIndex (const juce::String& id) const
{
    ReadWriteSpinLock::ScopedReadLock sl (customAutomationLock);

    for (int i = 0; i < customAutomationList.size(); ++i)
        if (customAutomationList.getUnchecked (i)->id == id)
            return i;

    return -1;
}

bool UserPresetHandler::setCustomAutomationValue (int index, float value, dispatch::DispatchType type)
{
    ReadWriteSpinLock::ScopedReadLock sl (customAutomationLock);

    if (! juce::isPositiveAndBelow (index, customAutomationList.size()))
        return false;

    customAutomationList.getUnchecked (index)->setValue (value, type);
    return true;
}

//==============================================================================
void UserPresetHandler::hostParameterGesture (bool started, int parameterIndex)
{
    for (auto& weak : listeners)
        if (auto* l = weak.get())
            l->hostParameterGesture (started, parameterIndex);
}

//==============================================================================
UserPresetHandler::DefaultPresetManager::DefaultPresetManager (MainController& mc)
    : ControlledObject (&mc)
{
}

bool UserPresetHandler::DefaultPresetManager::hasDefaultPresetName() const
{
    auto* projectHandler = const_cast<MainController*> (getMainController())->getSampleManager().getProjectHandler();
    return projectHandler != nullptr && projectHandler->getDefaultPresetText().isNotEmpty();
}

void UserPresetHandler::DefaultPresetManager::resetToDefault (const juce::ValueTree& tree)
{
    auto* mc = getMainController();

    if (! hasDefaultPresetName())
        return;

    interfaceProcessor = FrontInterface::findFirstInModuleTree (mc);

    if (tree.isValid())
        defaultPreset = tree;

    if (defaultPreset.isValid())
    {
        auto& handler = mc->getUserPresetHandler();
        handler.loadUserPresetFromValueTree (defaultPreset, handler.getCurrentlyLoadedFile(), getDefaultFile(), false);
    }
}

//==============================================================================
UserPresetHandler::UndoableUserPresetLoad::UndoableUserPresetLoad (MainController& mc, const juce::File& oldF,
                                                                   const juce::File& newF, const juce::ValueTree& newP,
                                                                   const juce::ValueTree& oldP)
    : ControlledObject (&mc),
      oldPreset (oldP),
      newPreset (newP),
      oldFile (oldF),
      newFile (newF)
{
    // The state before the load is what undo goes back to: the whole preset state, even
    // when there is no interface whose controls it would hold.
    if (! oldPreset.isValid())
        oldPreset = userPresetHelpers::createPresetTree (mc.getMainSynthChain(), false);
}

bool UserPresetHandler::UndoableUserPresetLoad::perform()
{
    getMainController()->getUserPresetHandler().loadUserPresetFromValueTree (newPreset, oldFile, newFile, false);
    return true;
}

bool UserPresetHandler::UndoableUserPresetLoad::undo()
{
    getMainController()->getUserPresetHandler().loadUserPresetFromValueTree (oldPreset, newFile, oldFile, false);
    return true;
}

juce::UndoableAction* UserPresetHandler::UndoableUserPresetLoad::createCoalescedAction (juce::UndoableAction* nextAction)
{
    if (auto* next = dynamic_cast<UndoableUserPresetLoad*> (nextAction))
        return new UndoableUserPresetLoad (*getMainController(), oldFile, next->newFile, next->newPreset, oldPreset);

    return nullptr;
}

//==============================================================================
UserPresetHandler::CustomStateManager::CustomStateManager (UserPresetHandler& h)
    : handler (h)
{
}

juce::Identifier UserPresetHandler::CustomStateManager::getUserPresetStateId() const
{
    return userPresetIds::CustomJSON;
}

juce::ValueTree UserPresetHandler::CustomStateManager::exportAsValueTree() const
{
    // The listeners are not told which preset is saved: they always get the same name.
    const juce::String name ("Unused");
    const auto copy = handler.listeners;

    for (auto& weak : copy)
    {
        if (auto* l = weak.get())
        {
            const auto data = l->createCustomData (name);

            // A list is an object too: it is stored as one child per element.
            if (data.isObject() || data.isArray())
                return scriptObjectToValueTree (data, userPresetIds::CustomJSON);
        }
    }

    // Without an answer the preset still holds the state, empty.
    return juce::ValueTree (userPresetIds::CustomJSON);
}

void UserPresetHandler::CustomStateManager::restoreFromValueTree (const juce::ValueTree& v)
{
    if (! v.isValid())
        return;

    juce::var data (new juce::DynamicObject());
    valueTreeToScriptObject (data, v);

    if (! (data.isObject() || data.isArray()))
        return;

    const auto copy = handler.listeners;

    for (auto& weak : copy)
        if (auto* l = weak.get())
            l->restoreCustomData (data);
}

//==============================================================================
juce::ValueTree UserPresetHelpers::createPresetTree (Processor* rootChain)
{
    return userPresetHelpers::createPresetTree (rootChain, true);
}

juce::Result UserPresetHelpers::saveUserPreset (Processor* rootChain, const juce::File& presetFile, bool notify)
{
    auto* mc = rootChain != nullptr ? rootChain->getMainController() : nullptr;

    if (mc == nullptr)
        return juce::Result::fail ("No module tree");

    if (presetFile.isDirectory())
    {
        tellSaveListeners (mc->getUserPresetHandler(), false);
        return juce::Result::fail ("The preset file is a folder: " + presetFile.getFullPathName());
    }

    if (! (presetFile.existsAsFile() && EngineLocks::isMessageThread()))
        return writeUserPreset (rootChain, presetFile, notify);

    // The message thread asks before it overwrites, without waiting: the file is written
    // once the user said OK (a handler may answer at once, while this call runs).
    struct Outcome
    {
        bool answered = false;
        juce::Result result = juce::Result::ok();
    };

    auto outcome = std::make_shared<Outcome>();
    juce::WeakReference<Processor> weakRoot (rootChain);

    PresetHandler::showYesNoWindowAsync ("Confirm overwrite",
                                         "Do you want to overwrite the preset (Press cancel to create a new user preset?",
                                         PresetHandler::Question,
                                         [outcome, weakRoot, presetFile, notify] (bool overwrite)
    {
        outcome->answered = true;
        auto* root = weakRoot.get();

        if (root == nullptr)
        {
            outcome->result = juce::Result::fail ("The module tree is gone");
            return;
        }

        if (! overwrite)
        {
            tellSaveListeners (root->getMainController()->getUserPresetHandler(), false);
            outcome->result = juce::Result::fail ("Overwrite declined");
            return;
        }

        outcome->result = writeUserPreset (root, presetFile, notify);
    });

    return outcome->result;
}

void UserPresetHelpers::tellSaveListeners (MainController::UserPresetHandler& handler, bool written)
{
    const auto f = handler.getCurrentlyLoadedFile();
    const auto copy = handler.listeners;

    for (auto& weak : copy)
        if (auto* l = weak.get())
            l->userPresetSaved (f, written);
}

juce::Result UserPresetHelpers::writeUserPreset (Processor* rootChain, const juce::File& presetFile, bool notify)
{
    // The new tree is complete before the old file is touched.
    return writeUserPreset (rootChain->getMainController()->getUserPresetHandler(), createPresetTree (rootChain), presetFile, notify);
}

juce::Result UserPresetHelpers::writeUserPreset (MainController::UserPresetHandler& handler, juce::ValueTree tree,
                                                 const juce::File& presetFile, bool notify)
{
    auto result = juce::Result::ok();
    const bool exists = presetFile.existsAsFile();

    if (! tree.isValid())
    {
        tellSaveListeners (handler, false);
        return juce::Result::fail ("There is no interface whose state a preset could store");
    }

    if (exists)
    {
        const auto notes = PresetFileHelpers::readNotesFromPresetFile (presetFile);
        const auto tags = PresetFileHelpers::readTagsFromPresetFile (presetFile);

        if (notes.isNotEmpty())
            tree.setProperty (userPresetIds::Notes, notes, nullptr);

        if (! tags.isEmpty())
            tree.setProperty (userPresetIds::Tags, tags.joinIntoString (";"), nullptr);
    }

    const bool written = PresetFileHelpers::writeFileSafely (presetFile, PresetFileHelpers::createPresetText (tree));

    if (! written)
        result = juce::Result::fail ("Can't write the preset file " + presetFile.getFullPathName());

    if (notify && written)
    {
        handler.setCurrentlyLoadedFile (presetFile);
        handler.sendRebuildMessage();
    }

    tellSaveListeners (handler, written);
    return result;
}

void UserPresetHelpers::extractUserPresets (const juce::ValueTree& tree, const juce::File& folder)
{
    using namespace userPresetIds;

    for (const auto& child : tree)
    {
        const auto name = child.getProperty (FileName).toString();

        // Names come from data: one that is not a plain file name would lead elsewhere.
        if (name.isEmpty() || name != juce::File::createLegalFileName (name) || name.contains ("..")
            || name == "." || name.containsAnyOf ("/\\"))
            continue;

        if ((bool) child.getProperty (isDirectory, false))
        {
            auto subFolder = folder.getChildFile (name);

            if (subFolder.isDirectory() || subFolder.createDirectory().wasOk())
                extractUserPresets (child, subFolder);

            continue;
        }

        auto target = folder.getChildFile (name + ".preset");
        const auto preset = child.getChild (0);

        if (preset.isValid())
            PresetFileHelpers::writeFileSafely (target, PresetFileHelpers::createPresetText (preset));
        else
            FileReplacement::writeText (target, {}, FileReplacement::productOptions());
    }
}

juce::ValueTree UserPresetHelpers::collectPresetFile (const juce::File& presetFile)
{
    using namespace userPresetIds;

    if (! presetFile.hasFileExtension (".preset") || presetFile.getFileName().startsWithChar ('.'))
        return {};

    const auto preset = readPresetFile (presetFile);

    if (! preset.isValid())
        return {};

    juce::ValueTree node (PresetFile);
    node.setProperty (FileName, presetFile.getFileNameWithoutExtension(), nullptr);
    node.setProperty (isDirectory, false, nullptr);
    node.addChild (preset, -1, nullptr);
    return node;
}

juce::ValueTree UserPresetHelpers::readPresetFile (const juce::File& presetFile)
{
    return PresetFileHelpers::readPresetTree (presetFile);
}

juce::String UserPresetHelpers::sanitisePresetName (const juce::String& name)
{
    auto result = name.replace ("..", "").replaceCharacters ("/\\", "__");
    result = juce::File::createLegalFileName (result).trim();

    while (result.startsWithChar ('.'))
        result = result.substring (1);

    return result;
}

} // namespace kobu
