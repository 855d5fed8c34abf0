#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace vantra::parameter
{

/** A fixed-size, plainly copyable description of one parameter of a compiled node: its index,
    id, page and sub group, range, default and text converter mode.

    Compiled networks keep their descriptors as a compact byte stream that readAll() turns into
    records; the parameter editors make them from parameter trees and back.

    The stream holds any number of records, with any bytes between them:

    marker 0x5C, mode (1 byte), index (int32), id (text ended by 0), presence byte (0x10 or
    more: a page follows; a non-zero low nibble: a sub group follows), page, sub group, then
    min, max, default, skew, step (float32). Numbers are little-endian.
*/
struct Descriptor
{
    static constexpr uint8_t marker = 0x5C;
    static constexpr int idSize = 32;
    static constexpr int groupSize = 16;

    /** The text converter mode names by index ("Undefined", "Frequency", ... "Decibel",
        "Undefined").
    */
    static const juce::StringArray& getTextConverterModeNames();

    /** The name of a mode index; an empty text for an index outside the list. */
    static juce::String getTextConverterModeName (int index);

    /** The first index whose name equals the text, or -1. */
    static int getTextConverterModeIndex (const juce::String& name);

    /** Every record of a stream whose id fitted, in stream order. Bytes between records are
        skipped; a record cut off by the end is completed with zeros.
    */
    static juce::Array<Descriptor> readAll (const void* data, size_t numBytes);
    static juce::Array<Descriptor> readAll (const juce::MemoryBlock& block) { return readAll (block.getData(), block.getSize()); }

    /** The descriptor of a parameter tree (index = its position in its parent). */
    static Descriptor fromValueTree (const juce::ValueTree& parameterTree);

    /** A new "Parameter" tree with the range, id, mode, page, sub group and default. */
    juce::ValueTree toValueTree() const;

    /** Stores an id when it fits (at most 31 bytes); returns whether it did. */
    bool setId (const juce::String& newId) noexcept;

    /** Stores a page or sub group when it fits (at most 15 bytes), else leaves it empty. */
    static void setGroupText (char (&field)[groupSize], const juce::String& text) noexcept;

    juce::String getId() const      { return juce::String::fromUTF8 (id); }
    juce::String getPage() const    { return juce::String::fromUTF8 (page); }
    juce::String getSubGroup() const { return juce::String::fromUTF8 (subGroup); }

    int32_t index = -1;
    char id[idSize] {};
    char page[groupSize] {};
    char subGroup[groupSize] {};
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float skew = 1.0f;
    float step = 0.0f;
    bool inverted = false;
    bool idValid = false;
    uint8_t textConverterMode = 0;
};

} // namespace vantra::parameter
