#pragma once

namespace kobu::MedianFilter
{

/** A running median over a float sequence: output k of a run is the median of the window of
    windowSize values centred on input k, the sequence taken as zero outside its ends.
*/
class Base
{
public:
    virtual ~Base() = default;

    /** Forgets the values of the last run. */
    virtual void reset() = 0;

    /** The number of input and output samples of a run. */
    virtual void setNumSamples (int numSamples) = 0;

    /** One run over numSamples inputs, writing as many medians. */
    virtual void process (const float* input, float* output) = 0;
};

} // namespace kobu::MedianFilter
