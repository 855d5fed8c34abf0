#pragma once

#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/objects/ScriptDownloadObject.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace kobu
{

class MainController;

/** The instance's HTTP client for scripts: the queue of pending calls and the thread that
    performs them.

    Every "Server" object of one main controller works through the same global server, made by
    its first user (getOrCreate()) and kept by the controller's script thread pool for the
    instance's whole life, so that recompiling a script loses no call or download; the pool
    releases it first when it goes, which stops its thread. The server keeps the base
    address, the extra header, the time-out message and the queue; its thread, "Server
    Thread", takes the queued calls one at a time, first in first out, opens a stream for each
    and hands the status and the response (parsed as JSON when it is JSON) to the call's
    script function, which runs on the script thread, never on the server thread.

    The queue and the time-out message are read and written under one lock; the extra header
    is copied into a call when it is queued. Listeners hear how many calls are queued after a
    call was added and after a pass that performed calls.

    The thread works only while the server is ready (setReady(), true at first): meanwhile
    queued calls wait.
*/
class GlobalServer : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<GlobalServer>;

    /** Told when the number of queued calls changes. Held weakly. */
    class Listener
    {
    public:
        virtual ~Listener();

        /** After a call was added (on the adding thread) and after a pass of the server thread
            that performed calls (on the server thread).
        */
        virtual void pendingCallsChanged (int numPendingCalls) = 0;

        /** After a download was added and after a pass that started or removed downloads. */
        virtual void downloadsChanged (int numDownloads)       { juce::ignoreUnused (numDownloads); }

    private:
        friend class GlobalServer;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** One queued call: its address, method and headers, the script function that gets the
        result, and what happened to it.
    */
    class PendingCallback : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<PendingCallback>;

        PendingCallback (ProcessorWithScriptingContent* processor, const juce::var& function);

        /** True while the script function and its script still exist: the holder keeps the
            function, but a new compile of the script ends the engine that would call it.
        */
        bool isStillValid() const noexcept          { return callback.isValid() && callback.getEngine() != nullptr; }

        /** The call as a script value: its address, method, status and times. */
        juce::var toDynamicObject() const;

        WeakCallbackHolder callback;
        juce::URL url;
        juce::String extraHeaders;
        bool isPost = false;
        std::atomic<int> status { 0 };
        const juce::uint32 creationTime;
        std::atomic<juce::uint32> requestTime { 0 };
        std::atomic<juce::uint32> responseTime { 0 };
        juce::var response;

    private:
        JUCE_DECLARE_NON_COPYABLE (PendingCallback)
    };

    //==============================================================================
    /** The controller's server, made at its first use. */
    static Ptr getOrCreate (MainController& mc);

    /** The controller's server once it was made (until the script thread pool goes), else null. */
    static GlobalServer* getIfExists (MainController& mc);

    explicit GlobalServer (MainController& mc);

    /** Stops the server thread, waiting for the call it performs. */
    ~GlobalServer() override;

    //==============================================================================
    /** Lets the server thread work or makes it wait (a front end that restores the module tree
        holds it back meanwhile).
    */
    void setReady (bool isReady) noexcept                   { ready.store (isReady); webThread.notify(); }
    bool isReady() const noexcept                           { return ready.load(); }

    /** The base of every call's address; starts the server thread when it is not running. */
    void setBaseURL (const juce::URL& url);
    juce::URL getBaseURL() const;

    /** The extra header given to every call queued while it is set. */
    void setExtraHeader (const juce::String& header);
    juce::String getExtraHeader() const;

    /** The response text of a call that got no stream ("{}" at first). */
    void setTimeoutMessage (const juce::String& message);
    juce::String getTimeoutMessage() const;

    void setEnforceTrailingSlash (bool shouldEnforce) noexcept  { enforceTrailingSlash.store (shouldEnforce); }
    bool isTrailingSlashEnforced() const noexcept                { return enforceTrailingSlash.load(); }

    /** Queues the call with the current extra header, wakes the server thread, keeps the call
        as the last one and tells the listeners.
    */
    void addPendingCallback (PendingCallback::Ptr call);

    /** Queues the last call again, reset, without telling the listeners. False when there is
        none or its script function has gone.
    */
    bool resendLastCall();

    //==============================================================================
    using Download = ScriptingObjects::ScriptDownloadObject;

    /** Adds the download and wakes the thread; a download of the same address already in the
        list takes the new callback and is returned instead.
    */
    Download::Ptr addDownload (Download::Ptr download, const juce::var& callback);

    /** The downloads in the list, in order (finished ones until they are cleaned). */
    juce::ReferenceCountedArray<Download> getDownloads() const;

    void setNumAllowedDownloads (int num) noexcept              { numAllowedDownloads.store (num); }

    /** Finished downloads leave the list in the thread's next pass. */
    void cleanFinishedDownloads() noexcept                      { cleanFinishedRequested.store (true); webThread.notify(); }

    /** The calls still queued, in queue order. */
    juce::ReferenceCountedArray<PendingCallback> getPendingCalls() const;
    int getNumPendingCalls() const;

    PendingCallback::Ptr getLastCall() const;

    //==============================================================================
    /** The two addresses that isOnline() tries, one after the other. */
    void setOnlineCheckAddresses (const juce::URL& first, const juce::URL& second);

    /** True when a stream to either check address opens. Blocks the calling thread up to the
        connection time-out per address; on an audio thread it answers false at once, without
        connecting. The milliseconds spent go to the counter of getTimeSpentOnlineChecking().
    */
    bool isOnline();

    /** Milliseconds that the online checks made so far took together. */
    juce::int64 getTimeSpentOnlineChecking() const noexcept     { return timeSpentOnlineChecking.load(); }

    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** A response text as a call's function gets it: the parsed value when it is JSON (and
        not empty), else the text itself.
    */
    static juce::var parseResponse (const juce::String& text);

    /** The connection time-out of every call, in milliseconds. */
    static constexpr int connectionTimeoutMs = 10000;

    /** True when the server thread runs. */
    bool isThreadRunning() const                            { return webThread.isThreadRunning(); }

private:
    /** The server thread: a pass over the downloads and one over the queued calls, then a wait
        of 500 ms or until woken.
    */
    class WebThread : public juce::Thread
    {
    public:
        explicit WebThread (GlobalServer& s) : juce::Thread ("Server Thread"), server (s) {}
        void run() override;

    private:
        GlobalServer& server;
    };

    bool performCall (PendingCallback& call);
    PendingCallback::Ptr takeFirstCall();
    void sendPendingCallsChanged (int numPending);
    void sendDownloadsChanged (int numDownloads);
    bool handleDownloads();

    MainController& mc;
    std::atomic<bool> ready { true };
    std::atomic<bool> enforceTrailingSlash { true };
    std::atomic<juce::int64> timeSpentOnlineChecking { 0 };

    mutable juce::CriticalSection lock;          // the queue, the time-out message, the last call, the addresses
    juce::ReferenceCountedArray<PendingCallback> pendingCalls;
    PendingCallback::Ptr lastCall;
    juce::URL baseURL;
    juce::String extraHeader;
    juce::String timeoutMessage { "{}" };
    juce::URL onlineCheckAddresses[2];

    juce::CriticalSection downloadLock;
    juce::ReferenceCountedArray<Download> downloads;
    std::atomic<int> numAllowedDownloads { 1 };
    std::atomic<bool> cleanFinishedRequested { false };

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    WebThread webThread { *this };

    JUCE_DECLARE_NON_COPYABLE (GlobalServer)
};

} // namespace kobu
