/*
 * Polls the watched values on a timer and rebuilds the paths on a change; a rebuild ends in
 * curvesChanged(), which marks the dashes as stale, and the next paint makes them again before it
 * draws.
 */
#include "nodegraph/control/ui/curve_editor.h"

#include "nodegraph/control/ui/NodeEditorPainter.h"
#include "nodegraph/ui/PixelSnapPainter.h"

namespace vantra::control
{

curve_editor::curve_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater)
{
}

curve_editor::~curve_editor() = default;

void curve_editor::timerCallback()
{
    if (checkWatchedParameters())
        rebuildPaths();
}

void curve_editor::paint (juce::Graphics& g)
{
    NodeEditorPainter::fillPanel (g, area);
    NodeEditorPainter::paintGrid (g, *this, area);
    paintCurves (g);
}

void curve_editor::curvesChanged()
{
    dashedPixelSize = 0.0f;
    repaint();
}

void curve_editor::paintCurves (juce::Graphics& g)
{
    const auto p = PixelSnapPainter::getPhysicalPixelSize (g);

    // Dashes are made for one pixel size, so a move to a display with another scale also lands
    // here.
    if (p != dashedPixelSize)
    {
        NodeEditorPainter::createDashedCurve (dashedOutline, fullPath, p);
        dashedPixelSize = p;
    }

    g.setColour (getNodeColour (*this));
    NodeEditorPainter::paintCurves (g, dashedOutline, valuePath);
}

} // namespace vantra::control
