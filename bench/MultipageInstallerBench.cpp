// Installer tasks of multi-page dialogs: unpacking an archive of 10,000 small entries with the
// dialog's unzip task (every name checked first, files written through temporary files) beside
// juce::ZipFile::uncompressTo of the same archive; the time from a stop request to the task's
// "Aborted"; and a job that floods the event log with 10,000 lines, with the number of lines
// that the log's queue dropped.
//
//   build/bench/kobu_benchmarks --benchmark_filter=MultipageInstaller
//
// Counters (per iteration): "oursNs", "besideNs" and "ratio" (ours over the other) for the
// unpacking; "stopToAbortedMs" for the stop; "linesSent", "linesDelivered" and "linesDropped"
// for the flood.

#include "multipage/factory/ui/UnzipTask.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// JUCE's own message pump: public inside JUCE's library, not declared in a header.
namespace juce
{
    // Namespace and parameter must match JUCE's own definition, because a mismatch shows up only
    // when linking.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kobu::bench
{

namespace multipageInstallerBench
{
    using Clock = std::chrono::steady_clock;
    using WaitJob = multipage::factory::BackgroundTask::WaitJob;

    // What a job leaves for the thread that waits for it. The result is a plain member written by
    // the job's thread, so it may be read only after done was seen as true: the atomic store comes
    // after the write and publishes it.
    struct Outcome
    {
        std::atomic<bool> done { false };
        juce::Result result = juce::Result::ok();
    };

    // Handles messages until the queue is empty; passing true makes the call return false instead
    // of blocking when nothing is pending. It has to run on the message thread.
    void dispatchMessages()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    /** Queues the function as a job of the state; the outcome says when it returned. */
    std::shared_ptr<Outcome> startJob (multipage::State& state, WaitJob::JobFunction f, const juce::var& info)
    {
        // Shared by the caller and the job's function, so it stays valid whichever of them lets go
        // last.
        auto outcome = std::make_shared<Outcome>();
        auto* job = new WaitJob (state, info);
        multipage::State::Job::Ptr ptr (job);

        // The function is wrapped so that the result is stored before done is set; the other order
        // would let a waiting thread read a half-written result. The lambda copies f and the
        // outcome because it runs after this function has returned.
        job->jobFunction = [f, outcome] (WaitJob& j)
        {
            auto r = f (j);
            outcome->result = r;
            outcome->done = true;
            return r;
        };

        // Queued last: the job may start at once, so its function has to be in place by then.
        state.addJob (ptr);
        return outcome;
    }

    // Waits for the job and also for the state's thread, since done is set inside the job's
    // function, while the thread is still running. Messages are handled meanwhile. The last
    // dispatch takes those posted between the final pass and the end of the thread. The sleep
    // makes the wait coarse by about a millisecond, which a caller's timing includes.
    void waitFor (multipage::State& state, const Outcome& outcome)
    {
        while (! outcome.done || state.isThreadRunning())
        {
            dispatchMessages();
            juce::Thread::sleep (1);
        }

        dispatchMessages();
    }

    // Writes the archive on the first call and returns the same file afterwards. The entries
    // spread over 50 folders of 200 files: entry 123 becomes Top/folder23/file123.txt.
    const juce::File& getArchive()
    {
        static const juce::File archive = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kobu-bench-10000-entries.zip");
            // A FileOutputStream continues at the end of an existing file, so an archive left by
            // an earlier run has to go first.
            f.deleteFile();
            juce::ZipFile::Builder builder;

            for (int i = 0; i < 10000; ++i)
            {
                const auto text = "entry " + juce::String (i) + " of the archive";
                // The stream must copy the text (the last argument, true), because the builder
                // reads its entries in writeToStream, when this string is long gone.
                builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 9,
                                  "Top/folder" + juce::String (i % 50) + "/file" + juce::String (i) + ".txt", juce::Time());
            }

            juce::FileOutputStream out (f);
            builder.writeToStream (out, nullptr);
            return f;
        }();

        return archive;
    }

    juce::var unzipInfo (const juce::File& target)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("Source", getArchive().getFullPathName());
        o->setProperty ("Target", target.getFullPathName());
        return juce::var (o);
    }
}

static void MultipageInstallerUnzip10000BesideUncompressTo (benchmark::State& state)
{
    using namespace multipageInstallerBench;
    multipage::State::Ptr s (new multipage::State (juce::var (new juce::DynamicObject())));
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kobu-bench-unzip");
    Clock::duration ours {}, theirs {};

    for (auto _ : state)
    {
        // Both sides start without their target folders in each iteration; the deletion stays
        // outside the timed spans.
        root.deleteRecursively();
        const auto t0 = Clock::now();
        auto outcome = startJob (*s, multipage::factory::UnzipTask::performTaskStatic, unzipInfo (root.getChildFile ("ours")));
        waitFor (*s, *outcome);
        const auto t1 = Clock::now();

        if (outcome->result.failed())
            state.SkipWithError (outcome->result.getErrorMessage().toRawUTF8());

        // Opening the archive and reading its list of entries counts towards JUCE's time.
        juce::ZipFile zip (getArchive());
        zip.uncompressTo (root.getChildFile ("theirs"), true);
        const auto t2 = Clock::now();

        ours += t1 - t0;
        theirs += t2 - t1;
    }

    root.deleteRecursively();
    s->shutDown();

    const auto n = (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["oursNs"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (ours).count() / n;
    state.counters["besideNs"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (theirs).count() / n;
    state.counters["ratio"] = theirs.count() > 0 ? (double) ours.count() / (double) theirs.count() : 0.0;
}

// The number of iterations is fixed, so the library does not repeat the slow unpacking to reach a
// minimum time.
BENCHMARK (MultipageInstallerUnzip10000BesideUncompressTo)->Unit (benchmark::kMillisecond)->Iterations (2);

static void MultipageInstallerStopToAborted (benchmark::State& state)
{
    using namespace multipageInstallerBench;
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kobu-bench-stop");
    double totalMs = 0.0;

    for (auto _ : state)
    {
        // A stopped state keeps its queue: each run gets a state of its own.
        multipage::State::Ptr s (new multipage::State (juce::var (new juce::DynamicObject())));
        // The loop below takes the first folder under root as the sign that writing has begun, so
        // nothing from the previous run may remain.
        root.deleteRecursively();
        auto outcome = startJob (*s, multipage::factory::UnzipTask::performTaskStatic, unzipInfo (root));

        // Into the writing of the files, then stop.
        while (root.getNumberOfChildFiles (juce::File::findDirectories) == 0 && ! outcome->done)
            juce::Thread::sleep (1);

        // Lets the task get further into the entries. Should it finish before the stop, its result
        // is not "Aborted" and the check below reports that.
        juce::Thread::sleep (20);
        const auto t0 = Clock::now();
        s->signalThreadShouldExit();

        // Yields instead of sleeping, so that the measured delay is not rounded up to a sleep
        // interval. The time is taken as soon as done is seen; the end of the thread, which
        // waitFor awaits next, is not part of it.
        while (! outcome->done)
            std::this_thread::yield();

        totalMs += std::chrono::duration<double, std::milli> (Clock::now() - t0).count();
        waitFor (*s, *outcome);

        if (outcome->result.getErrorMessage() != "Aborted")
            state.SkipWithError ("the stop did not end the task with Aborted");

        s->shutDown();
    }

    root.deleteRecursively();
    state.counters["stopToAbortedMs"] = totalMs / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
}

BENCHMARK (MultipageInstallerStopToAborted)->Unit (benchmark::kMillisecond)->Iterations (5);

static void MultipageInstallerLogFlood10000 (benchmark::State& state)
{
    using namespace multipageInstallerBench;
    multipage::State::Ptr s (new multipage::State (juce::var (new juce::DynamicObject())));

    struct Counter
    {
        // Weak references to the counter turn null when it is destroyed, which happens before the
        // state goes, as it is declared after it.
        int lines = 0;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Counter)
    } counter;

    s->eventBroadcaster.addListener (counter, [] (Counter& c, multipage::MessageType t, const juce::String&)
    {
        if (t == multipage::MessageType::ProgramStatus)
            ++c.lines;
    }, false);

    constexpr int numLines = 10000;
    double delivered = 0.0;

    for (auto _ : state)
    {
        counter.lines = 0;

        auto outcome = startJob (*s, [] (WaitJob& job)
        {
            for (int i = 0; i < numLines; ++i)
                job.state.log (multipage::MessageType::ProgramStatus, "line " + juce::String (i));

            return juce::Result::ok();
        }, juce::var (new juce::DynamicObject()));

        waitFor (*s, *outcome);
        // Gives late messages a further chance to be counted. Lines that arrive after this
        // dispatch are missing from this iteration's sum and so appear as dropped.
        juce::Thread::sleep (20);
        dispatchMessages();
        delivered += counter.lines;
    }

    s->shutDown();
    const auto n = (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.counters["linesSent"] = numLines;
    state.counters["linesDelivered"] = delivered / n;
    // The average per iteration: if 4,000 of the 10,000 lines arrive, 6,000 are reported as
    // dropped.
    state.counters["linesDropped"] = numLines - delivered / n;
}

BENCHMARK (MultipageInstallerLogFlood10000)->Unit (benchmark::kMillisecond)->Iterations (3);

} // namespace kobu::bench
