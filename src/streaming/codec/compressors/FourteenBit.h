#pragma once

#include "streaming/codec/compressors/BitCompressorBase.h"

namespace mavo::BitCompressors
{

/** Width 14, for values -8191 to 8191: offset fields (offset 8191), groups of 8 values in 7 words. */
class FourteenBit final : public Base
{
public:
    int getBitWidth() const noexcept override { return 14; }
    bool pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept override;
    bool unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept override;
    bool unpackWith (VectorLevel level, std::int16_t* dest, const std::uint8_t* source, int count) const noexcept override;
    int getPackedSize (int count) const noexcept override;
};

} // namespace mavo::BitCompressors
