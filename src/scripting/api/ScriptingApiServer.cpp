#include "scripting/api/ScriptingApiServer.h"

namespace kobu::ScriptingApi
{

Server::Server (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 5)
{
    addConstant ("StatusNoConnection", (int) StatusNoConnection);
    addConstant ("StatusOK", (int) StatusOK);
    addConstant ("StatusNotFound", (int) StatusNotFound);
    addConstant ("StatusServerError", (int) StatusServerError);
    addConstant ("StatusAuthenticationFail", (int) StatusAuthenticationFail);

    addMethodWithoutBody ("setBaseURL", 1);
    addMethodWithoutBody ("callWithPOST", 3);
    addMethodWithoutBody ("callWithGET", 3);
    addMethodWithoutBody ("setHttpHeader", 1);
    addMethodWithoutBody ("downloadFile", 4);
    addMethodWithoutBody ("getPendingDownloads", 0);
    addMethodWithoutBody ("getPendingCalls", 0);
    addMethodWithoutBody ("isOnline", 0);
    addMethodWithoutBody ("resendLastCall", 0);
    addMethodWithoutBody ("setNumAllowedDownloads", 1);
    addMethodWithoutBody ("setServerCallback", 1);
    addMethodWithoutBody ("cleanFinishedDownloads", 0);
    addMethodWithoutBody ("isEmailAddress", 1);
    addMethodWithoutBody ("setTimeoutMessageString", 1);
    addMethodWithoutBody ("setEnforceTrailingSlash", 1);
}

Server::~Server()
{
    masterReference.clear();
}

juce::Identifier Server::getObjectName() const
{
    static const juce::Identifier id ("Server");
    return id;
}

} // namespace kobu::ScriptingApi
