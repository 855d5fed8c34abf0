#pragma once

namespace vantra::ranges
{

/** The range that leaves a value unchanged. */
struct Identity
{
    static constexpr double from0To1 (double v) noexcept  { return v; }
    static constexpr double to0To1 (double v) noexcept    { return v; }
};

} // namespace vantra::ranges
