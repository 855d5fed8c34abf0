/*
 * Gives width 0 the same calls as the other widths: they succeed without touching either pointer.
 */
#include "streaming/codec/compressors/ZeroBit.h"

namespace mavo::BitCompressors
{

bool ZeroBit::pack (std::uint8_t*, const std::int16_t*, int) const noexcept
{
    return true;
}

bool ZeroBit::unpack (std::int16_t*, const std::uint8_t*, int) const noexcept
{
    return true;
}

int ZeroBit::getPackedSize (int) const noexcept
{
    return 0;
}

} // namespace mavo::BitCompressors
