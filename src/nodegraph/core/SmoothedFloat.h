#pragma once

namespace vantra
{

/** A value that moves to its target along a straight line of a set number of samples.

    A new target restarts the line from the current value with the full step count; with a step
    count of 0 the value jumps. The line is not snapped to its target at the end: the value is
    the start plus the added deltas (in the precision of FloatType) and stays there until the
    next change. The gains ramp in single precision (SmoothedFloat); the linear smoother in
    double (SmoothedDouble), whose steps may be far smaller than its value.
*/
template <typename FloatType>
struct SmoothedValue
{
    /** Sets the length of the next lines; a running line keeps its delta and its steps. */
    void setNumSteps (int numSteps) noexcept
    {
        steps = numSteps;
        stepDivider = numSteps >= 1 ? (FloatType) 1 / (FloatType) numSteps : (FloatType) 0;
    }

    /** Starts a line from the current value to the new target (or jumps when steps is 0). */
    void setTarget (FloatType newTarget) noexcept
    {
        target = newTarget;

        if (steps != 0)
        {
            delta = (target - current) * stepDivider;
            stepsToDo = steps;
        }
        else
        {
            jumpTo (target);
        }
    }

    /** Starts a line from the start value to the target (or jumps to the target when steps is
        0).
    */
    void restart (FloatType start, FloatType newTarget) noexcept
    {
        if (steps != 0)
        {
            current = start;
            target = newTarget;
            delta = (newTarget - start) * stepDivider;
            stepsToDo = steps;
        }
        else
        {
            jumpTo (newTarget);
        }
    }

    void jumpTo (FloatType value) noexcept
    {
        current = target = value;
        delta = (FloatType) 0;
        stepsToDo = 0;
    }

    /** The value for the next sample; moves the line on by one step. */
    FloatType advance() noexcept
    {
        const auto v = current;

        if (stepsToDo > 0)
        {
            current += delta;
            --stepsToDo;
        }

        return v;
    }

    bool isSmoothing() const noexcept       { return stepsToDo > 0; }

    FloatType current = 0;
    FloatType target = 0;
    FloatType delta = 0;
    FloatType stepDivider = 0;
    int steps = 0;
    int stepsToDo = 0;
};

using SmoothedFloat = SmoothedValue<float>;
using SmoothedDouble = SmoothedValue<double>;

} // namespace vantra
