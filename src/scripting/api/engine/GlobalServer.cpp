#include "scripting/api/engine/GlobalServer.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "update/threading/EngineLocks.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>

namespace kobu
{

GlobalServer::Listener::~Listener()
{
    masterReference.clear();
}

//==============================================================================
GlobalServer::PendingCallback::PendingCallback (ProcessorWithScriptingContent* processor, const juce::var& function)
    : callback (processor, nullptr, function, 2),
      creationTime (juce::Time::getMillisecondCounter())
{
    callback.setHighPriority (true);
    callback.holdFunctionStrongly();
}

juce::var GlobalServer::PendingCallback::toDynamicObject() const
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("url", url.toString (false));
    o->setProperty ("isPost", isPost);
    o->setProperty ("status", status.load());
    o->setProperty ("creationTime", (juce::int64) creationTime);
    o->setProperty ("requestTime", (juce::int64) requestTime.load());
    o->setProperty ("responseTime", (juce::int64) responseTime.load());
    return juce::var (o);
}

//==============================================================================
namespace
{
    /** The server of each main controller while one of its users holds it. */
    struct ServerRegistry
    {
        std::mutex mutex;
        std::map<MainController*, GlobalServer*> servers;
    };

    ServerRegistry& registry()
    {
        static ServerRegistry r;
        return r;
    }
}

GlobalServer::Ptr GlobalServer::getOrCreate (MainController& mc)
{
    Ptr server;

    {
        auto& r = registry();
        const std::lock_guard<std::mutex> sl (r.mutex);

        if (const auto it = r.servers.find (&mc); it != r.servers.end())
            return Ptr (it->second);

        server = new GlobalServer (mc);
        r.servers[&mc] = server.get();
    }

    // One server for the instance's whole life: the script thread pool keeps it (outside the
    // registry's lock, as a server that this replaces leaves the registry when it goes).
    if (auto* pool = mc.getJavascriptThreadPoolIfExists())
        pool->keepGlobalServer (server.get());

    return server;
}

GlobalServer* GlobalServer::getIfExists (MainController& mc)
{
    auto& r = registry();
    const std::lock_guard<std::mutex> sl (r.mutex);
    const auto it = r.servers.find (&mc);
    return it != r.servers.end() ? it->second : nullptr;
}

GlobalServer::GlobalServer (MainController& m)
    : mc (m)
{
    onlineCheckAddresses[0] = juce::URL ("http://connectivitycheck.gstatic.com/generate_204");
    onlineCheckAddresses[1] = juce::URL ("https://www.wikipedia.org");
}

GlobalServer::~GlobalServer()
{
    {
        auto& r = registry();
        const std::lock_guard<std::mutex> sl (r.mutex);

        if (const auto it = r.servers.find (&mc); it != r.servers.end() && it->second == this)
            r.servers.erase (it);
    }

    webThread.stopThread (connectionTimeoutMs);
}

//==============================================================================
void GlobalServer::setBaseURL (const juce::URL& url)
{
    {
        const juce::ScopedLock sl (lock);
        baseURL = url;
    }

    if (! webThread.isThreadRunning())
        webThread.startThread();
}

juce::URL GlobalServer::getBaseURL() const
{
    const juce::ScopedLock sl (lock);
    return baseURL;
}

void GlobalServer::setExtraHeader (const juce::String& header)
{
    const juce::ScopedLock sl (lock);
    extraHeader = header;
}

juce::String GlobalServer::getExtraHeader() const
{
    const juce::ScopedLock sl (lock);
    return extraHeader;
}

void GlobalServer::setTimeoutMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lock);
    timeoutMessage = message;
}

juce::String GlobalServer::getTimeoutMessage() const
{
    const juce::ScopedLock sl (lock);
    return timeoutMessage;
}

void GlobalServer::addPendingCallback (PendingCallback::Ptr call)
{
    if (call == nullptr)
        return;

    int numPending = 0;

    {
        const juce::ScopedLock sl (lock);
        call->extraHeaders = extraHeader;
        pendingCalls.add (call);
        lastCall = call;
        numPending = pendingCalls.size();
    }

    webThread.notify();
    sendPendingCallsChanged (numPending);
}

bool GlobalServer::resendLastCall()
{
    auto call = getLastCall();

    if (call == nullptr || ! call->isStillValid())
        return false;

    call->status.store (0);
    call->requestTime.store (0);
    call->responseTime.store (0);

    {
        const juce::ScopedLock sl (lock);
        call->response = juce::var();
        pendingCalls.add (call);
    }

    webThread.notify();
    return true;
}

juce::ReferenceCountedArray<GlobalServer::PendingCallback> GlobalServer::getPendingCalls() const
{
    const juce::ScopedLock sl (lock);
    return pendingCalls;
}

int GlobalServer::getNumPendingCalls() const
{
    const juce::ScopedLock sl (lock);
    return pendingCalls.size();
}

GlobalServer::PendingCallback::Ptr GlobalServer::getLastCall() const
{
    const juce::ScopedLock sl (lock);
    return lastCall;
}

//==============================================================================
void GlobalServer::setOnlineCheckAddresses (const juce::URL& first, const juce::URL& second)
{
    const juce::ScopedLock sl (lock);
    onlineCheckAddresses[0] = first;
    onlineCheckAddresses[1] = second;
}

bool GlobalServer::isOnline()
{
    // A connection attempt may take many seconds: an audio thread never makes one.
    if (mc.getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
        return false;

    juce::URL addresses[2];

    {
        const juce::ScopedLock sl (lock);
        addresses[0] = onlineCheckAddresses[0];
        addresses[1] = onlineCheckAddresses[1];
    }

    for (const auto& address : addresses)
    {
        const auto start = juce::Time::getMillisecondCounter();
        auto stream = address.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                     .withConnectionTimeoutMs (connectionTimeoutMs));
        timeSpentOnlineChecking += (juce::int64) (juce::Time::getMillisecondCounter() - start);

        if (stream != nullptr)
            return true;
    }

    return false;
}

//==============================================================================
void GlobalServer::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void GlobalServer::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeIf ([l] (const juce::WeakReference<Listener>& w) { return w.get() == nullptr || w.get() == l; });
}

void GlobalServer::sendPendingCallsChanged (int numPending)
{
    juce::Array<juce::WeakReference<Listener>> copy;

    {
        const juce::ScopedLock sl (listenerLock);
        copy = listeners;
    }

    for (auto& l : copy)
        if (auto* listener = l.get())
            listener->pendingCallsChanged (numPending);
}

GlobalServer::Download::Ptr GlobalServer::addDownload (Download::Ptr download, const juce::var& callback)
{
    if (download == nullptr)
        return nullptr;

    int numDownloads = 0;

    {
        const juce::ScopedLock sl (downloadLock);

        for (auto* existing : downloads)
        {
            if (existing->getURL() == download->getURL())
            {
                existing->setCallback (callback);
                return Download::Ptr (existing);
            }
        }

        downloads.add (download);
        numDownloads = downloads.size();
    }

    webThread.notify();
    sendDownloadsChanged (numDownloads);
    return download;
}

juce::ReferenceCountedArray<GlobalServer::Download> GlobalServer::getDownloads() const
{
    const juce::ScopedLock sl (downloadLock);
    return downloads;
}

void GlobalServer::sendDownloadsChanged (int numDownloads)
{
    juce::Array<juce::WeakReference<Listener>> copy;

    {
        const juce::ScopedLock sl (listenerLock);
        copy = listeners;
    }

    for (auto& l : copy)
        if (auto* listener = l.get())
            listener->downloadsChanged (numDownloads);
}

bool GlobalServer::handleDownloads()
{
    // A clean request is taken as the pass begins: one that comes while the pass runs stays
    // for the next pass instead of being cleared with this one's.
    const auto clean = cleanFinishedRequested.exchange (false);
    const auto list = getDownloads();

    if (list.isEmpty())
        return false;

    auto numRunning = 0;
    auto changed = false;

    for (auto* d : list)
    {
        const auto maxRunning = numAllowedDownloads.load();

        if (d->isStartRequested() && numRunning < maxRunning)
        {
            d->startOrResume();
            changed = true;
        }

        if (webThread.threadShouldExit())
            return false;

        if (d->isStopRequested() || d->isAbortPending())
            d->stopTransfer();

        d->handleEnd();

        if (d->isRunning())
        {
            if (numRunning < maxRunning)
                ++numRunning;
            else
                d->requestStop();
        }

        if (webThread.threadShouldExit())
            return false;

        if (clean && d->isFinished())
        {
            const juce::ScopedLock sl (downloadLock);
            downloads.removeObject (d);
            changed = true;
        }
    }

    if (changed)
        sendDownloadsChanged (getDownloads().size());

    return numRunning > 0;
}

GlobalServer::PendingCallback::Ptr GlobalServer::takeFirstCall()
{
    const juce::ScopedLock sl (lock);

    if (pendingCalls.isEmpty())
        return nullptr;

    return pendingCalls.removeAndReturn (0);
}

juce::var GlobalServer::parseResponse (const juce::String& text)
{
    juce::var parsed;

    if (text.isNotEmpty() && juce::JSON::parse (text, parsed).wasOk())
        return parsed;

    return juce::var (text);
}

bool GlobalServer::performCall (PendingCallback& call)
{
    if (! call.isStillValid())
        return false;

    call.requestTime.store (juce::Time::getMillisecondCounter());

    int statusCode = 0;
    const auto handling = call.isPost ? juce::URL::ParameterHandling::inPostData
                                      : juce::URL::ParameterHandling::inAddress;

    auto stream = call.url.createInputStream (juce::URL::InputStreamOptions (handling)
                                                  .withExtraHeaders (call.extraHeaders)
                                                  .withConnectionTimeoutMs (connectionTimeoutMs)
                                                  .withStatusCode (&statusCode));

    // The status JUCE read, also when the stream did not open (a server that answered with an
    // error and broke off); 0 when no answer came at all.
    call.status.store (juce::jmax (0, statusCode));

    const auto text = stream != nullptr ? stream->readEntireStreamAsString() : getTimeoutMessage();
    stream.reset();

    if (! call.isStillValid() || mc.getJavascriptThreadPoolIfExists() == nullptr)
        return false;

    call.responseTime.store (juce::Time::getMillisecondCounter());

    const auto value = parseResponse (text);

    {
        const juce::ScopedLock sl (lock);
        call.response = value;
    }

    const juce::var args[2] = { juce::var (call.status.load()), value };
    call.callback.call (args, 2);
    return true;
}

void GlobalServer::WebThread::run()
{
    while (! threadShouldExit())
    {
        if (! server.isReady())
        {
            wait (200);
            continue;
        }

        // While a transfer runs, its end is taken up soon rather than after the full wait.
        const auto downloading = server.handleDownloads();

        auto numPerformed = 0;

        while (! threadShouldExit())
        {
            auto call = server.takeFirstCall();

            if (call == nullptr)
                break;

            if (server.performCall (*call))
                ++numPerformed;
        }

        if (numPerformed > 0)
            server.sendPendingCallsChanged (server.getNumPendingCalls());

        wait (downloading ? 20 : 500);
    }
}

} // namespace kobu
