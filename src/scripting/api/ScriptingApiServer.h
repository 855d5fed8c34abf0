#pragma once

#include "scripting/api/PlaceholderApiObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/api/engine/GlobalServer.h"

namespace kobu::ScriptingApi
{

/** The script object "Server": calls to a web server and downloads.

    Every script MIDI processor has one; all of them work through the main controller's
    GlobalServer, which keeps the base address, the extra header and the queue of calls, and
    whose thread performs them. A call's script function gets (status, response) on the script
    thread; the server callback hears true when a call enters an empty queue and false when the
    thread has emptied it.

    A call's address is the base address with the sub-address as a child path. Parameters that
    are an object with an array or object among its values go as one JSON body (and set
    "Content-Type: application/json" as the extra header from then on); other objects give URL
    parameters, a text is the POST data. A POST to a sub-address without a point or a final
    slash gets a slash appended while the trailing slash is enforced; a GET never changes it.

    Downloads (ScriptDownloadObject) are run by the same thread; a download of an address that
    is in the list already is that download, which takes the new callback.
*/
class Server : public PlaceholderApiObject,
               public GlobalServer::Listener
{
public:
    explicit Server (ProcessorWithScriptingContent* processor);
    ~Server() override;

    juce::Identifier getObjectName() const override;

    enum StatusCodes
    {
        StatusNoConnection = 0,
        StatusOK = 200,
        StatusNotFound = 404,
        StatusServerError = 500,
        StatusAuthenticationFail = 403
    };

    /** The global server this object works through (null without a processor). */
    GlobalServer* getGlobalServer() const noexcept      { return globalServer.get(); }

    /** Queues a call; nothing when the callback is no function. */
    void queueCall (bool isPost, const juce::String& subURL, const juce::var& parameters, const juce::var& callback);

    /** The base address with the sub-address and the parameters (see the class). */
    juce::URL buildURL (const juce::String& subURL, const juce::var& parameters);

    /** Adds a download of the address to the target file object; void when it cannot be made. */
    juce::var downloadFile (const juce::String& url, const juce::var& parameters, const juce::var& target, const juce::var& callback);

    void pendingCallsChanged (int numPendingCalls) override;

private:
    GlobalServer::Ptr globalServer;
    WeakCallbackHolder serverCallback;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Server)
    JUCE_DECLARE_NON_COPYABLE (Server)
};

} // namespace kobu::ScriptingApi
