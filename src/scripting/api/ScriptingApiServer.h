#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Server": calls to a web server and downloads.

    Its status constants ("StatusNoConnection" 0, "StatusOK" 200, "StatusNotFound" 404,
    "StatusServerError" 500, "StatusAuthenticationFail" 403) and its fifteen methods are in
    place; the bodies of the methods come later (a call is a script error that names the
    method). The script processor keeps a weak reference to the object of its last compile.
*/
class Server : public PlaceholderApiObject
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

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Server)
    JUCE_DECLARE_NON_COPYABLE (Server)
};

} // namespace kobu::ScriptingApi
