/*
 * Converts values to display text and back, using a set of functions or a list of names chosen by
 * mode name. createForMode() fills a converter with a matching pair of functions, or with the
 * tempo names, while createForCustomConverter() makes one that delegates to an object. Both
 * directions try the custom object first, then the mode's function, then the list, and end with
 * plain number conversion. The parsers share parseNumber() and add only the scaling or sign that
 * the text implies.
 */
#include "ui/complexdata/ValueToTextConverter.h"

namespace kobu
{

ValueToTextConverter::CustomConverter::~CustomConverter()
{
    // Weak references to this object read as null from here on.
    masterReference.clear();
}

//==============================================================================
juce::String ValueToTextHelpers::frequencyToText (double frequency)
{
    // Gives "25.5 Hz" for 25.5, "440 Hz" for 440.4 and "1.5 kHz" for 1500.
    if (frequency < 30.0)
        return juce::String (frequency, 1) + " Hz";

    if (frequency < 1000.0)
        return juce::String (juce::roundToInt (frequency)) + " Hz";

    return juce::String (frequency / 1000.0, 1) + " kHz";
}

juce::String ValueToTextHelpers::balanceToText (double value)
{
    // Only exactly 0 is the centre; -25 gives "25 L" and 25 gives "25 R".
    if (value == 0.0)
        return "C";

    return juce::String (juce::roundToInt (std::abs (value))) + (value > 0.0 ? " R" : " L");
}

const juce::StringArray& ValueToTextHelpers::getTempoNames()
{
    // A name's position is its value in TempoSync mode, so inserting or reordering names changes
    // what existing values mean. "1/4" is 5, and the last name, "1/64T", is 18.
    static const juce::StringArray names { "1/1", "1/2D", "1/2", "1/2T", "1/4D", "1/4", "1/4T",
                                           "1/8D", "1/8", "1/8T", "1/16D", "1/16", "1/16T",
                                           "1/32D", "1/32", "1/32T", "1/64D", "1/64", "1/64T" };
    return names;
}

//==============================================================================
namespace valueToTextModes
{
    juce::String timeToText (double ms)
    {
        if (ms < 1000.0)
            return juce::String (ms, ms < 10.0 ? 1 : 0) + " ms";

        return juce::String (ms / 1000.0, 2) + " s";
    }

    double textToTime (const juce::String& t)
    {
        const auto v = ValueToTextConverter::parseNumber (t);
        // "ms" ends in "s" too and must be ruled out: "1.5 s" gives 1500, while "20 ms" and a bare
        // "20" give 20.
        const bool seconds = t.trim().endsWithIgnoreCase ("s") && ! t.trim().endsWithIgnoreCase ("ms");
        return seconds ? v * 1000.0 : v;
    }

    double textToFrequency (const juce::String& t)
    {
        const auto v = ValueToTextConverter::parseNumber (t);
        // A "k" anywhere in the text scales the number, so "1.5 kHz" and "1.5k" both give 1500.
        return t.containsIgnoreCase ("k") ? v * 1000.0 : v;
    }

    double textToBalance (const juce::String& t)
    {
        const auto trimmed = t.trim();

        if (trimmed.equalsIgnoreCase ("C"))
            return 0.0;

        // The letter sets the sign, not the number: "25 L" gives -25 and "25 R" gives 25.
        const auto v = std::abs (ValueToTextConverter::parseNumber (trimmed));
        return trimmed.endsWithIgnoreCase ("L") ? -v : v;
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
    // Reads the leading number and ignores what follows, so units need no stripping: "-6.0 dB"
    // gives -6. Text without a leading number gives 0.
    return text.trimStart().getDoubleValue();
}

ValueToTextConverter ValueToTextConverter::createForMode (const juce::String& name)
{
    ValueToTextConverter c;
    c.modeName = name;

    if (name == "Frequency")
    {
        c.suffix = " Hz";
        c.valueToTextFunction = ValueToTextHelpers::frequencyToText;
        c.textToValueFunction = valueToTextModes::textToFrequency;
    }
    else if (name == "Time")
    {
        c.suffix = " ms";
        c.valueToTextFunction = valueToTextModes::timeToText;
        c.textToValueFunction = valueToTextModes::textToTime;
    }
    else if (name == "TempoSync")
    {
        // No functions are set here, so both directions fall through to the list.
        c.itemList = ValueToTextHelpers::getTempoNames();
    }
    else if (name == "Pan")
    {
        c.valueToTextFunction = ValueToTextHelpers::balanceToText;
        c.textToValueFunction = valueToTextModes::textToBalance;
    }
    else if (name == "NormalizedPercentage")
    {
        c.suffix = "%";
        // The two functions mirror each other: 0.5 shows as "50%", which reads back as 0.5.
        c.valueToTextFunction = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; };
        c.textToValueFunction = [] (const juce::String& t) { return parseNumber (t) * 0.01; };
    }
    else if (name == "Decibel")
    {
        c.suffix = " dB";
        c.valueToTextFunction = [] (double v) { return juce::String (v, 1) + " dB"; };
        c.textToValueFunction = parseNumber;
    }
    else if (name == "Semitones")
    {
        c.suffix = " st";
        c.valueToTextFunction = [] (double v) { return juce::String (v, 1) + " st"; };
        c.textToValueFunction = parseNumber;
    }
    else
    {
        // An unknown name returns before active is set; the converter keeps the name but has no
        // functions and no list.
        return c;
    }

    c.active = true;
    c.stepSize = 0.01;
    return c;
}

ValueToTextConverter ValueToTextConverter::createForCustomConverter (CustomConverter* custom)
{
    ValueToTextConverter c;
    c.active = custom != nullptr;
    c.customConverter = custom;
    return c;
}

juce::String ValueToTextConverter::operator() (double value) const
{
    if (! active)
        return juce::String (value);

    if (customConverter != nullptr)
        return customConverter->getText (value);

    if (valueToTextFunction)
        return valueToTextFunction (value);

    // The value is rounded to an index and clamped to the list: with the tempo names, 4.6 selects
    // index 5, "1/4", and 25 selects index 18.
    if (! itemList.isEmpty())
        return itemList[juce::jlimit (0, itemList.size() - 1, juce::roundToInt (value))];

    return juce::String (value);
}

double ValueToTextConverter::textToValue (const juce::String& text) const
{
    if (customConverter != nullptr)
        return customConverter->getValue (text);

    if (textToValueFunction)
        return textToValueFunction (text);

    if (! itemList.isEmpty())
    {
        // The match is case-sensitive and ignores surrounding spaces. Text that is not in the list
        // is read as a number below.
        const int index = itemList.indexOf (text.trim());

        if (index >= 0)
            return (double) index;
    }

    return parseNumber (text);
}

} // namespace kobu
