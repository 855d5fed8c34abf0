#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/presets/HostParameterList.h"
#include "core/settings/GlobalSettingManager.h"
#include "plugin/MessageLockedTeardown.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "plugin/PluginParameterAudioProcessor.h"
#include "resources/handlers/SampleInstallationTarget.h"
#include "frontend/controller/MainController.h"
#include "update/LambdaBroadcaster.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kobu
{

class ModulatorSynthChain;

/**
    The audio processor that the host sees for one instance of the product, and at the same
    time the instance's main controller and its overlay message broadcaster.

    It is constructed from the data that instance creation expands from the embedded items
    (see createPluginFromEmbeddedData()): the module tree, the four pool streams and the tree
    of external files. It creates the root synth chain "Master Chain" with 256 voices and
    restores it from the module tree. The host sees one stereo output bus and no input (the
    standalone application adds a stereo input); the processor accepts MIDI and produces none.

    Every host block goes through the main controller's block raster adapter, which renders the
    module tree into the host buffer.

    It is also the instance's global setting manager (through AudioProcessorDriver): the
    settings files are read while it is built and "GeneralSettings.xml" is written when it is
    destroyed.

    Inside the LV2 wrapper, which deletes the processor on the host's thread while the message
    thread it started keeps running, the whole destruction holds the message manager's lock
    (see MessageLockedTeardown), as the VST3 wrapper's own deletion does.
*/
class FrontendProcessor : private MessageLockedTeardown,
                          public PluginParameterAudioProcessor,
                          public MainController,
                          public OverlayMessageBroadcaster,
                          public AudioProcessorDriver,
                          public HostParameterList,
                          public SampleInstallationTarget
{
public:
    FrontendProcessor (const juce::ValueTree& presetTree,
                       juce::InputStream* imagePool,
                       juce::InputStream* audioFilePool,
                       juce::InputStream* sampleMapPool,
                       juce::InputStream* midiFilePool,
                       const juce::ValueTree* externalFiles);

    ~FrontendProcessor() override;

    /** The module tree this instance was created with. */
    const juce::ValueTree& getPresetTree() const noexcept { return presetTree; }

    /** The root of the module tree; null only before construction made it and after the
        destructor deleted it.
    */
    ModulatorSynthChain* getRootChain() const noexcept  { return rootChain.get(); }

    //==============================================================================
    /** Rounds the block size up to a multiple of 8, caps it at the maximum block size and
        prepares the main controller.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override                    {}

    /** Renders the block through the main controller's block raster adapter. */
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages) KOBU_NONBLOCKING override;

    /** Leaves silence, drops the MIDI and asks the next rendered block to end every note. */
    void processBlockBypassed (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages) KOBU_NONBLOCKING override;

    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    // The host's switches, not the controller's same-named ones.
    using PluginParameterAudioProcessor::setNonRealtime;
    using juce::AudioProcessor::isNonRealtime;

    double getTailLengthSeconds() const override        { return 0.0; }
    bool acceptsMidi() const override                   { return true; }
    bool producesMidi() const override                  { return false; }
    bool isMidiEffect() const override                  { return false; }

    /** The editor shows the product's interface (see FrontendProcessorEditor). */
    bool hasEditor() const override                     { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Forgets the values that the host set and that wait for the script thread (a restore or
        a user preset replaces them): each parameter's waiting value, under the script lock.
    */
    void discardPendingHostValues() override;

    /** Applies the values that the host set and that wait for the script thread, in the order
        the host set them, with their control callbacks, under the script lock (nothing when
        the calling thread is refused it). The host's state is saved after them.
    */
    void applyPendingHostValues();

    /** The states that setStateInformation() has been given, for a host that asks whether the
        plug-in took one (quillmere-host asks through the product's exported reports): how many,
        and why the last one was not a whole host state tree, empty when it was. The restore
        itself goes on whatever the bytes hold (bytes cut off inside the tree restore the part
        before the cut, bytes of no tree the defaults); only a whole tree holds every value.
    */
    struct StateRestoreRecord
    {
        int numRestores = 0;
        juce::String problem;
    };

    StateRestoreRecord getStateRestoreRecord() const;

    //==============================================================================
    /** Applies the interface-timer suspension: the pooled UI updater stops while no editor is
        open and runs again when one opens.
    */
    void updateSuspendedState();

    /** Called by the editor when it opens and closes: the first one resumes the interface
        timers, the last one suspends them 500 ms after it closed.
    */
    void editorWasCreated();
    void editorWasDestroyed();

    bool areTimersSuspended() const noexcept            { return timersSuspended; }

    /** The number of editors that are open now. */
    int getNumOpenEditors() const noexcept              { return editorCount; }

    /** Whether the product's samples are installed: true from the start, and set again by the
        sample installer once it has extracted the sample archive. Message thread.
    */
    bool areSamplesInstalled() const noexcept           { return samplesInstalled; }
    void setSamplesInstalled (bool areInstalled) noexcept override { samplesInstalled = areInstalled; }

    //==============================================================================
    // The interface size

    /** Tells the interface's width and height (unscaled) to the editors, which follow it.

        The interface script's content will send it when the script engine builds the
        interface; until then it holds the content's default size, 600 x 50.
    */
    LambdaBroadcaster<int, int>& getInterfaceSizeBroadcaster() noexcept { return interfaceSizeBroadcaster; }

    //==============================================================================
    // Start-up and the host's saved state

    /** Hands a pool resource stream (owned from now on; null reads the named file of the
        application data folder instead) to the pool of the kind: 0 audio files, 1 images,
        2 sample maps, 3 MIDI files. A missing file shows a critical overlay message.
    */
    void restorePoolFromStream (juce::InputStream* stream, int poolKind, const juce::String& fileName);

    /** Distributes the product's embedded external files (networks, script files, fonts,
        documents, web-view resources, the default preset) to their owners.
    */
    void restoreExternalFiles (const juce::ValueTree& externalFiles);

    /** Builds the module tree from the preset tree, compiles the scripts, restores the MIDI
        automation and the macros and installs the host parameters.
    */
    void restoreModuleTreeAndParameters (const juce::ValueTree& presetTree);

    /** Creates one host parameter per custom automation slot that allows host automation,
        then one per control of the front interface that is marked as a plug-in parameter,
        orders them with the parameter comparator, groups them by their group name (a group
        stands where its first parameter came), lets the parameter sources add theirs and
        installs them as the processor's parameter tree.
    */
    void buildHostParameters();

    /** The host state: a "ControlData" tree of the interface's control values, the registered
        module states, the MIDI automation, the MPE data, the macros (when enabled), the MIDI
        channel filter, the tempo override, the current user preset and the program.
    */
    juce::ValueTree createHostState();

    /** Restores a host state tree (an invalid one puts every part back to its default). The
        caller has stopped the audio callback from rendering (see setStateInformation()).
    */
    void restoreHostState (juce::ValueTree state);

    //==============================================================================
    // The host parameters as the engine's scripts see them

    int getNumHostParameters() const override;
    bool getHostParameterDescription (int listIndex, Description& description) const override;
    bool sendHostParameterGesture (int type, int typeIndex, bool starts) override;

    /** Installs the comparator as the parameter comparator; an empty one puts the order by
        parameter index back.
    */
    void setHostParameterComparator (Comparator comparator) override;

    /** Asks the host, on the message thread, to read the parameters' names, units and texts
        again (a host that caches them learns of a knob that shows another network's
        parameter).
    */
    void parameterTextsChanged() override               { parameterInfoNotifier.triggerAsyncUpdate(); }

    /** What a host parameter tells a script's comparator. */
    static Description describeHostParameter (const KobuPluginParameterBase& parameter);

    /** The program index that the host state carries. */
    int getCurrentProgramIndex() const noexcept         { return currentProgram; }

    /** The number of host callbacks that are inside the engine right now. */
    int getNumActiveHostCallbacks() const noexcept      { return activeHostCallbacks.load(); }

    //==============================================================================
    // Failures inside a host's calls: none leaves the call

    /** Runs a step of a call from the host; whatever it throws is caught and reported.
        Returns the error, or an empty text when the step ran through.
    */
    juce::String runHostCallStep (const char* what, const std::function<void()>& step);

    /** Reports a failure inside a host's call, which goes on without the failing part: an
        error of the root chain in the console ("what: error") and a message of the debug log.
    */
    void reportHostCallFailure (const juce::String& what, const juce::String& error);

protected:
    juce::AudioProcessor* getHostProcessor() noexcept override { return this; }
    void setHostProcessingSuspended (bool shouldBeSuspended) override { suspendProcessing (shouldBeSuspended); }
    void setReportedLatencySamples (int numSamples) override        { juce::AudioProcessor::setLatencySamples (numSamples); }
    int getReportedLatencySamples() const override                  { return juce::AudioProcessor::getLatencySamples(); }

private:
    /** Applies the suspension once, some time after the last editor closed. */
    struct SuspendUpdater : private juce::Timer
    {
        explicit SuspendUpdater (FrontendProcessor& p) : processor (p) {}
        ~SuspendUpdater() override                      { stopTimer(); }

        void start()                                    { startTimer (500); }
        void timerCallback() override;

        FrontendProcessor& processor;
    };

    /** Passes the host's parameter gestures on to the user preset handler, which is engine
        code and does not know the plug-in's processor.
    */
    struct HostGestureForwarder : public juce::AudioProcessorListener
    {
        explicit HostGestureForwarder (FrontendProcessor& p) : processor (p) {}

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

        FrontendProcessor& processor;
    };

    /** Tells the host that the parameters' descriptions changed. */
    struct ParameterInfoNotifier : public juce::AsyncUpdater
    {
        explicit ParameterInfoNotifier (FrontendProcessor& p) : processor (p) {}
        ~ParameterInfoNotifier() override               { cancelPendingUpdate(); }

        void handleAsyncUpdate() override
        {
            processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
        }

        FrontendProcessor& processor;
    };

    static BusesProperties createBusesProperties();

    juce::ValueTree presetTree;
    juce::ValueTree externalFilesTree;
    std::unique_ptr<juce::InputStream> poolStreams[4];

    SuspendUpdater suspendUpdater { *this };
    HostGestureForwarder hostGestureForwarder { *this };
    ParameterInfoNotifier parameterInfoNotifier { *this };
    bool timersSuspended = false;
    bool samplesInstalled = true;
    std::unique_ptr<ModulatorSynthChain> rootChain;
    int editorCount = 0;
    LambdaBroadcaster<int, int> interfaceSizeBroadcaster;

    // The host state: the program it carries, and the host's audio callbacks that are inside
    // the engine (a restore waits until none is).
    int currentProgram = 0;
    std::atomic<int> activeHostCallbacks { 0 };

    // What the restores found in their bytes (see getStateRestoreRecord()).
    juce::CriticalSection stateRestoreRecordLock;
    StateRestoreRecord stateRestoreRecord;

    /** The user preset folder of the current expansion, or of the project. */
    juce::File getHostStateUserPresetFolder();

    /** Notes what a restore found in its bytes: a whole host state tree, or why not. */
    void recordStateRestore (const void* data, int sizeInBytes, const juce::ValueTree& state);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontendProcessor)
};

/** Creates the plug-in instance from the product's embedded data.

    This is the creation hook of the plug-in formats: the product's createPluginFilter()
    forwards to it. The caller owns the returned processor.
*/
juce::AudioProcessor* createPluginFromEmbeddedData();

} // namespace kobu
