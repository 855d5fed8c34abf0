#pragma once

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace kobu::ScriptingObjects
{

/** One file download of a script, made by Server.downloadFile() and run by the global
    server's thread.

    Script methods only set request flags (resume, stop, abort); the server thread starts,
    stops, merges and reports in its passes (startOrResume(), stopTransfer(), handleEnd()). The
    bytes travel on a transfer thread of the download's own, which reads the response in
    chunks and sees a stop between two of them.

    A target that already holds bytes is resumed with a "Range" request. Only an answer of 206
    (partial content) is a resumed part: it is written to a sibling file and appended to the
    target before the end is reported. A server that ignores the range and answers 200 sends
    the whole file, which replaces the target from its start, so the file is right either way.
    A target that holds as many bytes as the server's file is complete at once; one that holds
    more, or whose remote length is unknown, is left as it is, and the download stays idle.

    The callback gets no arguments and the object as this; "data" holds "numTotal",
    "numDownloaded", "finished", "success" and "aborted".

    Threads: the server and transfer threads never touch "data", which scripts read without a
    lock. They store what they report in atomic fields; the task that calls the callback on
    the script thread first copies those into "data", so the script finds there what was
    reported up to its call. The methods (getProgress(), the byte counts) read the atomic
    fields themselves.
*/
class ScriptDownloadObject : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptDownloadObject>;

    ScriptDownloadObject (ProcessorWithScriptingContent* processor, const juce::URL& url,
                          const juce::String& extraHeaders, const juce::File& target,
                          const juce::var& callback);
    ~ScriptDownloadObject() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    /** Script requests: see the class. */
    bool resume();
    bool stop();
    bool abort();

    bool isRunning() const noexcept                 { return running.load(); }
    bool isFinished() const noexcept                { return done.load(); }
    bool isStartRequested() const noexcept          { return startRequested.load(); }
    bool isStopRequested() const noexcept           { return stopRequested.load(); }

    /** True once abort() was asked and the download has not been ended as aborted yet: the
        server's pass then calls stopTransfer(), whether the download runs, waits or is paused.
    */
    bool isAbortPending() const noexcept            { return abortRequested.load() && ! aborted.load(); }
    void requestStop() noexcept                     { stopRequested.store (true); }

    double getProgress() const;
    juce::String getStatusText() const;
    juce::int64 getNumBytesDownloaded() const noexcept  { return existingBytes.load() + received.load(); }
    juce::int64 getDownloadSize() const noexcept        { return existingBytes.load() + totalOfTransfer.load(); }
    int getDownloadSpeed() const noexcept;

    const juce::URL& getURL() const noexcept        { return url; }
    const juce::File& getTargetFile() const noexcept { return target; }

    /** Replaces the callback (a second downloadFile() of the same address). */
    void setCallback (const juce::var& callback);

    //==============================================================================
    /** Server thread: starts the download afresh or resumes it (see the class). */
    void startOrResume();

    /** Server thread: ends a running transfer (or an aborted one) and reports it. */
    void stopTransfer();

    /** Server thread: once the transfer has ended, merges a resumed part into the target and
        then reports the end. Does nothing while the transfer runs.
    */
    void handleEnd();

    /** The connection time-out of every transfer, in milliseconds. */
    static constexpr int connectionTimeoutMs = 10000;

private:
    class Transfer;

    /** Server and transfer threads: the values of "data" from now on. */
    void report (juce::int64 numTotal, juce::int64 numDownloaded, bool finished, bool success, bool aborted);

    /** The object "data", with what the server and transfer threads reported for it. The
        tasks that publish the report hold this, not the download: a download that its last
        owner lets go of while its transfer still reports is not kept alive by them.
    */
    struct Data : public juce::DynamicObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Data>;

        std::atomic<juce::int64> numTotal { 0 }, numDownloaded { 0 };
        std::atomic<bool> finished { false }, success { false }, aborted { false };

        /** Set while a task that only copies the counts is waiting for the script thread. */
        std::atomic<bool> copyQueued { false };

        /** Script thread: copies the reported values into the properties that scripts read. */
        void publish();
    };

    /** Queues, for the script thread, the copy into "data" and then the callback (or, with
        false, only the copy).
    */
    void sendCallback (bool callFunction = true);
    /** Transfer thread: the counts of a progress that does not call the function still reach
        "data"; one copy waits at a time, and it takes the counts of when it runs.
    */
    void queueCountsCopy();
    /** Appends the resumed part to the target and deletes it; true when there was nothing
        to merge or the whole part was appended. A part that could not be appended (the
        target cannot be written) stays as it is, and the target keeps its former length.
    */
    bool mergeResumedPart();
    void transferProgress (juce::int64 bytesOfTransfer, juce::int64 total);

    const juce::URL url;
    const juce::String extraHeaders;
    const juce::File target;
    juce::File resumeFile;

    const Data::Ptr data;
    juce::CriticalSection callbackLock;
    WeakCallbackHolder callback;

    std::atomic<bool> startRequested { true }, stopRequested { false }, abortRequested { false };
    std::atomic<bool> running { false }, done { false }, aborted { false };

    /** Set when a stop ended a transfer; a start of the server clears it. A download that
        was never stopped (new, or left idle at its start) reads as waiting, not paused. */
    std::atomic<bool> paused { false };
    std::atomic<juce::int64> existingBytes { 0 }, received { 0 }, totalOfTransfer { 0 };
    std::atomic<int> speed { 0 };
    std::atomic<juce::int64> bytesThisSecond { 0 };
    juce::uint32 lastSpeedTime = 0, lastCallbackTime = 0;

    std::unique_ptr<Transfer> transfer;

    JUCE_DECLARE_NON_COPYABLE (ScriptDownloadObject)
};

} // namespace kobu::ScriptingObjects
