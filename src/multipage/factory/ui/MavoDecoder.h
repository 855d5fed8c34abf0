#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

namespace kobu::multipage::factory
{

/** Extracts a sample archive (its first part in "Source") into the folder "Target" through the
    codec's archiver, which refuses every entry that would leave the target. "SupportFullDynamics"
    chooses the full-dynamics mode, "UseTotalProgress" shows the whole extraction instead of the
    current part and "Cleanup" deletes the archive's parts after a successful extraction.
*/
class MavoDecoder : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "MavoDecoder"; }

    MavoDecoder (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "MAVO Decoder"; }

    static juce::Result performTaskStatic (WaitJob& job);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MavoDecoder)
};

} // namespace kobu::multipage::factory
