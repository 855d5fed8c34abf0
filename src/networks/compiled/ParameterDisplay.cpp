#include "networks/compiled/ParameterDisplay.h"

#include "complexdata/ValueToTextConverter.h"
#include "networks/compiled/FilterNetwork.h"
#include "networks/compiled/GateNetwork.h"

#include <cmath>
#include <iterator>

namespace project
{

namespace
{
    using Unit = ParameterDisplay::Unit;

    // The networks' own mappings of a parameter onto the number that its text shows.
    double proportionToPercent (double x)           { return x * 100.0; }
    double percentToProportion (double y)           { return y * 0.01; }

    // A proportion around its middle: 0.5 reads 0 %, its ends -100 % and 100 %.
    double centreToPercent (double x)               { return (2.0 * x - 1.0) * 100.0; }
    double percentToCentre (double y)               { return (y * 0.01 + 1.0) * 0.5; }

    // The gate's release: the network floors it at 0.01 ms.
    double releaseToMs (double x)                   { return std::max (0.01, Gate_impl::Gate_t_parameters::Rel2Range::from0To1 (x)); }
    double msToRelease (double y)                   { return Gate_impl::Gate_t_parameters::Rel2Range::to0To1 (y); }

    double highPassToHz (double x)                  { return Filter_impl::HighPassRange::from0To1 (x); }
    double hzToHighPass (double y)                  { return Filter_impl::HighPassRange::to0To1 (y); }

    constexpr ParameterDisplay table[] = {
        { "Wobble",     "ShiftAmount", "Depth",    Unit::Percent,      centreToPercent,     percentToCentre },
        { "Wobble",     "FadeTime",    "Fade",     Unit::Milliseconds, nullptr,             nullptr },
        { "Wobble",     "Wobble",      "Rate",     Unit::Hertz,        nullptr,             nullptr },
        { "Width",      "Width",       "Width",    Unit::Percent,      proportionToPercent, percentToProportion },
        { "Tone",       "Mix",         "Warmth",   Unit::Percent,      proportionToPercent, percentToProportion },
        { "Tone",       "Freq",        "",         Unit::NotUsed,      nullptr,             nullptr },
        { "Saturation", "Saturation",  "Drive",    Unit::Percent,      proportionToPercent, percentToProportion },
        { "Reverb",     "Mix",         "Mix",      Unit::Percent,      proportionToPercent, percentToProportion },
        { "Reverb",     "Damping",     "Damping",  Unit::Percent,      proportionToPercent, percentToProportion },
        { "Reverb",     "Width",       "Width",    Unit::Percent,      proportionToPercent, percentToProportion },
        { "Reverb",     "Size",        "Size",     Unit::Percent,      proportionToPercent, percentToProportion },
        { "Gate",       "Tempo",       "Rate",     Unit::NoteValue,    nullptr,             nullptr },
        { "Gate",       "Release",     "",         Unit::NotUsed,      nullptr,             nullptr },
        { "Gate",       "Parameter",   "",         Unit::NotUsed,      nullptr,             nullptr },
        { "Gate",       "Rel2",        "Release",  Unit::Milliseconds, releaseToMs,         msToRelease },
        { "Gate",       "Active",      "Rhythm",   Unit::Switch,       nullptr,             nullptr },
        { "Filter",     "HPFreq",      "Low cut",  Unit::Hertz,        highPassToHz,        hzToHighPass },
        { "Filter",     "LPFreq",      "High cut", Unit::Hertz,        nullptr,             nullptr },
        { "Delay",      "Tempo",       "Time",     Unit::NoteValue,    nullptr,             nullptr },
        { "Delay",      "Amount",      "Mix",      Unit::Percent,      proportionToPercent, percentToProportion },
        { "Delay",      "FB",          "Feedback", Unit::Percent,      proportionToPercent, percentToProportion },
        { "Chorus",     "Mix",         "Mix",      Unit::Percent,      proportionToPercent, percentToProportion },
        { "Chorus",     "Rate",        "",         Unit::NotUsed,      nullptr,             nullptr },
        { "Chorus",     "Depth",       "Depth",    Unit::Percent,      proportionToPercent, percentToProportion },
        { "Chorus",     "Feedback",    "Feedback", Unit::Percent,      proportionToPercent, percentToProportion },
        { "Chorus",     "RateTrue",    "Rate",     Unit::Hertz,        nullptr,             nullptr },
    };

    /** Three significant digits, at most two decimals ("0.01", "2.27", "36.6", "250"); "0" for
        what two decimals show as zero.
    */
    juce::String formatNumber (double v)
    {
        if (! (std::abs (v) >= 0.005))
            return "0";

        const auto decimalsFor = [] (double x) { return juce::jlimit (0, 2, 2 - (int) std::floor (std::log10 (std::abs (x)))); };
        auto decimals = decimalsFor (v);

        // A value that rounds up to the next power of ten reads with the decimals of that one
        // ("10.0", not "10.00").
        const auto scale = std::pow (10.0, decimals);
        decimals = juce::jmin (decimals, decimalsFor (std::round (v * scale) / scale));

        // JUCE writes every digit for no decimals: a whole number is written as one.
        if (decimals == 0)
            return juce::String ((juce::int64) std::llround (v));

        return juce::String (v, decimals);
    }

    /** A number in the base unit or in its thousandfold (Hz and kHz, ms and s). */
    juce::String formatWithMultiple (double v, const char* unit, const char* thousandfold)
    {
        // A value that would round up to 1000 reads in the larger unit already.
        if (std::abs (v) >= 999.5)
            return formatNumber (v * 0.001) + " " + thousandfold;

        return formatNumber (v) + " " + unit;
    }

    /** The number at the start of a text and the rest after it, trimmed; nothing without one. */
    std::optional<std::pair<double, juce::String>> splitNumber (const juce::String& text)
    {
        const auto t = text.trim();
        const auto number = t.initialSectionContainingOnly ("+-.0123456789");

        if (! number.containsAnyOf ("0123456789"))
            return std::nullopt;

        return std::pair<double, juce::String> { number.getDoubleValue(), t.substring (number.length()).trim() };
    }

    /** The factor of a unit text for a kind of value: 1 for the base unit or none, 1000 for its
        thousandfold; nothing for a text that is no unit of the kind.
    */
    std::optional<double> getUnitFactor (Unit kind, const juce::String& unitText)
    {
        const auto u = unitText.toLowerCase();

        if (u.isEmpty())
            return 1.0;

        switch (kind)
        {
            case Unit::Percent:         if (u == "%") return 1.0; break;
            case Unit::Hertz:           if (u == "hz") return 1.0; if (u == "khz") return 1000.0; break;
            case Unit::Milliseconds:    if (u == "ms") return 1.0; if (u == "s") return 1000.0; break;
            case Unit::NoteValue:
            case Unit::Switch:
            case Unit::NotUsed:         break;
        }

        return std::nullopt;
    }
} // namespace

const ParameterDisplay* ParameterDisplay::find (const juce::String& networkId, const juce::String& parameterId)
{
    for (const auto& entry : table)
        if (networkId == entry.network && parameterId == entry.parameter)
            return &entry;

    return nullptr;
}

juce::String ParameterDisplay::getText (double parameterValue) const
{
    const auto shown = toShown != nullptr ? toShown (parameterValue) : parameterValue;

    switch (unit)
    {
        case Unit::Percent:
        {
            // No "-0 %" for a value just below the middle.
            const auto percent = juce::roundToInt (shown);
            return juce::String (percent == 0 ? 0 : percent) + " %";
        }

        case Unit::Hertz:           return formatWithMultiple (shown, "Hz", "kHz");
        case Unit::Milliseconds:    return formatWithMultiple (shown, "ms", "s");

        case Unit::NoteValue:
        {
            const auto& names = kobu::ValueToTextHelpers::getTempoNames();
            return names[juce::jlimit (0, names.size() - 1, juce::roundToInt (parameterValue))];
        }

        case Unit::Switch:          return parameterValue > 0.5 ? "On" : "Off";
        case Unit::NotUsed:         break;
    }

    return {};
}

std::optional<double> ParameterDisplay::getValue (const juce::String& text) const
{
    const auto t = text.trim();

    switch (unit)
    {
        case Unit::NoteValue:
        {
            const auto index = kobu::ValueToTextHelpers::getTempoNames().indexOf (t, true);
            return index >= 0 ? std::optional<double> ((double) index) : std::nullopt;
        }

        case Unit::Switch:
        {
            if (t.equalsIgnoreCase ("On"))  return 1.0;
            if (t.equalsIgnoreCase ("Off")) return 0.0;
            return std::nullopt;
        }

        case Unit::NotUsed:
            return std::nullopt;

        case Unit::Percent:
        case Unit::Hertz:
        case Unit::Milliseconds:
            break;
    }

    const auto number = splitNumber (t);

    if (! number.has_value())
        return std::nullopt;

    const auto factor = getUnitFactor (unit, number->second);

    if (! factor.has_value())
        return std::nullopt;

    const auto shown = number->first * *factor;
    return fromShown != nullptr ? fromShown (shown) : shown;
}

} // namespace project
