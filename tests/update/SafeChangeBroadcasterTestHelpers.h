#pragma once

// A listener that records its callbacks, and sends from a worker thread, for the safe change
// broadcaster tests.

#include "update/SafeChangeBroadcaster.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace kobu::safe_broadcaster_tests
{

/** Records every callback: its broadcaster, whether it ran on the message thread, and an
    optional action to run inside the callback.
*/
struct RecordingListener : public SafeChangeListener
{
    explicit RecordingListener (std::vector<RecordingListener*>* orderToUse = nullptr) : order (orderToUse) {}

    void changeListenerCallback (SafeChangeBroadcaster* source) override
    {
        ++count;
        last = source;
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();

        if (order != nullptr)
            order->push_back (this);

        if (action)
            action();
    }

    std::atomic<int> count { 0 };
    SafeChangeBroadcaster* last = nullptr;
    bool onMessageThread = true;
    std::vector<RecordingListener*>* order = nullptr;
    std::function<void()> action;
};

inline void sendFromWorker (SafeChangeBroadcaster& broadcaster, int numSends)
{
    std::thread worker ([&]
    {
        for (int i = 0; i < numSends; ++i)
            broadcaster.sendSynchronousChangeMessage();
    });

    worker.join();
}

} // namespace kobu::safe_broadcaster_tests
