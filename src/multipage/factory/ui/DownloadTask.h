#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

namespace kobu::multipage::factory
{

/** Downloads "Source" to the file "Target" (or, without one, to a temporary file that the
    state keeps until it shuts down) and writes the file's path into the global property "ID".
    A "Source" that is no web address simulates a download.

    The data goes to a temporary file first and replaces the target only when the download is
    complete and the server answered without error: a failed or stopped download leaves
    neither a partial file nor a changed target behind.
*/
class DownloadTask : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "DownloadTask"; }

    DownloadTask (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "Download Task"; }

    static juce::Result performTaskStatic (WaitJob& job);

    /** "683kB", "3MB": whole megabytes from 1,048,576 bytes on, else whole kilobytes. */
    static juce::String getSizeText (juce::int64 numBytes);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadTask)
};

} // namespace kobu::multipage::factory
