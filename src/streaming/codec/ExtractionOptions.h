#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace mavo
{

/** What MavoArchiver::extractSampleData() is asked to do. The progress pointers may be null;
    when set they must stay valid for the whole call. The worker stores the progress in them
    while other threads (a progress bar, a script asking for the preload progress) read it.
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

    /** The monolith being transcoded, 0 to 1. */
    std::atomic<double>* progress = nullptr;

    /** The read position in the current part file, 0 to 1. */
    std::atomic<double>* partProgress = nullptr;

    /** The parts done and the share of the current one, 0 to 1. */
    std::atomic<double>* totalProgress = nullptr;

    /** Decode every monolith without writing or deleting anything in the target folder. */
    bool checkOnly = false;
};

} // namespace mavo
