/*
 * Registers the script's server functions and turns their arguments into calls and downloads for
 * the GlobalServer that belongs to the main controller. A call passes through queueCall(), which
 * checks the callback and adjusts the path, then buildURL(), which adds the parameters, and ends
 * in the shared queue; a download takes a similar way through downloadFile(). The base address and
 * the extra header live in the GlobalServer, so a change made through one script object affects
 * the others. Changes of the queue come back through pendingCallsChanged(), for which the object
 * is registered as a listener from construction to destruction.
 */
#include "scripting/api/ScriptingApiServer.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "scripting/engine/RootObject.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

namespace
{
    // The cast is unchecked. It holds because the functions using it are registered by the Server
    // constructor alone and so receive a Server.
    Server& serverOf (ApiClass* o)      { return static_cast<Server&> (*o); }

    // Can be null, so each function that uses it tests the result first.
    GlobalServer* globalOf (ApiClass* o) { return serverOf (o).getGlobalServer(); }

    /** The online check for a script: the wait for the answers is not the script's own time,
        so its time limit moves on by it.
    */
    bool isOnlineFor (Server& s)
    {
        auto* g = s.getGlobalServer();

        if (g == nullptr)
            return false;

        // Read before the blocking check and again after it: if the answer takes three seconds,
        // the time limit moves on by three seconds.
        const auto started = KobuJavascriptEngine::RootObject::getTimeLimitClock();
        const auto online = g->isOnline();

        if (auto* jp = dynamic_cast<JavascriptProcessor*> (s.getScriptProcessor()))
            jp->extendTimeLimit (KobuJavascriptEngine::RootObject::getTimeLimitClock() - started);

        return online;
    }

    // Looking at the first level is enough, since anything nested deeper sits inside a value that
    // is itself an array or object.
    bool hasStructuredValue (const juce::NamedValueSet& properties)
    {
        for (const auto& nv : properties)
            if (nv.value.isArray() || nv.value.isObject())
                return true;

        return false;
    }
}

Server::Server (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 5),
      serverCallback (processor, this, juce::var(), 1)
{
    // Without an owner processor globalServer stays null. The functions then do nothing or return
    // an empty, false or void result.
    if (auto* owner = getOwnerProcessor())
        globalServer = GlobalServer::getOrCreate (*owner->getMainController());

    if (globalServer != nullptr)
        globalServer->addListener (this);

    using V = const juce::var&;

    addConstant ("StatusNoConnection", (int) StatusNoConnection);
    addConstant ("StatusOK", (int) StatusOK);
    addConstant ("StatusNotFound", (int) StatusNotFound);
    addConstant ("StatusServerError", (int) StatusServerError);
    addConstant ("StatusAuthenticationFail", (int) StatusAuthenticationFail);

    registerMethod1 ("setBaseURL", [] (ApiClass* o, V url)
    {
        if (auto* g = globalOf (o))
            g->setBaseURL (juce::URL (url.toString()));

        return juce::var::undefined();
    });

    registerMethod3 ("callWithPOST", [] (ApiClass* o, V subURL, V parameters, V callback)
    {
        // POST and GET share queueCall(); the flag decides the kind of request and whether a slash
        // may be appended.
        serverOf (o).queueCall (true, subURL.toString(), parameters, callback);
        return juce::var::undefined();
    });

    registerMethod3 ("callWithGET", [] (ApiClass* o, V subURL, V parameters, V callback)
    {
        serverOf (o).queueCall (false, subURL.toString(), parameters, callback);
        return juce::var::undefined();
    });

    registerMethod1 ("setHttpHeader", [] (ApiClass* o, V header)
    {
        // This is the same header that buildURL() replaces when it sends a JSON body, so a value
        // set here lasts only until such a call.
        if (auto* g = globalOf (o))
            g->setExtraHeader (header.toString());

        return juce::var::undefined();
    });

    registerMethod4 ("downloadFile", [] (ApiClass* o, V url, V parameters, V target, V callback)
    {
        return serverOf (o).downloadFile (url.toString(), parameters, target, callback);
    });

    registerMethod0 ("getPendingDownloads", [] (ApiClass* o)
    {
        juce::Array<juce::var> list;

        // The script receives the download objects themselves, while getPendingCalls() gives it
        // objects made from the calls.
        if (auto* g = globalOf (o))
            for (auto* d : g->getDownloads())
                list.add (juce::var (d));

        return juce::var (list);
    });

    registerMethod0 ("getPendingCalls", [] (ApiClass* o)
    {
        juce::Array<juce::var> calls;

        if (auto* g = globalOf (o))
            for (auto* call : g->getPendingCalls())
                calls.add (call->toDynamicObject());

        return juce::var (calls);
    });

    registerMethod0 ("isOnline", [] (ApiClass* o)
    {
        return juce::var (isOnlineFor (serverOf (o)));
    });

    registerMethod0 ("resendLastCall", [] (ApiClass* o)
    {
        auto* g = globalOf (o);

        // The null test comes first because isOnlineFor() may wait for an answer from the network.
        if (g == nullptr || ! isOnlineFor (serverOf (o)))
            return juce::var (false);

        // A call of a script that was compiled again since has no one to answer.
        if (auto last = g->getLastCall(); last != nullptr && ! last->isStillValid())
        {
            serverOf (o).reportSilently ("Callback was from previous compilation");
            return juce::var (false);
        }

        // Also reached when there is no last call; the GlobalServer then decides the result.
        return juce::var (g->resendLastCall());
    });

    registerMethod1 ("setNumAllowedDownloads", [] (ApiClass* o, V num)
    {
        if (auto* g = globalOf (o))
            g->setNumAllowedDownloads ((int) num);

        return juce::var::undefined();
    });

    registerMethod1 ("setServerCallback", [] (ApiClass* o, V callback)
    {
        auto& s = serverOf (o);
        // The new holder is completed, with its strong hold on the function, before it replaces
        // the previous one.
        WeakCallbackHolder newCallback (s.getScriptProcessor(), &s, callback, 1);
        newCallback.holdFunctionStrongly();
        s.serverCallback = std::move (newCallback);
        return juce::var::undefined();
    });

    registerMethod0 ("cleanFinishedDownloads", [] (ApiClass* o)
    {
        if (auto* g = globalOf (o))
            g->cleanFinishedDownloads();

        return juce::var::undefined();
    });

    registerMethod1 ("isEmailAddress", [] (ApiClass*, V text)
    {
        // A rough check of the text's form, as the JUCE name says; it does not prove that the
        // address exists.
        return juce::var (juce::URL::isProbablyAnEmailAddress (text.toString()));
    });

    registerMethod1 ("setTimeoutMessageString", [] (ApiClass* o, V message)
    {
        if (auto* g = globalOf (o))
            g->setTimeoutMessage (message.toString());

        return juce::var::undefined();
    });

    registerMethod1 ("setEnforceTrailingSlash", [] (ApiClass* o, V shouldEnforce)
    {
        if (auto* g = globalOf (o))
            g->setEnforceTrailingSlash ((bool) shouldEnforce);

        return juce::var::undefined();
    });
}

// Leaves the listener list first, so the global server cannot call pendingCallsChanged() on an
// object whose callback is already cleared.
Server::~Server()
{
    if (globalServer != nullptr)
        globalServer->removeListener (this);

    masterReference.clear();
    serverCallback.clear();
}

juce::Identifier Server::getObjectName() const
{
    static const juce::Identifier id ("Server");
    return id;
}

// Uses globalServer without a test, so a caller must make sure that it exists, as queueCall() and
// downloadFile() do.
juce::URL Server::buildURL (const juce::String& subURL, const juce::var& parameters)
{
    auto url = globalServer->getBaseURL().getChildURL (subURL);

    if (auto* object = parameters.getDynamicObject(); object != nullptr && ! parameters.isArray())
    {
        const auto& properties = object->getProperties();

        // An empty object adds neither a query nor POST data.
        if (properties.isEmpty())
            return url;

        // One structured value moves the whole object into the body: { id: 1, tags: [2, 3] } is
        // sent as JSON, including the plain id.
        if (hasStructuredValue (properties))
        {
            globalServer->setExtraHeader ("Content-Type: application/json");
            return url.withPOSTData (juce::JSON::toString (parameters, true, 15));
        }

        // withParameter() returns a new URL, so the result has to be assigned back. { a: 1, b: "x"
        // } ends up as the parameters a=1 and b=x.
        for (const auto& nv : properties)
            url = url.withParameter (nv.name.toString(), nv.value.toString());

        return url;
    }

    if (parameters.isString())
        return url.withPOSTData (parameters.toString());

    return url;
}

void Server::queueCall (bool isPost, const juce::String& subURL, const juce::var& parameters, const juce::var& callback)
{
    if (globalServer == nullptr)
        return;

    // The call object is built first because its holder is what tells whether the value is a
    // function.
    GlobalServer::PendingCallback::Ptr call (new GlobalServer::PendingCallback (getScriptProcessor(), callback));

    // The holder stays empty for a value that is no function: nothing is queued.
    if (! call->isStillValid())
        return;

    auto path = subURL;

    // "login" becomes "login/", while "login.php" and "login/" stay as they are. This must happen
    // before buildURL(), which attaches the parameters.
    if (isPost && ! path.containsChar ('.') && ! path.endsWithChar ('/') && globalServer->isTrailingSlashEnforced())
        path << "/";

    // The fields are filled before the call is queued, since the server's thread may take it from
    // there at once.
    call->url = buildURL (path, parameters);
    call->isPost = isPost;
    globalServer->addPendingCallback (call);
}

juce::var Server::downloadFile (const juce::String& urlText, const juce::var& parameters, const juce::var& target,
                               const juce::var& callback)
{
    if (globalServer == nullptr)
        return {};

    auto* file = ScriptingObjects::ScriptFile::fromVar (target);

    if (file == nullptr)
    {
        reportSilently ("target file is not a file object");
        return {};
    }

    // Copies, because a query found in the address rewrites both of them.
    auto address = urlText;
    auto params = parameters;

    // A query in the address moves into the parameters when none are given.
    if (address.containsChar ('?'))
    {
        auto* given = parameters.getDynamicObject();

        // Only an object without properties lets the query move. With a filled object, or a value
        // that is no object, the address keeps its query.
        if (given != nullptr && ! parameters.isArray() && given->getProperties().isEmpty())
        {
            auto* fromQuery = new juce::DynamicObject();

            // "f.zip?a=1&b=&c=x=y" gives a = "1" and c = "x=y": a piece is split at its first
            // equals sign, and b is dropped for its empty value.
            for (const auto& piece : juce::StringArray::fromTokens (address.fromFirstOccurrenceOf ("?", false, false), "&", ""))
            {
                const auto name = piece.upToFirstOccurrenceOf ("=", false, false);
                const auto value = piece.fromFirstOccurrenceOf ("=", false, false);

                if (name.isNotEmpty() && value.isNotEmpty())
                    fromQuery->setProperty (name, value);
            }

            address = address.upToFirstOccurrenceOf ("?", false, false);
            params = juce::var (fromQuery);
        }
    }

    // A target that does not exist yet passes, as only an existing directory is refused.
    if (file->getFile().isDirectory())
    {
        reportSilently ("target file is a directory");
        return {};
    }

    // Must run before the extra header is read below, because a JSON body changes that header.
    const auto url = buildURL (address, params);

    if (url.toString (true).isEmpty())
        return {};

    GlobalServer::Download::Ptr download (new GlobalServer::Download (getScriptProcessor(), url, globalServer->getExtraHeader(),
                                                                      file->getFile(), callback));
    // addDownload() decides which object comes back: for an address already in the list it is the
    // existing download, not the one made above.
    return juce::var (globalServer->addDownload (download, callback).get());
}

// Passes on only the two ends of the queue's life: 1 gives the script true, 0 gives false, and 2
// or more are not reported.
void Server::pendingCallsChanged (int numPendingCalls)
{
    if (numPendingCalls <= 1 && serverCallback.isValid() && getScriptProcessor() != nullptr)
        serverCallback.callWithBoolArgument (numPendingCalls == 1);
}

} // namespace kobu::ScriptingApi
