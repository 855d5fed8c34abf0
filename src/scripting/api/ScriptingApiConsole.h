#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Console": console output of a script.

    The product's console shows no script output: "print" (value) takes the value and drops
    it, so that scripts may print freely. Every script module registers one per compile.
*/
class Console : public PlaceholderApiObject
{
public:
    explicit Console (ProcessorWithScriptingContent* processor);
    ~Console() override;

    juce::Identifier getObjectName() const override;

private:
    JUCE_DECLARE_NON_COPYABLE (Console)
};

} // namespace kobu::ScriptingApi
