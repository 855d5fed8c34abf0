#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kobu
{

/** Turns the numbers that sliders and value displays show into text and back.

    A converter has a named mode ("Frequency", "Time", "TempoSync", "Pan",
    "NormalizedPercentage", "Decibel", "Semitones") with both directions, or an item list
    (the value is an index), or custom functions, or a custom converter object that handles
    both directions, or else formats plainly with as many decimals as the step size needs and
    the suffix. An inactive converter writes and reads plain numbers. The unit letters that
    the modes read are case-sensitive.

    Its stored form is written and read by ConverterTextForm.

    @code
    auto c = ValueToTextConverter::createForMode ("Frequency");
    c (440.0);              // "440 Hz"
    c.textToValue ("1 kHz") // 1000.0
    @endcode
*/
struct ValueToTextConverter
{
    /** The functions of a mode are plain functions, so that the stored form can tell a mode
        by the function it holds.
    */
    using ValueToTextFunction = juce::String (*) (double);
    using TextToValueFunction = double (*) (const juce::String&);

    /** An object that converts both directions itself. The converter that holds it keeps it
        alive through a reference.
    */
    class CustomConverter : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<CustomConverter>;

        ~CustomConverter() override;

        virtual juce::String valueToText (double value) = 0;
        virtual double textToValue (const juce::String& text) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (CustomConverter)
    };

    /** The mode names, in their order. */
    static const juce::StringArray& getModeNames();

    /** A converter for a mode name; an inactive one for a name that is no mode. */
    static ValueToTextConverter createForMode (const juce::String& modeName);

    /** The converter of a compiled node parameter: its value names when it has any (the
        value shows the name at its rounded index), else the converter of its mode (1
        "Frequency" ... 6 "Decibel"), else an inactive one.
    */
    static ValueToTextConverter createForParameter (const juce::StringArray& valueNames, int textConverterMode);

    /** An active converter that hands both directions to the custom object (without one, it
        formats plain numbers with its step size and suffix).
    */
    static ValueToTextConverter createForCustomConverter (CustomConverter* c);

    /** The index of the tempo name whose length at the tempo lies nearest to the time (5,
        "1/4", when none is within 200 seconds). A tempo of 0 counts as 120 beats a minute.
        Allocates nothing (the delay effect asks on the audio thread).
    */
    static int getTempoIndexForTime (double bpm, float milliseconds);

    /** The text of a value: the custom object, the item (the empty text past the last one),
        the mode's function, or the plain number with the suffix (in that order).
    */
    juce::String operator() (double value) const;

    /** The value of a text: the custom object, the index in the item list (-1 for no item),
        the mode's function, or the number at the start of the text (in that order).
    */
    double textToValue (const juce::String& text) const;

    /** The same as textToValue(), so that the converter serves as a text-to-value function as
        it serves as a value-to-text one (a slider's valueFromTextFunction, for one).
    */
    double operator() (const juce::String& text) const      { return textToValue (text); }

    /** The text read as a plain decimal number (0 when it is none). */
    static double parseNumber (const juce::String& text);

    bool active = false;
    juce::String modeName;
    juce::String suffix;
    double stepSize = 0.01;
    juce::StringArray items;
    ValueToTextFunction valueToTextFunction = nullptr;
    TextToValueFunction textToValueFunction = nullptr;
    CustomConverter::Ptr customConverter;
};

//==============================================================================
/** The texts of the built-in converter modes, usable on their own. */
struct ValueToTextHelpers
{
    /** One decimal and " Hz" below 30, whole hertz and " Hz" below 1000, else kilohertz and
        " kHz".
    */
    static juce::String frequencyToText (double frequency);

    /** The leading number, times 1000 when the text holds a 'k' ("1.5 kHz", "1.5k"). */
    static double frequencyFromText (const juce::String& text);

    /** Whole milliseconds and "ms" up to 1000, else seconds with one decimal and "s". */
    static juce::String timeToText (double milliseconds);

    /** The leading number, times 1000 when the text holds an 's' and no 'm' ("2s"). */
    static double timeFromText (const juce::String& text);

    /** The tempo name of the rounded index, "Invalid" outside 0 ... 18. */
    static juce::String tempoSyncToText (double tempoIndex);

    /** The index of the tempo name that equals the text, 5 ("1/4") for any other text. */
    static double tempoSyncFromText (const juce::String& text);

    /** "C" for 0, else the rounded magnitude followed by "R" or "L" (no space). */
    static juce::String panToText (double pan);

    /** 0 for "C", else the leading number, negated when the text holds an 'L'. */
    static double panFromText (const juce::String& text);

    /** The value times 100, rounded, and "%". */
    static juce::String normalizedPercentageToText (double value);

    /** The leading number times 0.01. */
    static double normalizedPercentageFromText (const juce::String& text);

    /** "C" for 0, else the magnitude followed by " R" for a positive and " L" for a negative
        value (the balance attributes of effects; the converter's "Pan" mode writes no space).
    */
    static juce::String balanceToText (int value);

    /** The tempo names, one per tempo index: "1/1", "1/2D", "1/2", ... "1/64T". */
    static const juce::StringArray& getTempoNames();

    /** The length of each tempo index in quarter notes (4 for "1/1" ... 1/24 for "1/64T"). */
    static float getTempoLengthInQuarters (int tempoIndex);

    /** The decimals that a plain slider of the window shows for its range: as many as its step
        needs (a step of 0.1 one, of 1 none, at most 7), and for a continuous range (step 0) one
        when it spans more than 1.5, else three. The window's slider and the host's text of the
        same control read with these.
    */
    static int getSliderDecimalPlaces (double interval, double span);

    /** A plain slider's text as the window shows it: the value with that many decimals (a
        whole number for none), then the suffix ("-6.0" + " dB").
    */
    static juce::String getSliderText (double value, int decimalPlaces, const juce::String& suffix);
};

} // namespace kobu
