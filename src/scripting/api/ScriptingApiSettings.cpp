#include "scripting/api/ScriptingApiSettings.h"

namespace kobu::ScriptingApi
{

Settings::Settings (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 0)
{
}

Settings::~Settings() = default;

juce::Identifier Settings::getObjectName() const
{
    static const juce::Identifier id ("Settings");
    return id;
}

} // namespace kobu::ScriptingApi
