#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The data that a product builds into its binary: the compressed module tree, external files
    and user presets, the four pools and the dictionaries of the compressed items.

    The framework only declares the access; the product defines get() in the source that its
    build generates from its content. The bytes are constant and are read in place.
*/
struct EmbeddedData
{
    enum class Item
    {
        presetTree,            ///< one zstd frame (preset dictionary) holding the module tree
        imagePool,             ///< pool resource data of the images
        audioFilePool,         ///< pool resource data of the audio files
        sampleMapPool,         ///< pool resource data of the sample maps
        midiFilePool,          ///< pool resource data of the MIDI files
        externalFiles,         ///< one zstd frame (script dictionary) holding the external files
        userPresets,           ///< one zstd frame (user-preset dictionary) of type "UserPresets"
        presetDictionary,
        scriptDictionary,
        userPresetDictionary,
        numItems
    };

    struct Blob
    {
        const void* data = nullptr;
        size_t size = 0;

        juce::MemoryBlock toMemoryBlock() const      { return { data, size }; }
        std::unique_ptr<juce::MemoryInputStream> createInputStream() const
        {
            return std::make_unique<juce::MemoryInputStream> (data, size, false);
        }
    };

    /** Defined by the product. */
    static Blob get (Item item);

    /** The file name under which the build stores an item, for tools and tests. */
    static const char* getFileName (Item item)
    {
        switch (item)
        {
            case Item::presetTree:           return "preset.zst";
            case Item::imagePool:            return "images.dat";
            case Item::audioFilePool:        return "audiofiles.dat";
            case Item::sampleMapPool:        return "samplemaps.dat";
            case Item::midiFilePool:         return "midifiles.dat";
            case Item::externalFiles:        return "externalfiles.zst";
            case Item::userPresets:          return "userpresets.zst";
            case Item::presetDictionary:     return "preset.dict";
            case Item::scriptDictionary:     return "script.dict";
            case Item::userPresetDictionary: return "userpreset.dict";
            case Item::numItems:             break;
        }

        return "";
    }
};

/** The dictionary of the embedded module tree. */
struct PresetDictionaryProvider
{
    static juce::MemoryBlock getDictionary()  { return EmbeddedData::get (EmbeddedData::Item::presetDictionary).toMemoryBlock(); }
};

/** The dictionary of the embedded script files. */
struct JavascriptDictionaryProvider
{
    static juce::MemoryBlock getDictionary()  { return EmbeddedData::get (EmbeddedData::Item::scriptDictionary).toMemoryBlock(); }
};

/** The dictionary of the embedded user presets. */
struct UserPresetDictionaryProvider
{
    static juce::MemoryBlock getDictionary()  { return EmbeddedData::get (EmbeddedData::Item::userPresetDictionary).toMemoryBlock(); }
};

} // namespace kobu
