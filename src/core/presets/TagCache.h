#pragma once

#include "core/presets/UserPresetHandler.h"

namespace kobu
{

/** The tags of every preset file below a folder, read once and shared by all instances of
    the plug-in in the process.

    The preset browser filters presets by tag; instead of opening every preset file at each
    change of the filter it reads this cache. One cache exists while any user preset handler
    exists (each handler holds it through a juce::SharedResourcePointer, whose holder count
    is guarded by a spin lock); it is destroyed with the last handler.

    The cache is rebuilt from disk only when asked with force, or when it has been marked
    dirty (it is created dirty). Between rebuilds it describes the files as they were at the
    last rebuild. Message thread only; the cache itself has no lock.
*/
class MainController::UserPresetHandler::TagCache
{
public:
    /** The tags of one preset file. */
    struct CacheEntry
    {
        /** The hash of the file's full path (see getPathHash()). */
        juce::int64 hashCode = 0;
        juce::Array<juce::Identifier> tags;

        /** Set by the preset browser while it filters; false after a rebuild. */
        bool shouldShow = false;
    };

    TagCache() = default;

    /** Reads the tags of every "*.preset" file below the root folder (hidden files left out)
        when forced or dirty; does nothing otherwise.
    */
    void rebuild (bool force);

    /** The folder whose presets are cached (empty at creation); marks nothing dirty. */
    void setRootFolder (const juce::File& folder)               { root = folder; }
    const juce::File& getRootFolder() const noexcept            { return root; }

    /** The next rebuild reads the files again, even when not forced. */
    void setDirty() noexcept                                    { dirty = true; }
    bool isDirty() const noexcept                               { return dirty; }

    const juce::Array<CacheEntry>& getEntries() const noexcept  { return entries; }
    juce::Array<CacheEntry>& getEntries() noexcept              { return entries; }

    /** The entry of a file, or null when the last rebuild did not find it. */
    const CacheEntry* getEntryForFile (const juce::File& presetFile) const;

    /** The hash of a path: over its code points c, h = h * 101 + c from 0, wrapping around in
        64 bits.
    */
    static juce::int64 getPathHash (const juce::String& fullPath) noexcept;

    /** Texts kept for the preset browser; the rebuild leaves them alone. */
    juce::StringArray tagList;

private:
    juce::File root;
    juce::Array<CacheEntry> entries;
    bool dirty = true;

    JUCE_DECLARE_NON_COPYABLE (TagCache)
};

} // namespace kobu
