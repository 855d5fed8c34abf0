// The "Server" object: calls queued by scripts, performed by the server thread against a
// loopback HTTP server, their results handed back to script functions on the script thread.

#include "ScriptApiTestHelpers.h"

#include "scripting/engine/RootObject.h"

#include "update/threading/EngineLocks.h"
#include "scripting/api/ScriptingApiServer.h"
#include "scripting/api/engine/GlobalServer.h"
#include "support/LoopbackHttpServer.h"

#include <thread>

namespace kobu::test
{

namespace
{
    /** An address at which nothing listens: its port was free a moment ago. */
    juce::String closedAddress()
    {
        // Port 0 lets the system choose a free port. The number must be read while the socket is
        // still open; once it is closed, a connection to that port finds no listener, which is
        // what the off-line tests rely on.
        juce::StreamingSocket s;
        s.createListener (0, "127.0.0.1");
        const auto port = s.getBoundPort();
        s.close();
        return "http://127.0.0.1:" + juce::String (port);
    }

    // The length counts UTF-8 bytes without the terminating zero, so a served body holds exactly
    // the text and "" gives an empty body.
    juce::MemoryBlock bytes (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** The first line of a request: "GET /api?a=1 HTTP/1.1". */
    juce::String requestLine (const juce::String& request)
    {
        // The line break itself is left out. A text without any line break comes back whole.
        return request.upToFirstOccurrenceOf ("\r\n", false, false);
    }

    // Everything after the first empty line, which ends the head of an HTTP request. A request
    // without that empty line gives an empty string.
    juce::String requestBody (const juce::String& request)
    {
        return request.fromFirstOccurrenceOf ("\r\n\r\n", false, false);
    }
}

// Runs each test against a script that records what it is told. Calls go to the loopback server
// "http", and the script's onResult collects the answers, which the tests read back with
// waitForResults.
class ScriptServerTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        // Each entry of "results" is a pair: [0] the status, [1] the response. The arrays are made
        // in onInit, so a new compile starts with empty ones and with a new onResult function.
        setCallback (Callback::onInit, "var results = [];\n"
                                       "var queueStates = [];\n"
                                       "function onResult(status, response) { results.push([status, response]); }\n"
                                       "Server.setServerCallback(function(isBusy) { queueStates.push(isBusy); });\n");
        ASSERT_TRUE (compile().r.wasOk());
        ASSERT_TRUE (http.isListening());

        // While the server is not ready, queued calls stay pending, which the queue test uses. The
        // base address is set at run time because the loopback server's port is not fixed.
        server().setReady (true);
        run ("Server.setBaseURL(\"" + http.getAddress ("") + "\");");
    }

    // The pointer is used without a test for null, so the controller must already have its
    // GlobalServer. SetUp calls this for the first time after the script has compiled.
    GlobalServer& server()      { return *GlobalServer::getIfExists (mc); }

    /** Waits until the script has that many results; the results as an array. */
    juce::Array<juce::var> waitForResults (int num)
    {
        // "num" is the total since the script was compiled, not the number of new results, so
        // callers count up: 1, 2, 3. Each round lets the script thread finish before "results" is
        // read. A time-out is recorded as a failure, but the function still returns, perhaps with
        // fewer entries than asked for.
        EXPECT_TRUE (runMessageLoopUntil ("the call results", [this, num]
        {
            waitForScriptThread();
            return eval ("results.length").operator int() >= num;
        }));

        // The array is copied on return, so results that arrive later do not show up in it; a test
        // has to call waitForResults again to see them.
        return *eval ("results").getArray();
    }

    // Built before SetUp runs, so its address is known there. As a member of the derived class it
    // is destroyed before the members of the base class.
    LoopbackHttpServer http;
};

// The slash is added for POST alone, and not when the sub-address holds a point anywhere or
// already ends in a slash: "api" becomes "/api/", while "v1.2/api" stays as it is because of the
// point in its first part.
TEST_F (ScriptServerTest, TheSubAddressGetsATrailingSlashOnlyForPostCallsWithoutPointOrSlash)
{
    struct Case { const char* call; const char* expectedLine; };

    // The last case switches the slash off for the calls after it, so it has to stay last; a plain
    // "api" POST placed behind it would no longer get its slash.
    const Case cases[] = {
        { "Server.callWithPOST(\"api\", {}, onResult);",        "POST /api/ HTTP/1.1" },
        { "Server.callWithGET(\"api\", {}, onResult);",         "GET /api HTTP/1.1" },
        { "Server.callWithPOST(\"data.json\", {}, onResult);",  "POST /data.json HTTP/1.1" },
        { "Server.callWithPOST(\"v1.2/api\", {}, onResult);",   "POST /v1.2/api HTTP/1.1" },
        { "Server.callWithPOST(\"api/\", {}, onResult);",       "POST /api/ HTTP/1.1" },
        { "Server.setEnforceTrailingSlash(false); Server.callWithPOST(\"api\", {}, onResult);", "POST /api HTTP/1.1" },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        // Each call is waited for before the next is made, so the request at index n - 1 belongs
        // to the call just run. The paths have no answer prepared; what counts here is the
        // request, not the status.
        run (c.call);
        waitForResults (++n);
        EXPECT_EQ (requestLine (http.getRequests()[n - 1]), juce::String (c.expectedLine)) << c.call;
    }
}

// The steps build on one another: the header set by the JSON call has to last into the next call,
// and the numbers passed to waitForResults and the request indexes go on counting.
TEST_F (ScriptServerTest, ParametersBecomeAddressParametersAJsonBodyOrThePostData)
{
    run ("Server.callWithGET(\"api\", { a: 1, b: \"x y\" }, onResult);");
    waitForResults (1);
    // Object properties become parameters in the order they were written, and the space in "x y"
    // is escaped as %20.
    EXPECT_EQ (requestLine (http.getRequests()[0]), "GET /api?a=1&b=x%20y HTTP/1.1");

    run ("Server.callWithPOST(\"api\", \"plain data\", onResult);");
    waitForResults (2);
    // A string is sent as the body unchanged, and no JSON header goes with it.
    EXPECT_EQ (requestBody (http.getRequests()[1]), "plain data");
    EXPECT_FALSE (http.getRequests()[1].contains ("application/json"));

    // An array among the values sends the whole object as JSON and sets the header for the
    // calls that follow, until the script sets another one.
    run ("Server.callWithPOST(\"api\", { list: [1, 2], name: \"n\" }, onResult);");
    waitForResults (3);
    const auto jsonCall = http.getRequests()[2];
    EXPECT_TRUE (jsonCall.contains ("Content-Type: application/json")) << jsonCall;
    // The body is parsed and printed again before the comparison, so the spacing and line breaks
    // of the sent JSON do not matter, just its content.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (requestBody (jsonCall)), true), "{\"list\": [1, 2], \"name\": \"n\"}");

    run ("Server.callWithGET(\"later\", {}, onResult);");
    waitForResults (4);
    // This is a GET without parameters, so the JSON header can come from nowhere but the call
    // before it.
    EXPECT_TRUE (http.getRequests()[3].contains ("Content-Type: application/json"));

    // A header set by the script replaces the stored one and is not added to it: X-Key is there
    // and the JSON type is gone.
    run ("Server.setHttpHeader(\"X-Key: 7\"); Server.callWithGET(\"later\", {}, onResult);");
    waitForResults (5);
    EXPECT_TRUE (http.getRequests()[4].contains ("X-Key: 7"));
    EXPECT_FALSE (http.getRequests()[4].contains ("application/json"));
}

// The body is handed on with whatever status the server gave. One that parses as JSON arrives as
// an array or object, one that does not arrives as the string itself.
TEST_F (ScriptServerTest, ResponsesReachTheCallbackParsedWhenTheyAreJson)
{
    struct Case { const char* path; const char* body; int status; juce::var expected; };

    juce::Array<juce::var> array { 1, 2, 3 };
    // The object is reference counted; the juce::var made for the "/object" case takes hold of it,
    // so nothing here deletes it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("ok", true);

    // Two cases mark the edges: an empty body gives an empty string, not an object, and "/broken"
    // starts like JSON but lacks its closing brace, so it stays text. The 404 and 500 cases show
    // that an error status does not suppress the body.
    const Case cases[] = {
        { "/array",  "[1, 2, 3]",       200, juce::var (array) },
        { "/object", "{\"ok\": true}",  200, juce::var (object) },
        { "/words",  "plain words",     200, juce::var ("plain words") },
        { "/empty",  "",                200, juce::var ("") },
        { "/gone",   "not here",        404, juce::var ("not here") },
        { "/broken", "{\"error\": 1",   500, juce::var ("{\"error\": 1") },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        http.serve (c.path, bytes (c.body), c.status);
        // The server's paths start with a slash and sub-addresses do not, so the first character
        // is cut off: "/array" is called as "array".
        run ("Server.callWithGET(\"" + juce::String (c.path).substring (1) + "\", {}, onResult);");
        const auto results = waitForResults (++n);
        ASSERT_EQ (results.size(), n);

        const auto& r = *results[n - 1].getArray();
        EXPECT_EQ ((int) r[0], c.status) << c.path;
        // Two juce::var objects are equal when they are the same object, not when they have the
        // same properties, so the values are compared by their JSON text.
        EXPECT_EQ (juce::JSON::toString (r[1], true), juce::JSON::toString (c.expected, true)) << c.path;
        EXPECT_EQ (r[1].isString(), c.expected.isString()) << c.path;
    }
}

// Status 0 stands for a call that got no HTTP answer. The response is then the time-out text: by
// default it reaches the script as an empty object, while a text that is not JSON, such as
// "offline", arrives as a string.
TEST_F (ScriptServerTest, AnUnreachableServerGivesStatusZeroAndTheTimeOutMessage)
{
    run ("Server.setBaseURL(\"" + closedAddress() + "\");"
         "Server.callWithGET(\"api\", {}, onResult);");
    auto results = waitForResults (1);
    EXPECT_EQ ((int) results[0][0], 0);
    EXPECT_TRUE (results[0][1].isObject());
    EXPECT_EQ (juce::JSON::toString (results[0][1], true), "{}");

    run ("Server.setTimeoutMessageString(\"offline\"); Server.callWithPOST(\"api\", {}, onResult);");
    // The earlier array is a copy that holds one result, so it has to be fetched again before
    // index 1 is read.
    results = waitForResults (2);
    EXPECT_EQ ((int) results[1][0], 0);
    EXPECT_EQ (results[1][1], juce::var ("offline"));
}

// A server that answers with its status and breaks off before the promised body: the call
// gets no stream, but the status the server gave, with the time-out text.
TEST_F (ScriptServerTest, AServerThatBreaksOffItsAnswerGivesItsStatusAndTheTimeOutMessage)
{
    // The listener is opened here, before the thread starts and before the script calls, so the
    // port is known and the connection cannot come too early.
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));

    // The thread uses the listener by reference, so it has to be joined before this function
    // returns.
    std::thread refuser ([&listener]
    {
        // Blocks until a client connects, and gives null when the listener is closed first.
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

        if (client == nullptr)
            return;

        // The request head ends in an empty line. The connection is accepted before the
        // request may have arrived: each read waits until bytes are there (a read that does
        // not block answers 0 at once, and closing then would leave the client without an
        // answer at all).
        juce::MemoryBlock request;
        char buffer[1024];

        // The head may arrive in several pieces, so the bytes are gathered and the whole of them
        // is searched each time; the empty line itself could be split between two reads.
        while (! request.toString().contains ("\r\n\r\n"))
        {
            // The result is 1 when there are bytes to read, 0 after ten seconds without any and -1
            // on an error. The limit keeps a silent client from holding up the join for ever.
            if (client->waitUntilReady (true, 10000) != 1)
                return;

            // The last argument asks for the bytes that are there now instead of waiting until the
            // buffer is full.
            const auto n = client->read (buffer, (int) sizeof (buffer), false);

            if (n <= 0)
                return;

            request.append (buffer, (size_t) n);
        }

        // The head is complete, so the client can read the 503, but none of the 100 promised bytes
        // follows before the connection is closed.
        const juce::String answer ("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 100\r\n\r\n");
        client->write (answer.toRawUTF8(), (int) answer.getNumBytesAsUTF8());
        client->close();
    });

    run ("Server.setBaseURL(\"http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "\");"
         "Server.callWithGET(\"api\", {}, onResult);");
    const auto results = waitForResults (1);
    // Closed before the join, so that a thread still waiting for a connection gets its null and
    // ends. The size is asserted after the join, because leaving the function with the thread
    // still joinable would end the whole program.
    listener.close();
    refuser.join();

    ASSERT_EQ (results.size(), 1);
    EXPECT_EQ ((int) results[0][0], 503);
    EXPECT_EQ (juce::JSON::toString (results[0][1], true), "{}");
}

TEST_F (ScriptServerTest, TheServerCallbackHearsWhenTheQueueFillsAndWhenItIsEmptyAgain)
{
    // Both calls are queued before the server thread takes the first.
    server().setReady (false);
    // With the server not ready, both calls are waiting together, so the queue goes from empty to
    // filled once and back to empty once. Calls performed one by one could report more changes.
    run ("Server.callWithGET(\"a\", {}, onResult); Server.callWithGET(\"b\", {}, onResult);");
    EXPECT_EQ (eval ("Server.getPendingCalls().length").operator int(), 2);
    server().setReady (true);

    waitForResults (2);
    // The second result may reach the script before the report that the queue is empty, so that
    // report is waited for separately.
    EXPECT_TRUE (runMessageLoopUntil ("the queue to be reported empty", [this]
    {
        waitForScriptThread();
        return eval ("queueStates.length").operator int() >= 2;
    }));

    EXPECT_EQ (juce::JSON::toString (eval ("queueStates"), true), "[true, false]");
}

TEST_F (ScriptServerTest, ACallbackThatIsNoFunctionQueuesNothing)
{
    // With the answers held, a call that was queued after all could not finish and leave the queue
    // before the count is read.
    http.holdAnswers();
    // Neither a number nor a string is accepted, even when the string is the name of an existing
    // function.
    run ("Server.callWithGET(\"a\", {}, 12); Server.callWithPOST(\"a\", {}, \"onResult\");");
    EXPECT_EQ (eval ("Server.getPendingCalls().length").operator int(), 0);
    // The refused calls are not kept as the last call either, so there is nothing to send again.
    // The test needs a fixture in which no call was made before.
    EXPECT_EQ (server().getLastCall(), nullptr);
    http.releaseAnswers();
}

TEST_F (ScriptServerTest, MethodsWithoutAResultGiveUndefinedNotAnEmptyValue)
{
    // Scripts tell the two apart: an empty value is what a look-up that finds nothing gives.
    const juce::String calls[] = {
        "Server.setBaseURL(\"" + http.getAddress ("") + "\")",
        "Server.callWithGET(\"a\", {}, 12)",
        "Server.callWithPOST(\"a\", {}, 12)",
        "Server.setHttpHeader(\"X-A: 1\")",
        "Server.setNumAllowedDownloads(1)",
        "Server.setServerCallback(function(isBusy) {})",
        "Server.cleanFinishedDownloads()",
        "Server.setTimeoutMessageString(\"{}\")",
        "Server.setEnforceTrailingSlash(true)",
    };

    // In juce::var, undefined and void are two different types, and isUndefined() is false for a
    // void value.
    for (const auto& call : calls)
        EXPECT_TRUE (eval (call).isUndefined()) << call;

    EXPECT_TRUE (eval ("Server.downloadFile(\"a\", {}, 12, 0)").isVoid()) << "a refused download is an empty value";
}

// Sending again needs three things: a last call, an online check that succeeds, and a callback
// from the current compile. The steps below take away the connection first and then the callback.
TEST_F (ScriptServerTest, TheLastCallIsSentAgainWithItsNewResponse)
{
    // The online check asks these addresses, so they are pointed at the loopback server and the
    // test needs no internet connection.
    server().setOnlineCheckAddresses (http.getURL ("/online"), http.getURL ("/online"));
    http.serve ("/online", {});
    http.serve ("/count", bytes ("1"));

    run ("Server.callWithGET(\"count\", {}, onResult);");
    waitForResults (1);

    // The served number changes between the two calls, so the 2 in the second result shows a new
    // request and not a stored response.
    http.serve ("/count", bytes ("2"));
    EXPECT_TRUE ((bool) eval ("Server.resendLastCall()"));
    const auto results = waitForResults (2);
    EXPECT_EQ ((int) results[1][1], 2);
    EXPECT_EQ (http.getRequestCount ("/count"), 2);

    // Off-line nothing is sent again.
    server().setOnlineCheckAddresses (juce::URL (closedAddress()), juce::URL (closedAddress()));
    EXPECT_FALSE ((bool) eval ("Server.resendLastCall()"));
    EXPECT_EQ (server().getNumPendingCalls(), 0);

    // After a new compile the last call's function is gone: reported silently, not sent.
    server().setOnlineCheckAddresses (http.getURL ("/online"), http.getURL ("/online"));
    // The addresses are reachable again at this point, so the refusal that follows is due to the
    // old callback and not to the connection.
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_FALSE ((bool) eval ("Server.resendLastCall()"));
    EXPECT_EQ (server().getNumPendingCalls(), 0);

    // Looked up after the compile, so that the report is read from the object the script uses now.
    auto* api = dynamic_cast<ConstScriptingObject*> (script->getScriptEngine()->getRootObject()->getApiObject ("Server"));
    ASSERT_NE (api, nullptr);
    EXPECT_EQ (api->getLastSilentReport(), "Callback was from previous compilation");
}

TEST_F (ScriptServerTest, TheWaitOfTheOnlineTestIsNotTheScriptsTime)
{
    // The check waits for a server that answers after a while, longer than the script may
    // run; the statements after it still run.
    http.serve ("/online", {});
    server().setOnlineCheckAddresses (http.getURL ("/online"), http.getURL ("/online"));
    // The answer is held back for 900 ms, three times this limit, so a check that counted as
    // script time would stop the script before its loop.
    script->getScriptEngine()->setMaximumExecutionTime (juce::RelativeTime::milliseconds (300));

    // No call has been made in this test, yet resendLastCall has to wait as well: it does the
    // online check even when there is nothing to send again.
    for (const auto* call : { "Server.isOnline()", "Server.resendLastCall()" })
    {
        SCOPED_TRACE (call);
        // The answers are held before the thread is started; in the other order a release could
        // come before the hold.
        http.holdAnswers();

        std::thread answer ([this]
        {
            juce::Thread::sleep (900);
            http.releaseAnswers();
        });

        const auto before = KobuJavascriptEngine::RootObject::getTimeLimitClock();
        run (juce::String ("var answer = ") + call + "; var n = 0; for (i = 0; i < 100; i++) n += i;");
        const auto waited = KobuJavascriptEngine::RootObject::getTimeLimitClock() - before;
        answer.join();

        // The thread's 900 ms begin before the clock is read, so the measured wait can be a little
        // shorter; 800 leaves room for that.
        EXPECT_GE (waited, 800) << "the check did not wait for the answer";
        // The sum of 0 to 99, which is reached when the loop after the check has run to its end.
        EXPECT_EQ ((int) eval ("n"), 4950);
    }

    EXPECT_TRUE ((bool) eval ("Server.isOnline()"));
}

TEST_F (ScriptServerTest, TheOnlineTestConnectsOnOrdinaryThreadsAndAnswersAtOnceOnAnAudioThread)
{
    http.serve ("/online", {});
    // The first address refuses the connection, so the check goes on to the second, which is asked
    // once.
    server().setOnlineCheckAddresses (juce::URL (closedAddress()), http.getURL ("/online"));
    EXPECT_TRUE (server().isOnline());
    EXPECT_EQ (http.getRequestCount ("/online"), 1);

    server().setOnlineCheckAddresses (juce::URL (closedAddress()), juce::URL (closedAddress()));
    EXPECT_FALSE ((bool) eval ("Server.isOnline()"));

    // A server that does not answer would keep the check waiting: the audio thread never asks.
    http.holdAnswers();
    server().setOnlineCheckAddresses (http.getURL ("/online"), http.getURL ("/online"));
    // Starts as true, so the false expected at the end must come from isOnline().
    bool answer = true;
    double elapsedMs = 0.0;

    // The thread registers its own id as an audio thread and removes it before it ends, because
    // the system may give the same id to a later thread.
    std::thread audio ([&]
    {
        const auto id = juce::Thread::getCurrentThreadId();
        mc.getEngineLocks().addAudioThread (id);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        answer = server().isOnline();
        elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
        mc.getEngineLocks().removeAudioThread (id);
    });

    // The answers are released after the join, so a check that did wait could not be cut short by
    // the release and would show in the measured time.
    audio.join();
    http.releaseAnswers();

    EXPECT_FALSE (answer);
    EXPECT_LT (elapsedMs, 1000.0);
    // Still the one request from the first check: the audio thread's question never reached the
    // server.
    EXPECT_EQ (http.getRequestCount ("/online"), 1);
}

TEST_F (ScriptServerTest, EmailAddressesAreRecognised)
{
    struct Case { const char* text; bool expected; };

    const Case cases[] = {
        { "someone@example.com", true },
        { "someone@example", false },
        { "example.com", false },
        { "", false },
    };

    // The text is put into the script's string literal as it is, so a case must not contain quotes
    // or backslashes.
    for (const auto& c : cases)
        EXPECT_EQ ((bool) eval ("Server.isEmailAddress(\"" + juce::String (c.text) + "\")"), c.expected) << c.text;
}

} // namespace kobu::test
