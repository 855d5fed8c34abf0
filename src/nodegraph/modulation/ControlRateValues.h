#pragma once

namespace kobu
{

/** Expands control-rate values (one per 8 samples, packed at the front of the range) into a
    ramp per sample, in place, reading every value before a ramp overwrites it; false when the
    range is constant (see core/events/ControlRateExpansion.h, where it is defined; the node
    graph cannot include that folder, which includes it).
*/
bool expandControlRateValues (float* data, int startSample, int numSamples, float& lastValue) noexcept;

} // namespace kobu
