#include "core/presets/TagCache.h"

#include "core/presets/PresetFileHelpers.h"

namespace kobu
{

juce::int64 MainController::UserPresetHandler::TagCache::getPathHash (const juce::String& fullPath) noexcept
{
    juce::uint64 hash = 0;

    for (auto p = fullPath.getCharPointer(); ! p.isEmpty();)
        hash = hash * 101u + (juce::uint64) (juce::uint32) p.getAndAdvance();

    return (juce::int64) hash;
}

void MainController::UserPresetHandler::TagCache::rebuild (bool force)
{
    if (! force && ! dirty)
        return;

    entries.clearQuick();

    juce::Array<juce::File> files;

    if (root.isDirectory())
        files = root.findChildFiles (juce::File::findFiles, true, "*.preset");

    // No controller: only hidden files are left out, whatever expansions the presets need.
    PresetFileHelpers::removeUnavailablePresetFiles (nullptr, files);

    entries.ensureStorageAllocated (files.size());

    for (const auto& f : files)
    {
        CacheEntry entry;
        entry.hashCode = getPathHash (f.getFullPathName());

        // An empty tag matches no name of the vocabulary: it is not kept as an identifier.
        for (const auto& tag : PresetFileHelpers::readTagsFromPresetFile (f))
            if (tag.isNotEmpty())
                entry.tags.add (juce::Identifier (tag));

        entries.add (std::move (entry));
    }

    dirty = false;
}

const MainController::UserPresetHandler::TagCache::CacheEntry*
MainController::UserPresetHandler::TagCache::getEntryForFile (const juce::File& presetFile) const
{
    const auto hash = getPathHash (presetFile.getFullPathName());

    for (const auto& e : entries)
        if (e.hashCode == hash)
            return &e;

    return nullptr;
}

} // namespace kobu
