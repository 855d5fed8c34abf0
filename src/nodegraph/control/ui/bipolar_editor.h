#pragma once

#include "nodegraph/control/ui/curve_editor.h"

namespace vantra::control
{

/** The display of "control.bipolar": the node's curve, output = 0.5 + Scale * shape(input -
    0.5) with the shape bent by Gamma, over a unit square, dashed, with the stretch from the
    centre towards the current "Value" solid.

    The square is the largest one centred in the editor. The curve (one point per unit of the
    square's width) is built only when a watched value (Value, Scale, Gamma) changes, so a
    resize moves the square at once and the curve at the next change.

    256 x 256; the control family wraps it with the output's drag handle below. Message
    thread only.
*/
class bipolar_editor : public curve_editor
{
public:
    bipolar_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~bipolar_editor() override;

    void resized() override;
    void rebuildPaths() override;

private:
    JUCE_DECLARE_NON_COPYABLE (bipolar_editor)
};

} // namespace vantra::control
