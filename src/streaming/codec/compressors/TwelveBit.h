#pragma once

#include "streaming/codec/compressors/BitCompressorBase.h"

namespace mavo::BitCompressors
{

/** Width 12, for values -2047 to 2047: offset fields (offset 2047), groups of 4 values in 3 words. */
class TwelveBit final : public Base
{
public:
    int getBitWidth() const noexcept override { return 12; }
    bool pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept override;
    bool unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept override;
    bool unpackWith (VectorLevel level, std::int16_t* dest, const std::uint8_t* source, int count) const noexcept override;
    int getPackedSize (int count) const noexcept override;
};

} // namespace mavo::BitCompressors
