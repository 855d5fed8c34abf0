#include "scripting/api/ScriptingApiDate.h"

namespace kobu::ScriptingApi
{

Date::Date (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 0)
{
    addMethodWithoutBody ("getSystemTimeISO8601", 1);
    addMethodWithoutBody ("getSystemTimeMs", 0);
    addMethodWithoutBody ("millisecondsToISO8601", 2);
    addMethodWithoutBody ("ISO8601ToMilliseconds", 1);
}

Date::~Date() = default;

juce::Identifier Date::getObjectName() const
{
    static const juce::Identifier id ("Date");
    return id;
}

} // namespace kobu::ScriptingApi
