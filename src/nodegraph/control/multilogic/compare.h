#pragma once

#include "nodegraph/control/multilogic/mode_index.h"

namespace vantra::control::multilogic
{

/** Compares "Left" with "Right" by "Comparator" and sends 1.0 when the comparison holds and
    0.0 when not, or for "MIN" and "MAX" the smaller or larger input (on a tie, and with a NaN,
    "Left"). Comparisons are those of doubles: a NaN fails all but "NEQ".

    An input sends when it changes (a NaN always counts as a change); "Comparator" sends on
    every call. The output is a normalised value.
*/
struct compare
{
    enum Comparator { EQ, NEQ, GT, LT, GTE, LTE, MIN, MAX, numComparators };

    static juce::String getStaticId()               { static const juce::String id ("compare"); return id; }
    static juce::String getDescription()            { return "compares the input signals and outputs either 1.0 or 0.0"; }

    static juce::StringArray getComparatorNames()   { return { "EQ", "NEQ", "GT", "LT", "GTE", "LTE", "MIN", "MAX" }; }

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Left", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Right", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template addWithNames<2> ("Comparator", getComparatorNames(), 0.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
        {
            pending = pending || v != left;
            left = v;
        }
        else if constexpr (P == 1)
        {
            pending = pending || v != right;
            right = v;
        }
        else if constexpr (P == 2)
        {
            comparator = toModeIndex (v, numComparators - 1);
            pending = true;
        }
    }

    double getValue() const noexcept
    {
        const auto l = left, r = right;

        switch (comparator)
        {
            case EQ:  return l == r ? 1.0 : 0.0;
            case NEQ: return l != r ? 1.0 : 0.0;
            case GT:  return l > r ? 1.0 : 0.0;
            case LT:  return l < r ? 1.0 : 0.0;
            case GTE: return l >= r ? 1.0 : 0.0;
            case LTE: return l <= r ? 1.0 : 0.0;
            case MIN: return r < l ? r : l;
            case MAX: return r > l ? r : l;
            default:  return 0.0;
        }
    }

    double left = 0.0;
    double right = 0.0;
    int comparator = EQ;
    bool pending = false;
};

} // namespace vantra::control::multilogic
