#pragma once

#include "streaming/codec/compressors/BitCompressorBase.h"

namespace mavo::BitCompressors
{

/** Width 1, for values 0 and 1: eight values per byte, value j of a group in bit j. The
    last byte holds the remaining values in its low bits. */
class OneBit final : public Base
{
public:
    int getBitWidth() const noexcept override { return 1; }
    bool pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept override;
    bool unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept override;
    int getPackedSize (int count) const noexcept override;
};

} // namespace mavo::BitCompressors
