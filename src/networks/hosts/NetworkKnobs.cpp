/*
 * Converts between a knob's position, its parameter's value and its text, over one table that the
 * constructor fills and the other methods only read. getText() goes through getParameterValue()
 * and getKnobValueForText() through getKnobValue(), so both directions use the same range.
 * hasKnob() guards the label and the texts, while the two numeric conversions check only the
 * index.
 */
#include "networks/hosts/NetworkKnobs.h"

#include "networks/compiled/ParameterDisplay.h"
#include "networks/hosts/HardcodedSwappableEffectHelpers.h"

#include <cmath>

namespace kobu
{

NetworkKnobs::NetworkKnobs (const juce::String& id, const juce::Array<vantra::parameter::Definition>& parameters)
    : networkId (id)
{
    // One entry per parameter in the list's order: a knob's index is its parameter's index.
    for (const auto& p : parameters)
    {
        const auto parameterId = p.descriptor.getId();
        knobs.add ({ parameterId, hardcodedEffectHelpers::makeRange (p.descriptor), project::ParameterDisplay::find (networkId, parameterId) });
    }
}

NetworkKnobs::~NetworkKnobs() = default;

bool NetworkKnobs::hasKnob (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, knobs.size()))
        return false;

    const auto* display = knobs.getReference (index).display;
    return display == nullptr || display->hasKnob();
}

juce::String NetworkKnobs::getLabel (int index) const
{
    if (! hasKnob (index))
        return {};

    const auto& k = knobs.getReference (index);
    return k.display != nullptr ? k.display->getLabel() : k.id;
}

double NetworkKnobs::getParameterValue (int index, double knobValue) const noexcept
{
    if (! juce::isPositiveAndBelow (index, knobs.size()))
        return 0.0;

    const auto& r = knobs.getReference (index).range;

    // An empty range ends here, since the limit at the end needs start below end.
    if (r.end <= r.start)
        return r.start;

    // NaN would pass through the limit, so it counts as 0.
    auto v = std::isfinite (knobValue) ? juce::jlimit (0.0, 1.0, knobValue) : 0.0;

    // Position to the power 1 / skew: at skew 0.5, position 0.5 becomes 0.25, which is 250 in a
    // range of 0 to 1000. Zero stays out because its logarithm is infinite.
    if (r.skew != 1.0 && v > 0.0)
        v = std::exp (std::log (v) / r.skew);

    auto x = r.start + (r.end - r.start) * v;

    // Steps count from the start, not from zero: with start 1 and step 2, 4.2 snaps to 5.
    if (r.interval > 0.0)
        x = r.start + r.interval * std::floor ((x - r.start) / r.interval + 0.5);

    // Snapping can pass the end: 10 in a range of 0 to 10 with step 4 rounds to 12 and is brought
    // back to 10.
    return juce::jlimit (r.start, r.end, x);
}

double NetworkKnobs::getKnobValue (int index, double parameterValue) const noexcept
{
    if (! juce::isPositiveAndBelow (index, knobs.size()) || ! std::isfinite (parameterValue))
        return 0.0;

    return hardcodedEffectHelpers::normalise ({ knobs.getReference (index).range, false }, parameterValue);
}

juce::String NetworkKnobs::getText (int index, double knobValue) const
{
    if (! hasKnob (index))
        return "Not used by " + networkId;

    const auto x = getParameterValue (index, knobValue);

    if (const auto* display = knobs.getReference (index).display)
        return display->getText (x);

    return juce::String (x, 2);
}

std::optional<double> NetworkKnobs::getKnobValueForText (int index, const juce::String& text) const
{
    if (! hasKnob (index))
        return std::nullopt;

    std::optional<double> value;

    if (const auto* display = knobs.getReference (index).display)
    {
        value = display->getValue (text);
    }
    else
    {
        const auto t = text.trim();

        // getDoubleValue() reads a text without a number as 0, so a digit is required to tell
        // "abc" from "0".
        if (t.containsAnyOf ("0123456789"))
            value = t.getDoubleValue();
    }

    // Without this test getKnobValue() would turn a value that is not finite into position 0.
    if (! value.has_value() || ! std::isfinite (*value))
        return std::nullopt;

    return getKnobValue (index, *value);
}

} // namespace kobu
