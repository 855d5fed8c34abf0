// The value-to-text converter: the texts and values of each mode, items, plain formatting,
// tempo indices, and its stored text form (current, mode names and the earlier JSON form).

#include "core/presets/ConverterTextForm.h"
#include "complexdata/ValueToTextConverter.h"

#include <gtest/gtest.h>

namespace kobu
{

TEST (ValueToTextConverter, ModesWriteAndReadTheirTexts)
{
    struct ToText { const char* mode; double value; const char* text; };

    // The format follows from the value before rounding: 999.6 is still below 1000, so it reads
    // "1000 Hz" and not "1.0 kHz". Time keeps milliseconds at exactly 1000. Tempo values are
    // indices, where 18.4 counts as 18, and 19 and -1 lie outside the list.
    const std::vector<ToText> texts =
    {
        { "Frequency", 12.345, "12.3 Hz" }, { "Frequency", 440.0, "440 Hz" }, { "Frequency", 999.6, "1000 Hz" },
        { "Frequency", 1500.0, "1.5 kHz" },
        { "Time", 250.0, "250ms" }, { "Time", 1000.0, "1000ms" }, { "Time", 1500.0, "1.5s" },
        { "TempoSync", 5.0, "1/4" }, { "TempoSync", 18.4, "1/64T" }, { "TempoSync", 19.0, "Invalid" },
        { "TempoSync", -1.0, "Invalid" },
        { "Pan", 0.0, "C" }, { "Pan", -30.0, "30L" }, { "Pan", 49.6, "50R" },
        { "NormalizedPercentage", 0.25, "25%" }, { "NormalizedPercentage", 0.123, "12%" },
        { "Decibel", -120.0, "-INF" }, { "Decibel", -6.0, "-6.0 dB" }, { "Decibel", 0.0, "+0.0 dB" },
        { "Decibel", 24.0, "+24 dB" },
        { "Semitones", 0.0, "0 st" }, { "Semitones", 12.0, "+12 st" }, { "Semitones", -7.0, "-7 st" },
        { "Semitones", 0.5, "+0.50 st" },
    };

    for (const auto& t : texts)
        EXPECT_EQ (ValueToTextConverter::createForMode (t.mode) (t.value), juce::String (t.text)) << t.mode << " " << t.value;

    struct ToValue { const char* mode; const char* text; double value; };

    // Reading is not the exact reverse of writing. "-INF" gives -100, although -120 is written
    // that way too. "1/5" is no known tempo and gives 5, the index of "1/4". A small "l" is not
    // taken as the left side, so "30l" stays positive.
    const std::vector<ToValue> values =
    {
        { "Frequency", "2.2k", 2200.0 }, { "Frequency", "2.2 kHz", 2200.0 }, { "Frequency", "440 Hz", 440.0 },
        { "Time", "1.5s", 1500.0 }, { "Time", "20ms", 20.0 }, { "Time", "20", 20.0 },
        { "TempoSync", "1/8T", 9.0 }, { "TempoSync", "1/5", 5.0 },
        { "Pan", "30L", -30.0 }, { "Pan", "30R", 30.0 }, { "Pan", "C", 0.0 }, { "Pan", "30l", 30.0 }, { "Pan", "c", 0.0 },
        { "Frequency", "2.2K", 2.2 }, { "Time", "1.5S", 1.5 },                       // the unit letters are case-sensitive
        { "NormalizedPercentage", "50%", 0.5 }, { "Decibel", "-INF", -100.0 }, { "Decibel", "-6 dB", -6.0 },
    };

    // The comparison allows for the last bits of a double, as a factor such as the 1000 of "2.2k"
    // may round.
    for (const auto& v : values)
        EXPECT_DOUBLE_EQ (ValueToTextConverter::createForMode (v.mode).textToValue (v.text), v.value) << v.mode << " " << v.text;

    // Mode names are case-sensitive too, and an unknown name gives an inactive converter.
    EXPECT_FALSE (ValueToTextConverter::createForMode ("frequency").active);
}

TEST (ValueToTextConverter, ASliderTakesItAsBothOfItsTextFunctions)
{
    // Handed over as it is, the converter writes the slider's text and reads what is typed.
    ValueToTextConverter items;
    items.active = true;
    items.items = { "Sine", "Saw", "Square" };

    // One converter of each kind is tried: two modes, an item list, and a default-made one that is
    // inactive and falls back to plain numbers.
    const struct { ValueToTextConverter converter; double value; const char* shown; const char* typed; double read; } cases[] =
    {
        { ValueToTextConverter::createForMode ("Frequency"), 1500.0, "1.5 kHz", "2.2 kHz", 2200.0 },
        { ValueToTextConverter::createForMode ("Pan"), -30.0, "30L", "20R", 20.0 },
        { items, 1.0, "Saw", "Square", 2.0 },
        { ValueToTextConverter(), 0.5, "0.5", "3 apples", 3.0 },
    };

    for (const auto& c : cases)
    {
        juce::Slider slider;
        // The same object fits both members because it can be called with a number as well as with
        // a text, and the argument type picks the direction. Each member keeps its own copy, so a
        // later change to the converter would not reach the slider.
        slider.textFromValueFunction = c.converter;
        slider.valueFromTextFunction = c.converter;

        EXPECT_EQ (slider.getTextFromValue (c.value), juce::String (c.shown));
        EXPECT_DOUBLE_EQ (slider.getValueFromText (c.typed), c.read) << c.typed;
    }
}

TEST (ValueToTextHelpers, FrequencyAndBalanceTexts)
{
    // One decimal is written below 30 Hz and from 1 kHz on, none between. The unrounded value
    // decides here as well: 29.99 becomes "30.0 Hz", while 30 becomes "30 Hz".
    for (auto [hertz, text] : std::vector<std::pair<double, const char*>> { { 12.34, "12.3 Hz" }, { 29.99, "30.0 Hz" },
                                                                           { 30.0, "30 Hz" }, { 999.6, "1000 Hz" },
                                                                           { 1000.0, "1.0 kHz" }, { 20000.0, "20.0 kHz" } })
        EXPECT_EQ (ValueToTextHelpers::frequencyToText (hertz), juce::String (text)) << hertz;

    // With a space before the side, unlike the converter's "Pan" texts.
    for (auto [balance, text] : std::vector<std::pair<int, const char*>> { { 0, "C" }, { 30, "30 R" }, { -7, "7 L" }, { -100, "100 L" } })
        EXPECT_EQ (ValueToTextHelpers::balanceToText (balance), juce::String (text)) << balance;
}

TEST (ValueToTextConverter, ItemsPlainNumbersAndInactiveConverters)
{
    ValueToTextConverter items;
    items.active = true;
    items.items = { "A", "B", "C" };

    // The value is rounded to an index: 2.4 gives item 2, while 2.6 gives 3, which is past the end
    // and yields an empty text. A negative value is not treated alike and shows the first item.
    for (auto [value, text] : std::vector<std::pair<double, const char*>> { { 1.0, "B" }, { 2.4, "C" }, { 2.6, "" }, { 3.0, "" }, { -1.0, "A" } })
        EXPECT_EQ (items (value), juce::String (text)) << value;

    EXPECT_EQ (items.textToValue ("B"), 1.0);
    // Items are matched with their case, and a text that is not in the list gives -1. Fed back as
    // a value, that -1 would show "A".
    EXPECT_EQ (items.textToValue ("b"), -1.0);

    ValueToTextConverter plain;
    plain.active = true;
    // The step size sets the decimals: 0.1 leaves one, so 12.345 is cut to 12.3. A step of 1, set
    // further down, does not round to whole numbers but writes the value in full.
    plain.stepSize = 0.1;
    plain.suffix = " %";
    EXPECT_EQ (plain (12.345), "12.3 %");
    plain.stepSize = 1.0;
    EXPECT_EQ (plain (12.345), "12.345 %");

    ValueToTextConverter inactive;
    // Without the active flag the number is written as it is, and reading takes the number at the
    // start of the text and ignores the rest.
    EXPECT_EQ (inactive (0.5), "0.5");
    EXPECT_EQ (inactive.textToValue ("3 apples"), 3.0);
}

TEST (ValueToTextConverter, ACustomObjectConvertsBothWaysAndWithoutOneTheConverterStaysActive)
{
    // The two directions undo each other, with a factor and a unit that no built-in mode uses, so
    // a matching result can only come from this object: 1.5 becomes "3 x" and then 1.5 again.
    struct Doubling : public ValueToTextConverter::CustomConverter
    {
        juce::String valueToText (double value) override          { return juce::String (value * 2.0) + " x"; }
        double textToValue (const juce::String& text) override    { return text.getDoubleValue() / 2.0; }
    };

    const auto custom = ValueToTextConverter::createForCustomConverter (new Doubling());
    EXPECT_TRUE (custom.active);
    EXPECT_EQ (custom (1.5), "3 x");
    EXPECT_DOUBLE_EQ (custom.textToValue ("3 x"), 1.5);

    // No object: still active, so the plain number follows the step size and the suffix
    // (an inactive converter would write "12.345" and drop the suffix).
    auto none = ValueToTextConverter::createForCustomConverter (nullptr);
    none.stepSize = 0.1;
    none.suffix = " Hz";
    EXPECT_TRUE (none.active);
    EXPECT_EQ (none.customConverter, nullptr);
    EXPECT_EQ (none (12.345), "12.3 Hz");
}

TEST (ValueToTextConverter, TempoIndexOfATime)
{
    // A tempo of 0 must give the same indices as 120, where a quarter note lasts 60000 / 120 = 500
    // ms. That is index 5, the "1/4" of the tempo texts.
    for (double bpm : { 120.0, 0.0 })
    {
        EXPECT_EQ (ValueToTextConverter::getTempoIndexForTime (bpm, 500.0f), 5) << bpm;
        EXPECT_EQ (ValueToTextConverter::getTempoIndexForTime (bpm, 250.0f), 8) << bpm;
        EXPECT_EQ (ValueToTextConverter::getTempoIndexForTime (bpm, 1000.0f), 2) << bpm;
    }

    // A time far longer than the others does not pick the nearest tempo but falls back to index 5.
    EXPECT_EQ (ValueToTextConverter::getTempoIndexForTime (120.0, 10000000.0f), 5);
}

TEST (ConverterTextForm, StoredConvertersComeBack)
{
    // Modes as their names, so decibels and semitones survive too.
    for (const auto& mode : ValueToTextConverter::getModeNames())
    {
        // A converter made for a mode is stored as the bare mode name and nothing else.
        const auto text = ConverterTextForm::toText (ValueToTextConverter::createForMode (mode));
        EXPECT_EQ (text, mode);
        // Functions cannot be compared, so the restored converter is judged by the text it writes
        // for one value.
        EXPECT_EQ (ConverterTextForm::fromText (text) (0.5), ValueToTextConverter::createForMode (mode) (0.5)) << mode;
    }

    ValueToTextConverter items;
    items.active = true;
    items.items = { "Off", "On" };
    // The suffix is set just to show that it is lost: the text of an item converter brings back
    // the items alone.
    items.suffix = " x";

    const auto itemText = ConverterTextForm::toText (items);
    const auto back = ConverterTextForm::fromText (itemText);
    EXPECT_TRUE (back.active);
    EXPECT_EQ (back.items, items.items);
    EXPECT_TRUE (back.suffix.isEmpty());

    // The compressed form names only five mode functions: a decibel converter comes back
    // active and formats plainly.
    const auto decibel = ConverterTextForm::fromText (ConverterTextForm::toCompressedText (ValueToTextConverter::createForMode ("Decibel")));
    EXPECT_TRUE (decibel.active);
    // Two decimals without sign or unit are the plain format, so the decibel function is gone
    // although the converter is active.
    EXPECT_EQ (decibel (0.5), "0.50");

    const auto pan = ConverterTextForm::fromText (ConverterTextForm::toCompressedText (ValueToTextConverter::createForMode ("Pan")));
    // The pan function is among those with a name in the compressed form, so it survives.
    EXPECT_EQ (pan (-30.0), "30L");

    // The stored function is the one the converter holds, not the one its mode name says.
    auto time = ValueToTextConverter::createForMode ("Time");
    // Changing the name leaves the function in place, so the two now disagree and the restored
    // text shows which of them was stored.
    time.modeName = "Pan";
    EXPECT_EQ (ConverterTextForm::fromText (ConverterTextForm::toCompressedText (time)) (1500.0), "1.5s");

    auto decibelNamedPan = ValueToTextConverter::createForMode ("Decibel");
    decibelNamedPan.modeName = "Pan";
    // The decibel function cannot be named and the mode name is not used in its place, which would
    // have given "30L". The result is the plain format again.
    EXPECT_EQ (ConverterTextForm::fromText (ConverterTextForm::toCompressedText (decibelNamedPan)) (-30.0), "-30.00");

    // The JSON form of earlier versions.
    const auto json = ConverterTextForm::fromText (R"({"active": true, "items": ["x", "y"], "stepSize": 0.1, "suffix": " dB"})");
    EXPECT_TRUE (json.active);
    EXPECT_EQ (json.items, juce::StringArray ("x", "y"));
    // In the JSON form the suffix is read beside the items, unlike in the item text above, which
    // drops it.
    EXPECT_EQ (json.suffix, " dB");
}

} // namespace kobu
