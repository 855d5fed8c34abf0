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
        const auto number = t.initialSectionContainingOnly ("+-.0123456789");

        if (! number.containsAnyOf ("0123456789"))
            return std::nullopt;

        const auto decimals = number.containsChar ('.') ? number.fromLastOccurrenceOf (".", false, false).length() : 0;

        Reading r;
        r.value = number.getDoubleValue();
        r.precision = 0.5 * std::pow (10.0, -decimals);
        r.unit = t.substring (number.length()).trim().toLowerCase();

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

bool ParameterTextMatch::accepts (const juce::String& typed, const juce::String& shown,
                                  const juce::String& lowEnd, const juce::String& highEnd)
{
    const auto a = read (typed);
    const auto b = read (shown);

    if (! a.has_value() || ! b.has_value())
        return ! a.has_value() && ! b.has_value() && typed.trim().equalsIgnoreCase (shown.trim());

    if (a->unit.isNotEmpty() && a->unit != b->unit)
        return false;

    if (std::abs (a->value - b->value) > b->precision * (1.0 + 1.0e-9) + 1.0e-12 * std::abs (b->value))
        return false;

    // The ends are the values at the range's ends as they read: a number beyond them is refused
    // however few digits the shown text has.
    const auto low = read (lowEnd);
    const auto high = read (highEnd);

    if (! low.has_value() || ! high.has_value() || low->unit != b->unit || high->unit != b->unit)
        return true;

    const auto lower = juce::jmin (low->value, high->value);
    const auto upper = juce::jmax (low->value, high->value);
    const auto slack = 1.0e-9 * juce::jmax (1.0, upper - lower);
    return a->value >= lower - slack && a->value <= upper + slack;
}

} // namespace quillmere::host
