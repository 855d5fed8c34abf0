#pragma once

#include "nodegraph/ranges/ParameterRange.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

/** Reads and writes parameter ranges as properties of value trees and of JSON-like objects,
    and describes them in a short text.

    Owners of ranges name the properties differently; each naming scheme is an IdSet
    (start, end, interval, fourth property):

    | set                  | start       | end        | interval     | fourth                       |
    |----------------------|-------------|------------|--------------|------------------------------|
    | "vantra"             | "MinValue"  | "MaxValue" | "StepSize"   | "SkewFactor"                 |
    | "ScriptComponent"    | "min"       | "max"      | "stepSize"   | "middlePosition" (the value  |
    |                      |             |            |              | shown at the centre)         |
    | "MidiAutomation"     | "Start"     | "End"      | "Interval"   | "Skew"                       |
    | "MidiAutomationFull" | "FullStart" | "FullEnd"  | "Interval"   | "Skew"                       |

    Set "vantra" (node parameters) stores an inverted range with its ends swapped, so that its
    "MinValue" is greater than its "MaxValue"; the other sets keep the ends in order and write
    "Inverted".

    @code
    ParameterRange r ({ 20.0, 20000.0, 0.0, 0.2299045584686383 });
    RangeHelpers::storeDoubleRange (tree, r, &undoManager, RangeHelpers::IdSet::ScriptComponent);
    // tree["middlePosition"] is 1000 (up to rounding)
    @endcode

    Stateless; called on the thread that edits the tree (the message thread in practice).
*/
struct RangeHelpers
{
    enum class IdSet
    {
        vantra = 0,
        ScriptComponent,
        MidiAutomation,
        MidiAutomationFull,
        numIdSets,

        // The names that earlier code of the framework uses for the same sets.
        KobuNode = vantra,
        ScriptComponents = ScriptComponent,
        Envelope = MidiAutomation,
        FullRange = MidiAutomationFull
    };

    /** The ids of a set in the order start, end, interval, fourth, followed by "Value" when
        asked. A value that names no set gives no ids (just "Value" when asked).
    */
    static juce::Array<juce::Identifier> getRangeIds (bool includeValue, IdSet set);

    /** getRangeIds() with the set first. */
    static juce::Array<juce::Identifier> getRangeIds (IdSet set, bool includeValue = false)
    {
        return getRangeIds (includeValue, set);
    }

    /** The set a script names ("vantra", "ScriptComponent", "MidiAutomation",
        "MidiAutomationFull"); "vantra" for any other text.
    */
    static IdSet getIdSetForName (const juce::String& name);

    static ParameterRange getDoubleRange (const juce::ValueTree& tree, IdSet set = IdSet::vantra);
    static ParameterRange getDoubleRangeFromObject (const juce::var& object, IdSet set = IdSet::vantra);

    /** Writes the range into the tree under the set's ids, in the order start, end,
        ("Inverted",) interval, fourth; each property through the tree's own setter with the
        undo manager (may be null), numbers as doubles. Under "ScriptComponent" a linear range
        (skew exactly 1) writes no "middlePosition". An invalid tree is left alone.
    */
    static void storeDoubleRange (juce::ValueTree& tree, const ParameterRange& range,
                                  juce::UndoManager* undoManager, IdSet set = IdSet::vantra);
    static void storeDoubleRangeToObject (juce::var& object, const ParameterRange& range, IdSet set = IdSet::vantra);

    /** True when the tree's "MaxValue" lies below its "MinValue". */
    static bool isInverted (const juce::ValueTree& tree);

    /** The first set that names one of the object's properties ("vantra" when none does). */
    static IdSet getIdSetOf (const juce::var& object);

    /** "[start - middle - end]", with as many decimals as the interval or the span needs; an
        inverted range shows its end first.
    */
    static juce::String toRangeText (const ParameterRange& range);

    /** The skew that shows the middle value at the centre of start ... end. */
    static double skewForMiddle (double start, double end, double middle);

    /** The value at the centre of a skewed range: 0.5 for the unit range, else
        start + (end - start) * 2^(-1 / skew).
    */
    static double getMiddlePosition (const ParameterRange& range);
};

} // namespace vantra
