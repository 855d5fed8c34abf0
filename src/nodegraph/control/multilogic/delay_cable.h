#pragma once

#include "nodegraph/control/pimpl/no_mod_normalisation.h"

namespace vantra::control::multilogic
{

/** Sends the value received on "Value" on after "DelayTimeSamples" samples, counted by the
    node's own processing: a block advances the countdown by its length, a frame by one sample,
    so the value goes out at the end of the first processing call after which the counted
    samples reach the delay (a delay of 0 waits for one call). A value that arrives while
    another waits replaces it and restarts the countdown. A change of the delay is compared
    with the samples already counted at the next processing call.

    "Value" is an unscaled parameter and the output is raw: the node passes any number through.
*/
struct delay_cable : public pimpl::no_mod_normalisation
{
    delay_cable() : no_mod_normalisation (getStaticId(), { "Value" }) {}

    delay_cable (const delay_cable&) = default;
    delay_cable& operator= (const delay_cable&) = default;

    static juce::String getStaticId()               { static const juce::String id ("delay_cable"); return id; }
    static juce::String getDescription()            { return "Delays the message by a given amount"; }

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("DelayTimeSamples", 0.0f, 44100.0f, 0.0f, 1.0f, 0.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
        {
            value = v;
            counter = 0.0;
            active = true;
            pending = false;
        }
        else if constexpr (P == 1)
        {
            delay = v;
        }
    }

    /** Advances the countdown by the samples of one processing call. */
    void processHook (int numSamples) noexcept
    {
        if (! active)
            return;

        counter += (double) numSamples;

        // Written as "not below" so that a delay that is no number ends at the first call
        // instead of never.
        if (! (counter < delay))
        {
            active = false;
            pending = true;
            counter = 0.0;
        }
    }

    double getValue() const noexcept                { return value; }

    double value = 0.0;
    double delay = 0.0;
    double counter = 0.0;
    bool active = false;
    bool pending = false;
};

} // namespace vantra::control::multilogic
