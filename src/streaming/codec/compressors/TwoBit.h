#pragma once

#include "streaming/codec/compressors/BitCompressorBase.h"

namespace mavo::BitCompressors
{

/** Width 2, for values -1 to 1: four values per byte, value j in bits 2j (x & 1) and 2j + 1
    (set when x is negative). */
class TwoBit final : public Base
{
public:
    int getBitWidth() const noexcept override { return 2; }
    bool pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept override;
    bool unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept override;
    int getPackedSize (int count) const noexcept override;
};

} // namespace mavo::BitCompressors
