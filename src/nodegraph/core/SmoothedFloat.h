#pragma once

namespace vantra
{

/** A value that moves to its target along a straight line of a set number of samples.

    A new target restarts the line from the current value with the full step count; with a step
    count of 0 the value jumps. The line is not snapped to its target at the end: the value is
    the start plus the added deltas (in single precision) and stays there until the next change.
*/
struct SmoothedFloat
{
    /** Sets the length of the next lines; a running line keeps its delta and its steps. */
    void setNumSteps (int numSteps) noexcept
    {
        steps = numSteps;
        stepDivider = numSteps >= 1 ? 1.0f / (float) numSteps : 0.0f;
    }

    /** Starts a line from the current value to the new target (or jumps when steps is 0). */
    void setTarget (float newTarget) noexcept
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
    void restart (float start, float newTarget) noexcept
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

    void jumpTo (float value) noexcept
    {
        current = target = value;
        delta = 0.0f;
        stepsToDo = 0;
    }

    /** The value for the next sample; moves the line on by one step. */
    float advance() noexcept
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

    float current = 0.0f;
    float target = 0.0f;
    float delta = 0.0f;
    float stepDivider = 0.0f;
    int steps = 0;
    int stepsToDo = 0;
};

} // namespace vantra
