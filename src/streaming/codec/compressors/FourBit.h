#pragma once

#include "streaming/codec/compressors/BitCompressorBase.h"

namespace mavo::BitCompressors
{

/** Width 4, for values -7 to 7: two values per byte, the first in the low nibble. A nibble
    holds |x| in bits 0 to 2 and the sign in bit 3. */
class FourBit final : public Base
{
public:
    int getBitWidth() const noexcept override { return 4; }
    bool pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept override;
    bool unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept override;
    int getPackedSize (int count) const noexcept override;
};

} // namespace mavo::BitCompressors
