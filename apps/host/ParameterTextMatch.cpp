#include "ParameterTextMatch.h"

#include <cmath>
#include <optional>

namespace quillmere::host
{

namespace
{
    /** A text as a number in its base unit: the value, the base unit's name (lower case) and
        the precision of the number as written (half a unit of its last digit), in the base unit.
    */
    struct Reading
    {
        double value = 0.0;
        juce::String unit;
        double precision = 0.0;
    };

    std::optional<Reading> read (const juce::String& text)
    {
        const auto t = text.trim();
        int i = 0;

        if (t[i] == '-' || t[i] == '+')
            ++i;

        int digits = 0, decimals = 0;
        bool point = false;

        for (; i < t.length(); ++i)
        {
            if (juce::CharacterFunctions::isDigit (t[i]))
            {
                ++digits;
                decimals += point ? 1 : 0;
            }
            else if (t[i] == '.' && ! point)
            {
                point = true;
            }
            else
            {
                break;
            }
        }

        if (digits == 0)
            return std::nullopt;

        Reading r;
        r.value = t.substring (0, i).getDoubleValue();
        r.precision = 0.5 * std::pow (10.0, -decimals);
        r.unit = t.substring (i).trim().toLowerCase();

        // A thousandfold unit in its base unit.
        const auto toBase = [&r] (const char* multiple, const char* base)
        {
            if (r.unit == multiple)
            {
                r.unit = base;
                r.value *= 1000.0;
                r.precision *= 1000.0;
            }
        };

        toBase ("khz", "hz");
        toBase ("s", "ms");
        return r;
    }
} // namespace

bool ParameterTextMatch::namesShownValue (const juce::String& typed, const juce::String& shown)
{
    const auto a = read (typed);
    const auto b = read (shown);

    if (! a.has_value() || ! b.has_value())
        return ! a.has_value() && ! b.has_value() && typed.trim().equalsIgnoreCase (shown.trim());

    if (a->unit.isNotEmpty() && a->unit != b->unit)
        return false;

    return std::abs (a->value - b->value) <= b->precision * (1.0 + 1.0e-9) + 1.0e-12 * std::abs (b->value);
}

} // namespace quillmere::host
