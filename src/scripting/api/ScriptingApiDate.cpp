#include "scripting/api/ScriptingApiDate.h"

namespace kobu::ScriptingApi
{

Date::Date (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    using V = const juce::var&;

    registerMethod1 ("getSystemTimeISO8601", [] (ApiClass*, V withDividers)
    {
        return juce::var (millisecondsToISO8601 (getSystemTimeMs(), (bool) withDividers));
    });

    registerMethod0 ("getSystemTimeMs", [] (ApiClass*) { return juce::var (getSystemTimeMs()); });

    registerMethod2 ("millisecondsToISO8601", [] (ApiClass*, V ms, V withDividers)
    {
        return juce::var (millisecondsToISO8601 ((juce::int64) ms, (bool) withDividers));
    });

    registerMethod1 ("ISO8601ToMilliseconds", [] (ApiClass*, V text)
    {
        return juce::var (ISO8601ToMilliseconds (text.toString()));
    });
}

Date::~Date() = default;

juce::Identifier Date::getObjectName() const
{
    static const juce::Identifier id ("Date");
    return id;
}

juce::int64 Date::getSystemTimeMs() noexcept
{
    return juce::Time::currentTimeMillis();
}

juce::String Date::millisecondsToISO8601 (juce::int64 milliseconds, bool withDividers)
{
    return juce::Time (milliseconds).toISO8601 (withDividers);
}

juce::int64 Date::ISO8601ToMilliseconds (const juce::String& text)
{
    return juce::Time::fromISO8601 (text).toMilliseconds();
}

} // namespace kobu::ScriptingApi
