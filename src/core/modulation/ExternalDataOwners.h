#pragma once

#include "complexdata/ExternalDataHolder.h"

#include <functional>

namespace kobu
{
class MainController;
class Processor;
} // namespace kobu

namespace kobu
{

//==============================================================================
/** A module that owns complex data: creates the objects it owns, prepared for its main
    controller, and records the links it shares with other owners.
*/
class ProcessorWithExternalData : public brel::ExternalDataHolder
{
public:
    using DataType = brel::ExternalData::DataType;

    /** One end of a link: the kind and index on this side, and the id both ends share. */
    struct LinkRecord
    {
        int32_t dataType = 0;
        int32_t index = 0;
        int32_t linkId = 0;
    };

    explicit ProcessorWithExternalData (MainController* mc);
    ~ProcessorWithExternalData() override;

    FilterDataObject* getFilterData (int) override          { return nullptr; }
    bool isDataHolderActive() const override                { return true; }

    /** Records the link on both owners (the base step of every override). */
    void linkTo (DataType t, brel::ExternalDataHolder& other, int otherIndex, int localIndex) override;

    /** Called after a link made this owner share an object; does nothing by default. */
    virtual void dataObjectLinked (DataType t, int localIndex)  { juce::ignoreUnused (t, localIndex); }

    /** A new object of the kind (a table with its look-up values filled), or null for a kind
        that is none of the five.
    */
    static ComplexDataUIBase* createDataObject (DataType t);

    /** A new object prepared for this module: attached to the main controller's pooled UI
        updater and given its undo manager.
    */
    ComplexDataUIBase* createInitialisedDataObject (DataType t);

    /** Gives one of the owner's slider packs a new number of sliders: at once, or, on one of
        the engine's audio threads (an attribute that a MIDI controller or a macro drives), as
        a request that the message thread carries out (SliderPackData::requestNumSliders()).
    */
    void resizeSliderPack (SliderPackData& pack, int numSliders);

    /** The same for a pack of any owner of the main controller: at once, or, on the audio
        thread, as a request that the message thread carries out (the resize tells the pack's
        editors and holders, and allocates).
    */
    static void resizeSliderPack (MainController* mc, SliderPackData& pack, int numSliders);

    const juce::Array<LinkRecord>& getLinks() const noexcept { return links; }

    MainController* getDataOwnerController() const noexcept { return dataMainController; }

protected:
    /** Runs a change of the slots that the audio callback reads (a link that replaces an owned
        object) under the engine's AudioLock: no block reads a slot while it changes, nor goes
        on using the object that the change lets go (the callback renders a silent block
        meanwhile). The caller keeps the replaced object alive until this returns, so that it is
        never freed under the lock. Without a main controller the change runs at once.
    */
    void changeSlotsUnderAudioLock (const std::function<void()>& change);

private:
    MainController* dataMainController;
    juce::Array<LinkRecord> links;
};

//==============================================================================
/** An owner of a fixed number of objects of one kind. */
class ProcessorWithSingleStaticExternalData : public ProcessorWithExternalData
{
public:
    ProcessorWithSingleStaticExternalData (MainController* mc, DataType t, int numObjects);
    ~ProcessorWithSingleStaticExternalData() override;

    int getNumDataObjects (DataType t) const override;

    Table* getTable (int index) override;
    SliderPackData* getSliderPack (int index) override;
    MultiChannelAudioBuffer* getAudioFile (int index) override;
    FilterDataObject* getFilterData (int index) override;
    SimpleRingBuffer* getDisplayBuffer (int index) override;

    void linkTo (DataType t, brel::ExternalDataHolder& other, int otherIndex, int localIndex) override;

    DataType getDataType() const noexcept                   { return dataType; }

protected:
    ComplexDataUIBase* getObject (DataType t, int index) const;

    const DataType dataType;
    juce::ReferenceCountedArray<ComplexDataUIBase> objects;
};

//==============================================================================
/** An owner of fixed lists of tables, slider packs and display buffers (one display buffer). */
class ProcessorWithStaticExternalData : public ProcessorWithExternalData
{
public:
    ProcessorWithStaticExternalData (MainController* mc, int numTables, int numSliderPacks);
    ~ProcessorWithStaticExternalData() override;

    int getNumDataObjects (DataType t) const override;

    Table* getTable (int index) override;
    SliderPackData* getSliderPack (int index) override;
    MultiChannelAudioBuffer* getAudioFile (int index) override;
    SimpleRingBuffer* getDisplayBuffer (int index) override;

    void linkTo (DataType t, brel::ExternalDataHolder& other, int otherIndex, int localIndex) override;

protected:
    juce::ReferenceCountedArray<Table> tables;
    juce::ReferenceCountedArray<SliderPackData> sliderPacks;
    juce::ReferenceCountedArray<MultiChannelAudioBuffer> audioFiles;
    juce::ReferenceCountedArray<SimpleRingBuffer> displayBuffers;
};

//==============================================================================
/** An owner of growable lists of all five kinds; an object is created when it is first asked
    for.
*/
class ProcessorWithDynamicExternalData : public ProcessorWithExternalData
{
public:
    explicit ProcessorWithDynamicExternalData (MainController* mc);
    ~ProcessorWithDynamicExternalData() override;

    int getNumDataObjects (DataType t) const override;

    Table* getTable (int index) override;
    SliderPackData* getSliderPack (int index) override;
    MultiChannelAudioBuffer* getAudioFile (int index) override;
    FilterDataObject* getFilterData (int index) override;
    SimpleRingBuffer* getDisplayBuffer (int index) override;

    /** Stores the object at the index (replacing the entry), or appends it when the index is at
        or beyond the size; an object of another class is stored as an empty entry. A negative
        index does nothing.
    */
    void setDataObject (DataType t, int index, ComplexDataUIBase* object);

    void linkTo (DataType t, brel::ExternalDataHolder& other, int otherIndex, int localIndex) override;

    /** Writes "NumTables", "NumSliderPacks", ... for each kind with at least one object. */
    void saveComplexDataTypeAmounts (juce::ValueTree& v) const;

    /** Reads those counts and creates every object below them. */
    void restoreComplexDataTypes (const juce::ValueTree& v);

private:
    ComplexDataUIBase* getOrCreate (DataType t, int index);

    juce::ReferenceCountedArray<ComplexDataUIBase> lists[(int) DataType::numDataTypes];
};

//==============================================================================
/** An owner of tables whose y axis shows the text of the chain it modulates.

    A modulator chain contributes a y-axis function when the module joins it; with exactly one
    contribution the tables use it, otherwise the owner's own function.
*/
class LookupTableProcessor : public ProcessorWithSingleStaticExternalData
{
public:
    using YValueConverter = std::function<juce::String (float)>;

    LookupTableProcessor (MainController* mc, int numTables);
    ~LookupTableProcessor() override;

    /** Replaces the owner's own function (when the module is the owner itself) or the
        contribution of the module, then refreshes the tables.
    */
    void addYValueConverter (const YValueConverter& f, Processor* module);

    /** Gives the function in force to every table of the owner. */
    void updateYValueConverter();

    /** Drops the contributions of modules that no longer exist and gives the tables the
        function in force again.
    */
    void refreshYValueConverters();

    int getNumYValueConverters() const noexcept             { return yConverters.size(); }

    /** The text of a value by the owner's own function (that of the chain the owner is in),
        whatever the modules it reads from contribute.
    */
    juce::String getOwnYValueText (float value) const;

private:
    struct ConverterEntry
    {
        YValueConverter function;
        juce::WeakReference<Processor> module;
    };

    YValueConverter ownYConverter;
    juce::Array<ConverterEntry> yConverters;
};

//==============================================================================
/** An owner of one slider pack. */
class SliderPackProcessor : public ProcessorWithSingleStaticExternalData
{
public:
    explicit SliderPackProcessor (MainController* mc, int numSliderPacks = 1);
    ~SliderPackProcessor() override;
};

} // namespace kobu
