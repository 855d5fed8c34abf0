#pragma once

#include "scripting/api/ConstScriptingObject.h"

namespace kobu::ScriptingApi
{

/** The script object "Date": the system time, and conversions between milliseconds since
    1 January 1970 (UTC) and ISO 8601 texts in local time.

    - "getSystemTimeMs": the current time in milliseconds (a 64-bit value);
    - "getSystemTimeISO8601" (withDividers): the current time as ISO 8601 text;
    - "millisecondsToISO8601" (ms, withDividers): "1970-01-01T00:00:00.000Z" for 0 in UTC,
      "19700101T000000.000Z" without dividers; a zone other than UTC ends with its offset.
      Times before 1970 count back from it ("1969-12-31T23:59:59.999Z" for -1). A time
      whose local year lies outside 0001 to 9999 (four digits, and a year that the text reads
      back as), or a number
      that is no 64-bit count of milliseconds (1e300, infinity) is a script error;
    - "ISO8601ToMilliseconds" (text): the time of the text, 0 for a text that is no ISO 8601
      date and time.

    Only script MIDI processors register it, one per compile.
*/
class Date : public ConstScriptingObject
{
public:
    explicit Date (ProcessorWithScriptingContent* processor);
    ~Date() override;

    juce::Identifier getObjectName() const override;

    static juce::int64 getSystemTimeMs() noexcept;
    /** The text of the time; throws the script error for a time it cannot show. */
    static juce::String millisecondsToISO8601 (juce::int64 milliseconds, bool withDividers);

    /** The script value as milliseconds (truncated toward zero); throws the script error for a
        number outside the 64-bit range or not finite.
    */
    static juce::int64 toMilliseconds (const juce::var& value);
    static juce::int64 ISO8601ToMilliseconds (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE (Date)
};

} // namespace kobu::ScriptingApi
