#pragma once

#include "nodegraph/parameter/dynamic_base.h"

#include <array>
#include <cmath>

namespace vantra::parameter
{

/** The target of an output connected to several parameters (or to one whose range differs
    from the output's): passes every value on to each target in order.

    Scaled true: the value is taken as a position in 0 ... 1 of the chain's own range and sent
    to each target scaled into that target's range, except to targets marked unscaled, which
    get it unchanged. Scaled false: every target gets the value unchanged.

    The value's position p comes from the chain's own range (ScalingRange::normalise()): a
    range of 0 ... 1 without a step passes the value on as it is, any other snaps it to the
    step and skews it first.

    Scaling into a target's range: inverted ranges take 1 - p; a skew other than 1 gives
    start + (end - start) exp (ln (p) / skew); skew 1 gives start + p (end - start), less its
    remainder by the interval when there is one.

    Each target's range is read when the value is sent (dynamic_base::getScalingRange()), so
    a range edited after the chain was built counts from the next value on. A chain holds at
    most maxTargets targets; call() neither allocates nor locks.
*/
template <bool Scaled>
class dynamic_chain : public dynamic_base
{
public:
    static constexpr int maxTargets = 32;

    dynamic_chain() = default;

    /** Appends a target; false (and nothing added) once the chain is full. */
    bool addTarget (dynamic_base::Ptr target, bool unscaled)
    {
        if (numTargets >= maxTargets || target == nullptr)
            return false;

        targets[(size_t) numTargets] = std::move (target);
        unscaledFlags[(size_t) numTargets] = unscaled;
        ++numTargets;
        return true;
    }

    int getNumTargets() const noexcept                      { return numTargets; }

    /** Target i (null outside the chain). */
    dynamic_base* getTarget (int i) const noexcept
    {
        return juce::isPositiveAndBelow (i, numTargets) ? targets[(size_t) i].get() : nullptr;
    }

    void call (double v) noexcept override
    {
        lastValue.store (v, std::memory_order_relaxed);

        if constexpr (Scaled)
        {
            // The chain's own range as it is now (the source's range; only 0 ... 1 without a
            // step passes the value unchanged).
            const auto p = getScalingRange().normalise (v);

            for (int i = 0; i < numTargets; ++i)
            {
                const auto index = (size_t) i;
                auto* target = targets[index].get();
                target->call (unscaledFlags[index] ? v : target->getScalingRange().scale (p));
            }
        }
        else
        {
            for (int i = 0; i < numTargets; ++i)
                targets[(size_t) i]->call (v);
        }
    }

    /** The position p (0 ... 1) scaled into the range. */
    static double scaleInto (const ParameterRange& r, double p) noexcept
    {
        return ScalingRange (r).scale (p);
    }

private:
    std::array<dynamic_base::Ptr, maxTargets> targets;
    std::array<bool, maxTargets> unscaledFlags {};
    int numTargets = 0;
};

} // namespace vantra::parameter
