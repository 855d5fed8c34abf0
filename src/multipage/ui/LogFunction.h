#pragma once

#include "multipage/ui/ApiObject.h"

namespace kobu::multipage
{

/** The "Console" object of dialog scripts: print() writes a line to the dialog's event log,
    setError() shows a message at the element of an ID and marks it as the error page.
*/
class LogFunction : public ApiObject
{
public:
    explicit LogFunction (State& state);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogFunction)
};

} // namespace kobu::multipage
