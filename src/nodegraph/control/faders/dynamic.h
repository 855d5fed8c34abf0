#pragma once

#include "nodegraph/NodeProperty.h"
#include "nodegraph/control/faders/FadeLaws.h"

namespace vantra::faders
{

/** The fade law of the run-time crossfader: the node's text property "Mode" chooses one of
    the laws of FadeLaws (exact, case-sensitive match; a text that is not listed silences
    every output), and "NumParameters" is the number of outputs the node asks for.

    Before initialise() the law is "Linear". Binding to a node without switch targets stores
    2 into "NumParameters", so a new crossfader starts with two outputs.

    The mode index is a plain integer written on the thread that changes "Mode" and read by
    the thread that sends.
*/
class dynamic
{
public:
    dynamic();
    ~dynamic();

    /** Binds "Mode" (applied at once) and "NumParameters" to the node. */
    void initialise (ObjectWithValueTree* node);

    /** The gain of output I of numOutputs for the input x under the current mode. */
    template <int I>
    double getGain (int numOutputs, double x) const noexcept
    {
        return getFadeValue<I> (modeIndex, numOutputs, x);
    }

    /** The gain of output I under the mode index (-1 and unknown indices give 0). */
    template <int I>
    static double getFadeValue (int mode, int numOutputs, double x) noexcept
    {
        return FadeLaws::getGain (mode, I, numOutputs, x);
    }

    int getModeIndex() const noexcept                   { return modeIndex; }

    /** Applies a mode text (what a change of "Mode" does). */
    void setMode (const juce::String& modeText) noexcept { modeIndex = FadeLaws::getModeNames().indexOf (modeText); }

    NodePropertyT<juce::String>& getModeProperty() noexcept { return mode; }

private:
    NodePropertyT<juce::String> mode { "Mode", "Linear" };
    NodePropertyT<int> numParameters { "NumParameters", 0 };
    int modeIndex = FadeLaws::Linear;

    JUCE_DECLARE_NON_COPYABLE (dynamic)
};

} // namespace vantra::faders
