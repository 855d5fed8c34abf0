#pragma once

#include "tools/webview/WebViewData.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace kobu
{

/** One script function bound in a page: called with the JSON text of the page's arguments, it
    answers the JSON text that settles the page's promise.

    A string result is written with every character outside printable ASCII as a \u escape,
    numbers as numbers, void as null, other values as JSON; an undefined result (a function
    that returns nothing) or a missing function fails the call with an exception, which
    rejects the page's promise.
*/
class WebViewData::CallbackItem
{
public:
    CallbackItem (std::string name, CallbackFunction callback);

    juce::String operator() (const juce::var& arguments) const;

    const std::string& getName() const noexcept                      { return name; }

    /** The value as the JSON text that the page receives. Throws for undefined. */
    static juce::String toPageJSON (const juce::var& result);

private:
    std::string name;
    CallbackFunction callback;
};

/** The calls between one page and the script functions bound in it.

    A page calls a bound function by its global name; the function posts the JSON message
    {"id": n, "fn": name, "params": [...]} to the native message handler "external" and returns
    a promise that the native side settles by evaluating an answer statement in the page.

    The functions are taken from the data when the page's view is made (bind()); a page keeps
    what it was given until its view is made again. Only pages of the web view's own scheme
    get answers: a page of another site that reached the view gets none.

    Message thread only.
*/
class WebViewPageCalls
{
public:
    /** The name of the native message handler the pages post to. */
    static constexpr const char* messageHandlerName = "external";

    /** Takes the data's current callbacks, replacing those taken before. */
    void bind (const WebViewData& data);

    /** The page script that defines the global function for the name. */
    static juce::String getBindingScript (const std::string& name);

    /** Handles one message body posted by the page at the address. Returns the statement to
        evaluate in the page (which resolves or rejects the call's promise), or an empty text
        when the message gets no answer.
    */
    juce::String handleMessage (const juce::String& body, const juce::String& pageAddress) const;

    bool isBound (const std::string& name) const                     { return bindings.count (name) > 0; }

private:
    std::map<std::string, WebViewData::CallbackItem> bindings;
};

} // namespace kobu
