/*
 * Keeps one reference-counted sine table for the process. A spin lock guards the count and the
 * pointer, and it is held during the build, so a second user cannot receive a half-filled table.
 */
#include "nodegraph/dsp/SharedSineTable.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace kobu
{

namespace sharedSineTableState
{
    juce::SpinLock lock;
    int numUsers = 0;
    float* table = nullptr;
}

const float* SharedSineTable::acquire()
{
    using namespace sharedSineTableState;
    const juce::SpinLock::ScopedLockType sl (lock);

    if (numUsers++ == 0)
    {
        table = new float[(size_t) size];

        // i, pi and 1/1024 as floats, multiplied in that order.
        const auto step = juce::MathConstants<float>::pi;
        const auto scale = 1.0f / 1024.0f;

        // The 2048 entries span one cycle; entry 512 is sin (pi / 2), the peak.
        for (int i = 0; i < size; ++i)
            table[i] = std::sin ((float) i * step * scale);
    }

    return table;
}

void SharedSineTable::release()
{
    using namespace sharedSineTableState;
    const juce::SpinLock::ScopedLockType sl (lock);

    jassert (numUsers > 0);

    // The count stays at zero or above even where jassert is compiled out.
    if (numUsers > 0 && --numUsers == 0)
    {
        delete[] table;
        table = nullptr;
    }
}

int SharedSineTable::getNumUsers()
{
    using namespace sharedSineTableState;
    const juce::SpinLock::ScopedLockType sl (lock);
    return numUsers;
}

} // namespace kobu
