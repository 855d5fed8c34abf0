#include "nodegraph/fx/ui/reverb_editor.h"

#include "nodegraph/ParameterSourceObject.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"

#include <cmath>
#include <mutex>

namespace vantra::fx
{

reverb_editor::~reverb_editor() = default;

void reverb_editor::rebuildPath (juce::Path& p)
{
    double damping = 0.0, width = 0.0, size = 0.0;

    if (auto* source = findParameterSource (*this))
    {
        damping = source->getParameterValue (0);
        width = source->getParameterValue (1);
        size = source->getParameterValue (2);
    }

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

//==============================================================================
void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        ExtraComponentCreatorMap::CreatorList creators;
        creators["fx.reverb"] = reverb_editor::createExtraComponent;
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::fx
