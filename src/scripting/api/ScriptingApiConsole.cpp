#include "scripting/api/ScriptingApiConsole.h"

namespace kobu::ScriptingApi
{

Console::Console (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 0)
{
    registerMethod1 ("print", [] (ApiClass*, const juce::var&) { return juce::var(); });
}

Console::~Console() = default;

juce::Identifier Console::getObjectName() const
{
    static const juce::Identifier id ("Console");
    return id;
}

} // namespace kobu::ScriptingApi
