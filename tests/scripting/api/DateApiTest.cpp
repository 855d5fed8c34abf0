// The "Date" object: milliseconds since 1970 and ISO 8601 texts in local time, in a process
// whose time zone the test sets.

#include "../ScriptTestHelpers.h"

#include "scripting/api/ScriptingApiDate.h"
#include "support/ScopedCommaLocale.h"

#include <cstdlib>
#include <ctime>

namespace kobu::test
{

namespace
{
    /** The process's time zone for the scope of the object. */
    struct ScopedTimeZone
    {
        explicit ScopedTimeZone (const char* zone)
        {
            // Copied into a string at once, because the pointer from `getenv` may no longer be
            // valid after `setenv`.
            if (auto* old = std::getenv ("TZ"))
                previous = old;

            setenv ("TZ", zone, 1);
            // The C library takes up the changed variable here; without the call, local times
            // could still be formed in the old zone.
            tzset();
        }

        ~ScopedTimeZone()
        {
            // With no old value kept, the variable is removed rather than set to an empty text.
            if (previous.empty())
                unsetenv ("TZ");
            else
                setenv ("TZ", previous.c_str(), 1);

            tzset();
        }

        std::string previous;
    };

} // namespace

class DateTest : public ScriptTest
{
protected:
    // Runs before each test, so the scripts find `Date` in an engine that has no script processor
    // behind it.
    void SetUp() override   { engine.registerApiObject (new ScriptingApi::Date (nullptr)); }
};

TEST_F (DateTest, MillisecondsAndIsoTextsConvertBothWays)
{
    // Comes before the first evaluation, as the texts are in local time: under UTC the offset is
    // written as "Z".
    const ScopedTimeZone utc ("UTC");

    struct Case { const char* expression; juce::var expected; };

    // The two long texts name one instant: 23:13:20 at +01:00 is 22:13:20 in UTC. Text that cannot
    // be read gives 0, the same answer as the start of 1970.
    const Case cases[] = {
        { "Date.millisecondsToISO8601(0, true)",                          "1970-01-01T00:00:00.000Z" },
        { "Date.millisecondsToISO8601(0, false)",                         "19700101T000000.000Z" },
        { "Date.millisecondsToISO8601(1700000000123, true)",              "2023-11-14T22:13:20.123Z" },
        { "Date.ISO8601ToMilliseconds(\"2023-11-14T22:13:20.123Z\")",     (juce::int64) 1700000000123 },
        { "Date.ISO8601ToMilliseconds(\"2023-11-14T23:13:20.123+01:00\")", (juce::int64) 1700000000123 },
        { "Date.ISO8601ToMilliseconds(\"\")",                             (juce::int64) 0 },
        { "Date.ISO8601ToMilliseconds(\"tomorrow\")",                     (juce::int64) 0 },
    };

    for (const auto& c : cases)
    {
        const auto v = evaluate (c.expression);
        // Compared as text, so a number must also print as the same whole digits.
        EXPECT_EQ (v.toString(), c.expected.toString()) << c.expression;
    }

    // The same texts where the host has set a locale with a decimal comma.
    {
        const ScopedCommaLocale comma;

        for (const auto& c : cases)
        {
            // Where no such locale can be set the loop ends without a check, and the rest of the
            // test still runs.
            if (! comma.isActive())
                break;

            EXPECT_EQ (evaluate (c.expression).toString(), c.expected.toString()) << comma.getName() << ": " << c.expression;
        }
    }

    // A value beyond 32 bits passes through unchanged.
    run ("var t = 4102444800001; var back = Date.ISO8601ToMilliseconds(Date.millisecondsToISO8601(t, true));");
    // The final 1 is a single millisecond, so rounding to seconds would show as well as a cut to
    // 32 bits.
    EXPECT_EQ ((juce::int64) get ("back"), (juce::int64) 4102444800001);

    // The system time is now, in both forms.
    const auto before = juce::Time::currentTimeMillis();
    const auto now = (juce::int64) evaluate ("Date.getSystemTimeMs()");
    EXPECT_GE (now, before);
    EXPECT_TRUE (evaluate ("Date.getSystemTimeISO8601(true)").toString().endsWith ("Z"));
}

TEST_F (DateTest, TimesBefore1970CountBackAndTimesThatFourDigitsCannotShowAreErrors)
{
    const ScopedTimeZone utc ("UTC");

    struct Case { const char* milliseconds; const char* text; };

    // Before 1970 the fraction still counts upwards from the second below: -1500 ms is 23:59:58
    // plus 500 ms, hence "58.500". The years 0001 and 9999 appear with their first and last
    // millisecond.
    const Case shown[] = {
        { "-1",                 "1969-12-31T23:59:59.999Z" },
        { "-1500",              "1969-12-31T23:59:58.500Z" },
        { "-86400000",          "1969-12-31T00:00:00.000Z" },
        { "-62135596800000",    "0001-01-01T00:00:00.000Z" },
        { "253402300799999",    "9999-12-31T23:59:59.999Z" },
        { "1700000000123.9",    "2023-11-14T22:13:20.123Z" },   // read as a 64-bit int
    };

    for (const auto& c : shown)
    {
        const juce::String ms (c.milliseconds);
        EXPECT_EQ (evaluate ("Date.millisecondsToISO8601(" + ms + ", true)").toString(), c.text) << c.milliseconds;

        // The text reads back as the time, for whole milliseconds.
        if (! ms.containsChar ('.'))
        {
            // The row with a fraction is left out, because its .9 is dropped on the way to text
            // and cannot come back.
            EXPECT_EQ ((juce::int64) evaluate ("Date.ISO8601ToMilliseconds(\"" + juce::String (c.text) + "\")"), ms.getLargeIntValue()) << c.text;
        }
    }

    // 253402300800000 and -62135596800001 lie one millisecond beyond the limits accepted above.
    // The others are far too large or infinite, and either of the two messages will do.
    for (const auto* ms : { "1e300", "-1e300", "1.0 / 0.0", "253402300800000", "-62135596800001", "9223372036854775807" })
    {
        const auto error = errorOf ("var t = Date.millisecondsToISO8601(" + juce::String (ms) + ", true);");
        EXPECT_TRUE (error.message.contains ("outside the years 0001 to 9999") || error.message.contains ("no count of milliseconds"))
            << ms << ": " << error.message;
    }

    // The offset of another zone is written after the local time.
    const ScopedTimeZone berlin ("CET-1");
    // In a `TZ` text the sign is reversed, so "CET-1" is one hour ahead of UTC. One millisecond
    // before 1970 is therefore already 00:59:59.999 on 1 January. This zone object ends before
    // `utc`, so the settings unwind in the right order.
    EXPECT_EQ (evaluate ("Date.millisecondsToISO8601(-1, true)").toString(), "1970-01-01T00:59:59.999+01:00");
}

TEST_F (DateTest, AnotherZoneEndsWithItsOffset)
{
    // Again the reversed sign: local time is two hours ahead of UTC, and the texts end with
    // +02:00.
    const ScopedTimeZone zone ("UTC-02:00");

    EXPECT_EQ (evaluate ("Date.millisecondsToISO8601(0, true)").toString(), "1970-01-01T02:00:00.000+02:00");
    // Without dividers the offset loses its colon too.
    EXPECT_EQ (evaluate ("Date.millisecondsToISO8601(0, false)").toString(), "19700101T020000.000+0200");
    // The text carries +02:00, so the reader must take the two hours off again to return to the
    // same number.
    EXPECT_EQ ((juce::int64) evaluate ("Date.ISO8601ToMilliseconds(Date.millisecondsToISO8601(123456789, true))"), (juce::int64) 123456789);
}

} // namespace kobu::test
