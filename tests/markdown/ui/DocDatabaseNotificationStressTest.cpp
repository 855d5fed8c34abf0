// Rebuilds of a documentation database on a worker thread while the message thread adds,
// removes and destroys database listeners: every listener hears of the rebuilds on the
// message thread only, and the lists are never read while they change.

#include "markdown/ui/MarkdownDatabaseHolder.h"

#include "DocumentationFolder.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace kobu::test
{

namespace docNotificationStressHelpers
{
    struct ThreadCheckingListener : public MarkdownDatabaseHolder::DatabaseListener
    {
        void databaseWasRebuild() override
        {
            ++calls;

            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++callsOffMessageThread;
        }

        int calls = 0;
        int callsOffMessageThread = 0;
    };

    struct RebuildThread : public juce::Thread
    {
        RebuildThread (MarkdownDatabaseHolder& h, int n) : juce::Thread ("doc rebuilds"), holder (h), numRebuilds (n) {}
        ~RebuildThread() override { stopThread (-1); }

        void run() override
        {
            for (int i = 0; i < numRebuilds && ! threadShouldExit(); ++i)
                holder.rebuildDatabase();

            done = true;
        }

        MarkdownDatabaseHolder& holder;
        const int numRebuilds;
        std::atomic<bool> done { false };
    };
}

TEST (DocDatabaseNotificationStress, WorkerRebuildsTellListenersOnTheMessageThread)
{
    using namespace docNotificationStressHelpers;

    TemporaryFolder folder;
    TestDocHolder holder (folder.getChildFile ("none"), folder.getChildFile ("cache"));

    ThreadCheckingListener stays;
    holder.addDatabaseListener (&stays);

    RebuildThread worker (holder, 200);
    worker.startThread();

    std::vector<std::unique_ptr<ThreadCheckingListener>> comeAndGo;
    int offThread = 0;

    while (! worker.done.load())
    {
        // Listeners join, leave and are destroyed while the worker rebuilds.
        comeAndGo.push_back (std::make_unique<ThreadCheckingListener>());
        holder.addDatabaseListener (comeAndGo.back().get());

        if (comeAndGo.size() > 4)
        {
            holder.removeDatabaseListener (comeAndGo.front().get());
            offThread += comeAndGo.front()->callsOffMessageThread;
            comeAndGo.erase (comeAndGo.begin());
        }

        if (comeAndGo.size() > 2)
        {
            offThread += comeAndGo.back()->callsOffMessageThread;
            comeAndGo.pop_back();       // destroyed while still registered
        }

        dispatchPendingMessages();
    }

    // The last rebuild's notification arrives on the message thread.
    const auto before = stays.calls;
    holder.rebuildDatabase();
    EXPECT_GT (stays.calls, before);

    dispatchPendingMessages();

    for (auto& l : comeAndGo)
        offThread += l->callsOffMessageThread;

    EXPECT_GT (stays.calls, 0);
    EXPECT_EQ (stays.callsOffMessageThread, 0);
    EXPECT_EQ (offThread, 0);
    holder.removeDatabaseListener (&stays);
}

TEST (DocDatabaseNotificationStress, HolderDestroyedWithANotificationPending)
{
    using namespace docNotificationStressHelpers;

    TemporaryFolder folder;
    ThreadCheckingListener listener;

    for (int i = 0; i < 20; ++i)
    {
        auto holder = std::make_unique<TestDocHolder> (folder.getChildFile ("none"), folder.getChildFile ("cache"));
        holder->addDatabaseListener (&listener);

        RebuildThread worker (*holder, 1);
        worker.startThread();
        ASSERT_TRUE (waitUntil ("the rebuild to end", [&] { return worker.done.load(); }));
        worker.stopThread (-1);

        holder.reset();             // the posted notification goes with it
        dispatchPendingMessages();
    }

    EXPECT_EQ (listener.calls, 0);
}

} // namespace kobu::test
