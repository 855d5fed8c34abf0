#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/control/PendingValue.h"
#include "nodegraph/control/pimpl/templated_mode.h"
#include "nodegraph/core/PolyData.h"
#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace vantra::control
{

/** What a timer keeps per voice: whether it runs, its period and the samples left, both in
    samples, and the value waiting for the next poll.
*/
struct TimerState
{
    bool active = false;
    int32_t periodSamples = 22050;
    int32_t samplesToGo = 22050;
    PendingValue pending;
};

//==============================================================================
/** "control.timer": while "Active" is on, produces a new modulation value every "Interval"
    milliseconds; which value comes from the Logic (tickValue()). Turning "Active" on and a
    reset publish a value at once; processing counts the samples down and publishes at most
    one value per block or frame, carrying the overshoot into the next period.

    The countdown is a 32-bit count that, with an interval shorter than the block, falls
    further below zero on every block; it is kept from leaving the 32-bit range (it saturates
    at the lowest value), so the timer keeps ticking once per block however long it runs.

    Logic: prepare (specs), reset(), tickValue() -> double, optionally initialise (node). The
    value a reset produces is published, whichever the logic (the compiled toggle's 1 too).

    Parameters: "Active" (Off/On), "Interval" (ms). The interval is turned into samples when
    it is set, at the sample rate known then (44.1 kHz before the first prepare), and again when
    a prepare brings another rate: a network sets its stored parameters before it prepares its
    nodes, and an interval kept in samples of the old rate would run fast or slow (500 ms came
    every 459 ms at 48 kHz). A running countdown finishes as it is.
*/
template <int NV, typename Logic>
class timer : public mothernode,
              public polyphonic_base,
              public pimpl::templated_mode
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("timer");
        return id;
    }

    timer()
        : polyphonic_base (getStaticId()),
          templated_mode (getStaticId(), "timer_logic")
    {
        NodePropertyRegistry::addNodeWithProperty ("timer", "TemplateArgumentIsPolyphonic");
        NodePropertyRegistry::addNodeWithProperty ("timer", "IsOptionalBrelNode");
    }

    static constexpr bool isPolyphonic()            { return NV > 1; }
    static juce::String getDescription()            { return "Create a periodic modulation signal if active"; }

    //==============================================================================
    void prepare (PrepareSpecs specs)
    {
        const auto rateChanged = specs.sampleRate != sampleRate;
        sampleRate = specs.sampleRate;

        if (rateChanged && intervalMs.has_value())
            setInterval (*intervalMs);

        logic.prepare (specs);
        states.prepare (specs);
    }

    void initialise (void* node)
    {
        if constexpr (requires (Logic& l, void* n) { l.initialise (n); })
            logic.initialise (node);
    }

    void reset() noexcept
    {
        logic.reset();
        const double value = logic.tickValue();

        states.forEach ([value] (TimerState& s)
        {
            s.samplesToGo = s.periodSamples;
            s.pending.set (value);
        });
    }

    template <typename PD>
    void process (PD& d) noexcept                   { advance (d.numSamples); }

    template <typename FD>
    void processFrame (FD&) noexcept                { advance (1); }

    bool handleModulation (double& value) noexcept  { return states.get().pending.take (value); }

    //==============================================================================
    void setActive (double v) noexcept
    {
        const bool on = v > 0.5;
        const double value = logic.tickValue();

        states.forEach ([on, value] (TimerState& s)
        {
            if (s.active != on)
            {
                s.active = on;
                s.samplesToGo = s.periodSamples;
                s.pending.set (value);
            }
        });
    }

    void setInterval (double ms) noexcept
    {
        intervalMs = ms;
        const auto samples = toSamples (ms * 0.001 * sampleRate);
        states.forEach ([samples] (TimerState& s) { s.periodSamples = samples; });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setActive (v);
        else if constexpr (P == 1)
            setInterval (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list)
    {
        parameter::DefinitionBuilder<timer> b (*this, list);
        b.template addWithNames<0> ("Active", { "Off", "On" }, 1.0f);
        b.template add<1> ("Interval", 0.0f, 2000.0f, 0.1f, 1.0f, 500.0f, "Time");
    }

    //==============================================================================
    TimerState& getState (int voice) noexcept       { return states[voice]; }
    Logic& getLogic() noexcept                      { return logic; }
    double getSampleRate() const noexcept           { return sampleRate; }

private:
    /** Rounds to the nearest sample (halves to even); a negative, NaN or overlong interval is
        kept in 0 ... the largest count.
    */
    static int32_t toSamples (double s) noexcept
    {
        if (! (s > 0.0))
            return 0;

        return (int32_t) std::min (std::nearbyint (s), (double) std::numeric_limits<int32_t>::max());
    }

    void advance (int numSamples) noexcept
    {
        auto& s = states.get();

        if (! s.active)
            return;

        constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
        int64_t left = (int64_t) s.samplesToGo - (int64_t) numSamples;

        if (left <= 0)
        {
            s.pending.set (logic.tickValue());
            left += s.periodSamples;
        }

        s.samplesToGo = (int32_t) std::max (left, lowest);
    }

    Logic logic;
    double sampleRate = 44100.0;
    std::optional<double> intervalMs;
    PolyData<TimerState, NV> states;
};

} // namespace vantra::control
