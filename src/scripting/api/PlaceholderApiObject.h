#pragma once

#include "scripting/api/ConstScriptingObject.h"

#include <array>

namespace kobu::ScriptingApi
{

/** The base of a script API object whose method table is complete while some of its methods
    have no body yet.

    A derived class registers the methods it implements as usual and names the others with
    addMethodWithoutBody(): scripts see the whole table (the editor completes the names, a call
    with the wrong number of arguments is an error as for any method), and calling a method
    without a body is a script error that names it ("Server.setBaseURL() is not available
    yet").
*/
class PlaceholderApiObject : public ConstScriptingObject
{
public:
    /** The most methods without a body per number of arguments. */
    static constexpr int maxMethodsWithoutBody = ApiClass::maxMethodsPerTable;

    PlaceholderApiObject (ProcessorWithScriptingContent* processor, int numConstants);
    ~PlaceholderApiObject() override;

    /** The error text of a call of the method without a body. */
    static juce::String getMissingBodyMessage (const juce::Identifier& objectName, const juce::Identifier& methodName);

protected:
    /** Registers a method that fails with the error above when a script calls it. */
    void addMethodWithoutBody (const juce::Identifier& name, int numArguments);

private:
    template <int NumArgs, int Slot> friend struct MissingBody;

    /** Throws the error of the method in that slot. */
    [[noreturn]] static void throwMissingBody (ApiClass* o, int numArguments, int slot);

    std::array<std::array<juce::Identifier, maxMethodsWithoutBody>, ApiClass::maxArguments + 1> missingNames;
    std::array<int, ApiClass::maxArguments + 1> numMissing {};

    JUCE_DECLARE_NON_COPYABLE (PlaceholderApiObject)
};

} // namespace kobu::ScriptingApi
