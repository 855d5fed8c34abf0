#pragma once

#include "core/presets/HostParameterList.h"
#include "core/presets/UserPresetStateManager.h"
#include "frontend/controller/MainController.h"

#include <atomic>
#include <memory>

namespace kobu
{

/** The main controller's service for user presets: ".preset" files in the user preset folder
    that hold the user-facing state of the instrument.

    A preset is one value tree of type "Preset", stored as XML:

    @code
    <Preset Version="1.0.0" RequiredExpansions="..." Tags="..." Notes="...">
      <Content Processor="Interface"> ... </Content>   (or the "CustomJSON" state)
      <Modules> ... </Modules>                          (module states)
      <MidiAutomation> ... </MidiAutomation>
      <MPEData Enabled="0"/>
      <macro_controls> ... </macro_controls>            (when macros are enabled)
      ...                                               (further state managers)
    </Preset>
    @endcode

    The handler builds such a tree from the current state and writes it
    (UserPresetHelpers::saveUserPreset()), and restores a tree with the voices stopped on the
    sample-loading thread (loadUserPresetFromValueTree()); a load may go through the control
    undo manager. It tells its listeners on the message thread what happened, forwards host
    parameter gestures to them and owns the list of custom automation slots.

    Each part of a preset is written and read by a state manager (UserPresetStateManager):
    the MIDI controller automation ("MidiAutomation"), the MPE data ("MPEData"), the module
    states ("Modules"), the custom data model ("CustomJSON") and any others registered later.
*/
class MainController::UserPresetHandler : public Dispatchable
{
public:
    class CustomAutomationData;
    class DefaultPresetManager;
    class UndoableUserPresetLoad;
    class CustomStateManager;
    class TagCache;

    using CustomAutomationPtr = juce::ReferenceCountedObjectPtr<CustomAutomationData>;

    //==============================================================================
    /** Learns about loads, saves and host gestures (preset browser, script preset handler).
        Held by weak reference.
    */
    class Listener
    {
    public:
        virtual ~Listener()                                     { masterReference.clear(); }

        /** A preset load has finished (message thread). */
        virtual void userPresetLoaded (const juce::File& presetFile) = 0;

        /** A save was attempted; wasWritten tells whether the file was written. The browser
            refreshes its list in either case.
        */
        virtual void userPresetSaved (const juce::File& presetFile, bool wasWritten)   { juce::ignoreUnused (presetFile, wasWritten); }

        /** The preset files changed on disk (message thread). */
        virtual void userPresetListChanged() = 0;

        /** Lets the listener change a preset before it is loaded. */
        virtual juce::ValueTree prepareForLoad (const juce::ValueTree& preset, const juce::File& presetFile)
        {
            juce::ignoreUnused (presetFile);
            return preset;
        }

        /** The custom data model restores its data (the listener applies it). */
        virtual void restoreCustomData (const juce::var& data)  { juce::ignoreUnused (data); }

        /** The custom data model asks for the data to store under the name. */
        virtual juce::var createCustomData (const juce::String& name) { juce::ignoreUnused (name); return {}; }

        /** The host started (true) or ended (false) a gesture on a parameter. */
        virtual void hostParameterGesture (bool started, int parameterIndex) { juce::ignoreUnused (started, parameterIndex); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Sets the handler's internal-load flag for its lifetime (the front end restores the host
        state inside one) and puts the previous value back.
    */
    struct ScopedInternalPresetLoadSetter
    {
        explicit ScopedInternalPresetLoadSetter (MainController& mc);
        ~ScopedInternalPresetLoadSetter();

        UserPresetHandler& handler;
        const bool previousValue;

        JUCE_DECLARE_NON_COPYABLE (ScopedInternalPresetLoadSetter)
    };

    //==============================================================================
    explicit UserPresetHandler (MainController& mc);
    ~UserPresetHandler() override;

    MainController& getMainController() const noexcept          { return mc; }

    //==============================================================================
    // Loading

    /** Loads a preset tree. With useUndo and the handler's undo switch on, the load becomes an
        undoable action of the control undo manager (which performs it). Otherwise the current
        file becomes newFile, the listeners may change the tree, all notes are ended, and the
        restore is handed to the kill-state handler, which runs it on the sample-loading thread
        with the voices stopped (or at once while no audio runs). Returns before the load ran.
    */
    void loadUserPresetFromValueTree (const juce::ValueTree& preset, const juce::File& oldFile,
                                      const juce::File& newFile, bool useUndo);

    /** Parses the file and loads its tree (through the undo manager when that is switched
        on). A file that is not a complete XML document loads nothing and leaves the current
        file alone; returns false then.
    */
    bool loadUserPresetFromFile (const juce::File& presetFile);

    /** Saves the current state 300 ms from now on the message thread: over the current file
        when the name is empty, else as name + ".preset" beside it. A name is a file name:
        folder separators and ".." are taken out of it.
    */
    void savePreset (juce::String presetName);

    /** Loads the next or previous preset file relative to the current file, wrapping around
        (see the implementation for the list it steps through).
    */
    void stepPreset (bool next, bool stayInDirectory);

    /** Tells the listeners on the message thread that a load has finished. */
    void postPresetLoad();

    /** Tells the listeners on the message thread that the preset list changed. */
    void sendRebuildMessage();

    /** Saves into or restores from the preset the state managers of the id. "AdditionalStates"
        stands for every manager that is none of the built-in ones ("MidiAutomation",
        "MPEData", "CustomJSON", "Modules"). A manager whose child is missing in a restored
        preset is reset.
    */
    void processStateManagers (bool shouldSave, juce::ValueTree& preset, const juce::Identifier& stateId);

    //==============================================================================
    // State managers and listeners

    /** Registers a state manager unless it is registered already. */
    void addStateManager (UserPresetStateManager* manager);
    void removeStateManager (UserPresetStateManager* manager);
    int getNumStateManagers() const noexcept                     { return stateManagers.size(); }

    /** Adds a listener (a second registration adds a second entry). */
    void addListener (Listener* l);

    /** Removes every entry of the listener; with null, the entries whose listener is gone. */
    void removeListener (Listener* l);

    /** Lets every live listener change the preset before it is loaded from the file. */
    void prepareThroughListeners (juce::ValueTree& preset, const juce::File& fileToLoad);

    //==============================================================================
    // State

    /** The preset file last loaded, saved or stepped to. */
    juce::File getCurrentlyLoadedFile() const;
    void setCurrentlyLoadedFile (const juce::File& f);

    void setUseUndoForPresetLoad (bool shouldUseUndo) noexcept   { useUndoForPresetLoad.store (shouldUseUndo); }
    bool isUsingUndoForPresetLoad() const noexcept               { return useUndoForPresetLoad.load(); }

    /** Installs the custom data model (or removes it with null) and registers it as a state
        manager.
    */
    void setCustomDataModel (std::unique_ptr<CustomStateManager> newModel);
    CustomStateManager* getCustomDataModel() const noexcept      { return customDataModel.get(); }
    bool isUsingCustomDataModel() const noexcept                 { return customDataModel != nullptr; }

    /** Whether the custom data also survives a compile of the interface script and travels
        with the interface processor's stored state (set by the script with the model).
    */
    void setPersistentCustomData (bool shouldPersist) noexcept   { persistentCustomData.store (shouldPersist); }
    bool isPersistentCustomData() const noexcept                 { return persistentCustomData.load(); }

    /** True while the front end restores the host state. */
    bool isInternalPresetLoad() const noexcept                   { return internalPresetLoad.load(); }

    /** True on the thread that runs a preset load right now. */
    bool isCurrentlyLoadingThread() const noexcept               { return loadingThread.load() == juce::Thread::getCurrentThreadId(); }

    /** Seconds since the last load started (or since the handler was made). */
    double getSecondsSinceLastPresetLoad() const noexcept;

    /** The tags of the preset files, shared by every handler of the process (TagCache.h). */
    TagCache& getTagCache() noexcept                             { return *tagCache; }

    /** The default preset manager, made on first use. */
    DefaultPresetManager& getDefaultPresetManager();

    juce::StringArray parameterGroupNames;

    /** The script side sends true when it replaced the custom automation list. */
    LambdaBroadcaster<bool> customAutomationChanged;

    //==============================================================================
    // Custom automation slots

    /** Replaces the whole list and tells customAutomationChanged. The old list is released
        after the swap, outside the lock that the audio thread's readers take.
    */
    void setCustomAutomationData (juce::ReferenceCountedArray<CustomAutomationData> newList);

    int getNumCustomAutomationData() const;
    CustomAutomationPtr getCustomAutomationData (int index) const;
    CustomAutomationPtr getCustomAutomationData (const juce::String& id) const;

    /** The index of the slot with the id, -1 when there is none. */
    int getCustomAutomationIndex (const juce::String& id) const;

    /** Sets the value of the slot at the index with the dispatch type (see
        CustomAutomationData::setValue()). False when there is no such slot. Any thread,
        the audio thread included: the list is read under the read side of a spin lock that
        is only written for the swap of a whole list, and no reference is taken or dropped.
    */
    bool setCustomAutomationValue (int index, float value, dispatch::DispatchType type);

    //==============================================================================
    // Host parameter gestures

    /** The host started (true) or ended (false) a gesture on a parameter: tells every listener
        that still exists, in list order. The plug-in's processor forwards its host gestures
        here; parameter and processor changes are not passed on.
    */
    void hostParameterGesture (bool started, int parameterIndex);

    /** The plug-in's host parameters (held weakly; none outside a plug-in). */
    void setHostParameterList (HostParameterList* list)         { hostParameters = list; }
    HostParameterList* getHostParameterList() const noexcept    { return hostParameters.get(); }

private:
    friend struct ScopedInternalPresetLoadSetter;
    friend struct UserPresetHelpers;

    /** The restore (sample-loading thread, voices stopped). */
    SafeFunctionCall::Status runPresetLoad();

    /** loadUserPresetFromFile() with the file that an undo of the load shows again. */
    bool loadUserPresetFromFile (const juce::File& presetFile, const juce::File& fileBeforeTheLoad);

    MainController& mc;

    juce::Array<juce::WeakReference<UserPresetStateManager>> stateManagers;
    std::unique_ptr<DefaultPresetManager> defaultPresetManager;

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    mutable juce::CriticalSection fileLock;
    juce::File currentFile;
    juce::ValueTree pendingPreset;

    std::atomic<bool> useUndoForPresetLoad { false };
    std::unique_ptr<CustomStateManager> customDataModel;
    std::atomic<bool> persistentCustomData { false };
    std::atomic<bool> internalPresetLoad { false };
    std::atomic<juce::Thread::ThreadID> loadingThread { nullptr };

    mutable ReadWriteSpinLock customAutomationLock;
    juce::WeakReference<HostParameterList> hostParameters;
    juce::ReferenceCountedArray<CustomAutomationData> customAutomationList;

    std::atomic<juce::uint32> timeOfLastLoad { juce::Time::getMillisecondCounter() };

    juce::SharedResourcePointer<TagCache> tagCache;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserPresetHandler)
    JUCE_DECLARE_NON_COPYABLE (UserPresetHandler)
};

//==============================================================================
/** Loads the product's default preset: the "DefaultPreset" tree of the embedded data, stored
    at start-up and loaded again whenever the module tree was rebuilt. Nothing happens while
    the product has no default user preset name.
*/
class MainController::UserPresetHandler::DefaultPresetManager : public ControlledObject
{
public:
    explicit DefaultPresetManager (MainController& mc);

    /** Stores a valid tree as the default preset and loads the stored default preset (if
        any), with getDefaultFile() as its file: no preset file is current after that load.
    */
    void resetToDefault (const juce::ValueTree& tree);

    const juce::ValueTree& getDefaultPreset() const noexcept     { return defaultPreset; }

    /** The file that a load of the default preset makes current: none. The default preset
        lives in the plug-in's embedded data, not in the user preset folder; a file named after
        the product's default preset name would not exist, and a save over the current preset
        after the default load would write a new preset of that name into the user's folder.
    */
    juce::File getDefaultFile() const                            { return defaultFile; }

    /** True when the product names a default user preset. */
    bool hasDefaultPresetName() const;
    Processor* getInterfaceProcessor() const                     { return interfaceProcessor.get(); }

private:
    const juce::File defaultFile;
    juce::WeakReference<Processor> interfaceProcessor;
    juce::ValueTree defaultPreset;

    JUCE_DECLARE_NON_COPYABLE (DefaultPresetManager)
};

//==============================================================================
/** A preset load that the control undo manager can undo: undo loads the state from before
    the load and makes the old file current again.
*/
class MainController::UserPresetHandler::UndoableUserPresetLoad : public ControlledObject,
                                                                  public juce::UndoableAction
{
public:
    /** Without a valid old preset, the current state is captured as the one to go back to. */
    UndoableUserPresetLoad (MainController& mc, const juce::File& oldFile, const juce::File& newFile,
                            const juce::ValueTree& newPreset, const juce::ValueTree& oldPreset);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override                                { return 10; }

    /** Two loads in a row become one from the first old state to the second new one. */
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override;

    juce::ValueTree oldPreset, newPreset;
    juce::File oldFile, newFile;

    JUCE_DECLARE_NON_COPYABLE (UndoableUserPresetLoad)
};

//==============================================================================
/** The custom data model ("CustomJSON"): instead of the interface's control values, the
    listeners provide one JSON object that is stored in the preset and handed back to them
    when it is loaded.
*/
class MainController::UserPresetHandler::CustomStateManager : public UserPresetStateManager
{
public:
    explicit CustomStateManager (UserPresetHandler& handler);

    juce::Identifier getUserPresetStateId() const override;

    /** Asks the listeners for their data, always with the name "Unused" (the first object
        wins) and stores it as the "CustomJSON" tree; an empty tree of that type when no
        listener gave an object.
    */
    juce::ValueTree exportAsValueTree() const override;

    /** Hands the stored data to every listener, when it reads back as an object or array. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void resetUserPresetState() override                          {}

private:
    UserPresetHandler& handler;

    JUCE_DECLARE_NON_COPYABLE (CustomStateManager)
};

//==============================================================================
/** Building, writing and collecting preset files. */
struct UserPresetHelpers
{
    /** The preset tree of the current state (see MainController::UserPresetHandler); invalid
        when the module tree has no interface script processor.
    */
    static juce::ValueTree createPresetTree (Processor* rootChain);

    /** Writes the current state into the file.

        Asks before it overwrites an existing file on the message thread ("Confirm
        overwrite"; a no leaves the file alone). The question does not wait: the file is
        written when the user answers OK. When the answer comes while this call runs (a
        handler that answers at once, or none), the result is the save's; when the user
        answers later, the result is ok and only says that the question is shown: the
        listeners hear the outcome.

        The new tree is built before the old file is touched, and it is written through a
        temporary file that replaces the old one only once it is complete, so a save that
        fails (no interface to save, a folder that cannot be written) leaves any existing file
        byte for byte as it was and reports the failure. The old file's "Tags" and "Notes" are
        carried over. With notify and success, the file becomes the current file and the
        preset list is rebuilt; the listeners are told in every case, with the outcome.
    */
    static juce::Result saveUserPreset (Processor* rootChain, const juce::File& presetFile, bool notify = true);

    /** Writes the preset file without asking (the second half of saveUserPreset()). */
    static juce::Result writeUserPreset (Processor* rootChain, const juce::File& presetFile, bool notify);

    /** Writes a preset tree that createPresetTree() gave earlier, as writeUserPreset() writes
        the current state: the state as it was when the user asked for the save, written once
        the user confirmed that it replaces the file. An invalid tree writes nothing.
    */
    static juce::Result writeUserPreset (MainController::UserPresetHandler& handler, juce::ValueTree tree,
                                         const juce::File& presetFile, bool notify);

    /** Tells the handler's listeners that a save wrote the file or did not. */
    static void tellSaveListeners (MainController::UserPresetHandler& handler, bool written);

    /** Writes the folders and preset files of an embedded preset tree into the folder. Names
        that would lead outside the folder are skipped.
    */
    static void extractUserPresets (const juce::ValueTree& tree, const juce::File& folder);

    /** The file as an embedded-preset node ("PresetFile" with "FileName", "isDirectory" and the
        preset as its child); invalid for a file that is no readable ".preset" file.
    */
    static juce::ValueTree collectPresetFile (const juce::File& presetFile);

    /** Reads a preset file: the tree of a complete XML document, else an invalid tree. */
    static juce::ValueTree readPresetFile (const juce::File& presetFile);

    /** A preset name as a file name: separators, ".." and characters that are not allowed in
        file names are taken out. Empty when nothing usable is left.
    */
    static juce::String sanitisePresetName (const juce::String& name);
};

} // namespace kobu
