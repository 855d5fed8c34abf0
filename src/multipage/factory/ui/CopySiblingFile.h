#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

namespace kobu::multipage::factory
{

/** Copies the file or folder "Source" (an absolute path) into the existing folder "Target".
    A folder is copied with everything below it, file by file; a stop request ends the copy
    before the next file ("Aborted"), keeping the files copied so far.
*/
class CopySiblingFile : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "CopySiblingFile"; }

    CopySiblingFile (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "CopySiblingFile"; }

    static juce::Result performTaskStatic (WaitJob& job);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopySiblingFile)
};

} // namespace kobu::multipage::factory
