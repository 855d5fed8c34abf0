// Two threads that send events to one data object at the same moment, as a module writing a
// slider pack while the audio thread moves its display position: whichever event the tick
// delivers arrives with its own value, never with the other's. Run under ThreadSanitizer in the
// stress leg.

#include "ComplexDataTestHelpers.h"

#include "complexdata/SliderPackData.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace kobu::complexdata_tests
{

TEST (ComplexDataUpdaterStress, AnEventSentBesideAPositionKeepsItsOwnValue)
{
    PooledUIUpdater updater;
    SliderPackData::Ptr data { new SliderPackData() };
    RecordingListener listener;
    data->setGlobalUIUpdater (&updater);
    data->addEventListener (&listener);

    constexpr int numRounds = 50000;
    std::atomic<int> round { 0 }, finished { 0 };
    std::atomic<bool> quit { false };

    // Each sender waits for the next round, sends once and says so.
    auto sender = [&] (auto send)
    {
        return std::thread ([&, send]
        {
            for (int seen = 0; ! quit.load();)
            {
                if (round.load() == seen)
                {
                    std::this_thread::yield();
                    continue;
                }

                seen = round.load();
                send();
                finished.fetch_add (1);
            }
        });
    };

    auto change = sender ([&] { data->sendEvent (EventType::ContentChange, 7, juce::sendNotificationAsync, true); });
    auto position = sender ([&] { data->setDisplayIndex (0.25); });

    int wrongValues = 0;
    juce::String firstWrong;

    for (int r = 1; r <= numRounds; ++r)
    {
        finished.store (0);
        round.store (r);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

        while (finished.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();

        ASSERT_EQ (finished.load(), 2) << "the senders did not finish round " << r;

        listener.events.clear();
        updater.timerCallback();

        for (const auto& e : listener.events)
        {
            const auto right = e.type == EventType::ContentChange ? e.value.isInt() && (int) e.value == 7
                                                                   : e.value.isDouble() && (double) e.value == 0.25;
            if (! right && wrongValues++ == 0)
                firstWrong << "round " << r << ": event " << (int) e.type << " came with " << e.value.toString();
        }
    }

    quit.store (true);
    change.join();
    position.join();
    data->removeEventListener (&listener);

    EXPECT_EQ (wrongValues, 0) << firstWrong;
}

} // namespace kobu::complexdata_tests
