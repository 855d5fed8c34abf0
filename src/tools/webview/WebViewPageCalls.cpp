/*
 * Turns the calls a page makes into calls of bound script functions, and their results into
 * JavaScript statements that settle the page's promises. Control runs from the script made by
 * getBindingScript, through the posted JSON message, to handleMessage, which looks up the name in
 * the bindings, runs the CallbackItem and wraps its JSON text. A failing function or conversion
 * throws, and the exception ends as a rejected promise.
 */
#include "tools/webview/WebViewPageCalls.h"

#include "update/json/JSONWriter.h"

#include <stdexcept>

namespace kobu
{

namespace
{

// A JSON string literal in plain ASCII: quotes, backslashes and every character outside 32 to
// 126 are escaped, characters above U+FFFF as a surrogate pair.
juce::String pageCallsQuote (const juce::String& text)
{
    juce::String out ("\"");

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = (uint32_t) t.getAndAdvance();

        auto escape = [&out] (uint32_t unit) { out << "\\u" << juce::String::toHexString ((int) unit).paddedLeft ('0', 4); };

        if (c == '"')                        out << "\\\"";
        else if (c == '\\')                  out << "\\\\";
        else if (c >= 32 && c <= 126)        out << juce::String::charToString ((juce::juce_wchar) c);
        else if (c > 0xffff)
        {
            // U+1F600 gives v = 0xf600, so the pair is d83d (0xd800 + 0x3d) and de00 (0xdc00 +
            // 0x200).
            const auto v = c - 0x10000;
            escape (0xd800 + (v >> 10));
            escape (0xdc00 + (v & 0x3ff));
        }
        else
            escape (c);
    }

    return out + "\"";
}

} // namespace

//==============================================================================
WebViewData::CallbackItem::CallbackItem (std::string n, CallbackFunction f)
    : name (std::move (n)), callback (std::move (f))
{
}

juce::String WebViewData::CallbackItem::toPageJSON (const juce::var& result)
{
    if (result.isUndefined())
        throw std::runtime_error ("undefined result");

    if (result.isVoid())
        return "null";

    if (result.isString())
        return pageCallsQuote (result.toString());

    if (result.isInt() || result.isInt64())
        return juce::String ((juce::int64) result);

    juce::Result r = juce::Result::ok();
    auto text = JSONWriter::toString (result, true, 15, &r);

    // A failure that the writer reports through r becomes an exception here, which handleMessage
    // turns into a rejected promise.
    if (r.failed())
        throw std::runtime_error (r.getErrorMessage().toStdString());

    return text;
}

juce::String WebViewData::CallbackItem::operator() (const juce::var& arguments) const
{
    if (! callback)
        throw std::runtime_error ("no function");

    return toPageJSON (callback (arguments));
}

//==============================================================================
void WebViewPageCalls::bind (const WebViewData& data)
{
    bindings.clear();

    for (auto& c : data.getCallbacks())
        bindings.insert_or_assign (c.name, WebViewData::CallbackItem (c.name, c.function));
}

juce::String WebViewPageCalls::getBindingScript (const std::string& name)
{
    const auto quoted = pageCallsQuote (WebViewData::textFromBytes (name));

    // The undefined check lets the scripts of several functions share one table and one counter.
    // The counter starts at 1 and is raised before use, so the first call has id 2. The promise's
    // entry is stored before the message is posted, so the answer finds it. BigInt values travel
    // as decimal strings, because JSON.stringify throws on them.
    return "(function() {\n"
           "  if (window._fnBindings === undefined) window._fnBindings = { messageID: 1 };\n"
           "  window[" + quoted + "] = function() {\n"
           "    const id = ++window._fnBindings.messageID;\n"
           "    const params = Array.prototype.slice.call (arguments);\n"
           "    return new Promise (function (resolve, reject) {\n"
           "      window._fnBindings[id] = { resolve: resolve, reject: reject };\n"
           "      const body = JSON.stringify ({ id: id, fn: " + quoted + ", params: params },\n"
           "                                   function (k, v) { return typeof v === 'bigint' ? v.toString() : v; });\n"
           "      window.webkit.messageHandlers." + juce::String (messageHandlerName) + ".postMessage (body);\n"
           "    });\n"
           "  };\n"
           "})();\n";
}

juce::String WebViewPageCalls::handleMessage (const juce::String& body, const juce::String& pageAddress) const
{
    if (! WebViewData::isOwnPageAddress (pageAddress))
        return {};

    juce::var message;

    if (juce::JSON::parse (body, message).failed() || ! message.isObject())
        return {};

    const auto name = message["fn"].toString().toStdString();
    // A missing id becomes 0, which the binding script never hands out, so 0 can stand for no
    // call.
    const auto id = message.hasProperty ("id") ? (juce::int64) message["id"] : 0;

    auto it = bindings.find (name);

    if (id == 0 || it == bindings.end())
        return {};

    const auto prefix = "window._fnBindings[" + juce::String (id) + "]";

    try
    {
        // For id 7 and the result "ok" the statement is window._fnBindings[7].resolve("ok");
        // delete window._fnBindings[7]; so the table does not grow with settled calls.
        const auto result = it->second (message["params"]);
        return prefix + ".resolve(" + result + "); delete " + prefix + ";";
    }
    catch (...)
    {
        // Whatever the function or the conversion of its result throws rejects the promise.
        return prefix + ".reject(); delete " + prefix + ";";
    }
}

} // namespace kobu
