#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

namespace kobu::multipage::factory
{

/** Writes one of the dialog's assets ("Source": "${id}") into the folder "Target" (made when
    missing), in blocks with progress. An absolute asset name gives only its file name; a
    relative one keeps its folders below the target and may not leave it. The data goes to a
    temporary file that replaces the destination when it is complete: a
    failed or stopped write leaves the old file as it was.
*/
class CopyAsset : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "CopyAsset"; }

    CopyAsset (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "CopyAsset"; }

    static juce::Result performTaskStatic (WaitJob& job);

    /** The asset that the trimmed "Source" names as "${id}", or null. */
    static Asset::Ptr getAsset (const State& state, const juce::var& infoObject);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CopyAsset)
};

} // namespace kobu::multipage::factory
