#pragma once

#include "streaming/codec/VectorLevel.h"

#include <cstdint>

namespace mavo::BitCompressors
{

/** A packer of signed 16-bit values with a fixed number of bits per value.

    Each packer turns n values into getPackedSize (n) bytes of the stream and back. The packed
    layouts are part of the stream format: a reader and a writer of any origin must agree on
    them byte for byte. Packing and unpacking work on caller memory, never allocate, and need
    source and destination that do not overlap. Values outside a packer's range are not
    restored by unpacking; the encoder picks the packer from the values' bit depth.
*/
class Base
{
public:
    virtual ~Base() = default;

    /** The number of bits stored per value; the width written into sub-block headers. */
    virtual int getBitWidth() const noexcept = 0;

    /** Writes the packed form of count values. dest must hold getPackedSize (count) bytes;
        bytes that a group layout leaves unfilled are not touched.
    */
    virtual bool pack (std::uint8_t* dest, const std::int16_t* source, int count) const noexcept = 0;

    /** Reads count values from their packed form, which starts at source. */
    virtual bool unpack (std::int16_t* dest, const std::uint8_t* source, int count) const noexcept = 0;

    /** As unpack(), with vector instructions up to the level given (never above what the
        processor runs); the values are the same at every level. Packers without vector forms
        unpack as unpack() does.
    */
    virtual bool unpackWith (VectorLevel level, std::int16_t* dest, const std::uint8_t* source, int count) const noexcept
    {
        (void) level;
        return unpack (dest, source, count);
    }

    /** The number of bytes the stream reserves for count packed values. */
    virtual int getPackedSize (int count) const noexcept = 0;
};

} // namespace mavo::BitCompressors
