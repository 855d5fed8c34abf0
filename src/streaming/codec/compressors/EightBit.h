#pragma once

#include "streaming/codec/compressors/BitCompressorBase.h"

namespace mavo::BitCompressors
{

/** Width 8, for values -127 to 127: the low byte of each value; unpacking sign-extends. */
class EightBit final : public Base
{
public:
    int getBitWidth() const noexcept override { return 8; }
    bool pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept override;
    bool unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept override;
    int getPackedSize (int count) const noexcept override;
};

} // namespace mavo::BitCompressors
