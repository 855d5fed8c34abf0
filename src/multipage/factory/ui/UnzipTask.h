#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

namespace kobu::multipage::factory
{

/** Extracts a zip archive, from a file ("Source") or from an archive asset ("${id}"), into
    the folder "Target".

    "Overwrite" (true when missing) replaces existing files, "SkipIfNoSource" succeeds quietly
    without an archive, "SkipFirstFolder" drops the first folder level of every entry,
    "DecodeFlac" turns extracted ".flac" files into ".wav" files and "Cleanup" deletes the
    archive file after a complete extraction.

    The entry names come from outside: before anything is written, every name (after the
    first folder is dropped) must resolve inside the target and no entry may be a symbolic
    link; otherwise the task fails naming the entry and changes nothing. Each file is written
    under a temporary name and moved into place when complete.
*/
class UnzipTask : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "UnzipTask"; }

    UnzipTask (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "Unzip Action"; }

    static juce::Result performTaskStatic (WaitJob& job);

    /** The entry name with its first folder level dropped ("a/b/c" gives "b/c", "a" gives ""). */
    static juce::String skipFirstFolder (const juce::String& entryName);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnzipTask)
};

} // namespace kobu::multipage::factory
