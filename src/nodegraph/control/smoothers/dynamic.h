#pragma once

#include "nodegraph/control/smoothers/dynamic_base.h"
#include "nodegraph/control/smoothers/linear_ramp.h"
#include "nodegraph/control/smoothers/low_pass.h"
#include "nodegraph/control/smoothers/no.h"

namespace vantra::smoothers
{

/** A smoother whose kind follows the node's "Mode" property at run time: it holds one of each
    kind and forwards to the chosen one. A new kind starts at the last target, without a ramp.

    The last target, the last value and the change flag are shared by all voices; the ramp and
    filter states inside are per voice.
*/
template <int NV>
class dynamic : public dynamic_base
{
public:
    static constexpr int NumVoices = NV;

    dynamic()
    {
        current.store (&linearRamp, std::memory_order_relaxed);
    }

    ~dynamic() override
    {
        // The callback refers to this object; the property may outlive the derived part.
        mode.setCallback ({}, false);
    }

    float get() const noexcept override             { return lastValue; }

    void reset() noexcept override                  { getCurrent().reset(); }

    void set (double v) noexcept override
    {
        lastTarget = v;
        getCurrent().set (v);
    }

    float advance() noexcept override
    {
        if (! enabled)
            return lastValue;

        const auto v = getCurrent().advance();

        if (v != lastValue)     // also when either is not a number
        {
            lastValue = v;
            valueChanged.store (1, std::memory_order_relaxed);
        }

        return lastValue;
    }

    void prepare (PrepareSpecs specs) noexcept override
    {
        lowPass.prepare (specs);
        linearRamp.prepare (specs);
        noSmoothing.prepare (specs);
    }

    void refreshSmoothingTime() noexcept override
    {
        auto& c = getCurrent();

        if (c.smoothingTimeMs != smoothingTimeMs)
        {
            c.smoothingTimeMs = smoothingTimeMs;
            c.refreshSmoothingTime();
        }
    }

    void initialise (ObjectWithValueTree* node) override
    {
        mode.initialise (node);
        mode.setCallback ([this] (const juce::Identifier& id, const juce::var& v) { setMode (id, v); }, true);
    }

    void setMode (const juce::Identifier&, const juce::var& value) override
    {
        const auto index = getModeIndex (value.toString());
        base* next = index == 0 ? static_cast<base*> (&noSmoothing)
                   : index == 2 ? static_cast<base*> (&lowPass)
                                : static_cast<base*> (&linearRamp);

        // The new smoother is made ready before it takes over, so that processing never
        // steps it with an old time or target.
        if (next->smoothingTimeMs != smoothingTimeMs)
        {
            next->smoothingTimeMs = smoothingTimeMs;
            next->refreshSmoothingTime();
        }

        next->set (lastTarget);
        next->reset();
        current.store (next, std::memory_order_release);
    }

    base* getCurrentSmoother() noexcept             { return &getCurrent(); }

    no<NV> noSmoothing;
    linear_ramp<NV> linearRamp;
    low_pass<NV> lowPass;

private:
    base& getCurrent() const noexcept               { return *current.load (std::memory_order_acquire); }
};

} // namespace vantra::smoothers
