/*
 * Plots the node's first four parameters as two solid lines and a dashed one in a unit square,
 * which the base class then stretches onto the component on each timer tick.
 */
#include "nodegraph/ui/map_editor.h"

#include "nodegraph/ParameterSourceObject.h"

namespace vantra::math
{

map_editor::~map_editor() = default;

double map_editor::getNormalisedValue (int parameterIndex) const
{
    ParameterRange range;
    double value = 0.0;

    if (auto* source = findParameterSource (*this))
    {
        range = source->getParameterRange (parameterIndex);
        value = source->getParameterValue (parameterIndex);
    }

    return ParameterRange::convertTo0to1 (range, true, value);
}

void map_editor::rebuildPath (juce::Path& p)
{
    const auto a = getNormalisedValue (0);
    const auto b = getNormalisedValue (1);
    const auto c = getNormalisedValue (2);
    const auto d = getNormalisedValue (3);

    // The two corner points fix the bounds of both paths to the unit square.
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (1.0f, 1.0f);
    // Path y grows downwards, so values are flipped: a value of 0.25 is drawn at y = 0.75.
    p.startNewSubPath (0.0f, (float) (1.0 - a));
    p.lineTo (1.0f, (float) (1.0 - c));
    p.startNewSubPath (0.0f, (float) (1.0 - b));
    p.lineTo (1.0f, (float) (1.0 - d));

    // This path is scaled separately, so it needs its own corner points to line up with the solid
    // lines.
    dashedPath.startNewSubPath (0.0f, 0.0f);
    dashedPath.startNewSubPath (1.0f, 1.0f);
    dashedPath.startNewSubPath (0.0f, (float) (1.0 - (a + b) * 0.5));
    dashedPath.lineTo (1.0f, (float) (1.0 - (c + d) * 0.5));
}

} // namespace vantra::math
