#pragma once

namespace kobu
{

/** Expands control-rate modulation values into one value per sample, in place.

    Modulators compute one value per 8 samples. For the range of numSamples samples starting at
    startSample, the control values lie packed in the same buffer from index startSample / 8
    on (numSamples / 8 of them). The function turns them into a ramp per sample, written from
    index startSample on: each group of 8 samples runs from the previous value towards the next
    control value and stops one step short of it; lastValue carries the value across calls and
    ends as the last control value.

    When the control values of the range lie within 0.001 of each other and lastValue lies
    between them, the range counts as constant: the buffer is left alone, lastValue becomes the
    first control value and the result is false, so the caller uses lastValue for the whole
    range. A range shorter than 8 samples has no control value of its own: it is constant too,
    lastValue keeps its value and nothing is read or written.

    Returns true when the buffer now holds per-sample values. Never allocates.
*/
bool expandControlRateValues (float* data, int startSample, int numSamples, float& lastValue) noexcept;

} // namespace kobu
