#include "nodegraph/fx/ui/reverb_editor.h"

#include <cmath>

namespace vantra::fx
{

reverb_editor::~reverb_editor() = default;

void reverb_editor::rebuildPath (juce::Path& p)
{
    const double damping = getParameter (0);
    const double width = getParameter (1);
    const double size = getParameter (2);

    const double exponent = damping + 1.0;

    // The two corner points fix the path's bounds to the unit square.
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (1.0f, 1.0f);

    for (int k = 0; k < 8; ++k)
    {
        const double s = std::pow (k / 8.0, exponent);
        const auto w = (float) (2.0 * width * s);
        const auto h = (float) (size * s);
        p.addRectangle (0.5f - w * 0.5f, 0.5f - h * 0.5f, w, h);
    }
}

} // namespace vantra::fx
