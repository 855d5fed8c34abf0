#pragma once

#include "multipage/factory/ui/BackgroundTask.h"

namespace kobu::multipage::factory
{

/** Calls a web address ("Source") with the parameters of the JSON object "Parameters" and hands
    the status and the answer (text, or parsed with "ParseJSON") to the script function
    onResponse, which "Code" defines in the state's script engine; a non-empty text returned by
    it fails the step.

    "Parameters" is parsed as it is written and only then are its text values "$" expanded, so
    a typed value stays one parameter's value. The header lines of "ExtraHeaders" are expanded
    one by one; a line whose expanded value holds a line break is refused.
*/
class HttpRequest : public BackgroundTask
{
public:
    static juce::Identifier getStaticId()               { return "HttpRequest"; }

    HttpRequest (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "HttpRequest"; }

    static juce::Result performTaskStatic (WaitJob& job);

    /** Hands a server's answer (parsed as JSON first with parseJSON) to the engine's
        onResponse; fails with a parse error, a script error or the text it returns.
    */
    static juce::Result handleAnswer (State& state, int status, const juce::String& answer, bool parseJSON);

    /** The handler written into "Code" when it is empty. */
    static juce::String getDefaultCode();

    /** The expanded header lines, or a failure for a value that would add a line. */
    static juce::Result expandHeaders (const juce::String& headers, const State& state, juce::String& result);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HttpRequest)
};

} // namespace kobu::multipage::factory
