/*
 * Feeds JSON messages, as a page would post them, to WebViewPageCalls and compares the JavaScript
 * it returns. Functions are bound on a WebViewData first, and bind() then takes them over, so the
 * order of those two steps decides what a page can call. An answer settles the promise stored
 * under the message's id and deletes it; messages that deserve no answer give back an empty
 * string. The last test looks at the script that produces such messages on the page's side.
 */
#include "tools/webview/WebViewPageCalls.h"

#include <gtest/gtest.h>

namespace
{

using kobu::WebViewData;
using kobu::WebViewPageCalls;

// Passed as the address of the sending page; handleMessage() answers depending on it.
const juce::String ownPage ("kobu://localhost/index.html");

// The name and the parameters are pasted in unescaped, so params must already be JSON and fn must
// hold no quotes or backslashes.
juce::String pageCallsTestMessage (int id, const juce::String& fn, const juce::String& params = "[]")
{
    return "{\"id\": " + juce::String (id) + ", \"fn\": \"" + fn + "\", \"params\": " + params + "}";
}

// The entry is deleted right after it is settled, so that the page's table does not grow with
// every call.
juce::String pageCallsTestResolve (int id, const juce::String& json)
{
    const auto prefix = "window._fnBindings[" + juce::String (id) + "]";
    return prefix + ".resolve(" + json + "); delete " + prefix + ";";
}

// Rejects without an argument: neither an undefined result nor a thrown error passes a reason to
// the page.
juce::String pageCallsTestReject (int id)
{
    const auto prefix = "window._fnBindings[" + juce::String (id) + "]";
    return prefix + ".reject(); delete " + prefix + ";";
}

TEST (WebViewPageCallsTest, ResultsSettleThePromiseOfTheirCall)
{
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    juce::var seenArguments;

    data->bindCallback ("three", [&] (const juce::var& args) { seenArguments = args; return juce::var (3); });
    // Undefined and void are told apart: an undefined result rejects the promise, while a void
    // one, as in the next binding, resolves it with null.
    data->bindCallback ("nothing", [] (const juce::var&) { return juce::var::undefined(); });
    data->bindCallback ("voidResult", [] (const juce::var&) { return juce::var(); });
    data->bindCallback ("text", [] (const juce::var&) { return juce::var (juce::String::fromUTF8 ("\xc3\xa9\xf0\x9f\x8e\xb9\"")); });
    data->bindCallback ("half", [] (const juce::var&) { return juce::var (0.5); });
    data->bindCallback ("object", [] (const juce::var&) { return juce::JSON::parse ("{\"a\": [1, true]}"); });
    // The exception has to be caught inside handleMessage() and turned into a rejection; if it
    // escaped, the test would fail.
    data->bindCallback ("throws", [] (const juce::var&) -> juce::var { throw juce::String ("script error"); });

    WebViewPageCalls calls;
    calls.bind (*data);

    struct Case { const char* fn; juce::String expected; };
    const Case cases[] = {
        { "three",      pageCallsTestResolve (2, "3") },
        { "nothing",    pageCallsTestReject (2) },
        { "voidResult", pageCallsTestResolve (2, "null") },
        { "text",       pageCallsTestResolve (2, "\"\\u00e9\\ud83c\\udfb9\\\"\"") },
        { "half",       pageCallsTestResolve (2, "0.5") },
        { "throws",     pageCallsTestReject (2) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fn);
        EXPECT_EQ (calls.handleMessage (pageCallsTestMessage (2, c.fn, "[1, \"x\"]"), ownPage), c.expected);
    }

    // The callback receives the whole params array as one value, not its elements one by one.
    EXPECT_EQ (juce::JSON::toString (seenArguments, true), "[1, \"x\"]");

    const auto objectAnswer = calls.handleMessage (pageCallsTestMessage (7, "object"), ownPage);
    const juce::String prefix ("window._fnBindings[7].resolve(");
    ASSERT_TRUE (objectAnswer.startsWith (prefix));
    // Cuts the JSON out of the answer and parses it, so that the comparison does not depend on how
    // the object was laid out in the script.
    const auto json = objectAnswer.fromFirstOccurrenceOf (prefix, false, false).upToLastOccurrenceOf ("); delete", false, false);
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (json), true), "{\"a\": [1, true]}");
}

TEST (WebViewPageCallsTest, MessagesWithoutAnAnswerAreIgnored)
{
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->bindCallback ("f", [] (const juce::var&) { return juce::var (1); });

    WebViewPageCalls calls;
    calls.bind (*data);

    // In order: id 0, no id, an unbound name, JSON that is not an object, text that is not JSON,
    // and nothing. The function f is bound, so the first two are turned down for their id alone.
    const juce::String messages[] = { pageCallsTestMessage (0, "f"), "{\"fn\": \"f\", \"params\": []}",
                                      pageCallsTestMessage (3, "unknown"), "[1, 2]", "not json", "" };

    for (const auto& m : messages)
        EXPECT_TRUE (calls.handleMessage (m, ownPage).isEmpty()) << m;

    // Pages of other sites get no answer even for bound functions.
    for (const juce::String page : { "https://example.org/", "file:///tmp/x.html", "null", "", "kobu:evil" })
        EXPECT_TRUE (calls.handleMessage (pageCallsTestMessage (2, "f"), page).isEmpty()) << page;
}

TEST (WebViewPageCallsTest, APageKeepsTheFunctionsItWasBoundWith)
{
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->bindCallback ("f", [] (const juce::var&) { return juce::var (1); });

    WebViewPageCalls calls;
    calls.bind (*data);

    // Bound after bind(), so the page keeps the first f, which gives 1, and does not know g until
    // bind() runs again.
    data->bindCallback ("f", [] (const juce::var&) { return juce::var (2); });
    data->bindCallback ("g", [] (const juce::var&) { return juce::var (3); });

    EXPECT_EQ (calls.handleMessage (pageCallsTestMessage (2, "f"), ownPage), pageCallsTestResolve (2, "1"));
    EXPECT_TRUE (calls.handleMessage (pageCallsTestMessage (3, "g"), ownPage).isEmpty());

    calls.bind (*data);
    EXPECT_EQ (calls.handleMessage (pageCallsTestMessage (4, "f"), ownPage), pageCallsTestResolve (4, "2"));
    EXPECT_EQ (calls.handleMessage (pageCallsTestMessage (5, "g"), ownPage), pageCallsTestResolve (5, "3"));
}

TEST (WebViewPageCallsTest, TheBindingScriptPostsNumberedMessagesToTheHandler)
{
    const auto script = WebViewPageCalls::getBindingScript ("say\"hi");

    // The function name is placed in the script as a quoted string, so a quote inside it must be
    // escaped or it would end the string early.
    EXPECT_TRUE (script.contains ("window[\"say\\\"hi\"]"));
    // The counter starts at 1 and is raised before use, so the first message gets id 2 and the id
    // 0, which is ignored, is not produced.
    EXPECT_TRUE (script.contains ("window._fnBindings = { messageID: 1 }"));
    EXPECT_TRUE (script.contains ("++window._fnBindings.messageID"));
    EXPECT_TRUE (script.contains ("window.webkit.messageHandlers.external.postMessage"));
}

} // namespace
