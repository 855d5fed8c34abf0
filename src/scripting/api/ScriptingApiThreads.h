#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Threads": which thread runs the script, and the locks a script may take.

    Every compile of a script module makes a new one bound to the module. Its table is still
    empty: its methods come with the script API.
*/
class Threads : public PlaceholderApiObject
{
public:
    explicit Threads (ProcessorWithScriptingContent* processor);
    ~Threads() override;

    juce::Identifier getObjectName() const override;

private:
    JUCE_DECLARE_NON_COPYABLE (Threads)
};

} // namespace kobu::ScriptingApi
