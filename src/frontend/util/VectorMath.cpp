#include "frontend/util/VectorMath.h"

#include <cmath>
#include <limits>

namespace kobu
{

namespace
{
    inline float exp2Value (float v) noexcept
    {
        if (v >= 127.0f)
            return std::numeric_limits<float>::infinity();

        if (v <= -127.0f)
            return 0.0f;

        return std::exp2 (v);
    }

    inline float log2UnitValue (float v) noexcept
    {
        return std::log2 (v) * 0.5f + 0.5f;
    }
}

void VectorMath::exp2InPlace (float* data, int numValues) noexcept
{
    int i = 0;

    for (; i + 4 <= numValues; i += 4)
        for (int k = 0; k < 4; ++k)
            data[i + k] = exp2Value (data[i + k]);

    for (; i < numValues; ++i)
        data[i] = exp2Value (data[i]);
}

void VectorMath::log2ToUnitInPlace (float* data, int numValues) noexcept
{
    int i = 0;

    for (; i + 4 <= numValues; i += 4)
        for (int k = 0; k < 4; ++k)
            data[i + k] = log2UnitValue (data[i + k]);

    for (; i < numValues; ++i)
        data[i] = log2UnitValue (data[i]);
}

} // namespace kobu
