#pragma once

namespace vantra::control
{

/** A value with a changed flag: a writer sets both, a reader takes the value only when the
    flag is set and clears it. Plain fields: writer and reader are the same thread.
*/
struct PendingValue
{
    /** Stores the value and marks it changed. */
    void set (double v) noexcept        { value = (float) v; changed = 1; }

    /** Stores the value without marking it: the next take() reports nothing. */
    void setSilently (double v) noexcept { value = (float) v; changed = 0; }

    /** The value (as a double) when it changed since the last take; the flag is cleared. */
    bool take (double& v) noexcept
    {
        if (changed == 0)
            return false;

        changed = 0;
        v = (double) value;
        return true;
    }

    int changed = 0;
    float value = 0.0f;
};

} // namespace vantra::control
