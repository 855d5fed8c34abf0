#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kobu::dispatch
{

class SignalObserver;

namespace signalDetail
{
    //==============================================================================
    /** What a signal knows of one connection. Shared by the signal, which calls it, and by
        the observer and connection handles, which may end it.
    */
    struct ConnectionState
    {
        explicit ConnectionState (const void* t) noexcept : target (t) {}
        virtual ~ConnectionState() = default;

        const void* const target;
        std::atomic<bool> connected { true };
        std::atomic<int> activeCalls { 0 };
    };

    using ConnectionList = std::vector<std::shared_ptr<ConnectionState>>;

    /** One running call of a connection, kept on the stack of the calling thread. */
    struct CallRecord
    {
        const ConnectionState* connection = nullptr;
        const CallRecord* previous = nullptr;
    };

    //==============================================================================
    /** The type-independent part of a Signal: its connection list, blocked flag and the
        machinery that lets emission run without locks.

        Emission reads an immutable snapshot of the connection list. Changes build a new
        snapshot under the signal's mutex and publish it; snapshots are recycled once nobody
        reads them. Each call of a connection is counted, and removing a connection waits
        until calls of it that are running on other threads have returned, so that after a
        disconnect no thread calls the removed function any more. A connection may be removed
        from inside its own call (or any other call on the same thread): that does not wait
        for the calls on this thread, and the running emission skips what was removed.
    */
    class SignalCore
    {
    public:
        SignalCore();
        ~SignalCore();

        /** Adds a connection at the end of the list. */
        void add (std::shared_ptr<ConnectionState> connection);

        /** Removes one connection; returns true when it was connected. */
        bool remove (const ConnectionState* connection);

        /** Removes every connection made for the target; returns how many. */
        int removeTarget (const void* target);

        /** Removes every connection; returns how many. */
        int removeAll();

        int getNumConnections() const noexcept        { return numConnections.load (std::memory_order_acquire); }

        void setBlocked (bool shouldBeBlocked) noexcept { blocked.store (shouldBeBlocked, std::memory_order_release); }
        bool isBlocked() const noexcept               { return blocked.load (std::memory_order_acquire); }

        /** One snapshot of the connection list. */
        struct Snapshot
        {
            std::atomic<int> readers { 0 };
            ConnectionList connections;
        };

        /** Holds the current snapshot for reading; lock-free and allocation-free. */
        class ReadScope
        {
        public:
            explicit ReadScope (const SignalCore& core) noexcept;
            ~ReadScope();

            const ConnectionList& getConnections() const noexcept { return snapshot->connections; }

        private:
            Snapshot* snapshot;
            ReadScope (const ReadScope&) = delete;
            ReadScope& operator= (const ReadScope&) = delete;
        };

        /** Marks one call of a connection as running on this thread; the call may be made
            when isConnected() is true.
        */
        class CallScope
        {
        public:
            explicit CallScope (ConnectionState& connection) noexcept;
            ~CallScope();

            bool isConnected() const noexcept     { return connection.connected.load (std::memory_order_seq_cst); }

        private:
            ConnectionState& connection;
            CallRecord record;
            CallScope (const CallScope&) = delete;
            CallScope& operator= (const CallScope&) = delete;
        };

    private:
        template <typename ShouldRemove>
        int change (ShouldRemove&& shouldRemove, std::shared_ptr<ConnectionState> toAdd);

        Snapshot* findSpareSnapshot (const Snapshot* current);
        void releaseUnreadSnapshots();

        static void waitForCallsToReturn (const ConnectionList& removed);

        std::mutex writeLock;
        std::vector<std::unique_ptr<Snapshot>> snapshots;   // every snapshot ever made; guarded by writeLock
        std::atomic<Snapshot*> current { nullptr };
        std::atomic<int> numConnections { 0 };
        std::atomic<bool> blocked { false };

        SignalCore (const SignalCore&) = delete;
        SignalCore& operator= (const SignalCore&) = delete;
    };
} // namespace signalDetail

//==============================================================================
/** A handle to one connection of a Signal; it does not keep the connection alive. */
class SignalConnection
{
public:
    SignalConnection() = default;

    /** Ends the connection (waiting for calls of it on other threads to return). */
    void disconnect();

    bool isConnected() const;

private:
    template <typename...> friend class Signal;

    SignalConnection (std::weak_ptr<signalDetail::SignalCore> c, std::weak_ptr<signalDetail::ConnectionState> s)
        : core (std::move (c)), state (std::move (s)) {}

    std::weak_ptr<signalDetail::SignalCore> core;
    std::weak_ptr<signalDetail::ConnectionState> state;
};

//==============================================================================
/** A base for objects that connect themselves to signals.

    It remembers the connections made for it (see Signal::connect) and ends them all in
    disconnectAllSignals(), newest first. Call that at the start of the destructor of the most
    derived class that can be called through a signal: once it returns, no thread is inside a
    call to this object and none will start one. The destructor here does it again for
    whatever is left.
*/
class SignalObserver
{
public:
    SignalObserver() = default;
    virtual ~SignalObserver();

    /** Ends every connection made for this observer, newest first. */
    void disconnectAllSignals();

    /** The number of connections this observer still has. */
    int getNumSignalConnections() const;

private:
    template <typename...> friend class Signal;

    void track (const std::shared_ptr<signalDetail::SignalCore>& core,
                const std::shared_ptr<signalDetail::ConnectionState>& connection);

    struct Tracked
    {
        std::weak_ptr<signalDetail::SignalCore> core;
        std::weak_ptr<signalDetail::ConnectionState> connection;
    };

    mutable std::mutex lock;
    std::vector<Tracked> tracked;

    SignalObserver (const SignalObserver&) = delete;
    SignalObserver& operator= (const SignalObserver&) = delete;
};

//==============================================================================
/** A signal that calls its connected functions, in the order they were connected, on the
    thread that emits it.

    Emitting takes no lock and allocates nothing, so a signal may be emitted from the audio
    thread. Connecting and disconnecting take the signal's mutex and allocate; they may happen
    on any thread, also while other threads emit and from inside a call. While the signal is
    blocked, emitting does nothing.

    The signal must not be destroyed while it is being emitted.
*/
template <typename... Args>
class Signal
{
public:
    using Callback = std::function<void (Args...)>;

    Signal() : core (std::make_shared<signalDetail::SignalCore>()) {}
    ~Signal()                                     { core->removeAll(); }

    /** Connects a function. The target is the object the function belongs to, for
        disconnect (target); an observer, if given, tracks the connection and ends it when it
        disconnects its signals.
    */
    SignalConnection connect (Callback callback, const void* target = nullptr, SignalObserver* observer = nullptr)
    {
        auto connection = std::make_shared<Connection> (std::move (callback), target);
        core->add (connection);

        if (observer != nullptr)
            observer->track (core, connection);

        return { core, connection };
    }

    /** Ends every connection made for the target; returns how many. */
    int disconnect (const void* target)           { return core->removeTarget (target); }

    /** Ends every connection; returns how many. */
    int disconnectAll()                           { return core->removeAll(); }

    /** Calls every connected function. Returns false (and calls nobody) when the signal is
        blocked.
    */
    bool operator() (Args... args) const
    {
        if (core->isBlocked())
            return false;

        const signalDetail::SignalCore::ReadScope scope (*core);

        for (auto& c : scope.getConnections())
        {
            const signalDetail::SignalCore::CallScope call (*c);

            if (call.isConnected())
                static_cast<Connection&> (*c).callback (args...);
        }

        return true;
    }

    void setBlocked (bool shouldBeBlocked) noexcept { core->setBlocked (shouldBeBlocked); }
    bool isBlocked() const noexcept              { return core->isBlocked(); }

    int getNumConnections() const noexcept       { return core->getNumConnections(); }

private:
    struct Connection : public signalDetail::ConnectionState
    {
        Connection (Callback c, const void* t) : ConnectionState (t), callback (std::move (c)) {}
        Callback callback;
    };

    std::shared_ptr<signalDetail::SignalCore> core;

    Signal (const Signal&) = delete;
    Signal& operator= (const Signal&) = delete;
};

} // namespace kobu::dispatch
