#pragma once

#include "nodegraph/control/smoothers/base.h"

namespace vantra::smoothers
{

/** No smoothing: the value follows the target at once. It keeps one value for all voices. */
template <int NV>
class no : public base
{
public:
    static constexpr int NumVoices = NV;

    float get() const noexcept override                 { return value; }
    void reset() noexcept override                      {}
    void set (double v) noexcept override               { value = (float) v; }
    float advance() noexcept override                   { return value; }

    void prepare (PrepareSpecs specs) noexcept override
    {
        sampleRate = getControlRate (specs);
        refreshSmoothingTime();
    }

    void refreshSmoothingTime() noexcept override       {}

private:
    float value = 0.0f;
};

} // namespace vantra::smoothers
