/*
 * Counts the deliveries in an atomic that any thread may read and notes whether they all came on
 * the message thread; on demand, one delivery requests the next from inside itself.
 */
#pragma once

// A dispatcher listener that counts its deliveries, for the update dispatcher tests.

#include "frontend/util/UpdateDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kobu::test
{

namespace updateDispatcherTest
{
    struct CountingListener : public UpdateDispatcher::Listener
    {
        using Listener::Listener;

        void handleDispatchedUpdate() override
        {
            // One delivery on another thread turns this false for good.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++calls;

            if (askAgain)
            {
                // Cleared before the request, so the following delivery does not ask again and the
                // chain ends after two calls.
                askAgain = false;
                requestAsyncUpdate();
            }
        }

        std::atomic<int> calls { 0 };
        bool onMessageThread = true;
        bool askAgain = false;
    };
}

} // namespace kobu::test
