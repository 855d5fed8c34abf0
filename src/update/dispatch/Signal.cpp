#include "update/dispatch/Signal.h"

#include <algorithm>
#include <thread>

namespace kobu::dispatch
{
namespace signalDetail
{

namespace signalCalls
{
    /** The calls of connections running on this thread, innermost first; each record lives
        in a CallScope on the stack.
    */
    thread_local const CallRecord* innermostCall = nullptr;

    int countCallsOnThisThread (const ConnectionState* connection) noexcept
    {
        int n = 0;

        for (auto* r = innermostCall; r != nullptr; r = r->previous)
            if (r->connection == connection)
                ++n;

        return n;
    }
}

//==============================================================================
SignalCore::ReadScope::ReadScope (const SignalCore& core) noexcept
{
    // A snapshot counts its readers so that it is not recycled while read. The second load
    // makes sure that the counted snapshot is still the current one: a writer that recycles
    // a snapshot has published another one first and sees the count of every reader that
    // got past this check.
    for (;;)
    {
        auto* s = core.current.load (std::memory_order_seq_cst);
        s->readers.fetch_add (1, std::memory_order_seq_cst);

        if (core.current.load (std::memory_order_seq_cst) == s)
        {
            snapshot = s;
            return;
        }

        s->readers.fetch_sub (1, std::memory_order_seq_cst);
    }
}

SignalCore::ReadScope::~ReadScope()
{
    snapshot->readers.fetch_sub (1, std::memory_order_seq_cst);
}

//==============================================================================
SignalCore::CallScope::CallScope (ConnectionState& c) noexcept
    : connection (c)
{
    connection.activeCalls.fetch_add (1, std::memory_order_seq_cst);
    record.connection = &connection;
    record.previous = signalCalls::innermostCall;
    signalCalls::innermostCall = &record;
}

SignalCore::CallScope::~CallScope()
{
    signalCalls::innermostCall = record.previous;
    connection.activeCalls.fetch_sub (1, std::memory_order_seq_cst);
}

//==============================================================================
SignalCore::SignalCore()
{
    snapshots.push_back (std::make_unique<Snapshot>());
    current.store (snapshots.front().get());
}

SignalCore::~SignalCore()
{
    removeAll();
}

void SignalCore::add (std::shared_ptr<ConnectionState> connection)
{
    change ([] (const ConnectionState&) { return false; }, std::move (connection));
}

bool SignalCore::remove (const ConnectionState* connection)
{
    return change ([connection] (const ConnectionState& c) { return &c == connection; }, {}) > 0;
}

int SignalCore::removeTarget (const void* target)
{
    return change ([target] (const ConnectionState& c) { return c.target == target; }, {});
}

int SignalCore::removeAll()
{
    return change ([] (const ConnectionState&) { return true; }, {});
}

template <typename ShouldRemove>
int SignalCore::change (ShouldRemove&& shouldRemove, std::shared_ptr<ConnectionState> toAdd)
{
    ConnectionList removed;

    {
        const std::lock_guard<std::mutex> sl (writeLock);

        auto* old = current.load (std::memory_order_seq_cst);
        auto* next = findSpareSnapshot (old);

        next->connections.clear();
        next->connections.reserve (old->connections.size() + (toAdd != nullptr ? 1 : 0));

        for (auto& c : old->connections)
        {
            if (shouldRemove (*c))
            {
                c->connected.store (false, std::memory_order_seq_cst);
                removed.push_back (c);
            }
            else
            {
                next->connections.push_back (c);
            }
        }

        if (toAdd != nullptr)
            next->connections.push_back (std::move (toAdd));
        else if (removed.empty())
            return 0;

        numConnections.store ((int) next->connections.size(), std::memory_order_release);
        current.store (next, std::memory_order_seq_cst);

        releaseUnreadSnapshots();
    }

    // Outside the lock, so that a call that is running on another thread may itself change
    // this signal's connections before it returns.
    waitForCallsToReturn (removed);
    return (int) removed.size();
}

SignalCore::Snapshot* SignalCore::findSpareSnapshot (const Snapshot* currentSnapshot)
{
    for (auto& s : snapshots)
        if (s.get() != currentSnapshot && s->readers.load (std::memory_order_seq_cst) == 0)
            return s.get();

    snapshots.push_back (std::make_unique<Snapshot>());
    return snapshots.back().get();
}

void SignalCore::releaseUnreadSnapshots()
{
    // Drops the references that old snapshots hold, so that removed connections are freed.
    // A snapshot that is not current and has no readers cannot gain one before it is
    // published again (which needs this lock).
    auto* currentSnapshot = current.load (std::memory_order_seq_cst);

    for (auto& s : snapshots)
        if (s.get() != currentSnapshot && s->readers.load (std::memory_order_seq_cst) == 0)
            s->connections.clear();
}

void SignalCore::waitForCallsToReturn (const ConnectionList& removed)
{
    for (auto& c : removed)
    {
        const auto callsOnThisThread = signalCalls::countCallsOnThisThread (c.get());

        while (c->activeCalls.load (std::memory_order_seq_cst) > callsOnThisThread)
            std::this_thread::yield();
    }
}

} // namespace signalDetail

//==============================================================================
void SignalConnection::disconnect()
{
    if (auto s = state.lock())
        if (auto c = core.lock())
            c->remove (s.get());
}

bool SignalConnection::isConnected() const
{
    if (auto s = state.lock())
        return s->connected.load() && ! core.expired();

    return false;
}

//==============================================================================
SignalObserver::~SignalObserver()
{
    disconnectAllSignals();
}

void SignalObserver::track (const std::shared_ptr<signalDetail::SignalCore>& core,
                            const std::shared_ptr<signalDetail::ConnectionState>& connection)
{
    const std::lock_guard<std::mutex> sl (lock);

    // Forget connections that ended elsewhere, so that the list stays as long as the number
    // of live connections.
    tracked.erase (std::remove_if (tracked.begin(), tracked.end(), [] (const Tracked& t)
                   {
                       auto c = t.connection.lock();
                       return c == nullptr || ! c->connected.load() || t.core.expired();
                   }),
                   tracked.end());

    tracked.push_back ({ core, connection });
}

void SignalObserver::disconnectAllSignals()
{
    std::vector<Tracked> toEnd;

    {
        const std::lock_guard<std::mutex> sl (lock);
        toEnd.swap (tracked);
    }

    for (auto it = toEnd.rbegin(); it != toEnd.rend(); ++it)
        if (auto connection = it->connection.lock())
            if (auto core = it->core.lock())
                core->remove (connection.get());
}

int SignalObserver::getNumSignalConnections() const
{
    const std::lock_guard<std::mutex> sl (lock);

    return (int) std::count_if (tracked.begin(), tracked.end(), [] (const Tracked& t)
    {
        auto c = t.connection.lock();
        return c != nullptr && c->connected.load() && ! t.core.expired();
    });
}

} // namespace kobu::dispatch
