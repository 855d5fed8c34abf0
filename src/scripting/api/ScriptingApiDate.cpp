#include "scripting/api/ScriptingApiDate.h"

#include <cmath>
#include <ctime>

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
        return juce::var (millisecondsToISO8601 (toMilliseconds (ms), (bool) withDividers));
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

juce::int64 Date::toMilliseconds (const juce::var& value)
{
    if (value.isDouble())
    {
        // 2^63 is the first double past the range (its neighbours below are whole numbers).
        const auto d = (double) value;

        if (! std::isfinite (d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            throw juce::String ("The time " + juce::String (d) + " is no count of milliseconds");

        return (juce::int64) d;
    }

    return (juce::int64) value;
}

juce::String Date::millisecondsToISO8601 (juce::int64 milliseconds, bool withDividers)
{
    // Four digits of year, in local time, from year 1 (JUCE reads the year 0000 back a day
    // off): a day's margin on either side in UTC keeps the local time within what the system
    // converts, then its year decides.
    constexpr juce::int64 dayMs = 86400000;
    constexpr juce::int64 earliest = -62135596800000 - dayMs;
    constexpr juce::int64 latest = 253402300799999 + dayMs;

    const auto outside = [milliseconds]
    {
        return juce::String ("The time " + juce::String (milliseconds)
                             + " ms lies outside the years 0001 to 9999 that an ISO 8601 text can show");
    };

    if (milliseconds < earliest || milliseconds > latest)
        throw outside();

    // Whole seconds counted down for a time before 1970, so that the fraction is never negative
    // (juce::Time writes "00:00:-0.001" for -1 ms).
    const auto wholeSeconds = milliseconds >= 0 ? milliseconds / 1000 : -((-milliseconds + 999) / 1000);
    const auto fraction = (int) (milliseconds - wholeSeconds * 1000);

    auto seconds = (time_t) wholeSeconds;
    std::tm local {};

    if (localtime_r (&seconds, &local) == nullptr)
        throw outside();

    const auto year = local.tm_year + 1900;

    if (year < 1 || year > 9999)
        throw outside();

    // The seconds and their milliseconds as whole numbers: a floating-point conversion would
    // follow the locale the host has set, which may write a decimal comma.
    return juce::String::formatted (withDividers ? "%04d-%02d-%02dT%02d:%02d:%02d.%03d" : "%04d%02d%02dT%02d%02d%02d.%03d",
                                    year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                    local.tm_sec, fraction)
           + juce::Time (wholeSeconds * 1000).getUTCOffsetString (withDividers);
}

juce::int64 Date::ISO8601ToMilliseconds (const juce::String& text)
{
    return juce::Time::fromISO8601 (text).toMilliseconds();
}

} // namespace kobu::ScriptingApi
