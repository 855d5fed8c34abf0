/*
 * Samples the node's curve in unit coordinates and scales it into a centred square. resized() sets
 * the square, whose width also fixes the number of points; rebuildPaths() fills one path with the
 * whole curve and one with the part between the centre and the value, then calls curvesChanged().
 */
#include "nodegraph/control/ui/bipolar_editor.h"

#include "nodegraph/control/ui/NodeEditorPainter.h"

namespace vantra::control
{

bipolar_editor::bipolar_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : curve_editor (object, updater)
{
    const int watched[] = { 0, 1, 2 };
    setWatchedParameters (watched, 3);
    setSize (256, 256);
}

bipolar_editor::~bipolar_editor() = default;

void bipolar_editor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int m = juce::jmin (w, h);
    area = juce::Rectangle<int> ((w - m) / 2, (h - m) / 2, m, m).toFloat();
}

void bipolar_editor::rebuildPaths()
{
    fullPath.clear();
    valuePath.clear();

    // These two corner points make the bounds of both paths cover the unit square, however short
    // the value stretch is.
    for (auto* p : { &fullPath, &valuePath })
    {
        p->startNewSubPath (0.0f, 0.0f);
        p->startNewSubPath (1.0f, 1.0f);
    }

    const auto v = getWatchedValue (0);
    const auto s = getWatchedValue (1);
    const auto gamma = getWatchedValue (2);
    const auto n = area.getWidth();
    bool fullStarted = false, valueStarted = false;

    for (float k = 0.0f; k < n; k += 1.0f)
    {
        const auto x = k / n;
        auto m = x - 0.5f;

        // The sign is split off because pow() of a negative base with a fractional exponent is
        // NaN. With gamma 2, x = 0.75 gives m = 0.125 instead of 0.25.
        if (gamma != 1.0f)
            m = (m >= 0.0f ? 1.0f : -1.0f) * std::pow (std::abs (2.0f * m), gamma) * 0.5f;

        const auto y = 1.0f - (m * s + 0.5f);
        const auto add = [] (juce::Path& p, bool& started, float px, float py)
        {
            if (started)
                p.lineTo (px, py);
            else
                p.startNewSubPath (px, py);

            started = true;
        };

        add (fullPath, fullStarted, x, y);

        // A value of 0.8 picks the points between 0.5 and 0.8, and 0.2 those between 0.2 and 0.5;
        // exactly 0.5 picks none.
        if ((v > 0.5f && x > 0.5f && x < v) || (! (v > 0.5f) && x > v && x < 0.5f))
            add (valuePath, valueStarted, x, y);
    }

    const auto target = NodeEditorPainter::reduced (area, 10.0f);
    NodeEditorPainter::scaleInto (fullPath, target);
    NodeEditorPainter::scaleInto (valuePath, target);
    curvesChanged();
}

} // namespace vantra::control
