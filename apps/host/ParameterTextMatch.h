#pragma once

#include <juce_core/juce_core.h>

namespace quillmere::host
{

/** Whether a value typed for a parameter is the one that the plug-in's text of the value it set
    shows, within the range that the texts of the parameter's ends show: "--set Name=value"
    hands the plug-in the text, and accepts the value the plug-in reads from it only when its
    text reads back as the same value.

    Two texts name the same value when their numbers agree within the precision of the shown
    one (half a unit of its last digit) in the same unit, a thousandfold unit converted ("6.3
    kHz" and "6300 Hz", "1.5 s" and "1500 ms"); a typed number without a unit is in the base
    unit of the shown text ("6300" for "6.30 kHz", "50" for "50 %"). Texts without a number
    (a note value, "On") match whatever their case. So a number outside the parameter's range
    (which the plug-in limits), a unit the parameter has not, or a text that names no value
    (which leaves the value as it was) is refused. When the texts of both ends are numbers of
    one unit, a typed number must also lie between them (within their precision): a text of a
    value that the host shows with few digits ("1" for the end of a range) does not let a number
    beyond the end pass.
*/
struct ParameterTextMatch
{
    static bool accepts (const juce::String& typed, const juce::String& shown,
                         const juce::String& lowEnd, const juce::String& highEnd);
};

} // namespace quillmere::host
