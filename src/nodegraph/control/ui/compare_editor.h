#pragma once

#include "nodegraph/mothernode.h"
#include "nodegraph/ui/ParameterWatcherBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::control
{

/** The display of "control.compare": the two inputs ("Left", "Right") side by side in a dark
    box with the comparator's symbol between them ("==", "!=", ">", "<", ">=", "<=", "min",
    "max"), and the result on the right, each a circle whose dot grows with its value.

    The result is computed here from the watched values (the comparator truncated and limited
    to 0 ... 7), not read from the node's output. 256 x 60; the control family wraps it with
    the output's drag handle on top. Message thread only.
*/
class compare_editor : public VantraExtraComponent<mothernode>,
                       public ParameterWatcherBase
{
public:
    compare_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~compare_editor() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The comparator's index for a "Comparator" value: truncated toward zero, in 0 ... 7. */
    static int getComparator (double value) noexcept;

    static juce::String getSymbol (int comparator);

    /** 1 or 0 for the comparisons, the smaller or larger input for "min" and "max". */
    static double getResult (int comparator, double left, double right) noexcept;

    /** The inset of a value's dot in its 16 x 16 circle: 3 at 1 and above, 8 at 0 and below. */
    static float getDotInset (double value) noexcept;

    /** The symbol and the result for the watched values. */
    juce::String getCurrentSymbol() const;
    double getCurrentResult() const;

private:
    JUCE_DECLARE_NON_COPYABLE (compare_editor)
};

} // namespace vantra::control
