#pragma once

namespace kobu
{

/** Where the settings send the interface scale ("GlobalKobuScaleFactor").

    The scale belongs to the windowing code, which engine code does not include: the settings
    ask this interface, and the interface side fills it with the desktop (DesktopGlobalScale
    in ui/). A host without windows, or a test, can give the settings a target of its own.
*/
class DesktopScaleTarget
{
public:
    virtual ~DesktopScaleTarget() = default;

    /** Scales every window of the program (1.0 is unscaled). Message thread. */
    virtual void setGlobalScaleFactor (float newScaleFactor) = 0;

    /** The desktop of this program; provided by the interface side. */
    static DesktopScaleTarget& getDesktop();
};

} // namespace kobu
