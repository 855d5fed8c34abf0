#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace mavo
{

/** What MavoArchiver::extractSampleData() is asked to do. The progress pointers may be null;
    when set they must stay valid for the whole call. They are atomics: the extraction writes
    them on its thread while others read them.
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

    std::atomic<double>* progress = nullptr;
    std::atomic<double>* partProgress = nullptr;
    std::atomic<double>* totalProgress = nullptr;

    /** Decode every monolith without writing or deleting anything in the target folder. */
    bool checkOnly = false;
};

} // namespace mavo
