// Downloads of the "Server" object: fresh and resumed transfers from loopback servers that
// honour ranges or ignore them, the download states and the script's reports.

#include "ScriptApiTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "scripting/api/ScriptingApiServer.h"
#include "scripting/api/engine/GlobalServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

namespace
{
    /** 5000 bytes that differ from position to position. */
    juce::MemoryBlock fileContent()
    {
        juce::MemoryBlock m (5000);

        for (size_t i = 0; i < m.getSize(); ++i)
            m[i] = (char) ((i * 7 + i / 251) & 0xff);

        return m;
    }

    juce::MemoryBlock readFile (const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m;
    }

    juce::String rangeHeaderOf (const juce::String& request)
    {
        for (const auto& line : juce::StringArray::fromLines (request))
            if (line.startsWithIgnoreCase ("Range:"))
                return line;

        return {};
    }
}

class ScriptDownloadTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        setCallback (Callback::onInit, "var reports = [];\n"
                                       "var d;\n"
                                       "function onDownload() { reports.push([this.getStatusText(), this.data.numDownloaded, this.data.finished, this.data.success, this.data.aborted]); }\n");
        ASSERT_TRUE (compile().r.wasOk());
        ASSERT_TRUE (http.isListening());

        http.serve ("/file.bin", content);
        run ("Server.setBaseURL(\"" + http.getAddress ("") + "\");");
    }

    juce::String targetExpression() const
    {
        return "FileSystem.fromAbsolutePath(\"" + target.getFullPathName() + "\")";
    }

    void startDownload (const juce::String& address = "file.bin")
    {
        run ("d = Server.downloadFile(\"" + address + "\", {}, " + targetExpression() + ", onDownload);");
    }

    /** Waits until the script's download reports that it has finished; its last report. */
    juce::var waitForEnd()
    {
        EXPECT_TRUE (runMessageLoopUntil ("the download to finish", [this]
        {
            waitForScriptThread();
            const auto n = eval ("reports.length").operator int();
            return n > 0 && (bool) eval ("reports[reports.length - 1][2]");
        }));

        return eval ("reports[reports.length - 1]");
    }

    bool requestsContain (const juce::String& line) const
    {
        for (const auto& r : http.getRequests())
            if (r.startsWith (line))
                return true;

        return false;
    }

    LoopbackHttpServer http;
    TemporaryFolder folder;
    const juce::File target = folder.getChildFile ("file.bin");
    const juce::MemoryBlock content = fileContent();
};

TEST_F (ScriptDownloadTest, AFreshDownloadWritesTheWholeFileAndReportsSuccessAtTheEnd)
{
    startDownload();
    const auto last = waitForEnd();

    EXPECT_EQ (last[0].toString(), "Completed");
    EXPECT_EQ ((int) last[1], 5000);
    EXPECT_TRUE ((bool) last[3]);
    EXPECT_EQ (readFile (target), content);
    EXPECT_EQ ((int) eval ("d.getNumBytesDownloaded()"), 5000);
    EXPECT_EQ ((double) eval ("d.getProgress()"), 1.0);
}

TEST_F (ScriptDownloadTest, AResumeAsksForTheRestAndGivesTheRightFileWhetherTheServerHonoursTheRangeOrNot)
{
    for (const bool honours : { true, false })
    {
        SCOPED_TRACE (honours ? "range honoured" : "range ignored");
        http.setHonoursRanges (honours);
        target.replaceWithData (content.getData(), 1000);
        const auto before = http.getRequests().size();

        startDownload();
        const auto last = waitForEnd();

        const auto requests = http.getRequests();
        ASSERT_GE (requests.size(), before + 2);
        EXPECT_EQ (rangeHeaderOf (requests[requests.size() - 1]), "Range: bytes=1000-5000");
        EXPECT_TRUE ((bool) last[3]);
        EXPECT_EQ (readFile (target), content);
        EXPECT_TRUE (folder.getFolder().findChildFiles (juce::File::findFiles, false).size() == 1) << "a resumed part was left";

        run ("Server.cleanFinishedDownloads(); reports = [];");
        ASSERT_TRUE (runMessageLoopUntil ("the finished download to leave the list", [this]
        {
            return eval ("Server.getPendingDownloads().length").operator int() == 0;
        }));
    }
}

TEST_F (ScriptDownloadTest, AResumedDownloadCountsTheBytesOnDiskFromItsStart)
{
    http.setHonoursRanges (true);
    target.replaceWithData (content.getData(), 1000);

    // The probe is answered, the transfer waits.
    http.holdAnswersFrom (2);
    startDownload();

    ASSERT_TRUE (runMessageLoopUntil ("the transfer to be asked for", [this] { return http.getRequestCount() >= 2; }));
    EXPECT_EQ (eval ("d.getStatusText()").toString(), "Downloading");

    // The counts reach "data" on the script thread.
    EXPECT_TRUE (runMessageLoopUntil ("the counts of the start", [this] { return (int) eval ("d.data.numTotal") != 0; }));
    EXPECT_EQ ((int) eval ("d.data.numDownloaded"), 1000);
    EXPECT_EQ ((int) eval ("d.data.numTotal"), 5000);
    EXPECT_DOUBLE_EQ ((double) eval ("d.getProgress()"), 0.2);
    EXPECT_EQ ((int) eval ("d.getNumBytesDownloaded()"), 1000);

    http.releaseAnswers();
    waitForEnd();
    EXPECT_EQ (readFile (target), content);
}

TEST_F (ScriptDownloadTest, APartThatCannotJoinItsTargetFailsTheDownloadAndKeepsItsBytes)
{
    http.setHonoursRanges (true);
    target.replaceWithData (content.getData(), 1000);

    // The probe is answered, the transfer waits; meanwhile the target turns into a folder,
    // which nothing can write into.
    http.holdAnswersFrom (2);
    startDownload();
    ASSERT_TRUE (runMessageLoopUntil ("the transfer to be asked for", [this] { return http.getRequestCount() >= 2; }));
    ASSERT_TRUE (target.deleteFile());
    ASSERT_TRUE (target.createDirectory().wasOk());

    http.releaseAnswers();
    const auto last = waitForEnd();
    EXPECT_FALSE ((bool) last[3]) << "not a success";

    // The 4000 bytes that came are still on disk, in the part beside the target.
    juce::Array<juce::File> parts;

    for (const auto& f : folder.getFolder().findChildFiles (juce::File::findFiles, false))
        parts.add (f);

    ASSERT_EQ (parts.size(), 1);
    const auto part = readFile (parts[0]);
    EXPECT_EQ (part, juce::MemoryBlock (static_cast<const char*> (content.getData()) + 1000, 4000));
}

TEST_F (ScriptDownloadTest, AResumeThatBreaksOffKeepsWhatCameInTheTargetAndTheNextResumeGoesOnFromThere)
{
    // The transfer reads 8192 bytes at a time: a server of its own sends one read of the rest
    // and goes away while its answer is half sent.
    juce::MemoryBlock big (20000);

    for (size_t i = 0; i < big.getSize(); ++i)
        big[i] = (char) ((i * 11 + i / 307) & 0xff);

    constexpr juce::int64 read = 8192, onDisk = 1000;
    auto cut = std::make_unique<LoopbackHttpServer>();
    ASSERT_TRUE (cut->isListening());
    cut->serve ("/big.bin", big);
    cut->setHonoursRanges (true);
    cut->pauseBodiesFrom (2, { read });
    run ("Server.setBaseURL(\"" + cut->getAddress ("") + "\");");

    target.replaceWithData (big.getData(), (size_t) onDisk);
    startDownload ("big.bin");

    ASSERT_TRUE (runMessageLoopUntil ("the first read of the rest", [this] { return (double) eval ("d.getNumBytesDownloaded()") == (double) (onDisk + read); }));
    cut.reset();

    EXPECT_FALSE ((bool) waitForEnd()[3]) << "a broken transfer is no success";
    EXPECT_EQ (readFile (target), juce::MemoryBlock (big.getData(), (size_t) (onDisk + read))) << "the bytes that came joined the target";
    EXPECT_EQ (folder.getFolder().findChildFiles (juce::File::findFiles, false).size(), 1) << "no part was left beside the target";

    // The next resume asks for what is still missing.
    http.serve ("/big.bin", big);
    http.setHonoursRanges (true);
    run ("Server.cleanFinishedDownloads(); reports = []; Server.setBaseURL(\"" + http.getAddress ("") + "\");");
    ASSERT_TRUE (runMessageLoopUntil ("the ended download to leave the list", [this]
    {
        return eval ("Server.getPendingDownloads().length").operator int() == 0;
    }));

    startDownload ("big.bin");
    EXPECT_TRUE ((bool) waitForEnd()[3]);
    const auto requests = http.getRequests();
    ASSERT_FALSE (requests.isEmpty());
    EXPECT_EQ (rangeHeaderOf (requests[requests.size() - 1]), "Range: bytes=9192-20000");
    EXPECT_EQ (readFile (target), big);
}

TEST_F (ScriptDownloadTest, ATargetThatHoldsTheWholeFileCompletesWithoutATransfer)
{
    target.replaceWithData (content.getData(), content.getSize());
    startDownload();
    const auto last = waitForEnd();

    EXPECT_TRUE ((bool) last[3]);
    EXPECT_EQ (http.getRequestCount ("/file.bin"), 1);
    EXPECT_EQ (readFile (target), content);
}

TEST_F (ScriptDownloadTest, ATargetLargerThanTheServersFileIsLeftAsItIsAndTheDownloadStaysIdle)
{
    // 6000 bytes of something else: no part of the 5000 bytes the server has.
    juce::MemoryBlock larger (6000);
    larger.fillWith (0x5a);
    ASSERT_TRUE (target.replaceWithData (larger.getData(), larger.getSize()));

    struct PassListener : public GlobalServer::Listener
    {
        void pendingCallsChanged (int) override {}
        void downloadsChanged (int) override     { ++passes; }
        std::atomic<int> passes { 0 };
    } listener;

    auto* server = GlobalServer::getIfExists (mc);
    ASSERT_NE (server, nullptr);
    server->addListener (&listener);

    startDownload();

    // The pass that handled the start has ended (it tells the listeners afterwards).
    ASSERT_TRUE (runMessageLoopUntil ("the server thread's pass over the start", [&] { return listener.passes.load() >= 2; }));
    server->removeListener (&listener);
    waitForScriptThread();

    // No stop ended a transfer of it: the idle download waits, it was never paused.
    EXPECT_EQ (eval ("d.getStatusText()").toString(), "Waiting");
    EXPECT_FALSE ((bool) eval ("d.isRunning()"));
    EXPECT_EQ (http.getRequestCount ("/file.bin"), 1) << "only the probe";
    EXPECT_EQ (readFile (target), larger);
    EXPECT_EQ (eval ("reports.length").operator int(), 0);
}

TEST_F (ScriptDownloadTest, ARecompiledScriptKeepsTheServerAndItsDownloadsGoOn)
{
    auto* before = GlobalServer::getIfExists (mc);
    ASSERT_NE (before, nullptr);

    http.holdAnswersFrom (2);
    startDownload();
    ASSERT_TRUE (runMessageLoopUntil ("the download to run", [this] { return (bool) eval ("d.isRunning()"); }));

    // The script and its Server object go; the download and the server stay.
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_EQ (GlobalServer::getIfExists (mc), before);
    ASSERT_EQ (before->getDownloads().size(), 1);
    const GlobalServer::Download::Ptr download (before->getDownloads()[0]);

    http.releaseAnswers();
    ASSERT_TRUE (runMessageLoopUntil ("the download to complete", [&] { return download->getStatusText() == "Completed"; }));
    EXPECT_EQ (readFile (target), content);
    EXPECT_TRUE (before->isThreadRunning());
}

TEST_F (ScriptDownloadTest, AMissingFileEndsOnceWithoutSuccess)
{
    startDownload ("missing.bin");
    const auto last = waitForEnd();

    EXPECT_FALSE ((bool) last[3]);
    EXPECT_EQ (eval ("reports.length").operator int(), 1);
    EXPECT_FALSE (target.existsAsFile());
}

TEST_F (ScriptDownloadTest, TheSpeedOfARunningDownloadIsAtLeastWhatItsCurrentSecondBrought)
{
    // The transfer takes the body in reads of 8192 bytes: the server pauses after the first
    // read, and again after twelve more.
    juce::MemoryBlock big (200000);

    for (size_t i = 0; i < big.getSize(); ++i)
        big[i] = (char) ((i * 13 + i / 509) & 0xff);

    constexpr juce::int64 read = 8192;
    http.serve ("/big.bin", big);
    http.pauseBodiesFrom (2, { read, read * 13 });
    startDownload ("big.bin");

    const auto waitForBytes = [this] (juce::int64 n)
    {
        return runMessageLoopUntil ("the part to arrive", [this, n] { return (juce::int64) (double) eval ("d.getNumBytesDownloaded()") == n; });
    };

    // The speed of the first report is its one read; the reads since then are the current
    // second's, which the speed does not fall below while the download runs.
    ASSERT_TRUE (waitForBytes (read));
    http.continueBody();
    ASSERT_TRUE (waitForBytes (read * 13));
    EXPECT_TRUE ((bool) eval ("d.isRunning()"));
    EXPECT_GE ((int) eval ("d.getDownloadSpeed()"), (int) (read * 12 / 4));

    http.continueBody();
    EXPECT_TRUE ((bool) waitForEnd()[3]) << "the download succeeded";
    EXPECT_EQ ((int) eval ("d.getDownloadSpeed()"), 0) << "a download that does not run has no speed";
    EXPECT_EQ (readFile (target), big);
}

// A server that does not say how long the file is: while the bytes come, the total is not
// known, so the progress and the counts never go below zero or claim a size. The transfer
// reads 8192 bytes at a time: the server pauses after the first read.
TEST_F (ScriptDownloadTest, AFileOfUnknownLengthCountsNoTotalUntilItHasCome)
{
    juce::MemoryBlock body (20000);

    for (size_t i = 0; i < body.getSize(); ++i)
        body[i] = (char) ((i * 11 + i / 307) & 0xff);

    http.serve ("/unsized.bin", body);
    http.setSendsLength (false);
    http.pauseBodiesFrom (2, { 8192 });
    startDownload ("unsized.bin");

    ASSERT_TRUE (runMessageLoopUntil ("the first part to reach the data", [this]
    {
        waitForScriptThread();
        return eval ("d.data.numDownloaded").toString() == "8192";
    }));

    EXPECT_TRUE ((bool) eval ("d.isRunning()"));
    EXPECT_EQ ((double) eval ("d.getProgress()"), 0.0);
    EXPECT_EQ ((double) eval ("d.getDownloadSize()"), 0.0);
    EXPECT_EQ (eval ("d.data.numTotal").toString(), "0");

    http.continueBody();
    EXPECT_TRUE ((bool) waitForEnd()[3]) << "the download succeeded";
    EXPECT_EQ ((double) eval ("d.getProgress()"), 1.0);
    EXPECT_EQ ((double) eval ("d.getDownloadSize()"), 20000.0);
    EXPECT_EQ (readFile (target), body);
}

TEST_F (ScriptDownloadTest, DataHoldsTheCountOfEveryProgressAlsoOfOneThatDoesNotCallTheFunction)
{
    // Two reads of 8192 bytes come close together, then the server stalls: the second read's
    // progress is too soon to call the function, yet "data" shows its count while the
    // download waits.
    juce::MemoryBlock big (30000);

    for (size_t i = 0; i < big.getSize(); ++i)
        big[i] = (char) ((i * 5 + i / 401) & 0xff);

    constexpr juce::int64 read = 8192;
    http.serve ("/big.bin", big);
    http.pauseBodiesFrom (2, { read, read * 2 });
    startDownload ("big.bin");

    ASSERT_TRUE (runMessageLoopUntil ("the first read to reach the script", [this]
    {
        waitForScriptThread();
        return (juce::int64) (double) eval ("d.data.numDownloaded") == read;
    }));

    const auto numReports = eval ("reports.length").operator int();
    http.continueBody();

    ASSERT_TRUE (runMessageLoopUntil ("the second read to show in data", [this]
    {
        waitForScriptThread();
        return (juce::int64) (double) eval ("d.data.numDownloaded") == read * 2;
    })) << "the count of a progress that did not call the function never reached data";
    EXPECT_EQ ((juce::int64) (double) eval ("d.data.numTotal"), (juce::int64) big.getSize());
    EXPECT_LE (eval ("reports.length").operator int(), numReports + 1) << "a copy of the counts calls no function";

    http.continueBody();
    EXPECT_TRUE ((bool) waitForEnd()[3]);
    EXPECT_EQ (readFile (target), big);
}

TEST_F (ScriptDownloadTest, ACopyOfTheCountsThatThePoolDroppedDoesNotStopTheLaterOnes)
{
    // While a script sleeps at a breakpoint the pool drops every task: the copy of a quick
    // second read goes with the rest. Once the script runs again, a stall right after a read
    // that called no function still shows that read's count.
    juce::MemoryBlock big (50000);

    for (size_t i = 0; i < big.getSize(); ++i)
        big[i] = (char) ((i * 7 + i / 509) & 0xff);

    constexpr juce::int64 read = 8192;
    http.serve ("/big.bin", big);
    http.pauseBodiesFrom (2, { read * 2, read * 4 });

    {
        const JavascriptThreadPool::ScopedSleeper sleeping (mc.getJavascriptThreadPool());
        startDownload ("big.bin");

        ASSERT_TRUE (runMessageLoopUntil ("the transfer to reach its first stall", [this]
        {
            return (juce::int64) (double) eval ("d.getNumBytesDownloaded()") == read * 2;
        }));
    }

    http.continueBody();

    ASSERT_TRUE (runMessageLoopUntil ("the count of the second stall to show in data", [this]
    {
        waitForScriptThread();
        return (juce::int64) (double) eval ("d.data.numDownloaded") == read * 4;
    })) << "after a dropped copy, the counts of progresses that call no function no longer reach data";

    http.continueBody();
    EXPECT_TRUE ((bool) waitForEnd()[3]);
    EXPECT_EQ (readFile (target), big);
}

TEST_F (ScriptDownloadTest, AnAbortDeletesTheTargetAndAStopPausesUntilResumed)
{
    http.holdAnswersFrom (2);
    startDownload();
    ASSERT_TRUE (runMessageLoopUntil ("the download to run", [this] { return (bool) eval ("d.isRunning()"); }));

    EXPECT_TRUE ((bool) eval ("d.stop()"));
    ASSERT_TRUE (runMessageLoopUntil ("the download to pause", [this] { return eval ("d.getStatusText()").toString() == "Paused"; }));
    EXPECT_FALSE ((bool) eval ("d.isRunning()"));
    EXPECT_FALSE ((bool) eval ("reports[reports.length - 1][3]"));
    http.releaseAnswers();

    run ("reports = [];");
    EXPECT_TRUE ((bool) eval ("d.resume()"));

    // The pause's own last report may still arrive after the list was emptied: wait for the
    // completion itself.
    ASSERT_TRUE (runMessageLoopUntil ("the resumed download to complete", [this]
    {
        waitForScriptThread();
        const auto n = eval ("reports.length").operator int();
        return n > 0 && eval ("reports[reports.length - 1][0]").toString() == "Completed";
    }));
    EXPECT_EQ (readFile (target), content);

    // A second download of another address, aborted while it runs.
    http.serve ("/other.bin", content);
    http.holdAnswersFrom (http.getRequestCount() + 2);
    run ("Server.cleanFinishedDownloads(); reports = [];");
    target.deleteFile();
    startDownload ("other.bin");
    ASSERT_TRUE (runMessageLoopUntil ("the second download to run", [this] { return (bool) eval ("d.isRunning()"); }));

    EXPECT_TRUE ((bool) eval ("d.abort()"));
    const auto last = waitForEnd();
    http.releaseAnswers();

    EXPECT_TRUE ((bool) last[4]);
    EXPECT_EQ (eval ("d.getStatusText()").toString(), "Aborted");
    EXPECT_FALSE ((bool) eval ("d.resume()"));
    EXPECT_FALSE (target.existsAsFile());
}

TEST_F (ScriptDownloadTest, AnAbortEndsAPausedDownloadButLeavesACompletedOneAndItsFile)
{
    // Paused: the abort still ends it, reports it and deletes the bytes it had.
    http.holdAnswersFrom (2);
    startDownload();
    ASSERT_TRUE (runMessageLoopUntil ("the download to run", [this] { return (bool) eval ("d.isRunning()"); }));
    EXPECT_TRUE ((bool) eval ("d.stop()"));
    ASSERT_TRUE (runMessageLoopUntil ("the download to pause", [this] { return eval ("d.getStatusText()").toString() == "Paused"; }));

    // The pause's own report (finished, not aborted) reaches the script after the state has
    // changed: take it before listening for the abort's.
    EXPECT_FALSE ((bool) waitForEnd()[4]);
    http.releaseAnswers();
    target.replaceWithData (content.getData(), 1000);

    run ("reports = [];");
    EXPECT_FALSE ((bool) eval ("d.abort()")) << "it was not running";
    const auto last = waitForEnd();
    EXPECT_TRUE ((bool) last[4]);
    EXPECT_EQ (eval ("d.getStatusText()").toString(), "Aborted");
    EXPECT_FALSE ((bool) eval ("d.resume()"));
    EXPECT_FALSE (target.existsAsFile());

    // Completed: nothing changes.
    run ("Server.cleanFinishedDownloads(); reports = [];");
    http.serve ("/other.bin", content);
    startDownload ("other.bin");
    waitForEnd();
    EXPECT_FALSE ((bool) eval ("d.abort()"));

    // A server pass after the abort: the one that takes the finished download off the list.
    run ("Server.cleanFinishedDownloads();");
    ASSERT_TRUE (runMessageLoopUntil ("the next pass", [this] { return eval ("Server.getPendingDownloads().length").operator int() == 0; }));
    EXPECT_EQ (eval ("d.getStatusText()").toString(), "Completed");
    EXPECT_EQ (readFile (target), content);
}

// An abort of a download that no slot has started yet: it reads as aborted at once, and the
// server ends it without ever asking for the file.
TEST_F (ScriptDownloadTest, AnAbortBeforeTheStartReadsAbortedAtOnceAndNothingIsFetched)
{
    run ("Server.setNumAllowedDownloads(0);");
    startDownload();
    EXPECT_EQ (eval ("d.getStatusText()").toString(), "Waiting");

    run ("var wasRunning = d.abort(); var statusAfterAbort = d.getStatusText();");
    EXPECT_FALSE ((bool) eval ("wasRunning"));
    EXPECT_EQ (eval ("statusAfterAbort").toString(), "Aborted");
    EXPECT_FALSE ((bool) eval ("d.resume()"));

    const auto last = waitForEnd();
    EXPECT_TRUE ((bool) last[4]) << "reported as aborted";
    EXPECT_FALSE ((bool) last[3]);
    EXPECT_EQ (eval ("d.getStatusText()").toString(), "Aborted");
    EXPECT_FALSE (requestsContain ("GET /file.bin")) << "an aborted download asks for nothing";
    EXPECT_FALSE (target.existsAsFile());
}

// "data" says nothing of a download that the server has not looked at yet: its properties
// appear with the first report, so a script can tell a waiting download from one that started
// with nothing on disk.
TEST_F (ScriptDownloadTest, DataHoldsNoPropertyUntilTheServerFirstReports)
{
    const char* const names[] = { "numTotal", "numDownloaded", "finished", "success", "aborted" };

    run ("Server.setNumAllowedDownloads(0);");
    startDownload();
    ASSERT_TRUE (runMessageLoopUntil ("the server to see the download", [this]
    {
        return eval ("Server.getPendingDownloads().length").operator int() == 1;
    }));
    waitForScriptThread();

    auto* waiting = eval ("d.data").getDynamicObject();
    ASSERT_NE (waiting, nullptr);

    for (auto* name : names)
        EXPECT_FALSE (waiting->hasProperty (name)) << name << " of a download that has not started";

    EXPECT_EQ ((double) eval ("d.getProgress()"), 0.0);

    run ("Server.setNumAllowedDownloads(1);");
    const auto last = waitForEnd();
    EXPECT_TRUE ((bool) last[3]);

    auto* ended = eval ("d.data").getDynamicObject();
    ASSERT_NE (ended, nullptr);

    for (auto* name : names)
        EXPECT_TRUE (ended->hasProperty (name)) << name << " of a completed download";

    EXPECT_EQ ((int) eval ("d.data.numDownloaded"), (int) content.getSize());
    EXPECT_FALSE ((bool) eval ("d.data.aborted"));
}

TEST_F (ScriptDownloadTest, OneDownloadRunsAtATimeAndAMaximumOfNonePausesTheRunningOne)
{
    // The first download's transfer is held, so it keeps running while the second waits.
    http.serve ("/other.bin", content);
    http.holdAnswersFrom (2);
    startDownload();
    ASSERT_TRUE (runMessageLoopUntil ("the download to run", [this] { return (bool) eval ("d.isRunning()"); }));

    run ("var e = Server.downloadFile(\"other.bin\", {}, FileSystem.fromAbsolutePath(\""
         + folder.getChildFile ("other.bin").getFullPathName() + "\"), onDownload);");
    ASSERT_TRUE (runMessageLoopUntil ("the server to see the second download", [this]
    {
        return eval ("Server.getPendingDownloads().length").operator int() == 2;
    }));
    EXPECT_EQ (eval ("e.getStatusText()").toString(), "Waiting");
    EXPECT_FALSE ((bool) eval ("e.isRunning()"));

    run ("Server.setNumAllowedDownloads(0);");
    ASSERT_TRUE (runMessageLoopUntil ("the running download to pause", [this] { return eval ("d.getStatusText()").toString() == "Paused"; }));
    EXPECT_EQ (eval ("e.getStatusText()").toString(), "Waiting");
    http.releaseAnswers();

    run ("Server.setNumAllowedDownloads(2); d.resume();");
    ASSERT_TRUE (runMessageLoopUntil ("both downloads to complete", [this]
    {
        return eval ("d.getStatusText()").toString() == "Completed" && eval ("e.getStatusText()").toString() == "Completed";
    }));
    EXPECT_EQ (readFile (target), content);
    EXPECT_EQ (readFile (folder.getChildFile ("other.bin")), content);
}

TEST_F (ScriptDownloadTest, TheSameAddressGivesTheSameDownloadAndAQueryBecomesItsParameters)
{
    http.holdAnswers();
    run ("var second = [];"
         "var a = Server.downloadFile(\"file.bin?x=1&empty=\", {}, " + targetExpression() + ", onDownload);"
         "var b = Server.downloadFile(\"file.bin\", { x: 1 }, FileSystem.fromAbsolutePath(\"" + folder.getChildFile ("other").getFullPathName() + "\"),"
         "                            function() { second.push(this.getStatusText()); });");
    EXPECT_TRUE ((bool) eval ("a == b"));
    EXPECT_EQ (eval ("a.getFullURL()").toString(), http.getAddress ("/file.bin"));
    EXPECT_EQ (eval ("Server.getPendingDownloads().length").operator int(), 1);
    http.releaseAnswers();

    // The second call's function took the place of the first one's.
    ASSERT_TRUE (runMessageLoopUntil ("the download to complete", [this]
    {
        waitForScriptThread();
        return eval ("second.length > 0 && second[second.length - 1] == \"Completed\"");
    }));
    EXPECT_EQ (eval ("reports.length").operator int(), 0) << "the first function is no longer called";
    EXPECT_TRUE (requestsContain ("GET /file.bin?x=1 HTTP/1.1"));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("other").exists());
}

TEST_F (ScriptDownloadTest, TargetsThatAreNoFilesGiveNoDownload)
{
    EXPECT_TRUE (eval ("Server.downloadFile(\"file.bin\", {}, \"" + target.getFullPathName() + "\", onDownload)").isVoid());
    EXPECT_TRUE (eval ("Server.downloadFile(\"file.bin\", {}, FileSystem.fromAbsolutePath(\"" + folder.getFolder().getFullPathName() + "\"), onDownload)").isVoid());
    EXPECT_EQ (eval ("Server.getPendingDownloads().length").operator int(), 0);
}

TEST_F (ScriptDownloadTest, DownloadsAddedPausedResumedAndAbortedWhileTheServerThreadRunsStress)
{
    http.setHonoursRanges (true);

    for (int i = 0; i < 4; ++i)
        http.serve ("/f" + juce::String (i), content);

    run ("Server.setNumAllowedDownloads(2); var list = [];");

    for (int i = 0; i < 4; ++i)
        run ("list.push(Server.downloadFile(\"f" + juce::String (i) + "\", {}, FileSystem.fromAbsolutePath(\""
             + folder.getChildFile ("f" + juce::String (i)).getFullPathName() + "\"), onDownload));");

    juce::Random r (92);

    for (int step = 0; step < 200; ++step)
    {
        const auto index = juce::String (r.nextInt (4));
        const char* actions[] = { ".stop();", ".resume();", ".resume();", ".abort();" };
        run ("list[" + index + "]" + actions[r.nextInt (step < 150 ? 3 : 4)]);
        juce::Thread::sleep (r.nextInt (3));
    }

    // Every download ends: completed (with the whole file) or aborted (without a file).
    ASSERT_TRUE (runMessageLoopUntil ("every download to end", [this]
    {
        run ("for (var k = 0; k < list.length; k++) list[k].resume();");
        for (int i = 0; i < 4; ++i)
        {
            const auto s = eval ("list[" + juce::String (i) + "].getStatusText()").toString();

            if (s != "Completed" && s != "Aborted")
                return false;
        }

        return true;
    }));

    for (int i = 0; i < 4; ++i)
    {
        const auto f = folder.getChildFile ("f" + juce::String (i));
        const auto status = eval ("list[" + juce::String (i) + "].getStatusText()").toString();

        if (status == "Completed" && (bool) eval ("list[" + juce::String (i) + "].data.success"))
        {
            EXPECT_EQ (readFile (f), content) << f.getFileName();
        }
        else if (status == "Aborted")
        {
            EXPECT_FALSE (f.existsAsFile()) << f.getFileName();
        }
    }
}

} // namespace kobu::test
