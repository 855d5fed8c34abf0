#pragma once

#include <juce_core/juce_core.h>

namespace mavo
{

/** What MavoArchiver::extractSampleData() is asked to do. The progress pointers may be null;
    when set they must stay valid for the whole call.
*/
struct ExtractionOptions
{
    enum OverwriteMode
    {
        overwriteIfNewer = 0,
        leaveExistingFiles = 1,
        forceOverwrite = 2
    };

    int overwriteMode = overwriteIfNewer;

    /** Transcode with per-1024-sample normalisation (the writer's normalisation mode 2). */
    bool fullDynamics = false;

    juce::File sourceFile;
    juce::File targetFolder;

    double* progress = nullptr;
    double* partProgress = nullptr;
    double* totalProgress = nullptr;

    /** Decode every monolith without writing or deleting anything in the target folder. */
    bool checkOnly = false;
};

} // namespace mavo
