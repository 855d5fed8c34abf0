#include "scripting/api/ScriptingApiFileSystem.h"

namespace kobu::ScriptingApi
{

FileSystem::FileSystem (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 0)
{
}

FileSystem::~FileSystem() = default;

juce::Identifier FileSystem::getObjectName() const
{
    static const juce::Identifier id ("FileSystem");
    return id;
}

} // namespace kobu::ScriptingApi
