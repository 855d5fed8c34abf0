// A sample archive is extracted on a worker thread while another thread reads the progress
// the extraction reports: the values are read as the worker writes them, without a race.

#include "ArchiveTestHelpers.h"

#include "streaming/codec/ExtractionOptions.h"

#include <atomic>
#include <thread>

namespace mavo::test
{

namespace archiver_stress
{
    /** Runs an extraction as an installer's worker thread runs it. */
    struct ExtractionThread : public juce::Thread
    {
        explicit ExtractionThread (ExtractionOptions o) : juce::Thread ("Extraction"), options (std::move (o)) {}

        void run() override
        {
            MavoArchiver archiver (this);
            succeeded.store (archiver.extractSampleData (options));
            finished.store (true);
        }

        ExtractionOptions options;
        std::atomic<bool> succeeded { false }, finished { false };
    };
} // namespace archiver_stress

TEST (MavoArchiverStress, TheProgressIsReadWhileTheWorkerWritesIt)
{
    kobu::test::TemporaryFolder folder;

    // Monoliths of several transcoding chunks each, split over parts, so that all three
    // values move many times.
    ArchiveBuilder builder (folder.getChildFile ("Lib.kr1"));
    builder.metadata();

    for (int m = 0; m < 3; ++m)
        builder.monolith ("Lib" + juce::String (m) + ".ch1", PcmSignal::make (2, 600000, m).toFlac(), 2);

    // Many short ones as well: the position in the part moves again after little work, so
    // that a write and a read of it meet while the sanitizer still remembers the write.
    for (int m = 0; m < 200; ++m)
        builder.monolith ("Short" + juce::String (m) + ".ch1", PcmSignal::make (1, 64, m).toFlac());

    const auto firstPart = builder.end().write();

    std::atomic<double> progress { 0.0 }, partProgress { 0.0 }, totalProgress { 0.0 };

    ExtractionOptions options;
    options.overwriteMode = ExtractionOptions::forceOverwrite;
    options.sourceFile = firstPart;
    options.targetFolder = folder.getChildFile ("Samples");
    options.progress = &progress;
    options.partProgress = &partProgress;
    options.totalProgress = &totalProgress;

    archiver_stress::ExtractionThread worker (options);
    worker.startThread();

    // The reader polls as an installer's progress bar does, until the worker is done.
    int numReads = 0;
    double lastTotal = 0.0;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;

    while (! worker.finished.load())
    {
        ASSERT_LT (juce::Time::getMillisecondCounterHiRes(), deadline) << "the extraction did not end";

        for (const auto* value : { &progress, &partProgress, &totalProgress })
        {
            const double v = value->load();
            EXPECT_GE (v, 0.0);
            EXPECT_LE (v, 1.0);
        }

        const double total = totalProgress.load();
        EXPECT_GE (total, lastTotal) << "the total progress only grows";
        lastTotal = total;
        ++numReads;
        std::this_thread::yield();
    }

    worker.stopThread (10000);
    EXPECT_TRUE (worker.succeeded.load());
    EXPECT_GT (numReads, 0);
    EXPECT_GT (totalProgress.load(), 0.5);

    for (int m = 0; m < 3; ++m)
        EXPECT_TRUE (options.targetFolder.getChildFile ("Lib" + juce::String (m) + ".ch1").existsAsFile()) << m;
}

} // namespace mavo::test
