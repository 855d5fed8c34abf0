#pragma once

#include "nodegraph/control/pimpl/lookup_cable.h"

namespace vantra::control
{

/** "control.cable_pack": maps a control value onto a step function drawn as a slider pack.
    The input range 0 ... 1 is divided into as many equal steps as the pack has sliders:
    slider i covers the inputs from i / n up to (not including) (i + 1) / n, the input 1 and
    everything above it selects the last slider, negative inputs the first. The selected
    slider's value goes out unchanged, and the pack is told the slider index as its display
    position.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network. The node sits in
    wrap::data<cable_pack, data::dynamic::sliderpack>, whose holder hands it the pack in use;
    every new pack, resize and slider edit sends the lookup of the last input again. The input
    is always remembered; without sliders nothing is sent. See pimpl::lookup_cable for the
    threads.
*/
template <typename P>
class cable_pack : public pimpl::lookup_cable<P, cable_pack<P>>
{
public:
    static constexpr bool remembersInputWithoutValues = true;

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("cable_pack");
        return id;
    }

    cable_pack() : pimpl::lookup_cable<P, cable_pack<P>> (getStaticId()) {}

    static juce::String getDescription()            { return "Uses a slider pack to modify a modulation signal"; }

    /** The slider that the input x selects among n (> 0) sliders. */
    static int getSliderIndex (double x, int n) noexcept
    {
        const double t = juce::jlimit (-1.0, (double) n + 1.0, (double) n * x);
        return juce::jlimit (0, n - 1, (int) t);
    }

    void send (double x, const data::LookupView& values, kobu::ComplexDataUIBase* obj) noexcept
    {
        const int i = getSliderIndex (x, values.size());
        this->p.call ((double) values.get (i));

        if (obj != nullptr)
            obj->setDisplayIndex ((double) i);
    }
};

} // namespace vantra::control
