#pragma once

// A thread that processes a prepared network block after block, as an audio thread would,
// while a test edits the network on its own thread.

#include "update/events/KobuEvent.h"
#include "nodegraph/network/DspNetwork.h"
#include "support/MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace vantra::modeltest
{

/** Processes the network on its own thread until destroyed: stereo blocks of a fixed length
    filled with 0.5, with the events given (their stamps set again before every block). After
    each block that the network processed (not skipped) it counts the block and hands the
    left channel to the check, which says whether the block is right; a wrong or non-finite
    block is remembered.
*/
class ProcessingThread
{
public:
    using Check = std::function<bool (const std::vector<float>& left)>;

    ProcessingThread (DspNetwork& networkToProcess, int blockSizeToUse, Check checkToUse = {},
                      std::vector<int> eventStamps = {})
        : network (networkToProcess), blockSize (blockSizeToUse), check (std::move (checkToUse)),
          stamps (std::move (eventStamps)), events (stamps.size())
    {
        thread = std::thread ([this] { run(); });
    }

    ~ProcessingThread()                         { stopProcessing(); }

    /** Stops the thread and waits for it to end (again: nothing). */
    void stopProcessing()
    {
        stop.store (true);

        if (thread.joinable())
            thread.join();
    }

    /** Waits (on the calling thread) until one more block is processed; false after the
        time-out.
    */
    bool waitForABlock()
    {
        const int before = blocks.load();
        return kobu::test::waitUntil ("a processed block", [&] { return blocks.load() > before; });
    }

    int getNumBlocks() const noexcept           { return blocks.load(); }
    bool sawABadBlock() const noexcept          { return badBlock.load(); }

private:
    void run()
    {
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        float* channels[] = { left.data(), right.data() };

        for (auto& e : events)
            e = kobu::KobuEvent (kobu::KobuEvent::Type::NoteOn, 1, 60, 100);

        while (! stop.load())
        {
            std::fill (left.begin(), left.end(), 0.5f);
            std::fill (right.begin(), right.end(), 0.5f);

            for (size_t i = 0; i < events.size(); ++i)
                events[i].setTimestamp (stamps[i]);

            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = blockSize;
            d.events = events.data();
            d.numEvents = (int) events.size();

            if (network.process (d))
            {
                blocks.fetch_add (1);

                const bool finite = std::all_of (left.begin(), left.end(), [] (float s) { return std::isfinite (s); });

                if (! finite || (check && ! check (left)))
                    badBlock.store (true);
            }

            // An audio thread waits for its next callback between blocks. Without that gap a
            // writer that waits for the network's readers to leave could only get in between
            // two instructions, which on cores that other work keeps busy takes seconds.
            std::this_thread::yield();
        }
    }

    DspNetwork& network;
    const int blockSize;
    const Check check;
    const std::vector<int> stamps;
    std::vector<kobu::KobuEvent> events;

    std::atomic<bool> stop { false }, badBlock { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

} // namespace vantra::modeltest
