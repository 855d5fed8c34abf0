#pragma once

// A pooled listener that counts its messages, for the pooled UI updater tests.

#include "update/PooledUIUpdater.h"

#include <functional>

namespace kobu::pooled_updater_tests
{

/** A pooled listener that counts its messages and can run an action inside the callback. */
struct CountingListener : public PooledUIUpdater::Listener
{
    void handlePooledMessage (PooledUIUpdater::Broadcaster* b) override
    {
        ++count;
        last = b;

        if (action)
            action();
    }

    int count = 0;
    PooledUIUpdater::Broadcaster* last = nullptr;
    std::function<void()> action;
};

} // namespace kobu::pooled_updater_tests
