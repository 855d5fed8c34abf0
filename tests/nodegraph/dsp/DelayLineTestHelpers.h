#pragma once

// The test signal of the delay line tests.

namespace delay_line_test
{

/** Input sample i of the test signals: a ramp that starts at 1, so that every output names the
    input it came from (exact in float up to 2^24).
*/
inline float rampAt (int index)
{
    return (float) (index + 1);
}

} // namespace delay_line_test
