#pragma once

#include "nodegraph/ranges/ParameterRange.h"

#include <juce_data_structures/juce_data_structures.h>

namespace vantra
{

/** Reads and writes parameter ranges as properties of value trees and of JSON-like objects,
    and describes them in a short text.

    A range is stored under one of four sets of property names (start, end, step, skew):

    - 0: "MinValue", "MaxValue", "StepSize", "SkewFactor" (node parameters). An inverted range
      is stored with its ends swapped.
    - 1: "min", "max", "stepSize", "middlePosition" (the skew as the value at the centre).
    - 2: "Start", "End", "Interval", "Skew".
    - 3: "FullStart", "FullEnd", "Interval", "Skew".

    Sets 1 to 3 keep the inversion in "Inverted".
*/
struct RangeHelpers
{
    enum class IdSet { KobuNode = 0, ScriptComponents, Envelope, FullRange, numIdSets };

    /** The four property names of a set, optionally followed by "Value". */
    static juce::Array<juce::Identifier> getRangeIds (IdSet set, bool includeValue = false);

    static ParameterRange getDoubleRange (const juce::ValueTree& tree, IdSet set = IdSet::KobuNode);
    static ParameterRange getDoubleRangeFromObject (const juce::var& object, IdSet set = IdSet::KobuNode);

    static void storeDoubleRange (juce::ValueTree& tree, const ParameterRange& range,
                                  juce::UndoManager* undoManager, IdSet set = IdSet::KobuNode);
    static void storeDoubleRangeToObject (juce::var& object, const ParameterRange& range, IdSet set = IdSet::KobuNode);

    /** True when the tree's "MaxValue" lies below its "MinValue". */
    static bool isInverted (const juce::ValueTree& tree);

    /** The first set that names one of the object's properties (0 when none does). */
    static IdSet getIdSetOf (const juce::var& object);

    /** "[start - middle - end]", with as many decimals as the interval or the span needs; an
        inverted range shows its end first.
    */
    static juce::String toRangeText (const ParameterRange& range);

    /** The skew that shows the middle value at the centre of start ... end. */
    static double skewForMiddle (double start, double end, double middle);
};

} // namespace vantra
