#pragma once

#include "complexdata/Table.h"

#include <functional>

namespace kobu
{

/** One post-processing step of resynthesised cycles: a function that changes one channel of
    one cycle in place, given a value that follows the cycle's position in the set (0 for the
    first cycle, 1 for the last), shaped by an optional table and mapped onto a range.
*/
struct WavetablePostFXProcessor
{
    using Function = std::function<void (float* data, int numSamples, double value)>;

    /** The value for a position (0 ... 1) of the set. */
    double getValue (double position) const;

    Function function;
    juce::ReferenceCountedObjectPtr<SampleLookupTable> table;
    double minimum = 0.0, maximum = 1.0, step = 0.0, skew = 1.0;
    bool inverted = false;
    bool raw = false;
};

} // namespace kobu
