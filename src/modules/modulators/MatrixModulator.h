#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/Chain.h"
#include "frontend/controller/threading/ReadWriteSpinLock.h"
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

    Threads: the connection lists are rebuilt on the thread that edits the matrix data and
    swapped in under the write side of the matrix lock; the audio thread only tries the read
    side and renders the base value alone while a writer holds it. Nodes are connected,
    disconnected and deleted with the audio thread kept out.
*/
class MatrixModulator : public BuiltInEnvelope,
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
    struct TargetData
    {
        juce::String textMode { "NormalizedPercentage" };
        juce::NormalisableRange<double> inputRange { 0.0, 1.0 };
        juce::NormalisableRange<double> outputRange { 0.0, 1.0 };
        bool inputIsPlainRange = true;
        bool outputIsPlainRange = true;
    };

    MatrixModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~MatrixModulator() override;

    juce::Identifier getType() const override               { return "MatrixModulator"; }
    juce::String getDescription() const override            { return "Matrix Modulator"; }

    float getDefaultValue (int index) const override;

    const TargetData& getTargetData() const noexcept        { return targetData; }
    juce::ValueTree getValueRangeTree() const               { return valueRange; }

    // The matrix modulator owns no complex data of its own.
    int getNumDataObjects (DataType) const override         { return 0; }
    Table* getTable (int) override                          { return nullptr; }
    SliderPackData* getSliderPack (int) override            { return nullptr; }
    MultiChannelAudioBuffer* getAudioFile (int) override    { return nullptr; }
    FilterDataObject* getFilterData (int) override          { return nullptr; }
    SimpleRingBuffer* getDisplayBuffer (int) override       { return nullptr; }
    bool isDataHolderActive() const override                { return false; }

    /** A global modulator container added to the tree binds the module. */
    void processorChanged (EventType, Processor* p) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleKobuEvent (const KobuEvent& e) override;
    float startVoice (int voiceIndex) override;
    void calculateBlock (int startIndex, int numValues) override;

    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The id the matrix connections name: "CustomId", else the module's id. */
    juce::String getTargetId() const                        { return customId.isNotEmpty() ? customId : getId(); }
    void setCustomId (const juce::String& newId);

    /** Binds the module to the tree's first global modulator container (once it exists). */
    void init();

    /** The number of connections of this target, and of those that render (a source set). */
    int getNumConnections() const noexcept                  { return items.size(); }
    int getNumActiveConnections() const noexcept            { return (int) allItems.size(); }

    /** The control samples over which a change of "Value" is smoothed. */
    int getNumSmoothingSteps() const noexcept               { return smoothingSteps; }

private:
    struct Item;

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;

    bool isOwnConnection (const juce::ValueTree& c) const;
    void addItem (const juce::ValueTree& c);
    void removeItem (const juce::ValueTree& c);
    void rebuildConnections();
    void setBaseValue (float newValue);
    void updateSmoothingSteps();
    void prepareItem (Item& item);

    juce::OwnedArray<Item> items;
    std::vector<Item*> scaleItems, addItems, allItems;
    ReadWriteSpinLock matrixLock;

    brel::Types::PolyHandler engineVoice { true };
    KobuEvent lastNoteOn;

    juce::String customId;
    float value = 0.0f, smoothingTime = 50.0f;
    float currentValue = 0.0f, targetValue = 0.0f, step = 0.0f;
    int smoothingSteps = 0, stepsLeft = 0;

    TargetData targetData;
    juce::ValueTree valueRange;
    juce::ValueTree matrixData;
    juce::WeakReference<Processor> container;
    juce::WeakReference<Processor> observedRoot;
};

} // namespace kobu
