#pragma once

#include "core/modulation/MatrixIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{
namespace MatrixIds
{
namespace Helpers
{

/** Tells every slider below the root that shows modulation of a modulation drag: for a
    description of "Type" "ModulationDrag" with a "SourceIndex" other than -1, each KoSlider
    with a module whose modulation updater has a query function (the root first, then its
    children depth first) gets the state as its "modulationDragState" property and repaints.
    Anything else changes nothing.
*/
void repaintMatrixSlidersOnDrag (juce::Component& root, const juce::var& dragDescription, DragTargetType state);

} // namespace Helpers
} // namespace MatrixIds
} // namespace kobu
