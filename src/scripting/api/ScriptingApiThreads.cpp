#include "scripting/api/ScriptingApiThreads.h"

namespace kobu::ScriptingApi
{

Threads::Threads (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 0)
{
}

Threads::~Threads() = default;

juce::Identifier Threads::getObjectName() const
{
    static const juce::Identifier id ("Threads");
    return id;
}

} // namespace kobu::ScriptingApi
