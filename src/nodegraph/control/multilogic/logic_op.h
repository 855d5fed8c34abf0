#pragma once

#include "nodegraph/control/multilogic/mode_index.h"

namespace vantra::control::multilogic
{

/** Combines two boolean inputs ("Left", "Right": true above 0.5) by "Operator" ("AND",
    "OR", "XOR") and sends 1.0 or 0.0. It stays silent until both inputs have been set; then
    it sends when an input's boolean state changes, and on every "Operator" call (while an
    input is unset it counts as false). A reset makes both inputs unset again.

    The output is a normalised value.
*/
struct logic_op
{
    enum Operator { AND, OR, XOR, numOperators };

    /** The state of one input. */
    enum State { Unset, False, True };

    static juce::String getStaticId()               { static const juce::String id ("logic_op"); return id; }
    static juce::String getDescription()            { return "Combines the (binary) input signals using a logic operator"; }

    static juce::StringArray getOperatorNames()     { return { "AND", "OR", "XOR" }; }

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Left", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Right", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template addWithNames<2> ("Operator", getOperatorNames(), 0.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
        {
            setInput (left, right, v);
        }
        else if constexpr (P == 1)
        {
            setInput (right, left, v);
        }
        else if constexpr (P == 2)
        {
            op = toModeIndex (v, numOperators - 1);
            pending = true;
        }
    }

    void reset() noexcept
    {
        left = Unset;
        right = Unset;
        pending = false;
    }

    double getValue() const noexcept
    {
        const bool l = left == True, r = right == True;

        switch (op)
        {
            case AND: return l && r ? 1.0 : 0.0;
            case OR:  return l || r ? 1.0 : 0.0;
            case XOR: return l != r ? 1.0 : 0.0;
            default:  return 0.0;
        }
    }

    int left = Unset;
    int right = Unset;
    int op = AND;
    bool pending = false;

private:
    void setInput (int& input, int other, double v) noexcept
    {
        const int state = v > 0.5 ? True : False;

        if (state != input && other != Unset)
            pending = true;

        input = state;
    }
};

} // namespace vantra::control::multilogic
