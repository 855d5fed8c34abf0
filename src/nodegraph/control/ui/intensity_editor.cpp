/*
 * Turns the value and the intensity into two straight lines in unit coordinates, then stretches
 * them into the square that resized() sets. A resize therefore has to rebuild the paths too.
 */
#include "nodegraph/control/ui/intensity_editor.h"

#include "nodegraph/control/ui/NodeEditorPainter.h"

namespace vantra::control
{

intensity_editor::intensity_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : curve_editor (object, updater)
{
    const int watched[] = { 0, 1 };
    setWatchedParameters (watched, 2);
    setSize (256, 256);
}

intensity_editor::~intensity_editor() = default;

void intensity_editor::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Centred by half the difference: 300 x 200 puts the square at x = 50 before the inset.
    area = NodeEditorPainter::reduced ({ (w - h) * 0.5f, 0.0f, h, h }, 10.0f);
    rebuildPaths();
}

void intensity_editor::rebuildPaths()
{
    fullPath.clear();
    valuePath.clear();

    const auto v = (float) getWatchedValue (0);
    const auto i = (float) getWatchedValue (1);

    for (auto* p : { &fullPath, &valuePath })
    {
        // The two corners make each path's bounds the unit square.
        p->startNewSubPath (1.0f, 0.0f);
        p->startNewSubPath (0.0f, 1.0f);
        p->lineTo (0.0f, i);
    }

    fullPath.lineTo (1.0f, 0.0f);
    // y points down, so it holds 1 minus the output: value 0.5 and intensity 0.4 give y = 0.2, an
    // output of 0.8.
    valuePath.lineTo (v, (1.0f - v) * i);

    const auto target = NodeEditorPainter::reduced (area, 5.0f);
    NodeEditorPainter::stretchInto (fullPath, target);
    NodeEditorPainter::stretchInto (valuePath, target);
    curvesChanged();
}

} // namespace vantra::control
