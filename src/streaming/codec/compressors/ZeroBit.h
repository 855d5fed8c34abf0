#pragma once

#include "streaming/codec/compressors/BitCompressorBase.h"

namespace mavo::BitCompressors
{

/** Width 0: a run of zeros takes no bytes. Packing and unpacking write nothing, so an
    unpacked destination keeps its contents. */
class ZeroBit final : public Base
{
public:
    int getBitWidth() const noexcept override { return 0; }
    bool pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept override;
    bool unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept override;
    int getPackedSize (int count) const noexcept override;
};

} // namespace mavo::BitCompressors
