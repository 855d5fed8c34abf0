#include "nodegraph/ranges/ParameterRange.h"
#include "update/IntervalSteps.h"

namespace vantra
{

double ParameterRange::convertTo0to1 (const ParameterRange& r, bool applyInversion, double value) noexcept
{
    if (r.isUnitRange)
        return value;

    const auto& nr = r.range;
    double x;

    if (nr.skew != 1.0)
    {
        x = std::pow ((value - nr.start) / (nr.end - nr.start), nr.skew);
    }
    else
    {
        if (nr.interval != 0.0)
            value = kobu::IntervalSteps::truncateToStep (value, nr.interval);

        x = (value - nr.start) / (nr.end - nr.start);
    }

    return (applyInversion && r.inverted) ? 1.0 - x : x;
}

} // namespace vantra
