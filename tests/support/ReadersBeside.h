#pragma once

// Threads that keep reading what the code under test reads (an editor, a script, a state save
// or another node beside the audio thread), so that a stress test can count what such a reader
// costs the audio path: every lookup, send, start or block must still be made.

#include "support/SanitizerBuild.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

namespace kobu::test
{

/** Runs a read over and over on threads of its own until the object goes. */
class ReadersBeside
{
public:
    explicit ReadersBeside (std::function<void()> readToRepeat, int numThreads = 2)
        : read (std::move (readToRepeat))
    {
        for (int i = 0; i < numThreads; ++i)
        {
            threads.emplace_back ([this]
            {
                while (! stop.load (std::memory_order_relaxed))
                {
                    read();
                    numReads.fetch_add (1, std::memory_order_relaxed);
                }
            });
        }
    }

    ~ReadersBeside()
    {
        stop = true;

        for (auto& t : threads)
            t.join();
    }

    /** Calls call(round) until it ran at least minRounds times and the readers read at least
        minReads times meanwhile. False when the readers did not get that far within three
        minutes (they never ran beside the calls).

        The ThreadSanitizer build, which runs these loops many times slower and looks for races
        rather than counting losses, asks a tenth of the rounds and reads.
    */
    bool runBeside (const std::function<void (int round)>& call, int minRounds, int minReads = 100000)
    {
        if (isThreadSanitizerBuild())
        {
            minRounds /= 10;
            minReads /= 10;
        }

        const auto readsBefore = numReads.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (3);

        for (int round = 0;; ++round)
        {
            if (round >= minRounds && numReads.load() - readsBefore >= minReads)
                return true;

            if ((round & 1023) == 0 && std::chrono::steady_clock::now() > deadline)
                return false;

            call (round);
        }
    }

    /** How many of the attempts that runBeside() makes were lost, and the first of them. */
    struct Losses
    {
        bool readersRan = false;
        int numLost = 0, firstLost = -1;
    };

    /** Runs attemptIsLost(round) beside the readers (as runBeside()) and counts the rounds
        that say they were lost.
    */
    Losses countLosses (const std::function<bool (int round)>& attemptIsLost, int minRounds, int minReads = 100000)
    {
        Losses l;
        l.readersRan = runBeside ([&] (int round)
        {
            if (attemptIsLost (round) && l.numLost++ == 0)
                l.firstLost = round;
        }, minRounds, minReads);

        return l;
    }

    int getNumReads() const noexcept         { return numReads.load(); }

private:
    std::function<void()> read;
    std::atomic<bool> stop { false };
    std::atomic<int> numReads { 0 };
    std::vector<std::thread> threads;
};

inline std::ostream& operator<< (std::ostream& os, const ReadersBeside::Losses& l)
{
    return os << l.numLost << " lost, the first at round " << l.firstLost;
}

} // namespace kobu::test
