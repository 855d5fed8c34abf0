#pragma once

#include "scripting/api/PlaceholderApiObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Date": times and dates as milliseconds and ISO 8601 texts.

    Every compile of a script module makes a new one bound to the module. Its four methods
    are named in its table; their bodies come later (a call is a script error that names the
    method).
*/
class Date : public PlaceholderApiObject
{
public:
    explicit Date (ProcessorWithScriptingContent* processor);
    ~Date() override;

    juce::Identifier getObjectName() const override;

private:
    JUCE_DECLARE_NON_COPYABLE (Date)
};

} // namespace kobu::ScriptingApi
