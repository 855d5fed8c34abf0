#include "scripting/objects/ScriptDownloadObject.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <limits>

namespace kobu::ScriptingObjects
{

/** The bytes of one request, read in chunks on a thread of its own into a file. A fresh
    transfer writes the target; a resumed one asks for the rest and writes the resumed part
    when the server answers 206, or the whole target again when it answers 200.
*/
class ScriptDownloadObject::Transfer : public juce::Thread
{
public:
    Transfer (ScriptDownloadObject& d, juce::int64 offset, juce::int64 total)
        : juce::Thread ("Download"), owner (d), resumeOffset (offset), expectedTotal (total)
    {
    }

    ~Transfer() override
    {
        cancel();
        stopThread (connectionTimeoutMs);
    }

    /** Ends a wait for the server or a read at once: the transfer ends without success. */
    void cancel()
    {
        signalThreadShouldExit();
        const juce::ScopedLock sl (streamLock);

        if (stream != nullptr)
            stream->cancel();
    }

    void run() override
    {
        success.store (transferAll());
        ended.store (true);
    }

    std::atomic<bool> ended { false }, success { false };

private:
    bool transferAll()
    {
        const auto isResume = resumeOffset > 0;
        auto headers = owner.extraHeaders;

        if (isResume)
            headers = "Range: bytes=" + juce::String (resumeOffset) + "-" + juce::String (expectedTotal);

        {
            const juce::ScopedLock sl (streamLock);

            if (threadShouldExit())
                return false;

            stream = std::make_unique<juce::WebInputStream> (owner.url, false);
            stream->withExtraHeaders (headers).withConnectionTimeout (connectionTimeoutMs);
        }

        const auto result = transferFrom (*stream, isResume);

        const juce::ScopedLock sl (streamLock);
        stream.reset();
        return result;
    }

    bool transferFrom (juce::WebInputStream& stream, bool isResume)
    {
        if (! stream.connect (nullptr) || threadShouldExit())
            return false;

        const auto status = stream.getStatusCode();
        auto file = owner.target;

        if (isResume && status == 206)
        {
            file = owner.resumeFile;
        }
        else if (status == 200)
        {
            // Either a fresh start or a server that ignored the range: the whole file comes.
            owner.existingBytes.store (0);
            owner.resumeFile.deleteFile();
        }
        else
        {
            return false;
        }

        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        const auto total = stream.getTotalLength();
        juce::int64 written = 0;
        juce::HeapBlock<char> buffer (8192);

        while (! threadShouldExit() && ! stream.isExhausted())
        {
            const auto n = stream.read (buffer.get(), 8192);

            if (n < 0)
                return false;

            if (n == 0)
            {
                if (stream.isExhausted() || stream.isError())
                    break;

                continue;
            }

            if (! out.write (buffer.get(), (size_t) n))
                return false;

            written += n;
            owner.transferProgress (written, total);
        }

        out.flush();

        if (threadShouldExit() || stream.isError())
            return false;

        return total < 0 || written == total;
    }

    ScriptDownloadObject& owner;
    const juce::int64 resumeOffset, expectedTotal;
    juce::CriticalSection streamLock;
    std::unique_ptr<juce::WebInputStream> stream;
};

//==============================================================================
ScriptDownloadObject::ScriptDownloadObject (ProcessorWithScriptingContent* processor, const juce::URL& u,
                                            const juce::String& headers, const juce::File& t,
                                            const juce::var& f)
    : ConstScriptingObject (processor, 1),
      url (u), extraHeaders (headers), target (t),
      data (new Data()),
      callback (processor, this, f, 0)
{
    callback.bindThisObject (this);
    callback.holdFunctionStrongly();

    // "data" stays empty until the server thread first reports: a download that has not been
    // looked at yet shows no counts.
    addConstant ("data", juce::var (data.get()));

    registerMethod0 ("resume", [] (ApiClass* o) { return juce::var (static_cast<ScriptDownloadObject*> (o)->resume()); });
    registerMethod0 ("stop", [] (ApiClass* o) { return juce::var (static_cast<ScriptDownloadObject*> (o)->stop()); });
    registerMethod0 ("abort", [] (ApiClass* o) { return juce::var (static_cast<ScriptDownloadObject*> (o)->abort()); });
    registerMethod0 ("isRunning", [] (ApiClass* o) { return juce::var (static_cast<ScriptDownloadObject*> (o)->isRunning()); });
    registerMethod0 ("getProgress", [] (ApiClass* o)
    {
        auto* d = static_cast<ScriptDownloadObject*> (o);
        return juce::var (d != nullptr ? d->getProgress() : 0.0);
    });

    registerMethod0 ("getFullURL", [] (ApiClass* o) { return juce::var (static_cast<ScriptDownloadObject*> (o)->url.toString (false)); });
    registerMethod0 ("getStatusText", [] (ApiClass* o) { return juce::var (static_cast<ScriptDownloadObject*> (o)->getStatusText()); });

    registerMethod0 ("getDownloadedTarget", [] (ApiClass* o)
    {
        auto* d = static_cast<ScriptDownloadObject*> (o);
        return juce::var (new ScriptFile (d->getScriptProcessor(), d->target));
    });

    registerMethod0 ("getDownloadSpeed", [] (ApiClass* o) { return juce::var (static_cast<ScriptDownloadObject*> (o)->getDownloadSpeed()); });
    registerMethod0 ("getNumBytesDownloaded", [] (ApiClass* o) { return juce::var ((double) static_cast<ScriptDownloadObject*> (o)->getNumBytesDownloaded()); });
    registerMethod0 ("getDownloadSize", [] (ApiClass* o) { return juce::var ((double) static_cast<ScriptDownloadObject*> (o)->getDownloadSize()); });
}

ScriptDownloadObject::~ScriptDownloadObject()
{
    transfer.reset();
    mergeResumedPart();

    const juce::ScopedLock sl (callbackLock);
    callback.clear();
}

juce::Identifier ScriptDownloadObject::getObjectName() const
{
    static const juce::Identifier id ("Download");
    return id;
}

//==============================================================================
bool ScriptDownloadObject::resume()
{
    if (running.load() || done.load() || abortRequested.load())
        return false;

    startRequested.store (true);
    return true;
}

bool ScriptDownloadObject::stop()
{
    const auto wasRunning = running.load();

    if (wasRunning)
        stopRequested.store (true);

    return wasRunning;
}

bool ScriptDownloadObject::abort()
{
    // A completed download keeps its file; a waiting or paused one ends as aborted in the
    // server's next pass, just as a running one does.
    if (done.load())
        return false;

    const auto wasRunning = running.load();
    abortRequested.store (true);
    return wasRunning;
}

double ScriptDownloadObject::getProgress() const
{
    const auto total = data->numTotal.load();
    const auto downloaded = data->numDownloaded.load();
    return total != 0 ? (double) downloaded / (double) total : 0.0;
}

juce::String ScriptDownloadObject::getStatusText() const
{
    if (running.load())
        return "Downloading";

    // An abort reads as such from the moment it is asked for; the server's next pass ends
    // the download and deletes its target.
    if (aborted.load() || abortRequested.load())
        return "Aborted";

    if (done.load())
        return "Completed";

    if (paused.load() && ! startRequested.load())
        return "Paused";

    return "Waiting";
}

int ScriptDownloadObject::getDownloadSpeed() const noexcept
{
    // The bytes of the running second count before it is full: the speed of a second that
    // brought more than the last full one is not less than what has come so far.
    if (! running.load())
        return 0;

    return (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), juce::jmax ((juce::int64) speed.load(), bytesThisSecond.load()));
}

void ScriptDownloadObject::setCallback (const juce::var& f)
{
    WeakCallbackHolder newCallback (getScriptProcessor(), this, f, 0);
    newCallback.bindThisObject (this);
    newCallback.holdFunctionStrongly();

    const juce::ScopedLock sl (callbackLock);
    callback = std::move (newCallback);
}

//==============================================================================
void ScriptDownloadObject::report (juce::int64 numTotal, juce::int64 numDownloaded, bool finished, bool success, bool wasAborted)
{
    data->numTotal.store (numTotal);
    data->numDownloaded.store (numDownloaded);
    data->finished.store (finished);
    data->success.store (success);
    data->aborted.store (wasAborted);
}

void ScriptDownloadObject::Data::publish()
{
    setProperty ("numTotal", numTotal.load());
    setProperty ("numDownloaded", numDownloaded.load());
    setProperty ("finished", finished.load());
    setProperty ("success", success.load());
    setProperty ("aborted", aborted.load());
}

void ScriptDownloadObject::sendCallback (bool callFunction)
{
    auto* processor = getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;

    if (pool == nullptr)
        return;

    // The task carries its own copy: the script may replace the callback meanwhile.
    auto function = [this]
    {
        const juce::ScopedLock sl (callbackLock);
        return WeakCallbackHolder (callback);
    }();

    // "data" goes with the task, not this object (see Data).
    pool->addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, getOwnerProcessor(),
                   [target = data, function, callFunction] (Processor*) mutable
    {
        if (target != nullptr)
            target->publish();

        return callFunction && function.isValid() ? function.callSync (nullptr, 0, nullptr) : juce::Result::ok();
    });
}

void ScriptDownloadObject::transferProgress (juce::int64 bytesOfTransfer, juce::int64 reportedTotal)
{
    // A server that sends no length gives -1: the total counts as 0 (not known) until the end
    // sets it to what came, so neither the progress nor the size goes below zero.
    const auto total = juce::jmax ((juce::int64) 0, reportedTotal);
    const auto before = received.exchange (bytesOfTransfer);
    totalOfTransfer.store (total);
    bytesThisSecond += bytesOfTransfer - before;

    const auto now = juce::Time::getMillisecondCounter();

    if (now - lastSpeedTime >= 1001)
    {
        speed.store ((int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), bytesThisSecond.exchange (0)));
        lastSpeedTime = now;
    }

    const auto existing = existingBytes.load();
    data->numTotal.store (total > 0 ? total + existing : 0);
    data->numDownloaded.store (bytesOfTransfer + existing);

    if (now - lastCallbackTime > 100)
    {
        lastCallbackTime = now;
        sendCallback();
    }
    else
    {
        queueCountsCopy();
    }
}

void ScriptDownloadObject::queueCountsCopy()
{
    if (data->copyQueued.exchange (true))
        return;

    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;

    if (pool == nullptr)
    {
        data->copyQueued.store (false);
        return;
    }

    // The pool may drop the task (it sleeps at a breakpoint) or discard it unrun (a compile,
    // a failed callback before it in the pass): the flag then goes with the task's last copy,
    // or no later progress would queue a copy again.
    struct Ticket
    {
        explicit Ticket (Data::Ptr d) : target (std::move (d)) {}
        ~Ticket()                                       { if (! ran) target->copyQueued.store (false); }

        const Data::Ptr target;
        bool ran = false;
    };

    pool->addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, getOwnerProcessor(),
                   [ticket = std::make_shared<Ticket> (data)] (Processor*)
    {
        // Cleared first: a progress during the copy queues the next one.
        ticket->ran = true;
        ticket->target->copyQueued.store (false);
        ticket->target->publish();
        return juce::Result::ok();
    });
}

bool ScriptDownloadObject::mergeResumedPart()
{
    if (resumeFile == juce::File() || ! resumeFile.existsAsFile())
        return true;

    bool merged = false;

    {
        juce::FileInputStream in (resumeFile);
        juce::FileOutputStream out (target, 16384);

        if (in.openedOk() && out.openedOk())
        {
            const auto lengthBefore = target.getSize();
            const auto partLength = in.getTotalLength();

            out.setPosition (lengthBefore);
            merged = out.writeFromInputStream (in, -1) == partLength;
            out.flush();
            merged = merged && out.getStatus().wasOk();

            // Half a part in the target would spoil it for a later merge: it goes back.
            if (! merged && out.setPosition (lengthBefore))
                out.truncate();
        }
    }

    // The downloaded bytes are deleted only once they are in the target.
    if (merged && resumeFile.deleteFile())
        resumeFile = juce::File();

    return merged;
}

//==============================================================================
void ScriptDownloadObject::startOrResume()
{
    startRequested.store (false);
    paused.store (false);

    if (running.load() || abortRequested.load())
        return;

    received.store (0);
    totalOfTransfer.store (0);

    if (target.existsAsFile() && target.getSize() > 0)
    {
        const auto existing = target.getSize();
        juce::int64 total = 0;

        {
            juce::WebInputStream probe (url, false);
            probe.withExtraHeaders (extraHeaders).withConnectionTimeout (connectionTimeoutMs);

            if (probe.connect (nullptr) && probe.getStatusCode() == 200)
                total = probe.getTotalLength();
        }

        if (total > 0 && total == existing)
        {
            existingBytes.store (existing);
            done.store (true);
            report (total, total, true, true, false);
            sendCallback();
            return;
        }

        if (total > existing)
        {
            existingBytes.store (existing);
            resumeFile = target.getNonexistentSibling (true);
            running.store (true);
            stopRequested.store (false);
            report (total, existing, false, false, false);

            // The counts of the bytes on disk reach "data"; the function hears of the start
            // with the first progress.
            sendCallback (false);
            transfer = std::make_unique<Transfer> (*this, existing, total);
            transfer->startThread();
            return;
        }

        // The length is unknown or smaller than the file, or the server answers no 200: the
        // file on disk is no part of this download, and it is not written over. The download
        // stays idle until the script resumes it.
        stopTransfer();
        return;
    }

    existingBytes.store (0);

    {
        juce::WebInputStream probe (url, false);
        probe.withExtraHeaders (extraHeaders).withConnectionTimeout (connectionTimeoutMs);

        if (! probe.connect (nullptr) || probe.getStatusCode() != 200)
        {
            done.store (true);
            report (0, 0, true, false, false);
            sendCallback();
            return;
        }
    }

    running.store (true);
    stopRequested.store (false);
    report (0, 0, false, false, false);
    sendCallback();
    transfer = std::make_unique<Transfer> (*this, 0, 0);
    transfer->startThread();
}

void ScriptDownloadObject::stopTransfer()
{
    stopRequested.store (false);

    if (aborted.load() || (! running.load() && ! abortRequested.load()))
        return;

    transfer.reset();
    mergeResumedPart();

    if (abortRequested.load())
    {
        // The file goes before the download reads as aborted on any thread.
        target.deleteFile();
        data->aborted.store (true);
        aborted.store (true);
        done.store (true);
    }
    else
    {
        done.store (false);
        paused.store (true);
    }

    running.store (false);
    data->success.store (false);
    data->finished.store (true);
    sendCallback();
}

void ScriptDownloadObject::handleEnd()
{
    if (transfer == nullptr || ! transfer->ended.load())
        return;

    // The resumed part joins the target before anyone hears that the download has ended, also
    // when the transfer broke off: the bytes that came stay, and a resume goes on after them.
    // A part that cannot join the target makes the download fail, and its bytes stay on disk.
    auto success = transfer->success.load();
    transfer.reset();

    const auto merged = mergeResumedPart();
    success = success && merged;

    if (success)
    {
        // A transfer of unknown length knows its total only now.
        totalOfTransfer.store (juce::jmax (totalOfTransfer.load(), received.load()));
        const auto size = target.getSize();
        data->numTotal.store (size);
        data->numDownloaded.store (size);
    }

    data->success.store (success);
    data->finished.store (true);
    running.store (false);
    done.store (true);
    sendCallback();
}

} // namespace kobu::ScriptingObjects
