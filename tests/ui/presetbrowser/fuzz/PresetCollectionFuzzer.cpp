// The fuzz target of preset collections, favourites databases and preset root attributes.
//
// runPresetCollectionInput() treats the bytes as a ".kpa" collection file, as clipboard text
// (raw and between the markers), as "db.json" of a preset root and as a ".preset" file whose
// root attributes the browser reads; a collection that decodes is imported into a scratch
// root. The test run calls it over a corpus of damaged inputs (PresetCollectionFuzzTest.cpp);
// compiled with KOBU_PRESET_COLLECTION_FUZZER this file also provides the entry point of a
// libFuzzer binary.

#include "core/presets/PresetFileHelpers.h"
#include "ui/presetbrowser/PresetCollection.h"

#include <cstdint>

namespace kobu::fuzz
{

/** Runs one input below the scratch folder; always returns 0. */
int runPresetCollectionInput (const juce::File& scratch, const std::uint8_t* data, std::size_t size)
{
    const auto root = scratch.getChildFile ("Root");
    root.createDirectory();

    auto checkAndImport = [&] (const juce::ValueTree& collection)
    {
        if (! collection.isValid())
            return;

        PresetCollection::import (root, {}, collection, true);
        PresetCollection::import (root, root.getChildFile ("Bank/Cat"), collection, false);
    };

    checkAndImport (PresetCollection::decompress (data, size));

    const auto text = juce::String::fromUTF8 ((const char*) data, (int) size);
    juce::Result r = juce::Result::ok();
    checkAndImport (PresetCollection::fromClipboardText (text, r));
    checkAndImport (PresetCollection::fromClipboardText ("[START_PRESETS]" + text + "[END_PRESETS]", r));

    root.getChildFile ("db.json").replaceWithData (data, size);
    auto db = PresetFileHelpers::loadPresetDatabase (root);

    const auto preset = root.getChildFile ("Bank/Cat/Input.preset");
    preset.getParentDirectory().createDirectory();
    preset.replaceWithData (data, size);
    PresetFileHelpers::isFavorite (db, preset);
    PresetFileHelpers::storeFavorite (root, db, preset, true);
    PresetFileHelpers::readTagsFromPresetFile (preset);
    PresetFileHelpers::readNotesFromPresetFile (preset);

    juce::Array<juce::File> files { preset };
    PresetFileHelpers::removeUnavailablePresetFiles (nullptr, files);

    root.deleteRecursively();
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_PRESET_COLLECTION_FUZZER)
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::File scratch = []
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("kobu-collection-fuzz-XXXXXX").getFullPathName().toStdString();

        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }

        return juce::File (juce::String (pattern));
    }();

    return kobu::fuzz::runPresetCollectionInput (scratch, data, size);
}
#endif
