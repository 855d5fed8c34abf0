#pragma once

#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/components/ScriptComponent.h"
#include "tools/webview/WebViewData.h"

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    Web content on a script interface ("ScriptWebView", made by Content.addWebView), and the
    two-way link between its page and the script.

    Everything the page needs lives in the web-view data that the main controller keeps under
    the component's name: the resources it serves, the script functions the page may call, the
    calls that every new page replays and the local WebSocket server. So a recompiled
    interface that makes a web view of the same name finds all of it again.

    @code
    const var wv = Content.addWebView ("Page", 0, 0);
    wv.setHtmlContent ("<script>function update(x) { document.body.innerText = x; }</script>");
    wv.bindCallback ("add", function (args) { return args[0] + args[1]; });
    wv.callFunction ("update", "hello");        // runs update("hello"); in the page
    @endcode

    Page calls: callFunction() passes its argument as JSON text, so a text with quotes or line
    breaks reaches the page as that text and never as page code.

    WebSocket: setEnableWebSocket (-1) lets the system pick a free port on 127.0.0.1; the
    method returns the port in use (or -1 when nothing listens) and writes it to the console.

    Script methods run on the script thread; the calls into the page are posted to the message
    thread, in their order.
*/
class Content::ScriptWebView : public Content::ScriptComponent
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptWebView>;

    enum Properties
    {
        enableCache = ScriptComponent::numProperties,
        enablePersistence,
        scaleFactorToZoom,
        enableDebugMode,
        numWebViewProperties
    };

    /** The function object that a page calls under a bound name: it runs the script function
        at once with the page's value and hands back its result (void when the script or the
        function is gone, or the call fails).
    */
    struct KobuScriptCallback
    {
        juce::var operator() (const juce::var& pageValue) const;

        std::shared_ptr<WeakCallbackHolder> callback;
    };

    ScriptWebView (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int x, int y);
    ~ScriptWebView() override;

    static juce::Identifier getStaticObjectName()           { return "ScriptWebView"; }
    juce::Identifier getObjectName() const override         { return getStaticObjectName(); }

    /** The data shown by this component's widgets (shared with every web view of the name). */
    WebViewData* getWebViewData() const noexcept            { return data.get(); }

    //==============================================================================
    void setIndexFile (const juce::var& file);
    void bindCallback (const juce::String& name, const juce::var& function);
    void callFunction (const juce::String& name, const juce::var& argument);
    void evaluate (const juce::String& identifier, const juce::String& code);
    void reset();
    void setHtmlContent (const juce::String& html);
    int setEnableWebSocket (int port);
    void sendToWebSocket (const juce::String& id, const juce::var& value);
    void addBufferToWebSocket (int index, const juce::var& buffer);
    void updateBuffer (int index);
    void setWebSocketCallback (const juce::var& function);

    /** The code that callFunction() runs: the name, and the argument as JSON in brackets
        (objects and arrays on several lines, at most 15 decimal places).
    */
    static juce::String createCallCode (const juce::String& functionName, const juce::var& argument);

    /** The most time preRecompileCallback() waits for the message thread to close the views. */
    static constexpr int maxViewCloseWaitMilliseconds = 2000;

    //==============================================================================
    void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                   juce::NotificationType notify = juce::sendNotification) override;

    /** Closes the native views of the data (the page state of the old script goes). On the
        message thread it closes them at once; elsewhere it posts the closing and waits for it,
        at most maxViewCloseWaitMilliseconds, ending early when the thread is asked to stop.
    */
    void preRecompileCallback() override;

    juce::var getValue() const override                     { return value; }
    void setValue (juce::var newValue) override             { value = newValue; }

protected:
    void deactivateDefaultProperties() override;

private:
    WebViewData::Ptr data;
    WeakCallbackHolder webSocketCallback;
    juce::var value;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptWebView)
    JUCE_DECLARE_NON_COPYABLE (ScriptWebView)
};

} // namespace kobu::ScriptingApi
