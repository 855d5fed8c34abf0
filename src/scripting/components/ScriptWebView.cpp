#include "scripting/components/ScriptWebView.h"

#include "frontend/controller/MainController.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/VariantBuffer.h"
#include "tools/webview/WebViewTCPServer.h"

#include <juce_events/juce_events.h>

namespace kobu::ScriptingApi
{

namespace webViewLiterals
{
    const juce::Identifier x ("x");
    const juce::Identifier y ("y");
    const juce::Identifier width ("width");
    const juce::Identifier height ("height");
    const juce::Identifier saveInPreset ("saveInPreset");
    const juce::Identifier enableCache ("enableCache");
    const juce::Identifier enablePersistence ("enablePersistence");
    const juce::Identifier scaleFactorToZoom ("scaleFactorToZoom");
    const juce::Identifier enableDebugMode ("enableDebugMode");
} // namespace webViewLiterals

using ScriptWebView = Content::ScriptWebView;

//==============================================================================
juce::var ScriptWebView::KobuScriptCallback::operator() (const juce::var& pageValue) const
{
    if (callback == nullptr || ! callback->isValid())
        return {};

    juce::var result;
    const auto r = callback->callSync (&pageValue, 1, &result);
    return r.wasOk() ? result : juce::var();
}

//==============================================================================
ScriptWebView::ScriptWebView (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int px, int py)
    : ScriptComponent (processor, componentName),
      webSocketCallback (processor, this, juce::var(), 1)
{
    namespace L = webViewLiterals;

    if (auto* mc = getMainControllerOfComponent())
    {
        data = mc->findOrAddWebViewData (componentName);

        data->setLogFunction ([mc] (const juce::String& message)
        {
            mc->getConsoleHandler().addConsoleMessage (message, MainController::CodeHandler::Error, mc->getMainSynthChain());
        });
    }
    else
    {
        // Without a controller (tools) the component keeps data of its own.
        data = new WebViewData (nullptr, {});
    }

    for (auto* id : { &L::enableCache, &L::enablePersistence, &L::scaleFactorToZoom, &L::enableDebugMode })
        addPropertyId (*id);

    setDefaultValue (L::x, px);
    setDefaultValue (L::y, py);
    setDefaultValue (L::width, 200);
    setDefaultValue (L::height, 100);
    setDefaultValue (L::saveInPreset, false);
    setDefaultValue (L::enableCache, false);
    setDefaultValue (L::enablePersistence, true);
    setDefaultValue (L::scaleFactorToZoom, true);
    setDefaultValue (L::enableDebugMode, false);

    deactivateDefaultProperties();

    registerMethod1 ("setIndexFile", [] (ApiClass* o, const juce::var& f)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->setIndexFile (f);
        return juce::var::undefined();
    });

    registerMethod2 ("bindCallback", [] (ApiClass* o, const juce::var& name, const juce::var& f)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->bindCallback (name.toString(), f);
        return juce::var::undefined();
    });

    registerMethod2 ("callFunction", [] (ApiClass* o, const juce::var& name, const juce::var& argument)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->callFunction (name.toString(), argument);
        return juce::var::undefined();
    });

    registerMethod2 ("evaluate", [] (ApiClass* o, const juce::var& identifier, const juce::var& code)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->evaluate (identifier.toString(), code.toString());
        return juce::var::undefined();
    });

    registerMethod0 ("reset", [] (ApiClass* o)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->reset();
        return juce::var::undefined();
    });

    registerMethod1 ("setHtmlContent", [] (ApiClass* o, const juce::var& html)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->setHtmlContent (html.toString());
        return juce::var::undefined();
    });

    registerMethod1 ("setEnableWebSocket", [] (ApiClass* o, const juce::var& port)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) return juce::var (w->setEnableWebSocket ((int) port));
        return juce::var::undefined();
    });

    registerMethod2 ("sendToWebSocket", [] (ApiClass* o, const juce::var& id, const juce::var& v)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->sendToWebSocket (id.toString(), v);
        return juce::var::undefined();
    });

    registerMethod2 ("addBufferToWebSocket", [] (ApiClass* o, const juce::var& index, const juce::var& buffer)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->addBufferToWebSocket ((int) index, buffer);
        return juce::var::undefined();
    });

    registerMethod1 ("updateBuffer", [] (ApiClass* o, const juce::var& index)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->updateBuffer ((int) index);
        return juce::var::undefined();
    });

    registerMethod1 ("setWebSocketCallback", [] (ApiClass* o, const juce::var& f)
    {
        if (auto* w = dynamic_cast<ScriptWebView*> (o)) w->setWebSocketCallback (f);
        return juce::var::undefined();
    });
}

ScriptWebView::~ScriptWebView()
{
    // The server's message function stays: it holds the script function weakly, and a web
    // view of the same name made by a recompiled script may have set its own already.
    masterReference.clear();
}

//==============================================================================
void ScriptWebView::setIndexFile (const juce::var& file)
{
    if (auto* sf = ScriptingObjects::ScriptFile::fromVar (file))
        data->setIndexFile (sf->getFile());
    else
        reportSilently ("setIndexFile must be called with a file object");
}

void ScriptWebView::bindCallback (const juce::String& name, const juce::var& function)
{
    auto holder = std::make_shared<WeakCallbackHolder> (getScriptProcessor(), nullptr, function, 1);
    holder->holdFunctionStrongly();
    holder->setHighPriority (true);
    holder->bindThisObject (this);

    data->bindCallback (name.toStdString(), KobuScriptCallback { holder });
}

juce::String ScriptWebView::createCallCode (const juce::String& functionName, const juce::var& argument)
{
    // Every argument is JSON: a text arrives as a string literal with its quotes, backslashes
    // and line breaks escaped, so nothing in it can end the literal and run as page code.
    const auto multiLine = argument.isArray() || argument.getDynamicObject() != nullptr;
    const auto argumentText = juce::JSON::toString (argument, ! multiLine, 15);

    return functionName + "(" + argumentText + ");";
}

void ScriptWebView::callFunction (const juce::String& name, const juce::var& argument)
{
    // The argument is written now: a script object may change before the message thread runs.
    auto code = createCallCode (name, argument);
    WebViewData::Ptr d (data);

    juce::MessageManager::callAsync ([d, name, code]
    {
        d->evaluate (name, code);
    });
}

void ScriptWebView::evaluate (const juce::String& identifier, const juce::String& code)
{
    WebViewData::Ptr d (data);

    juce::MessageManager::callAsync ([d, identifier, code]
    {
        d->evaluate (identifier, code);
    });
}

void ScriptWebView::reset()
{
    data->reset();
}

void ScriptWebView::setHtmlContent (const juce::String& html)
{
    data->setHtmlContent (html);
}

int ScriptWebView::setEnableWebSocket (int port)
{
    // -1 asks for any free port: the system picks one when port 0 is bound.
    data->setEnableWebSocket (port == -1 ? 0 : port);

    auto* server = data->getServer();

    if (server == nullptr || ! server->isListening())
        return -1;

    const auto boundPort = server->getBoundPort();
    data->log ("WebSocket server listening on port " + juce::String (boundPort));
    return boundPort;
}

void ScriptWebView::sendToWebSocket (const juce::String& id, const juce::var& v)
{
    auto* server = data->getServer();

    if (server == nullptr)
        return;

    // An empty id is a message like any other (the page reads an id of no characters); it is
    // kept as the null identifier, which an empty text cannot make.
    const auto messageId = id.isEmpty() ? juce::Identifier() : juce::Identifier (id);

    if (v.isString())
        server->sendText (messageId, v.toString());
    else if (auto* buffer = juce::VariantBuffer::fromVar (v))
        server->sendBuffer (messageId, *buffer);
    else if (v.getDynamicObject() != nullptr)
        server->sendText (messageId, juce::JSON::toString (v, true, 15));
}

void ScriptWebView::addBufferToWebSocket (int index, const juce::var& buffer)
{
    auto* b = juce::VariantBuffer::fromVar (buffer);
    auto* server = data->getServer();

    if (b == nullptr || server == nullptr)
        return;

    server->addBuffer ((uint8_t) index, juce::VariantBuffer::Ptr (b));
}

void ScriptWebView::updateBuffer (int index)
{
    if (auto* server = data->getServer())
        server->updateBuffer ((uint8_t) index);
}

void ScriptWebView::setWebSocketCallback (const juce::var& function)
{
    WeakCallbackHolder holder (getScriptProcessor(), this, function, 1);

    if (! holder.isValid())
        return;

    holder.holdFunctionStrongly();
    holder.bindThisObject (this);
    webSocketCallback = std::move (holder);

    auto* server = data->getServer();

    if (server == nullptr)
    {
        reportSilently ("You have to enable the WebSocket before calling this method");
        return;
    }

    // The server's thread only queues the call: the script runs it on its own thread.
    auto queued = std::make_shared<WeakCallbackHolder> (webSocketCallback);

    server->setMessageCallback ([queued] (const juce::var& message)
    {
        queued->callWithOneArgument (message);
        return juce::var();
    });
}

//==============================================================================
void ScriptWebView::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue, juce::NotificationType notify)
{
    namespace L = webViewLiterals;

    if (id == L::enableCache)
        data->setEnableCache ((bool) newValue);
    else if (id == L::enablePersistence)
        data->setEnablePersistence ((bool) newValue);
    else if (id == L::scaleFactorToZoom)
        data->setScaleFactorToZoom ((bool) newValue);
    else if (id == L::enableDebugMode)
        data->setEnableDebugMode ((bool) newValue);

    ScriptComponent::setScriptObjectPropertyWithChangeMessage (id, newValue, notify);
}

void ScriptWebView::preRecompileCallback()
{
    ScriptComponent::preRecompileCallback();

    if (data == nullptr || data->getNumRegisteredWrappers() == 0)
        return;

    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // On the message thread the job would wait behind this very call: close at once.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        data->closeAllWrappers();
        return;
    }

    juce::WeakReference<WebViewData> weakData (data.get());

    juce::MessageManager::callAsync ([weakData]
    {
        if (auto* d = weakData.get())
            d->closeAllWrappers();
    });

    // The message thread may itself wait for this thread (a compile it started): the wait is
    // bounded, and ends when this thread is asked to stop.
    auto* thread = juce::Thread::getCurrentThread();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) maxViewCloseWaitMilliseconds;

    while (data->getNumRegisteredWrappers() > 0 && juce::Time::getMillisecondCounter() < deadline)
    {
        if (thread != nullptr && thread->threadShouldExit())
            break;

        juce::Thread::sleep (10);
    }
}

void ScriptWebView::deactivateDefaultProperties()
{
    // A page has no value, range or host parameter of its own; its colours, enablement and
    // callback settings stay among the properties.
    for (auto* name : { "saveInPreset", "macroControl", "isPluginParameter", "min", "max", "defaultValue",
                        "pluginParameterName", "text", "tooltip", "useUndoManager", "processorId", "parameterId",
                        "isMetaParameter", "linkedTo", "automationID" })
        addDeactivatedProperty (juce::Identifier (name));
}

} // namespace kobu::ScriptingApi
