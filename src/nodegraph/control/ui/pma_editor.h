#pragma once

#include "nodegraph/ParameterSourceObject.h"
#include "nodegraph/mothernode.h"
#include "nodegraph/ui/ParameterWatcherBase.h"
#include "nodegraph/ui/VantraExtraComponent.h"

namespace vantra::control
{

/** The display of "control.pma" and "control.pma_unscaled" (output = Value * Multiply + Add):
    a dial of three concentric arcs (inner: the normalised input and the input times the
    factor; middle: the result; outer: the offset between the two), two dots below it that
    light while the factor differs from 1 and the offset from 0, and the start, middle and end
    of the "Value" range as labels.

    The values and the range are read from the node at every paint (the watch list only says
    when to repaint); before initialise() the enclosing node component answers, and with
    neither the dial shows a 0 ... 1 range at rest. It brightens while the mouse is over it or
    pressed on it.

    120 x 120; the control family wraps it with the output's drag handle below. Message
    thread only.
*/
class pma_editor : public VantraExtraComponent<mothernode>,
                   public ParameterWatcherBase
{
public:
    pma_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~pma_editor() override;

    void initialise (ObjectWithValueTree* node) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** The values that the dial shows, as paint() computes them. */
    struct DialValues
    {
        float normalised = 0.0f;    // the input as a position in its range
        float product = 0.0f;       // normalised * Multiply
        float output = 0.0f;        // product + Add
        double multiply = 1.0, add = 0.0;
    };

    DialValues getDialValues() const;

    /** The start, middle and end labels of a range. */
    static juce::StringArray getRangeLabels (const ParameterRange& range);

    /** The angle of a position on the dial (-2.5 ... 2.5 radians from twelve o'clock). */
    static float getAngle (float x) noexcept;

private:
    const ParameterSourceObject* getSource() const;

    ParameterSourceObject* source = nullptr;

    JUCE_DECLARE_NON_COPYABLE (pma_editor)
};

} // namespace vantra::control
