#pragma once

#include "nodegraph/mothernode.h"
#include "nodegraph/ui/ParameterWatcherBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

#include <array>

namespace vantra::control
{

/** The display of "control.logic_op": the two binary inputs ("Left", "Right", on above 0.5)
    in a dark box with the operator's name between them ("AND", "OR", "XOR"; "Operator"
    truncated and limited to 0 ... 2), and the result on the right, each a circle that is
    filled while on.

    256 x 60; the control family wraps it with the output's drag handle on top. Message thread
    only.
*/
class logic_op_editor : public VantraExtraComponent<mothernode>,
                        public ParameterWatcherBase
{
public:
    logic_op_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~logic_op_editor() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The operator's index for an "Operator" value: truncated toward zero, in 0 ... 2. */
    static int getOperator (double value) noexcept;

    static juce::String getOperatorName (int op);

    static bool getResult (int op, bool left, bool right) noexcept;

    /** Whether the inputs and the result are on, for the watched values. */
    std::array<bool, 3> getCurrentStates() const;

private:
    JUCE_DECLARE_NON_COPYABLE (logic_op_editor)
};

} // namespace vantra::control
