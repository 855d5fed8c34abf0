#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace project
{

/** How a musician reads one parameter of the product's networks, in the window and in the
    host: the word on its knob, whether it has a knob at all, and its value in words and units.

    The unit is that of what the network does with the value: a proportion that the network
    maps onto a time or a frequency reads as that time or frequency (the Gate's "Rel2", 0 ... 1,
    as its release, 0.01 ... 250 ms; the Filter's "HPFreq" as its high-pass cutoff, 20 Hz ...
    20 kHz), any other proportion as a percentage, a note value by its name, a switch as "Off"
    or "On". A parameter that its network does not use has no knob.

    | network    | parameter   | label    | text                                    |
    |------------|-------------|----------|-----------------------------------------|
    | Wobble     | ShiftAmount | Depth    | -100 ... 100 % (0 %: no pitch swing)    |
    | Wobble     | FadeTime    | Fade     | 0 ms ... 1.00 s                         |
    | Wobble     | Wobble      | Rate     | 0 ... 20.0 Hz                           |
    | Width      | Width       | Width    | 0 ... 100 % (0 %: mono, 71 %: as it is) |
    | Tone       | Mix         | Warmth   | 0 % (bright band) ... 100 % (warm band) |
    | Tone       | Freq        | (none)   |                                         |
    | Saturation | Saturation  | Drive    | 0 ... 100 %                             |
    | Reverb     | Mix         | Mix      | 0 ... 100 %                             |
    | Reverb     | Damping     | Damping  | 0 ... 100 %                             |
    | Reverb     | Width       | Width    | 0 ... 100 %                             |
    | Reverb     | Size        | Size     | 0 ... 100 %                             |
    | Gate       | Tempo       | Rate     | 1/1 ... 1/64T                           |
    | Gate       | Release     | (none)   |                                         |
    | Gate       | Parameter   | (none)   |                                         |
    | Gate       | Rel2        | Release  | 0.01 ... 250 ms                         |
    | Gate       | Active      | Rhythm   | Off, On                                 |
    | Filter     | HPFreq      | Low cut  | 20.0 Hz ... 20.0 kHz                    |
    | Filter     | LPFreq      | High cut | 20.0 Hz ... 20.0 kHz                    |
    | Delay      | Tempo       | Time     | 1/1 ... 1/64T                           |
    | Delay      | Amount      | Mix      | 0 % (dry) ... 100 % (wet)               |
    | Delay      | FB          | Feedback | 0 ... 100 %                             |
    | Chorus     | Mix         | Mix      | 0 ... 100 %                             |
    | Chorus     | Rate        | (none)   |                                         |
    | Chorus     | Depth       | Depth    | 0 ... 100 %                             |
    | Chorus     | Feedback    | Feedback | -100 ... 100 %                          |
    | Chorus     | RateTrue    | Rate     | 0 ... 100 Hz                            |

    Numbers show three significant digits and at most two decimals ("2.27 ms", "36.6 ms",
    "250 ms", "0.45 Hz", "6.32 kHz"); percentages are whole.

    The table is constant: its entries live as long as the process, and every call may run on
    any thread (it allocates only the texts it returns).
*/
struct ParameterDisplay
{
    /** How a value reads. */
    enum class Unit
    {
        Percent,        // "52 %"
        Hertz,          // "440 Hz", "6.32 kHz"
        Milliseconds,   // "36.6 ms", "1.00 s"
        NoteValue,      // a name of the tempo table, "1/1" ... "1/64T"
        Switch,         // "Off" up to 0.5, "On" above
        NotUsed         // the network ignores the value: no knob and no text
    };

    /** The entry of a parameter of one of the product's networks, or null for any other. */
    static const ParameterDisplay* find (const juce::String& networkId, const juce::String& parameterId);

    /** Whether the parameter has a knob (its network uses it). */
    bool hasKnob() const noexcept                   { return unit != Unit::NotUsed; }

    juce::String getLabel() const                   { return juce::String (label); }

    /** The text of a parameter value with its unit (empty for an unused parameter). */
    juce::String getText (double parameterValue) const;

    /** The parameter value that a text names, or nothing for a text that names none (and for
        an unused parameter). A number may come with its unit or a multiple of it ("6.3 kHz",
        "1.5 s"), or without one, in the unit the texts show ("250" for a release is 250 ms,
        "6300" for a cutoff 6300 Hz, "50" for a percentage 50 %); a note value and a switch are
        read by their names, whatever their case. The value is not limited to the parameter's
        range.
    */
    std::optional<double> getValue (const juce::String& text) const;

    const char* network;
    const char* parameter;
    const char* label;
    Unit unit;

    /** The number that the text shows for a parameter value (in %, Hz or ms), and back; null
        for the identity (and for note values and switches).
    */
    double (*toShown) (double);
    double (*fromShown) (double);
};

} // namespace project
