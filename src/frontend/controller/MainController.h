#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "frontend/controller/AutomationSwitches.h"
#include "frontend/controller/AudioCallbackMidi.h"
#include "frontend/controller/AudioCallbackState.h"
#include "frontend/controller/BlockRasterAdapter.h"
#include "frontend/controller/BufferPreview.h"
#include "frontend/controller/CodeHandler.h"
#include "frontend/controller/ControlledObjectRegistry.h"
#include "frontend/controller/CurrentControllerRegistry.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/EditorRootLink.h"
#include "frontend/controller/FontRegistry.h"
#include "frontend/controller/GlobalAsyncModuleHandler.h"
#include "frontend/controller/HostConnection.h"
#include "frontend/controller/InstanceObjects.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/LockFreeDispatcher.h"
#include "frontend/controller/MasterClock.h"
#include "frontend/controller/PluginBypassHandler.h"
#include "frontend/controller/ProcessingSpecs.h"
#include "frontend/controller/ProcessingSwitches.h"
#include "frontend/controller/ProcessorChangeHandler.h"
#include "frontend/util/AutoSaver.h"
#include "frontend/controller/RLottieManager.h"
#include "frontend/controller/SampleManager.h"
#include "frontend/controller/SharedScriptServices.h"
#include "frontend/controller/SoundGeneratorServices.h"
#include "frontend/controller/SuspendHelpers.h"
#include "frontend/controller/TempoListenerRegistry.h"
#include "frontend/controller/GlobalScriptCompileBroadcaster.h"
#include "update/Dispatchable.h"
#include "update/LambdaBroadcaster.h"
#include "update/PooledUIUpdater.h"
#include "update/dispatch/Dispatch.h"
#include "update/threading/EngineLocks.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{
    class AudioProcessor;
    class LookAndFeel;

    namespace dsp
    {
        template <typename SampleType> class Oversampling;
    }
}

namespace kobu
{

class Processor;
class ModulatorSynth;
class FrontendHandler;
class ExpansionHandler;
class MidiControllerAutomationHandler;
class ModuleStateManager;
class MacroControlBroadcaster;
class JavascriptThreadPool;

/** The owner of every engine service of one plug-in instance; every module holds a plain
    pointer to it.

    It owns the engine's locks and thread registry with the kill-state handler, the worker
    threads (the sample manager's "Sample Loading Thread" and the "Javascript Thread"), the
    pooled UI updater with the dispatch root, the lock-free dispatcher, the asynchronous
    module handler, the root of the module tree, the preparation with oversampling, the block
    raster adapter and the per-block audio callback (processAudioBlock()), the console, the
    debug logger, the registered controlled objects, and the user presets, automation and
    module states. Its bases hold the script compile broadcaster, the fonts, what the sound
    generators read, the automation switches, the objects that scripts share, the buffer
    preview, the tempo listeners, the processing specs, the audio callback's state and MIDI,
    and the processing switches, what it asks of a hosting plug-in processor and the objects
    of the instance that it keeps for their users.

    The controller is built and destroyed on the message thread. The front-end processor
    derives from it and supplies the root of the module tree.
*/
class MainController : public GlobalScriptCompileBroadcaster,
                       public FontRegistry,
                       public SoundGeneratorServices,
                       public AutomationSwitches,
                       public SharedScriptServices,
                       public BufferPreview,
                       public TempoListenerRegistry,
                       public ProcessingSpecs,
                       public AudioCallbackState,
                       public AudioCallbackMidi,
                       public ProcessingSwitches,
                       public ControlledObjectRegistry,
                       public HostConnection,
                       public InstanceObjects,
                       public CurrentControllerRegistry,
                       private juce::Timer
{
public:
    MainController();
    ~MainController() override;

    //==============================================================================
    // The services are classes of their own; the controller owns one of each.

    using LockFreeDispatcher = kobu::LockFreeDispatcher;
    using GlobalAsyncModuleHandler = kobu::GlobalAsyncModuleHandler;
    using CodeHandler = kobu::CodeHandler;
    using SampleManager = kobu::SampleManager;
    using FontEntry = kobu::FontEntry;
    using ProcessorChangeHandler = kobu::ProcessorChangeHandler;
    using PluginBypassHandler = kobu::PluginBypassHandler;
    using KillStateHandler = kobu::KillStateHandler;
    using BlockRasterAdapter = kobu::BlockRasterAdapter;

    //==============================================================================
    EngineLocks& getEngineLocks() noexcept                          { return engineLocks; }

    /** The lock that the audio callback holds while it renders a block. While the debug
        logger records, the message thread's stack is kept each time it asks for the lock
        here, for the log of an audio block that then found the lock taken.
    */
    RecursivePriorityMutex& getAudioLock() noexcept
    {
        if (debugLogger.isLogging())
            debugLogger.recordAudioLockStackTrace();

        return engineLocks.getAudioLock();
    }

    /** The pooled timer that refreshes the interface (started at 30 ms). */
    PooledUIUpdater* getGlobalUIUpdater() noexcept                  { return &globalUIUpdater; }

    dispatch::RootObject& getRootDispatcher() noexcept              { return rootDispatcher; }
    dispatch::library::ProcessorHandler& getProcessorDispatchHandler() noexcept { return processorHandler; }

    LockFreeDispatcher& getLockFreeDispatcher() noexcept            { return lockFreeDispatcher; }
    GlobalAsyncModuleHandler& getGlobalAsyncModuleHandler() noexcept { return asyncModuleHandler; }
    CodeHandler& getConsoleHandler() noexcept                       { return console; }
    SampleManager& getSampleManager() noexcept                      { return *sampleManager; }
    DebugLogger& getDebugLogger() noexcept                          { return debugLogger; }

    /** The manager of the expansions; null only while the controller is being built. */
    ExpansionHandler* getExpansionHandler() noexcept                { return expansionHandler.get(); }
    const DebugLogger& getDebugLogger() const noexcept              { return debugLogger; }

    /** The scripting thread and its task queue. */
    JavascriptThreadPool& getJavascriptThreadPool() noexcept        { return *javascriptThreadPool; }

    /** The scripting thread pool; null only while the controller is built or destroyed. */
    JavascriptThreadPool* getJavascriptThreadPoolIfExists() noexcept { return javascriptThreadPool.get(); }

    //==============================================================================
    /** The root of the module tree, where walks over the tree start; null while there is none. */
    Processor* getMainSynthChain() noexcept                         { return mainSynthChain.load(); }
    const Processor* getMainSynthChain() const noexcept             { return mainSynthChain.load(); }

    /** The root as the sound generator that the audio callback renders; null while there is
        none (or when the root is not a sound generator).
    */
    ModulatorSynth* getMainSynth() noexcept                         { return mainSynth.load(); }
    const ModulatorSynth* getMainSynth() const noexcept             { return mainSynth.load(); }

    /** Installs the root of the module tree (null to forget it). The caller keeps ownership. */
    void setMainSynthChain (Processor* root) noexcept;

    //==============================================================================
    // Resets of the module tree, tree-change messages, the host's bypass, the end of all notes

    /** Tells panels on the message thread that the module tree was rebuilt or cleared. */
    ProcessorChangeHandler& getProcessorChangeHandler() noexcept    { return processorChangeHandler; }

    /** Notices that the host stopped calling the audio callback, and that it resumed. */
    PluginBypassHandler& getPluginBypassHandler() noexcept          { return pluginBypassHandler; }

    /** The periodic saver of module states; the plug-in never starts it. */
    AutoSaver& getAutoSaver() noexcept                              { return autoSaver; }

    /** Brings every sound generator of the tree back to a clean state after the tree changed
        (the master effects return to their own bypass state with no tail pending, and each
        generator's soft bypass follows its bypass state), then asks the next block to end
        every note. With deferToLoadingThread the work runs with the voices killed on the
        sample-loading thread (at once while no audio runs); without it, at once, for a caller
        that has killed the voices itself.
    */
    void allNotesOff (bool deferToLoadingThread = true);

    /** Empties the module tree before a new one is loaded (and when the instance goes):
        disconnects what the modules connected, tells panels that the tree was cleared and
        hands resetMainController() to the kill-state handler (at once while the instance is
        being destroyed). The notification type is not used: a clear never sends the
        preset-load message.
    */
    void clearPreset (juce::NotificationType notification);

    /** The reset: removes every module below the root chain, returns the root chain, the
        clock and the undo history to their initial state, prepares the engine again with the
        host's rate and block size, and announces the rebuilt tree. Runs with the voices
        killed; returns succeeded.
    */
    SafeFunctionCall::Status resetMainController (juce::NotificationType notification);

    /** Announces a loaded module tree to the preset-load listeners. Products without the
        full-instrument expansion type send nothing; with it the message is delivered at once
        for sendNotificationSync, otherwise through the lock-free dispatcher.
    */
    void sendKobuPresetLoadMessage (juce::NotificationType notification);

    /** The delivery of the preset-load message: the loading status, the root chain's rebuild
        message (unless one is on its way) and the preset-load listeners. Message thread.
    */
    Dispatchable::Status deliverPresetLoadMessage();

    /** Appends the modules of the subtree that render differently offline (NonRealtimeProcessor),
        depth first, every module before its children.
    */
    static void collectNonRealtimeProcessors (juce::Array<juce::WeakReference<Processor>>& list, Processor* root);

    //==============================================================================
    // The kill state, deferred work and the undo manager of control changes. The request that
    // ends every voice and the suspension of processing while a chain changes come with the
    // ProcessingSwitches base, the tempo and beat listeners with the TempoListenerRegistry base.

    KillStateHandler& getKillStateHandler() noexcept                { return killStateHandler; }
    const KillStateHandler& getKillStateHandler() const noexcept    { return killStateHandler; }

    /** The undo manager of control changes (complex data gets it); changes within one 500 ms
        tick of the controller's timer form one undo step.
    */
    juce::UndoManager* getControlUndoManager() noexcept             { return &controlUndoManager; }

    //==============================================================================
    // Preparation and oversampling; the values they work out come with the ProcessingSpecs base.

    /** Prepares the engine for the host's sample rate and largest block size: works out the
        processing rate and block size (with the oversampling factor), sizes the processing
        buffer, prepares the module tree and marks it live. A rate or block size of 0 or below
        changes nothing. Any thread; it takes its own locks.

        The engine renders multiples of 8 samples, so the block size the tree sees is the
        smaller of the host's size and the maximum block size, rounded up to a multiple of 8.
    */
    void prepareToPlay (double sampleRate, int blockSize);

    /** Works out the oversampling factor for the minimum sample rate and, when the factor or
        the oversampler's channel count must change, hands the rebuild to the kill-state
        handler. Returns whether a rebuild was handed off. Until a host rate is known the
        factor stays 1.
    */
    bool refreshOversampling();

    /** The rate the tree should at least run at (1 ... 384000); returns refreshOversampling(). */
    bool setMinimumSampleRate (double newMinimumRate);

    /** The largest block the module tree renders: rounded down to a multiple of 8 and clamped
        to 16 ... 512; a change prepares the engine again when it has been prepared.
    */
    void setMaximumBlockSize (int newBlockSize);

    //==============================================================================
    // The audio callback; the values it keeps for its callers come with the AudioCallbackState
    // base, the MIDI it works with with the AudioCallbackMidi base.

    /** Adapts host blocks to the engine's 8-sample raster and renders them. */
    BlockRasterAdapter& getBlockRasterAdapter() noexcept            { return blockRasterAdapter; }

    /** Renders one block that is not longer than the prepared block size: turns the MIDI into
        the block's events, follows the host's tempo and transport, renders the module tree and
        writes it over the buffer. Leaves the block's MIDI output in the MIDI buffer. Audio
        thread; never allocates or waits.

        It only tries the audio lock, and holds it for the whole block (the kill-state step
        included); while another thread holds it, the block is silent. The MIDI output is
        written into the caller's list, which must have BlockRasterAdapter::midiRoomBytes of
        room (MidiBuffer::ensureSize); output beyond that is dropped. The block raster adapter
        sees to that for the host's lists.
    */
    void processAudioBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) KOBU_NONBLOCKING;

    MasterClock& getMasterClock() noexcept                          { return masterClock; }

    /** True on the thread that is inside the audio callback. */
    bool isInsideAudioRendering() const noexcept;

    /** Inside the audio callback (on its thread): runs the master clock's block step at once for
        the block being rendered and sends the transport callbacks with the clock's own tempo,
        play state and position and a 4/4 signature, so that a start or stop that a script
        asked for during the block takes effect within it. False, with nothing done, on any
        other thread.
    */
    bool stepMasterClockInCallback() noexcept KOBU_NONBLOCKING;

    //==============================================================================
    // Services of the sound generators: the state in which voices take notes, the offline
    // switch and the master buffer. The clock, the host's tempo and transport and the settings
    // that voices read come with the SoundGeneratorServices base.

    /** True while voices take note events; otherwise sound generators only handle
        "AllNotesOff" (voices are being killed, or processing is suspended).
    */
    bool voicesTakeNoteEvents() const noexcept;

    /** True while the engine renders faster than real time (the host's offline switch). */
    bool isNonRealtime() const noexcept                             { return sampleManager != nullptr && sampleManager->isNonRealtime(); }

    /** Switches offline rendering on or off and tells the modules at once (the host's switch). */
    void setNonRealtime (bool shouldBeNonRealtime);

    /** The buffer that the root chain renders every block into (the processing buffer). Its
        sample count is the master buffer size: -1 (and no samples) until the controller is
        prepared.
    */
    juce::AudioBuffer<float>& getMasterBuffer() noexcept            { return processingBuffer; }
    int getMasterBufferSize() const noexcept                        { return processingBlockSize.load(); }

    /** Sizes the master buffer (the preparation's side, and the root chain's when its channel
        count changes; both under the audio lock); keeps the storage where it can.
    */
    void setMasterBufferSize (int numChannels, int numSamples);

    //==============================================================================
    /** The manager of Lottie animations, created on the first call. */
    juce::WeakReference<RLottieManager> getRLottieManager();

    /** The root component of the open editor, as the editor sets it (message thread). */
    EditorRootLink& getEditorRootLink() noexcept                    { return editorRootLink; }

    //==============================================================================
    // User presets, automation and module states (their classes live in core/presets/), and
    // the load of a stored module tree.

    class UserPresetHandler;

    UserPresetHandler& getUserPresetHandler() noexcept;
    MidiControllerAutomationHandler& getMidiControllerAutomationHandler() noexcept;
    ModuleStateManager& getModuleStateManager() noexcept;
    dispatch::library::CustomAutomationSourceManager& getCustomAutomationSourceManager() noexcept;

    /** The macro controls of the root chain; null while there is no root chain. */
    MacroControlBroadcaster* getMacroManager() noexcept;

    /** Replaces the module tree with a stored one: a "Processor" tree of the root chain, or a
        tree whose first "Processor" child is one. The load runs with the voices killed on the
        sample-loading thread (at once while no audio runs); returns before it ran.
    */
    void loadPresetInternal (const juce::ValueTree& storedTree);

    /** The root chain's "Processor" tree, as loadPresetInternal() takes it (invalid without one). */
    juce::ValueTree storeModuleTree() const;

    /** The status texts of a module-tree load, in order ("Closing...", "Building modules...",
        "Compiling scripts...", "Initialising audio..."), on the loading thread.
    */
    LambdaBroadcaster<juce::String>& getLoadingStatusBroadcaster() noexcept { return loadingStatusBroadcaster; }

    /** Compiles every script processor again from a clean start: the script globals are
        emptied, the scripts compiled and the default user preset loaded again.
    */
    void recompileAllScriptProcessors();

    /** After a tree was built (the load of a module tree, the plug-in's start): every script
        processor of the tree rebuilds its controls from its stored description and compiles,
        in tree order; then every runtime-target holder of the tree leaves its sources and
        joins them again, so that its network reaches the cables and networks that the tree
        and its scripts made. Nothing while script compilation is switched off.

        It all runs at once on a thread that may do the work now: while no audio runs, and
        inside a job of the kill-state handler that runs with the voices killed (the load of a
        module tree compiles its scripts inside its job). From any other thread it is handed
        to the scripting thread as one job: the holders join after the last compile also then,
        and this returns before they ran.
    */
    void compileAllScripts (Processor* root);

    /** Starts the compile of the module's script when the module hosts one (a script module
        that a chain has just taken in), as JavascriptProcessor::compileScript() does: on the
        scripting thread, at once while no audio runs. Nothing for other modules, or while
        script compilation is switched off (whoever switched it off compiles the tree).
    */
    void startScriptCompilation (Processor* module);

    //==============================================================================
    /** A restored state or a user preset replaces the instance's values now, and is the latest
        word on each (docs/hosts-and-formats.md): the host's sets from before it belong to the
        values it replaces. Their values that wait for the script thread are forgotten, and the
        control callbacks that they queued do not run (markStateReplaced()). Call it before the
        values are replaced, not on the audio thread (it may wait for the script lock).
    */
    void replaceValuesOfEarlierHostSets()
    {
        markStateReplaced();
        discardPendingHostValues();
    }

protected:
    /** Call first in the destructor of a derived controller: tells the registered objects that
        the controller shuts down, puts the kill state into shutting down, from now on deletes
        removed modules at once (queued deletions are carried out) and stops the worker
        threads. Calling it again does nothing.
    */
    void shutdown();

private:
    friend class kobu::BlockRasterAdapter;

    /** Closes the control undo manager's transaction (every 500 ms). */
    void timerCallback() override;

    /** Rebuilds the oversampler for the factor (the deferred side of refreshOversampling). */
    SafeFunctionCall::Status rebuildOversampler (int newFactor);

    /** The per-block steps of processAudioBlock(). */
    void fillMasterEventBuffer (const juce::MidiBuffer& midiMessages, int numSamples) noexcept;
    void handleSilentBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, int numSamples) noexcept;
    void keepNoteOffsForNextBlock (const juce::MidiBuffer& midiMessages) noexcept;
    void holdOrReplayNotesOfOfflineKill() noexcept;
    juce::AudioPlayHead::PositionInfo updatePositionInfo (int numSamples) noexcept;
    void updateClockAndTransport (juce::AudioPlayHead::PositionInfo& info, int numSamples) noexcept;
    void updateTempo (const juce::AudioPlayHead::PositionInfo& info, double hostTempo, bool hostTempoKnown) noexcept;
    void flushMidiOutput (juce::MidiBuffer& midiMessages, int numSamples) noexcept;

    EngineLocks engineLocks;
    PooledUIUpdater globalUIUpdater;
    dispatch::RootObject rootDispatcher { &globalUIUpdater };
    dispatch::library::ProcessorHandler processorHandler { rootDispatcher };

    DebugLogger debugLogger { this };

    // The kill-state handler outlives the worker threads and the sample manager, whose
    // deferred calls end their tickets with it.
    KillStateHandler killStateHandler { *this };

    // Declared before the sample manager: the project's pools ask for it (still null then)
    // while the sample manager builds them. It is created in the constructor's body and
    // destroyed first in the destructor.
    std::unique_ptr<ExpansionHandler> expansionHandler;
    std::unique_ptr<SampleManager> sampleManager;
    std::unique_ptr<JavascriptThreadPool> javascriptThreadPool;
    CodeHandler console { *this };
    LockFreeDispatcher lockFreeDispatcher { *this };
    GlobalAsyncModuleHandler asyncModuleHandler { *this };

    // The kill state's neighbours (see the public section).
    juce::UndoManager controlUndoManager { 30000, 30 };

    // Preparation (see the public section).
    juce::AudioBuffer<float> processingBuffer { 2, 0 };
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    double lastLoggedSampleRate = -1.0;
    int lastLoggedBlockSize = -1;

    // The audio callback's state (see the public section).
    BlockRasterAdapter blockRasterAdapter { *this };
    MasterClock masterClock;
    std::atomic<juce::Thread::ThreadID> renderingThread { nullptr };

    std::unique_ptr<RLottieManager> lottieManager;
    EditorRootLink editorRootLink;

    std::atomic<Processor*> mainSynthChain { nullptr };
    std::atomic<ModulatorSynth*> mainSynth { nullptr };
    bool isShutDown = false;

    // Services that scripts and interfaces share (see the public section).
    void setAsCurrentMainController() noexcept;
    void clearCurrentMainController() noexcept;
    void resetSharedScriptServices();

    // Resets, tree-change messages, the host's bypass (see the public section).
    ProcessorChangeHandler processorChangeHandler { *this };
    PluginBypassHandler pluginBypassHandler { this };
    AutoSaver autoSaver { this };

    // User presets, automation and module states (see the public section). Declared last:
    // these services go first, while everything they unregister from still exists.
    struct PresetServices;
    struct PresetServicesDeleter { void operator() (PresetServices*) const; };

    void createPresetServices();
    SafeFunctionCall::Status loadModuleTree (const juce::ValueTree& storedTree);
    void setLoadingStatus (const juce::String& text);

    LambdaBroadcaster<juce::String> loadingStatusBroadcaster;
    std::unique_ptr<PresetServices, PresetServicesDeleter> presetServices;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainController)

    JUCE_DECLARE_NON_COPYABLE (MainController)
};

} // namespace kobu
