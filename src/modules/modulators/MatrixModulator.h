#pragma once

#include "complexdata/SimpleRingBuffer.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/MatrixIds.h"
#include "core/modulation/ProcessorRangeReference.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/modules/Chain.h"
#include "update/ReadWriteSpinLock.h"
#include "modules/modulators/BuiltInEnvelope.h"
#include "nodegraph/core/PolyHandler.h"

namespace vantra::core { template <int NV> class matrix_mod; }

namespace kobu
{

/** "MatrixModulator": the target side of the modulation matrix, with the ranges in which its
    target is modulated.

    Its "Value" (smoothed over "SmoothingTime") is the target's base value. The modulation
    comes from the "Connection" children of the global modulator container's "MatrixData"
    whose "TargetId" is this module's target id ("CustomId", else its id): each runs in a
    256-voice matrix node connected to the container's runtime source. Every block the scale
    connections ("Mode" 0) act on the base value first, then the add connections add theirs,
    whatever the order in which they were made.

    The base value is given in the units of the target's input range and normalised by it; the
    result, modulated, is mapped into the output range. Both ranges live in the module's
    "ValueRange" tree and are shared, by target id, with the container's matrix properties, so
    that every control of the target shows the same ranges.

    Bound to a container, a module without connections bypasses itself, unless it is the only
    active envelope of a generator's gain chain (which would then lose its envelope); unbound,
    it renders its smoothed base value.

    Threads: the connection lists are rebuilt on the thread that edits the matrix data and
    swapped in under the write side of the matrix lock; the audio thread only tries the read
    side and renders the base value alone while a writer holds it. Nodes are connected,
    disconnected and deleted with the audio thread kept out.
*/
class MatrixModulator : public BuiltInEnvelope,
                        public GlobalModulationLinks,
                        public brel::ExternalDataHolder,
                        public Chain::Handler::Listener,
                        private juce::ValueTree::Listener
{
public:
    enum Parameters
    {
        Value = numEnvelopeAttributes,
        SmoothingTime,
        numParameters
    };

    /** The settings of the matrix target. */
    using TargetData = MatrixIds::Helpers::TargetData;

    /** What a control of "Value" asks for its modulation picture and drags the intensities
        of the module's connections with.
    */
    struct ModulationQuery;

    MatrixModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~MatrixModulator() override;

    juce::Identifier getType() const override               { return "MatrixModulator"; }
    juce::String getName() const override                   { return "Matrix Modulator"; }
    juce::String getDescription() const override            { return "A modulator that combines multiple global modulators with intensity modulation"; }

    float getDefaultValue (int index) const override;

    const TargetData& getTargetData() const noexcept        { return targetData; }
    juce::ValueTree getValueRangeTree() const               { return valueRange; }

    // The matrix modulator owns no complex data of its own.
    int getNumDataObjects (DataType t) const override;
    Table* getTable (int) override                          { return nullptr; }
    SliderPackData* getSliderPack (int) override            { return nullptr; }
    MultiChannelAudioBuffer* getAudioFile (int) override    { return nullptr; }
    FilterDataObject* getFilterData (int) override          { return nullptr; }
    SimpleRingBuffer* getDisplayBuffer (int index) override;

    /** "Value" is what the connections modulate and the target's controls set. */
    int getMatrixValueAttribute() const override            { return Value; }

    /** The display buffer of the first connection from the source (its "SourceIndex"), or null. */
    SimpleRingBuffer* getMatrixDisplayBuffer (int sourceIndex) override;
    bool isDataHolderActive() const override                { return false; }

    /** A global modulator container added to the tree binds the module. */
    void processorChanged (EventType, Processor* p) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleKobuEvent (const KobuEvent& e) override;
    float startVoice (int voiceIndex) override;
    void calculateBlock (int startIndex, int numValues) override;

    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    /** The base behaviour, then the base value again: while the module is bypassed the
        chain it sits in starts from the mapped "Value" (its initial value), otherwise from
        the chain's neutral value.
    */
    void setBypassed (bool shouldBeBypassed, dispatch::DispatchType type = dispatch::dispatchAsync) override;

    /** "Value" has a query function of this module; the other attributes have none. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    /** Connects a source of the container to "Value" (other attributes: nothing). Nothing
        happens while the module is not bound to a container.
    */
    void addMatrixConnection (int attributeIndex, int sourceIndex) override;

    /** "Value" is stored under the target id. */
    juce::String getMatrixTargetId (int attributeIndex) const override;

    /** Takes the target settings: ranges, text mode and zero position. They are written into
        the module's "ValueRange" tree and, once bound, into the container's matrix properties.
    */
    void setTargetData (const TargetData& newData);

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The id the matrix connections name: "CustomId", else the module's id. */
    juce::String getTargetId() const                        { return customId.isNotEmpty() ? customId : getId(); }
    juce::String getMatrixTargetId() const override         { return getTargetId(); }
    void setCustomId (const juce::String& newId);

    /** Binds the module to the tree's first global modulator container (once it exists). */
    void init();

    /** The number of connections of this target, and of those that render (a source set). */
    int getNumConnections() const noexcept                  { return items.size(); }
    int getNumActiveConnections() const noexcept            { return (int) allItems.size(); }

    /** The control samples over which a change of "Value" is smoothed. */
    int getNumSmoothingSteps() const noexcept               { return smoothingSteps.load(); }

    /** Whether a connected source is a polyphonic envelope (voices then last as long as it). */
    bool hasPolyphonicEnvelopeSource() const noexcept       { return polyphonicEnvelope.load(); }

    /** "Value" in the units of the target: the module, the attribute, the text mode and the
        input range, for the controls that show the module's connections.
    */
    ProcessorRangeReference getRangeReference() const;

    /** Appends every matrix modulator of the root's subtree (the root first, then its
        children in order, depth first); a null root adds nothing.
    */
    static void collectMatrixModulators (ProcessorHelpers::ProcessorList& list, Processor* root);

    /** The first matrix modulator of the root's subtree with the target id, or null. */
    static MatrixModulator* findMatrixTarget (Processor* root, const juce::String& targetId);

    /** The global modulator container the module is bound to (null while unbound). */
    Processor* getContainer() const noexcept                { return container.get(); }

private:
    struct Item;

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;

    bool isOwnConnection (const juce::ValueTree& c) const;
    void addItem (const juce::ValueTree& c);
    void removeItem (const juce::ValueTree& c);

    /** Moves every item into the array, the render's lists emptied under the matrix lock: the
        audio thread sees all of them or none, and they are deleted outside the lock.
    */
    void takeAllItems (juce::OwnedArray<Item>& old);
    void rebuildConnections();
    void setBaseValue (float newValue);
    void updateSmoothingSteps();
    void prepareItem (Item& item);
    void updateAutomaticBypass();
    void onRangePropertyChange (const juce::ValueTree& range, const juce::Identifier& id);
    void writeRangeTrees();
    void publishTargetData();
    void applyBroadcastTargetData();
    void updateOutputMapping();
    void updateZeroOffsets();
    float mapToOutput (float v) const noexcept;
    float getBypassedOutput (float normalised) const noexcept;
    void updateParentChainConstant (float normalised);
    void renderConnections (float* values, int numValues) noexcept;
    void takeNewTarget() noexcept;

    juce::OwnedArray<Item> items;
    std::vector<Item*> scaleItems, addItems, allItems;
    ReadWriteSpinLock matrixLock;

    brel::Types::PolyHandler engineVoice { true };
    KobuEvent lastNoteOn;

    juce::String customId;
    float value = 0.0f, smoothingTime = 50.0f;
    // The base value's target comes from any thread; the ramp towards it is the audio
    // thread's, which takes a new target at its next block or voice start.
    std::atomic<float> targetValue { 0.0f };
    std::atomic<int> targetVersion { 0 }, smoothingSteps { 0 };
    float currentValue = 0.0f, rampTarget = 0.0f, step = 0.0f;
    int stepsLeft = 0, seenTargetVersion = 0;

    TargetData targetData;
    bool updatingTargetData = false, writingRangeTrees = false;
    std::atomic<bool> polyphonicEnvelope { false };
    std::atomic<bool> setsChainConstant { false };

    // The output mapping as the audio thread reads it.
    std::atomic<bool> outputPlain { true }, outputInverted { false };
    std::atomic<float> outputStart { 0.0f }, outputEnd { 1.0f }, outputSkew { 1.0f };

    juce::ValueTree valueRange;
    juce::ValueTree matrixData;
    juce::WeakReference<Processor> container;
    juce::WeakReference<Processor> observedRoot;
};

} // namespace kobu
