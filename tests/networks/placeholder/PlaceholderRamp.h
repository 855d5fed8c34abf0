#pragma once

#include "nodegraph/core/PrepareSpecs.h"

namespace project::placeholder
{

/** A modulation source of the small test networks: a value that rises by parameter 0 on
    every frame it runs and wraps from 1 back into 0 ... 1. Each step is a new modulation value.
*/
struct PlaceholderRamp
{
    void prepare (vantra::PrepareSpecs) noexcept {}
    void reset() noexcept                       { value = 0.0; changed = true; }

    template <typename PD>
    void process (PD&) noexcept                 { step(); }

    template <typename FD>
    void processFrame (FD&) noexcept            { step(); }

    bool handleModulation (double& v) noexcept
    {
        if (! changed)
            return false;

        changed = false;
        v = value;
        return true;
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P == 0, "the ramp has one parameter");
        increment = v;
    }

    double value = 0.0;
    double increment = 0.01;
    bool changed = false;

private:
    void step() noexcept
    {
        value += increment;

        if (value > 1.0)
            value -= 1.0;

        changed = true;
    }
};

} // namespace project::placeholder
