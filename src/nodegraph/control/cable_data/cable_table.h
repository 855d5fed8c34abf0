#pragma once

#include "nodegraph/control/pimpl/lookup_cable.h"

namespace vantra::control
{

/** "control.cable_table": reshapes a control value through the curve of a lookup table. The
    input ("Value") is a position on the table's 512 values (0 the first, 1 the last); the
    curve's value there, interpolated between the two neighbours, goes out through the output,
    and the table is told the input itself as its display position.

    P is the output: a parameter::dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled network. The node sits in
    wrap::data<cable_table, data::pimpl::dynamicT<kobu::SampleLookupTable>>, whose holder hands
    it the table in use; every new table, and every edit of the curve, sends the lookup of the
    last input again. Without a table (or with one without values) a change of "Value" does
    nothing at all, not even remember the input. See pimpl::lookup_cable for the threads.
*/
template <typename P>
class cable_table : public pimpl::lookup_cable<P, cable_table<P>>
{
public:
    static constexpr int tableSize = 512;
    static constexpr bool remembersInputWithoutValues = false;

    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("cable_table");
        return id;
    }

    cable_table() : pimpl::lookup_cable<P, cable_table<P>> (getStaticId()) {}

    static juce::String getDescription()            { return "Modify a modulation signal using a lookup table"; }

    /** The lookup at x: t = 512 x, the values at t's integer part and the one after it
        (both clamped to the table), mixed by t's fraction in single precision.
    */
    void send (double x, const data::LookupView& values, kobu::ComplexDataUIBase* obj) noexcept
    {
        // A block with fewer values than the curve's 512 (a short external block) is read up
        // to its last value rather than past it; far-away inputs are clamped before the
        // conversion to an integer (which changes none of their lookups).
        const int last = juce::jmin (tableSize, values.size()) - 1;
        const double t = juce::jlimit (-2.0, (double) tableSize + 2.0, (double) tableSize * x);
        const int i = (int) t;
        const int i0 = juce::jlimit (0, last, i);
        const int i1 = juce::jlimit (0, last, i + 1);
        const auto fraction = (double) (float) (t - (double) i);

        const auto low = (double) values.get (i0);
        const auto high = (double) values.get (i1);
        const auto y = (float) (low + (high - low) * fraction);

        this->p.call ((double) y);

        if (obj != nullptr)
            obj->setDisplayIndex (x);
    }
};

} // namespace vantra::control
