/*
 * Turns values into display text and back. The factory functions fill a plain converter with a
 * pair of function pointers, an item list or a custom object, and both conversion calls then test
 * those fields in the same order, so a text is read by the side that wrote it. The mode functions
 * hold no state. Writing rounds, so a value sent through its text and back can change: 1234 ms
 * becomes "1.2s" and then 1200.
 */
#include "complexdata/ValueToTextConverter.h"

#include <cmath>
#include <iterator>

namespace kobu
{

ValueToTextConverter::CustomConverter::~CustomConverter()
{
    masterReference.clear();
}

//==============================================================================
juce::String ValueToTextHelpers::frequencyToText (double frequency)
{
    // The limits test the unrounded value, so 999.7 still shows as "1000 Hz".
    if (frequency < 30.0)
        return juce::String (frequency, 1) + " Hz";

    if (frequency < 1000.0)
        return juce::String (juce::roundToInt (frequency)) + " Hz";

    return juce::String (frequency / 1000.0, 1) + " kHz";
}

juce::String ValueToTextHelpers::balanceToText (int value)
{
    if (value == 0)
        return "C";

    return juce::String (std::abs (value)) + (value > 0 ? " R" : " L");
}

int ValueToTextHelpers::getSliderDecimalPlaces (double interval, double span)
{
    // Written as a negation so that a NaN step also lands here, with the zero and negative ones.
    if (! (interval > 0.0) || ! std::isfinite (interval))
        return span > 1.5 ? 1 : 3;

    // The digits of the step down to its last one that is not zero, as JUCE's slider counts them.
    int decimals = 7;
    // Counts the step in ten-millionths: 0.25 gives 2500000, loses five zeros and leaves 2
    // decimals. A step too small to count gives 0, and then only the test of decimals ends the
    // loop.
    auto digits = std::abs (juce::roundToInt (interval * 10000000.0));

    while ((digits % 10) == 0 && decimals > 0)
    {
        --decimals;
        digits /= 10;
    }

    return decimals;
}

juce::String ValueToTextHelpers::getSliderText (double value, int decimalPlaces, const juce::String& suffix)
{
    if (decimalPlaces > 0)
        return juce::String (value, decimalPlaces) + suffix;

    return juce::String (juce::roundToInt (value)) + suffix;
}

const juce::StringArray& ValueToTextHelpers::getTempoNames()
{
    static const juce::StringArray names { "1/1", "1/2D", "1/2", "1/2T", "1/4D", "1/4", "1/4T",
                                           "1/8D", "1/8", "1/8T", "1/16D", "1/16", "1/16T",
                                           "1/32D", "1/32", "1/32T", "1/64D", "1/64", "1/64T" };
    return names;
}

namespace
{
    // One length per entry of getTempoNames(), in the same order. A "D" is one and a half times
    // the plain length, a "T" two thirds of it. The lengths are not sorted ("1/2T" at 4/3 precedes
    // "1/4D" at 1.5), so a search must visit every entry.
    constexpr float tempoLengths[] = { 4.0f, 3.0f, 2.0f, 4.0f / 3.0f, 1.5f, 1.0f, 2.0f / 3.0f, 0.75f, 0.5f,
                                       1.0f / 3.0f, 0.375f, 0.25f, 1.0f / 6.0f, 0.1875f, 0.125f, 1.0f / 12.0f,
                                       0.09375f, 0.0625f, 1.0f / 24.0f };

    constexpr int numTempoLengths = (int) std::size (tempoLengths);
}

float ValueToTextHelpers::getTempoLengthInQuarters (int tempoIndex)
{
    return juce::isPositiveAndBelow (tempoIndex, numTempoLengths) ? tempoLengths[tempoIndex] : 0.0f;
}

int ValueToTextConverter::getTempoIndexForTime (double bpm, float milliseconds)
{
    const float secondsPerBeat = bpm != 0.0 ? 60.0f / (float) bpm : 0.5f;
    float nearest = 200000.0f;
    int index = 5;

    // The delay effect asks on the audio thread: no list of names is made here.
    for (int i = 0; i < numTempoLengths; ++i)
    {
        // At 120 bpm a beat lasts 0.5 s, so for 380 ms "1/8D" (0.75 * 500 = 375) wins with a
        // distance of 5.
        const float distance = std::abs (ValueToTextHelpers::getTempoLengthInQuarters (i) * secondsPerBeat * 1000.0f - milliseconds);

        // Strictly less, so a tie keeps the earlier index and a NaN time keeps the starting one.
        if (distance < nearest)
        {
            nearest = distance;
            index = i;
        }
    }

    return index;
}

//==============================================================================
double ValueToTextHelpers::frequencyFromText (const juce::String& t)
{
    const auto v = ValueToTextConverter::parseNumber (t);
    return t.containsChar ('k') ? v * 1000.0 : v;
}

juce::String ValueToTextHelpers::timeToText (double ms)
{
    if (ms > 1000.0)
        return juce::String (ms * 0.001, 1) + "s";

    return juce::String (juce::roundToInt (ms)) + "ms";
}

double ValueToTextHelpers::timeFromText (const juce::String& t)
{
    const auto v = ValueToTextConverter::parseNumber (t);
    // The 'm' test keeps "250ms", which also holds an 's', at 250, while "1.5s" gives 1500.
    return t.containsChar ('s') && ! t.containsChar ('m') ? v * 1000.0 : v;
}

juce::String ValueToTextHelpers::tempoSyncToText (double v)
{
    const int index = juce::roundToInt (v);
    const auto& names = getTempoNames();
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String ("Invalid");
}

double ValueToTextHelpers::tempoSyncFromText (const juce::String& t)
{
    const int index = getTempoNames().indexOf (t);
    return index >= 0 ? (double) index : 5.0;
}

juce::String ValueToTextHelpers::panToText (double v)
{
    if (v == 0.0)
        return "C";

    return juce::String (juce::roundToInt (std::abs (v))) + (v > 0.0 ? "R" : "L");
}

double ValueToTextHelpers::panFromText (const juce::String& t)
{
    if (t == "C")
        return 0.0;

    // Left only with an upper-case L, as the texts are written: "30l" is 30.
    const auto v = ValueToTextConverter::parseNumber (t);
    return t.containsChar ('L') ? -v : v;
}

juce::String ValueToTextHelpers::normalizedPercentageToText (double v)
{
    return juce::String (juce::roundToInt (v * 100.0)) + "%";
}

double ValueToTextHelpers::normalizedPercentageFromText (const juce::String& t)
{
    return ValueToTextConverter::parseNumber (t) * 0.01;
}

namespace valueToTextModes
{
    double readNumber (const juce::String& t)
    {
        return ValueToTextConverter::parseNumber (t);
    }

    juce::String decibelToText (double v)
    {
        if (v <= -120.0)
            return "-INF";

        // Chosen before rounding: 17.96 shows "+18.0 dB", 18.4 shows "+18 dB". A minus comes with
        // the number, so just the plus is added.
        const juce::String number = v < 18.0 ? juce::String (v, 1) : juce::String (juce::roundToInt (v));
        return (v >= 0.0 ? "+" : "") + number + " dB";
    }

    double textToDecibel (const juce::String& t)
    {
        return t == "-INF" ? -100.0 : readNumber (t);
    }

    juce::String semitonesToText (double v)
    {
        // The fraction is taken from the magnitude, so both signs behave alike: -7 gives "-7 st",
        // 2.5 gives "+2.50 st".
        const double fraction = std::abs (v) - std::floor (std::abs (v));
        const juce::String number = fraction < 0.001 ? juce::String (juce::roundToInt (v)) : juce::String (v, 2);
        return (v > 0.0 ? "+" : "") + number + " st";
    }
} // namespace valueToTextModes

const juce::StringArray& ValueToTextConverter::getModeNames()
{
    static const juce::StringArray names { "Frequency", "Time", "TempoSync", "Pan",
                                           "NormalizedPercentage", "Decibel", "Semitones" };
    return names;
}

double ValueToTextConverter::parseNumber (const juce::String& text)
{
    // Reading stops at the first character that cannot belong to the number, so "+3.5 dB" gives
    // 3.5 without its unit being removed first.
    return text.getDoubleValue();
}

ValueToTextConverter ValueToTextConverter::createForParameter (const juce::StringArray& valueNames, int mode)
{
    // Mode numbers count from 1, so 1 picks entry 0. The names must match the table in
    // createForMode(), or the result is inactive. "Semitones" has no number here and is reached by
    // name.
    static const char* const modeNames[] = { "Frequency", "Time", "TempoSync", "Pan", "NormalizedPercentage", "Decibel" };

    if (! valueNames.isEmpty())
    {
        ValueToTextConverter c;
        c.active = true;
        c.items = valueNames;
        return c;
    }

    if (mode >= 1 && mode <= 6)
        return createForMode (modeNames[mode - 1]);

    return {};
}

ValueToTextConverter ValueToTextConverter::createForMode (const juce::String& name)
{
    using namespace valueToTextModes;

    struct Mode
    {
        const char* name;
        juce::String (*toText) (double);
        double (*toValue) (const juce::String&);
    };

    using H = ValueToTextHelpers;

    // A new mode needs a row here as well as its name in getModeNames(), since neither list is
    // derived from the other.
    static const Mode modes[] =
    {
        { "Frequency", H::frequencyToText, H::frequencyFromText },
        { "Time", H::timeToText, H::timeFromText },
        { "TempoSync", H::tempoSyncToText, H::tempoSyncFromText },
        { "Pan", H::panToText, H::panFromText },
        { "NormalizedPercentage", H::normalizedPercentageToText, H::normalizedPercentageFromText },
        { "Decibel", decibelToText, textToDecibel },
        { "Semitones", semitonesToText, readNumber },
    };

    ValueToTextConverter c;

    for (const auto& m : modes)
    {
        if (name == m.name)
        {
            c.active = true;
            c.modeName = name;
            c.valueToTextFunction = m.toText;
            c.textToValueFunction = m.toValue;
        }
    }

    return c;
}

ValueToTextConverter ValueToTextConverter::createForCustomConverter (CustomConverter* custom)
{
    // Active even without an object: it then writes and reads plain numbers with its step
    // size and suffix, as a converter of no mode does.
    ValueToTextConverter c;
    c.active = true;
    // This counted reference may be the only one, so the object must live on the heap; it is
    // deleted when the last reference goes.
    c.customConverter = custom;
    return c;
}

juce::String ValueToTextConverter::operator() (double value) const
{
    if (! active)
        return juce::String (value);

    if (customConverter != nullptr)
        return customConverter->valueToText (value);

    if (! items.isEmpty())
    {
        // The upper limit is the item count, not the last index, so that a value past the end
        // gives the empty text: with 3 items, 7 becomes 3 and shows nothing, while -2 shows item
        // 0.
        const int index = juce::jlimit (0, items.size(), juce::roundToInt (value));
        return index < items.size() ? items[index] : juce::String();
    }

    if (valueToTextFunction)
        return valueToTextFunction (value);

    // The decimals follow the step's power of ten: 0.01 gives 2, 0.25 (0.6, rounded) gives 1, and
    // 5 gives -1, clamped to 0. The check keeps zero and negative steps away from the logarithm.
    const int decimals = stepSize > 0.0 && std::isfinite (stepSize)
                           ? juce::jlimit (0, 4, juce::roundToInt (-std::log10 (stepSize)))
                           : 0;

    // With 0 decimals the one-argument String does not round to a whole number: 2.5 at a step of 1
    // still shows 2.5.
    return (decimals == 0 ? juce::String (value) : juce::String (value, decimals)) + suffix;
}

double ValueToTextConverter::textToValue (const juce::String& text) const
{
    if (! active)
        return parseNumber (text);

    if (customConverter != nullptr)
        return customConverter->textToValue (text);

    // A name that occurs twice reads as its first index.
    if (! items.isEmpty())
        return (double) items.indexOf (text);

    if (textToValueFunction)
        return textToValueFunction (text);

    return parseNumber (text);
}

} // namespace kobu
