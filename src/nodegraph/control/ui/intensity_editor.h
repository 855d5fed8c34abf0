#pragma once

#include "nodegraph/control/ui/curve_editor.h"

namespace vantra::control
{

/** The display of "control.intensity": the node's transfer curve, output = (1 - Intensity) +
    Intensity * input, over a unit square, dashed, with the stretch up to the current "Value"
    solid.

    The square has the editor's height as its side, centred horizontally (it overhangs both
    sides of an editor narrower than high), less 10 on every side. The curve is built when a
    watched value changes (Value, Intensity) and on resize, never while painting.

    256 x 256; the control family wraps it with the output's drag handle below. Message
    thread only.
*/
class intensity_editor : public curve_editor
{
public:
    intensity_editor (mothernode* object, kobu::PooledUIUpdater* updater);
    ~intensity_editor() override;

    void resized() override;
    void rebuildPaths() override;

private:
    JUCE_DECLARE_NON_COPYABLE (intensity_editor)
};

} // namespace vantra::control
