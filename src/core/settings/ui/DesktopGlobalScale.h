#pragma once

#include "core/settings/DesktopScaleTarget.h"

namespace kobu
{

/** The settings' scale target that scales the desktop: every window of the program. */
class DesktopGlobalScale : public DesktopScaleTarget
{
public:
    void setGlobalScaleFactor (float newScaleFactor) override;
};

} // namespace kobu
