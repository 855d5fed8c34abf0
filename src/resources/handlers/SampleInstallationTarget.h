#pragma once

namespace kobu
{

/** The plug-in instance as the sample installer sees it: once the installer has put the
    product's samples in place it marks the instance whose editor it was opened from as having
    them (the installer finds the instance through that editor's audio processor).

    Message thread.
*/
class SampleInstallationTarget
{
public:
    virtual ~SampleInstallationTarget() = default;

    /** Marks the product's samples as installed (or not). */
    virtual void setSamplesInstalled (bool areInstalled) noexcept = 0;
};

} // namespace kobu
