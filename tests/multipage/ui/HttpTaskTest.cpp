// Requests and downloads of dialog tasks against a loopback server: the default handler judges
// the status, typed values stay values (never parameters or header lines of their own), and a
// download that fails or is stopped leaves no file behind.

#include "multipage/factory/ui/DownloadTask.h"
#include "multipage/factory/ui/HttpRequest.h"
#include "support/LoopbackHttpServer.h"
#include "TaskJobRunner.h"

#include <gtest/gtest.h>

#include <thread>

namespace kobu::multipage::test
{

namespace
{
    struct HttpFixture
    {
        // The text is pasted in as a JSON object. Its entries are the typed values that a task's
        // $name refers to.
        explicit HttpFixture (const juce::String& globalState = "{}")
            : state (new State (juce::JSON::parse (R"({"GlobalState": )" + globalState + R"(, "Children": [{"Type": "List"}]})")))
        {
        }

        ~HttpFixture()
        {
            // The state is shut down before its files go. The path may be a directory with content
            // by now, so it is removed recursively before the TemporaryFile member is destroyed.
            state->shutDown();
            folder.getFile().deleteRecursively();
        }

        juce::Result run (factory::BackgroundTask::WaitJob::JobFunction f, const juce::String& infoJSON)
        {
            return runTaskJob (*state, f, juce::JSON::parse (infoJSON));
        }

        // Puts the default handler into the JSON as a string, which is why its line breaks, tabs
        // and quotes have to be escaped. The extra part goes in before the closing brace and so
        // must be empty or start with a comma.
        juce::String request (const juce::String& extra)
        {
            return R"({"Source": ")" + server.getAddress ("/api") + R"(", "Code": ")"
                   + factory::HttpRequest::getDefaultCode().replace ("\n", "\\n").replace ("\t", "\\t").replace ("\"", "\\\"")
                   + "\"" + extra + "}";
        }

        kobu::test::LoopbackHttpServer server;
        // Only the path is wanted here; a test that needs the folder creates it itself.
        juce::TemporaryFile folder { juce::String(), juce::TemporaryFile::useHiddenFile };
        State::Ptr state;
    };
}

TEST (MultipageHttpRequest, TheDefaultHandlerJudgesTheStatus)
{
    HttpFixture f;
    ASSERT_TRUE (f.server.isListening());

    f.server.serve ("/api", juce::MemoryBlock ("fine", 4), 200);
    const auto passing = f.run (factory::HttpRequest::performTaskStatic, f.request (""));
    EXPECT_TRUE (passing.wasOk()) << passing.getErrorMessage();

    // Serving the same path again replaces the answer, so the same request now meets a 404.
    f.server.serve ("/api", juce::MemoryBlock ("gone", 4), 404);
    EXPECT_EQ (f.run (factory::HttpRequest::performTaskStatic, f.request ("")).getErrorMessage(), "some error");

    // This handler returns an empty text, which would mean success, but a missing connection is an
    // error whatever the handler says.
    EXPECT_EQ (f.run (factory::HttpRequest::performTaskStatic, R"({"Source": "no address", "Code": "function onResponse(s, o) { return ''; };"})").getErrorMessage(),
               "No connection");
    // This code defines no onResponse of its own, so the result depends on the runs before it.
    // With a fixture of its own the case would not find that function.
    EXPECT_EQ (f.run (factory::HttpRequest::performTaskStatic, R"({"Source": "no address", "Code": "var x = 1;"})").getErrorMessage(),
               "No connection") << "an onResponse of an earlier run stays in the engine";
}

TEST (MultipageHttpRequest, TypedValuesStayOneParameterAndOneHeader)
{
    // The JSON escapes turn into a real carriage return and line feed in the value of "evil", just
    // what would start another header line.
    HttpFixture f (R"({"name": "ann&admin=1", "evil": "x\r\nX-Admin: yes"})");
    f.server.serve ("/api", juce::MemoryBlock ("ok", 2), 200);

    const auto r = f.run (factory::HttpRequest::performTaskStatic,
                          f.request (R"(, "Parameters": "{\"user\": \"$name\", \"n\": 2}", "ExtraHeaders": "X-User: $name")"));
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    const auto head = f.server.getRequests()[0];
    // In the query & becomes %26 and = becomes %3D, so the name can't open a second parameter. The
    // space at the end of the expected text shows that nothing follows n=2.
    EXPECT_TRUE (head.contains ("GET /api?user=ann%26admin%3D1&n=2 ")) << head;
    // A header value is sent as typed; & and = have no special meaning there.
    EXPECT_TRUE (head.contains ("X-User: ann&admin=1")) << head;

    const auto refused = f.run (factory::HttpRequest::performTaskStatic, f.request (R"(, "ExtraHeaders": "X-Note: $evil")"));
    EXPECT_EQ (refused.getErrorMessage(), "The header \"X-Note\" holds a line break");
    EXPECT_EQ (f.server.getRequestCount(), 1) << "the refused request is never sent";
}

TEST (MultipageDownloadTask, ACompleteDownloadReplacesTheTargetAndAFailedOneLeavesNothing)
{
    HttpFixture f;
    f.folder.getFile().createDirectory();
    const auto target = f.folder.getFile().getChildFile ("sub/file.bin");
    target.getParentDirectory().createDirectory();
    // The old content is longer than the three bytes to come, so writing over it without cutting
    // it off would leave a visible tail.
    target.replaceWithText ("old content that is longer than the new one");

    f.server.serve ("/file", juce::MemoryBlock ("new", 3), 200);
    f.server.serve ("/missing", juce::MemoryBlock ("not here", 8), 404);

    const auto info = [&] (const juce::String& path)
    {
        return R"({"Source": ")" + f.server.getAddress (path) + R"(", "Target": ")" + target.getFullPathName() + R"(", "ID": "file"})";
    };

    const auto ok = f.run (factory::DownloadTask::performTaskStatic, info ("/file"));
    ASSERT_TRUE (ok.wasOk()) << ok.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "new") << "replaced, not appended to";
    EXPECT_EQ (f.state->getGlobalProperty ("file").toString(), target.getFullPathName());

    // The 404 comes with a body of its own; it must not end up in the target, which keeps the
    // content of the download before.
    EXPECT_EQ (f.run (factory::DownloadTask::performTaskStatic, info ("/missing")).getErrorMessage(), "Download failed");
    EXPECT_EQ (target.loadFileAsString(), "new");
    // The one file that remains is the target.
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no partial file stays";

    f.folder.getFile().getChildFile ("dir").createDirectory();
    EXPECT_EQ (f.run (factory::DownloadTask::performTaskStatic,
                      R"({"Source": ")" + f.server.getAddress ("/file") + R"(", "Target": ")" + f.folder.getFile().getChildFile ("dir").getFullPathName() + "\"}")
                   .getErrorMessage(),
               "Target must not be a directory");

    EXPECT_EQ (factory::DownloadTask::getSizeText (3500000), "3MB");
    // The size is cut, not rounded: 700000 / 1024 is 683.6 and reads 683.
    EXPECT_EQ (factory::DownloadTask::getSizeText (700000), "683kB");
}

TEST (MultipageDownloadTask, AStoppedDownloadDeletesItsTemporaryFile)
{
    HttpFixture f;
    f.server.serve ("/slow", juce::MemoryBlock (1000, true), 200);
    // Set before the download starts, so that it can't finish before the stop.
    f.server.holdAnswers();

    // The stop is asked for once the server holds the download's request (on a loaded machine
    // JUCE may take longer than any fixed pause to connect); the answer comes after it.
    std::thread stopper ([&f]
    {
        // Waits at most 1000 times 10 ms, about ten seconds, and then goes on, so a request that
        // never comes can't hang the test.
        for (int i = 0; i < 1000 && f.server.getRequestCount ("/slow") == 0; ++i)
            juce::Thread::sleep (10);

        juce::Thread::sleep (50);
        // The stop has to be set before the answers are released; the other way round the download
        // could complete first.
        f.state->signalThreadShouldExit();
        f.server.releaseAnswers();
    });

    // This call blocks until the job ends, so the stop has to come from the other thread.
    const auto r = f.run (factory::DownloadTask::performTaskStatic, R"({"Source": ")" + f.server.getAddress ("/slow") + R"(", "ID": "dl"})");
    // The thread uses the fixture by reference and has to end before it. Destroying a std::thread
    // that was not joined would also terminate the program.
    stopper.join();

    EXPECT_EQ (r.getErrorMessage(), "Aborted");
    EXPECT_TRUE (f.state->getGlobalProperty ("dl").isVoid());
    EXPECT_EQ (f.state->tempFiles.size(), 0);
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findFiles, false, "*dl*").size(), 0);
}

} // namespace kobu::multipage::test
