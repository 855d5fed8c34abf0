#pragma once

#include <juce_core/juce_core.h>

#include "complexdata/SharedSampleBlock.h"

namespace kobu
{

/** The script's buffer values (one channel of samples in a juce::var), as data code below the
    scripting folder makes and reads them.

    The scripting side installs the function that makes a new buffer value; until then make()
    answers a void value. samplesOf() reads any value whose object shares its samples.
*/
class SampleBufferValue
{
public:
    using Maker = juce::var (*) (int numSamples);

    /** Installed once by the buffer class itself. */
    static void setMaker (Maker newMaker) noexcept;

    /** A new buffer value of the size, cleared; void when none can be made. */
    static juce::var make (int numSamples);

    /** A buffer value that shows the samples, not copied, and keeps their counted owner alive
        as long as it shows them; void when none can be made or there are no samples.
    */
    static juce::var referTo (float* samples, int numSamples, juce::ReferenceCountedObject* owner);

    /** The samples of a buffer value (null, with numSamples 0, for any other value). */
    static float* samplesOf (const juce::var& value, int& numSamples) noexcept;
};

} // namespace kobu
