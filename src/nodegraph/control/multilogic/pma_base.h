#pragma once

#include <juce_core/juce_core.h>

namespace vantra::control::multilogic
{

/** The inputs of the multiply-add nodes ("Value", "Multiply", "Add"), stored as they come;
    every change sends value * multiply + add (limited or not by the node type).
*/
struct pma_base
{
    pma_base() = default;
    virtual ~pma_base() = default;

    pma_base (const pma_base&) = default;
    pma_base& operator= (const pma_base&) = default;

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Multiply", -1.0f, 1.0f, 0.0f, 1.0f, 1.0f);
        b.template add<2> ("Add", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            value = v;
        else if constexpr (P == 1)
            multiply = v;
        else if constexpr (P == 2)
            add = v;

        pending = true;
    }

    /** value * multiply + add, unlimited. */
    double getUnlimitedValue() const noexcept       { return value * multiply + add; }

    double value = 0.0;
    double multiply = 1.0;
    double add = 0.0;
    bool pending = false;
};

} // namespace vantra::control::multilogic
