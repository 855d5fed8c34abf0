// The value-tree update watcher: which changes reach its listener, a held-back batch that
// arrives once, and changes that the listener makes itself.

#include "scripting/objects/ValueTreeUpdateWatcher.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu::test
{

struct CountingWatcherListener : public ValueTreeUpdateWatcher::Listener
{
    void onTreeStructureChanged() override
    {
        ++calls;

        if (whileCalled)
            whileCalled();
    }

    int calls = 0;
    std::function<void()> whileCalled;
};

class WatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.appendChild (child, nullptr);
        listener.calls = 0;
    }

    juce::ValueTree root { "ContentProperties" }, child { "Component" };
    CountingWatcherListener listener;
    ValueTreeUpdateWatcher watcher { root, &listener };
};

TEST_F (WatcherTest, StructureAndNamingChangesReachTheListenerOthersDoNot)
{
    struct Case { const char* what; std::function<void()> change; int calls; };

    const Case cases[] = {
        { "x",               [&] { child.setProperty ("x", 10, nullptr); },                        0 },
        { "text",            [&] { root.setProperty ("text", "a", nullptr); },                     0 },
        { "id",              [&] { child.setProperty ("id", "Knob1", nullptr); },                  1 },
        { "parentComponent", [&] { child.setProperty ("parentComponent", "Panel", nullptr); },     1 },
        { "child added",     [&] { child.appendChild (juce::ValueTree ("Component"), nullptr); },  1 },
        { "child moved",     [&] { root.appendChild (juce::ValueTree ("Component"), nullptr); root.moveChild (0, 1, nullptr); }, 2 },
        { "child removed",   [&] { root.removeChild (0, nullptr); },                               1 },
    };

    for (const auto& c : cases)
    {
        listener.calls = 0;
        c.change();
        EXPECT_EQ (listener.calls, c.calls) << c.what;
    }
}

TEST_F (WatcherTest, AHeldBackBatchCallsOnceAndTheListenersOwnChangesAreDropped)
{
    {
        const ValueTreeUpdateWatcher::ScopedDelay delay (&watcher);

        for (int i = 0; i < 5; ++i)
            root.appendChild (juce::ValueTree ("Component"), nullptr);

        child.setProperty ("id", "renamed", nullptr);
        EXPECT_EQ (listener.calls, 0);
    }

    EXPECT_EQ (listener.calls, 1);

    // A hold without changes calls nothing.
    watcher.setDelayed (true);
    child.setProperty ("x", 1, nullptr);
    watcher.setDelayed (false);
    EXPECT_EQ (listener.calls, 1);

    listener.whileCalled = [this] { root.appendChild (juce::ValueTree ("Component"), nullptr); child.setProperty ("id", "again", nullptr); };
    root.removeChild (1, nullptr);
    EXPECT_EQ (listener.calls, 2) << "what the listener changed is not queued";
    listener.whileCalled = nullptr;
}

TEST (ValueTreeUpdateWatcher, AWatcherWithoutOrPastItsListenerDoesNothing)
{
    juce::ValueTree tree ("Root");
    auto listener = std::make_unique<CountingWatcherListener>();
    ValueTreeUpdateWatcher watcher (tree, listener.get());
    ValueTreeUpdateWatcher silent (tree, nullptr);

    listener.reset();
    tree.appendChild (juce::ValueTree ("Child"), nullptr);
    SUCCEED();

    // A hold on a watcher that has gone does nothing.
    std::unique_ptr<ValueTreeUpdateWatcher> shortLived (new ValueTreeUpdateWatcher (tree, nullptr));
    ValueTreeUpdateWatcher::ScopedDelay delay (shortLived.get());
    shortLived.reset();
}

} // namespace kobu::test
