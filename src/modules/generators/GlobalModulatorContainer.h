#pragma once

#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/MatrixIds.h"
#include "core/synth/ModulatorSynth.h"
#include "modules/generators/GlobalContainerMatrixModulationPopupData.h"
#include "modules/generators/GlobalModulatorData.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "nodegraph/network/RuntimeTarget.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <atomic>
#include <vector>

namespace kobu
{

class GlobalModulatorContainer;

//==============================================================================
/** A voice of the global modulator container: it outputs silence, opens its envelope slot
    when it starts and lives as long as one of its slots plays or is in one of the two release
    checks after its envelope stopped.
*/
class GlobalModulatorContainerVoice : public ModulatorSynthVoice
{
public:
    explicit GlobalModulatorContainerVoice (GlobalModulatorContainer* owner);

    bool canPlaySound (juce::SynthesiserSound*) override        { return true; }

    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void calculateBlock (int startSample, int numSamples) override;

    /** Steps the slot states of the voice's note and ends the voice once none is kept. */
    void checkRelease() override;

private:
    GlobalModulatorContainer& container;
};

/** The sound of the global modulator container: every note, channel and velocity. */
class GlobalModulatorContainerSound : public SimpleSound {};

//==============================================================================
/** "GlobalModulatorContainer": a sound generator that computes the modulators of its chain
    once and keeps their output for readers elsewhere in the module tree.

    Its gain chain, "Global Modulators", holds voice-start, time-variant and envelope
    modulators of every type. The container renders that chain like a generator renders its
    gain chain, outputs silence and stores each modulator's output in a data object
    (VoiceStartData, TimeVariantData, EnvelopeData). Readers use it during the same block:

    - the global modulators of other sound generators, which name the source by the
      container's id and the modulator's id;
    - node-graph global modulation nodes, through the runtime source (kind 4, index 1), which
      hands them a table of 64 signal readers, one per modulator of the chain;
    - the modulation matrix, through the "MatrixData" tree of its connections.

    The container must come before its readers in the tree: a reader rendered earlier in the
    block reads the values of the previous block.

    Threads: the block render, the voices and the envelope hook run on the audio thread. The
    data arrays are rebuilt on the thread that changes the chain and swapped in under the
    main controller's AudioLock, so the audio thread never sees a half-built array nor an
    entry of a deleted modulator; the signal table is rebuilt and sent to the targets under
    the same lock.
*/
class GlobalModulatorContainer : public ModulatorSynth,
                                 public Chain::Handler::Listener,
                                 public GlobalModulationLinks
{
public:
    //==============================================================================
    /** The source of the network targets (kind 4, index 1) and the owner of the matrix data.

        Up to 255 targets can be connected at once; a further target is refused (counted, and
        reported once on the console) rather than overwriting a connected one.
    */
    class RuntimeSource : public runtime_target::source_base,
                          private juce::ValueTree::Listener
    {
    public:
        static constexpr int maxNumTargets = 255;

        explicit RuntimeSource (GlobalModulatorContainer& owner);
        ~RuntimeSource() override;

        int getRuntimeHash() const override                     { return 1; }
        int getType() const override                            { return 4; }

        /** The connection message: connecting adds the target and hands it the table. */
        runtime_target::connection createConnection();

        /** Connects or disconnects a target under the AudioLock. */
        void connectTarget (runtime_target::target_base& target, bool shouldConnect);

        /** Hands the connection message, under the AudioLock, to every runtime target of a
            compiled node (the pickups inside a compiled network's containers as well).
        */
        void connectNode (vantra::OpaqueNode& node, bool shouldConnect);

        /** Rebuilds the table from the container's chain and data, sends it to every target.
            A modulator about to leave the chain is left out (the later ones move up).
        */
        void updateSignalSource (const Processor* leaving = nullptr);

        /** Disconnects every target (each is handed an empty table). */
        void disconnectAllTargets();

        /** Replaces the connections by those of the saved tree (none: empties them); the tree
            object and its listeners stay.
        */
        void restoreMatrixData (const juce::ValueTree& savedMatrixData);

        juce::ValueTree getMatrixData() const                   { return matrixData; }
        const vantra::modulation::SignalSource& getSignalSource() const noexcept { return signalSource; }
        int getNumConnectedTargets() const noexcept             { return numTargets; }
        int getNumRefusedTargets() const noexcept               { return numRefused.load(); }

    private:
        bool addTarget (runtime_target::target_base* t);
        bool removeTarget (runtime_target::target_base* t);

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;

        GlobalModulatorContainer& container;
        juce::ValueTree matrixData { MatrixIds::MatrixData };
        vantra::modulation::SignalSource signalSource;
        std::array<runtime_target::target_base*, maxNumTargets> targets {};
        int numTargets = 0;
        std::atomic<int> numRefused { 0 };

        JUCE_DECLARE_NON_COPYABLE (RuntimeSource)
    };

    //==============================================================================
    /** What a sampler's cross-fade layer on "GlobalMod" reads: the data of the chain's
        modulator at an index. Audio thread.
    */
    class GroupFadeSource : public ComplexGroupManager::GlobalModulatorSource
    {
    public:
        explicit GroupFadeSource (GlobalModulatorContainer& owner) : container (owner) {}

        int getModulatorKind (int modulatorIndex) const override;
        const float* getEnvelopeValues (int modulatorIndex, int voiceSlot) const override;
        const float* getTimeVariantValues (int modulatorIndex) const override;
        float getVoiceStartValue (int modulatorIndex, int noteNumber) const override;

    private:
        Processor* getModulator (int index) const noexcept;

        GlobalModulatorContainer& container;
    };

    //==============================================================================
    /** What a drag of a matrix source tells the drag broadcaster's listeners. */
    using DragAction = GlobalModulationLinks::MatrixDragAction;

    /** The popup menu ids of a slider's modulation popup: assign source i (10000 + i), remove
        the connected source i (11000 + i), choose custom item i (12000 + i).
    */
    enum PopupMenuIds
    {
        AddSourceOffset = 10000,
        RemoveSourceOffset = 11000,
        CustomItemOffset = 12000
    };

    //==============================================================================
    GlobalModulatorContainer (MainController* mc, const juce::String& id, int numVoices);
    ~GlobalModulatorContainer() override;

    juce::Identifier getType() const override                   { return "GlobalModulatorContainer"; }
    juce::String getName() const override                       { return "Global Modulator Container"; }
    juce::String getDescription() const override                { return "A container that processes Modulator instances that can be used at different locations."; }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The container never reports voices as playing. */
    int getNumActiveVoices() const override                     { return 0; }

    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;

    /** Computes the chain's time-variant and monophonic envelope modulators into their data. */
    void preVoiceRendering (int startSample, int numSamples) override;

    /** Starts the voice's modulators, then stores the voice-start values by note number. */
    void prepareVoiceStart (int voiceIndex, const KobuEvent& e) override;

    /** A note played again keeps its voice: only the release check runs. */
    void killRetriggeredVoice (ModulatorSynthVoice* voice) override;

    void addDefaultEnvelope() override                          {}
    bool requiresEnvelope() const override                      { return false; }

    void processorChanged (EventType type, Processor* p) override;

    void releaseGlobalModulationTargets() override;
    bool isGlobalModulationSource() const override              { return true; }
    MatrixIds::Helpers::Properties* getMatrixTargetProperties() override { return &matrixProperties; }
    MatrixMenuBroadcaster* getMatrixMenuBroadcaster() override            { return &popupItemBroadcaster; }
    MatrixSelectionBroadcaster* getMatrixSelectionBroadcaster() override  { return &selectedSourceBroadcaster; }
    MatrixDragBroadcaster* getMatrixDragBroadcaster() override            { return &dragBroadcaster; }
    void setDragState (int sourceIndex, const juce::String& targetId, int action) override;
    void setMatrixMenuItems (const juce::StringArray& items) override     { setCustomPopupItems (items); }
    juce::ValueTree getMatrixConnectionData() const override    { return runtimeSource.getMatrixData(); }
    int getNumMatrixSources() const override;
    Modulator* getMatrixSource (int index) const override;
    int getMatrixSpanLength() const noexcept override           { return getLastBlockSize(); }

    /** Connects or disconnects a compiled node that follows the container's runtime source
        (kind 4, index 1), under the AudioLock. True: the container answers for every node.
    */
    bool connectToRuntimeTargets (vantra::OpaqueNode& node, bool shouldAdd) override;

    //==============================================================================
    /** Makes a modulator of the chain drive a global cable (add) or stops it (remove). The
        container sends the modulator's value into the cable: a time-variant modulator's once
        per block, an envelope's per block of the voice started last, a voice-start
        modulator's when a voice starts. A pair is registered once; removing takes every
        record of the pair. Any thread but the audio thread.
    */
    bool registerMatrixConnection (Modulator* modulator, vantra::routing::GlobalRoutingManager::Cable* cable, bool shouldAdd) override;

    /** The number of cable records of each kind (time-variant, voice-start, envelope). */
    int getNumCableConnections() const noexcept
    {
        return (int) (timeVariantCables.size() + voiceStartCables.size() + envelopeCables.size());
    }

    //==============================================================================
    /** Rebuilds the data arrays from the chain's modulators in use and resends the table.
        A modulator about to leave the chain can be left out.
    */
    void refreshModulatorData (Processor* leaving = nullptr);

    ModulatorChain* getModulatorChain() const noexcept          { return getGainChain(); }
    RuntimeSource& getRuntimeSource() noexcept                  { return runtimeSource; }
    GroupFadeSource& getGroupFadeSource() noexcept              { return groupFadeSource; }

    /** The data of a modulator (null when it has none); audio thread or under the AudioLock. */
    kobu::VoiceStartData* getVoiceStartData (const Processor* m) noexcept;
    TimeVariantData* getTimeVariantData (const Processor* m) noexcept;
    int getEnvelopeDataIndex (const Processor* m) const noexcept;
    EnvelopeData* getEnvelopeData (int index) noexcept;
    EnvelopeData* getEnvelopeData (const Processor* m) noexcept  { return getEnvelopeData (getEnvelopeDataIndex (m)); }

    int getNumVoiceStartData() const noexcept                   { return (int) voiceStartData.size(); }
    int getNumTimeVariantData() const noexcept                  { return (int) timeVariantData.size(); }
    int getNumEnvelopeData() const noexcept                     { return (int) envelopeData.size(); }

    //==============================================================================
    /** The target settings of the matrix by target id and their broadcaster. Message thread. */
    MatrixIds::Helpers::Properties& getMatrixProperties() noexcept { return matrixProperties; }

    /** The ids of the matrix sources: the modulators of the chain, by index. */
    juce::StringArray getMatrixSourceNames() const;

    /** The data of a modulation popup menu for a matrix target. */
    GlobalContainerMatrixModulationPopupData::Ptr createMatrixPopupData (const juce::String& targetId);

    /** The extra entries of a slider's modulation popup (menu ids 12000 + index). */
    const juce::StringArray& getCustomPopupItems() const noexcept { return customPopupItems; }
    void setCustomPopupItems (const juce::StringArray& newItems) { customPopupItems = newItems; }

    /** (item index, target id) when a custom popup item is chosen. */
    LambdaBroadcaster<int, juce::String> popupItemBroadcaster;

    /** The matrix source selected or dragged, -1 for none. */
    LambdaBroadcaster<int> selectedSourceBroadcaster;

    /** (source index, target id, action) of the drags of matrix sources; queued (1024). Its
        last values are the state setDragState() stored.
    */
    LambdaBroadcaster<int, juce::String, DragAction> dragBroadcaster;

    /** The number of samples of the span rendered now, or of the last one (0 before the first). */
    int getLastBlockSize() const noexcept                       { return lastBlockSize.load (std::memory_order_relaxed); }

    /** The note start values given up because 64 were already waiting for a connection
        change on another thread to end (a change that holds the lists for as many notes).
    */
    int getNumDroppedStartValues() const noexcept               { return numDroppedStartValues.load (std::memory_order_relaxed); }

private:
    friend class GlobalModulatorContainerVoice;

    void writeEnvelopeVoiceSpan (int voiceIndex, Modulator* envelope, float* values, int startIndex, int numValues) noexcept;

    /** A modulator that drives a global cable. */
    struct CableConnection
    {
        juce::WeakReference<Processor> modulator;
        vantra::routing::GlobalRoutingManager::Cable::Ptr cable;
    };

    void sendTimeVariantValuesToCables (int controlIndex) noexcept;
    void sendEnvelopeValuesToCables (const ModulatorSynthVoice& voice, int startSample) noexcept;
    void sendVoiceStartValueToCables (const Processor* modulator, float value) noexcept;

    /** Sends the start values that met a change of the lists; the caller reads the lists. */
    void sendWaitingStartValuesWhileLocked() noexcept;

    /** A note's start value that came while a connection change wrote the lists: the next send
        that reads them hands it on (the rendering thread alone writes and reads these).
    */
    struct WaitingStartValue
    {
        const Processor* modulator = nullptr;
        float value = 0.0f;
    };

    static constexpr int maxNumWaitingStartValues = 64;
    WaitingStartValue waitingStartValues[maxNumWaitingStartValues];
    int numWaitingStartValues = 0;
    std::atomic<int> numDroppedStartValues { 0 };

    ReadWriteSpinLock connectionLock;
    juce::CriticalSection cableEditLock;  // one change of the lists at a time (never the audio thread)
    std::vector<CableConnection> timeVariantCables, voiceStartCables, envelopeCables;

    std::atomic<int> lastBlockSize { 0 };

    MatrixIds::Helpers::Properties matrixProperties;
    juce::StringArray customPopupItems;

    std::vector<kobu::VoiceStartData> voiceStartData;
    std::vector<kobu::TimeVariantData> timeVariantData;
    std::vector<kobu::EnvelopeData> envelopeData;

    RuntimeSource runtimeSource { *this };
    GroupFadeSource groupFadeSource { *this };

    JUCE_DECLARE_NON_COPYABLE (GlobalModulatorContainer)
};

} // namespace kobu
