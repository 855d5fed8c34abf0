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

TEST (ValueTreeUpdateWatcher, AWatcherWithoutOrPastItsListenerCallsNobodyAndKeepsNothingBack)
{
    juce::ValueTree tree ("Root");
    auto gone = std::make_unique<CountingWatcherListener>();
    CountingWatcherListener live;

    ValueTreeUpdateWatcher orphaned (tree, gone.get());
    ValueTreeUpdateWatcher silent (tree, nullptr);
    ValueTreeUpdateWatcher watching (tree, &live);

    // A listener deleted while a batch is held back is not called when the hold ends; the
    // watcher is free again afterwards (its change was not kept for later).
    orphaned.setDelayed (true);
    tree.appendChild (juce::ValueTree ("Child"), nullptr);
    EXPECT_EQ (gone->calls, 0);
    gone.reset();
    orphaned.setDelayed (false);
    EXPECT_FALSE (orphaned.isDelayed());
    EXPECT_EQ (live.calls, 1) << "the change reached the watchers of the tree";

    tree.appendChild (juce::ValueTree ("Child"), nullptr);
    EXPECT_EQ (live.calls, 2);

    // A hold on a watcher that goes while it is held ends without touching it; a watcher
    // that replaces it is not held.
    auto shortLived = std::make_unique<ValueTreeUpdateWatcher> (tree, &live);
    {
        const ValueTreeUpdateWatcher::ScopedDelay delay (shortLived.get());
        EXPECT_TRUE (shortLived->isDelayed());
        shortLived = std::make_unique<ValueTreeUpdateWatcher> (tree, &live);
    }

    EXPECT_FALSE (shortLived->isDelayed());
    tree.removeChild (0, nullptr);
    EXPECT_EQ (live.calls, 4) << "both live watchers of the tree told their listener";
}

} // namespace kobu::test
