#pragma once

#include <juce_core/juce_core.h>

#include "complexdata/FilterDataObject.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/EventSample.h"
#include "complexdata/Table.h"

namespace juce { class Component; }

namespace brel
{

/** The kinds of complex data that modules, node networks and scripts share, and the block
    through which a data holder hands one object to a node's data slot.

    The block describes the object as it is when the block is made (made under the object's
    data lock): its kind, its size and, for the kinds with plain sample data, a pointer to it.
    A node reads the data under the object's data lock; the holder replaces the block under the
    write side of that lock whenever the object or its storage changes. An empty block (kind
    numDataTypes) has no object.
*/
struct ExternalData
{
    enum class DataType : int
    {
        Table = 0,
        SliderPack,
        AudioFile,
        FilterCoefficients,
        DisplayBuffer,
        numDataTypes
    };

    /** The kind of a constant look-up of compiled code (no object; named only). */
    static constexpr DataType constantLookup = static_cast<DataType> (6);

    /** An empty block. */
    ExternalData() = default;

    /** The block of an object (empty for null): a table's look-up values, a slider pack's
        values, an audio file's channels from the start of its current range for the range's
        length (a float* const* array), a display buffer's ring channels (the same form), a
        filter's kind only.
    */
    explicit ExternalData (kobu::ComplexDataUIBase* object);

    /** "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer", or with plural "Tables",
        "SliderPacks", "AudioFiles", "Filters", "DisplayBuffers".
    */
    static juce::String getDataTypeName (DataType t, bool plural = false);

    /** "Num" and the plural name ("NumTables", ... "NumDisplayBuffers"), for every value:
        "NumConstantLookup" for the constant lookup, "Num" for a value without a name.
    */
    static juce::Identifier getNumIdentifier (DataType t);

    /** The kind of an object by its class; numDataTypes for null or an unknown class. */
    static DataType getDataTypeOf (const kobu::ComplexDataUIBase* object);

    /** Makes the framework's default editor of an object of one of the kinds, for
        createEditor(); the interface side installs it.
    */
    using EditorMaker = juce::Component* (*) (kobu::ComplexDataUIBase* object);
    static void setEditorMaker (EditorMaker maker) noexcept;

    /** The framework's default editor of an object by its kind (a table editor, a slider pack,
        an audio file's display, a filter graph, a display buffer's own display), given the
        object; the caller owns it. Null for null, for an object of another class, and while
        no maker is installed.
    */
    static juce::Component* createEditor (kobu::ComplexDataUIBase* object);

    bool isEmpty() const noexcept                           { return obj == nullptr; }

    /** True when the block has a kind, a size, channels and data to read (an audio file in its
        multi-sample mode counts when its set has entries).
    */
    bool hasUsableData() const noexcept
    {
        return dataType != DataType::numDataTypes && numSamples > 0 && numChannels > 0 && data != nullptr;
    }

    /** True while the block still describes its object's storage (its data pointer, size and
        channel count are the object's own). Between a load that replaces an object's storage
        and the holder's next block the old block points at freed memory: readers check this
        under the object's data lock and read nothing until it is true again. A block without
        an object is current.
    */
    bool isCurrent() const noexcept;

    //==============================================================================
    /** Finds the sample data that a note plays from this slot (an audio file), for a note
        number (the event's note plus its transpose amount) and a velocity.

        For a plain file: its channels (the right one is channel min(channels, 2) - 1, for the
        flat kinds the data itself) and its loop range relative to the loaded range, with the
        note itself as root, so that it plays at its own pitch; a slot without usable data
        leaves the channels empty and still counts as found. For a multi-sample set: the first
        entry whose velocity range, key range and round-robin group (the record's, set by the
        caller) match, with its root note.

        Never waits for the object's data lock: false (and empty channels) when another thread
        writes, when there is no object, or when no entry matches; other readers do not make
        it fail. For the audio thread.
    */
    bool getEventSample (EventSample& s, double noteNumber, int velocity) const noexcept;

    /** The set of an audio file in its multi-sample mode (data points at it then). */
    const kobu::MultiChannelAudioBuffer::XYZItemList* getXYZItems() const noexcept
    {
        return isXYZ ? static_cast<const kobu::MultiChannelAudioBuffer::XYZItemList*> (data) : nullptr;
    }

    DataType dataType = DataType::numDataTypes;
    int numSamples = 0;
    int numChannels = 0;
    void* data = nullptr;
    kobu::ComplexDataUIBase* obj = nullptr;
    double sampleRate = 0.0;

    /** Set for an audio file in its multi-sample mode: data then points at the set (an
        XYZItemList), numSamples is its entry count, numChannels and sampleRate are those of
        its first sample (0 channels at 44100 Hz for an empty set).
    */
    bool isXYZ = false;
};

} // namespace brel
