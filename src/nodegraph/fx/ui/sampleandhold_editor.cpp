/*
 * Turns a sine table into steps in place, each entry being read before the held value overwrites
 * it, and draws the result.
 */
#include "nodegraph/fx/ui/sampleandhold_editor.h"

#include "nodegraph/fx/ui/CurveTable.h"

#include <cmath>

namespace vantra::fx
{

sampleandhold_editor::~sampleandhold_editor() = default;

void sampleandhold_editor::rebuildPath (juce::Path& p)
{
    auto t = CurveTable::sine();
    // A parameter below 10 gives hold = 0: each entry is then taken at once and the sine stays
    // smooth.
    const int hold = (int) (getParameter (0) / 10.0);

    int counter = 0;
    float held = 0.0f;

    for (auto& v : t)
    {
        if (counter >= hold)
        {
            held = v;
            counter = 0;
        }
        else
        {
            ++counter;
        }

        v = held;
    }

    CurveTable::addCurve (p, t);
}

} // namespace vantra::fx
