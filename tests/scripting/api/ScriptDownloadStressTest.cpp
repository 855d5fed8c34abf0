// A download's reports while the script reads them: the transfer thread receives a file of
// many chunks and the server thread starts and ends it, while the script reads the download's
// "data" and progress in its callback and from the test's own thread. Under
// ThreadSanitizer nothing of the download object is written on one thread while another
// reads it; the callback always finds "data" as it was reported up to the call.

#include "ScriptApiTestHelpers.h"

#include "scripting/api/ScriptingApiServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

TEST_F (ScriptApiObjectTest, ADownloadsDataIsReadWhileItsThreadsReportStress)
{
    LoopbackHttpServer http;
    ASSERT_TRUE (http.isListening());
    http.setHonoursRanges (true);

    // 2 MB in chunks of 8 KB: hundreds of progress reports.
    juce::MemoryBlock content (2 * 1024 * 1024);

    for (size_t i = 0; i < content.getSize(); ++i)
        content[i] = (char) ((i * 31 + i / 4093) & 0xff);

    http.serve ("/big.bin", content);

    TemporaryFolder folder;
    const auto target = folder.getChildFile ("big.bin");

    run ("var seen = [];\n"
         "var inconsistent = 0;\n"
         "function onDownload()\n"
         "{\n"
         "    var d = this.data;\n"
         "    if (d.numDownloaded > d.numTotal && d.numTotal > 0) inconsistent++;\n"
         "    seen.push(d.finished ? 1 : 0);\n"
         "}\n"
         "Server.setBaseURL(\"" + http.getAddress ("") + "\");\n"
         "var dl = Server.downloadFile(\"big.bin\", {}, FileSystem.fromAbsolutePath(\"" + target.getFullPathName() + "\"), onDownload);\n");

    // The test's thread reads what the script reads, as a timer of the script would.
    const auto finished = runMessageLoopUntil ("the download to complete", [&]
    {
        eval ("dl.data.numDownloaded + dl.data.numTotal");
        eval ("dl.getProgress()");
        eval ("dl.getNumBytesDownloaded() + dl.getDownloadSize()");
        return eval ("dl.getStatusText()").toString() == "Completed";
    });

    ASSERT_TRUE (finished);

    // The last callback ran after the end was reported, and saw it.
    ASSERT_TRUE (runMessageLoopUntil ("the last report", [this]
    {
        waitForScriptThread();
        const auto n = (int) eval ("seen.length");
        return n > 0 && (int) eval ("seen[seen.length - 1]") == 1;
    }));

    EXPECT_EQ ((int) eval ("inconsistent"), 0);

    EXPECT_TRUE ((bool) eval ("dl.data.success"));
    EXPECT_EQ ((juce::int64) eval ("dl.data.numDownloaded"), (juce::int64) content.getSize());

    juce::MemoryBlock written;
    target.loadFileAsData (written);
    EXPECT_EQ (written, content);
}

} // namespace kobu::test
