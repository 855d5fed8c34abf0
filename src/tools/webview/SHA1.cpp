/*
 * Computes a digest over bytes that may arrive in pieces of any size. update gathers them in a
 * 64-byte block, and processBlock folds each full block into the five state words. finish pads
 * through update, so the last blocks take the same path, and then reads the state out as
 * big-endian bytes.
 */
#include "tools/webview/SHA1.h"

namespace sha1
{

namespace
{
// n must lie between 1 and 31, since a shift by 32 is undefined; the callers use 1, 5 and 30.
inline uint32_t sha1RotateLeft (uint32_t x, int n) noexcept   { return (x << n) | (x >> (32 - n)); }
}

SHA1::SHA1()
    : state { 0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u }
{
}

void SHA1::update (const void* data, size_t numBytes) noexcept
{
    auto* bytes = static_cast<const uint8_t*> (data);

    for (size_t i = 0; i < numBytes; ++i)
    {
        block[blockFill++] = bytes[i];

        if (blockFill == 64)
        {
            processBlock();
            blockFill = 0;
        }
    }

    totalBytes += numBytes;
}

std::array<uint8_t, 20> SHA1::finish() noexcept
{
    // Taken before the padding, because update adds the padding bytes to totalBytes as well.
    const uint64_t totalBits = totalBytes * 8;
    const uint8_t one = 0x80, zero = 0;

    update (&one, 1);

    // Leaves 8 bytes of the block for the length. A 3-byte message gets 52 zeros after the marker;
    // a 60-byte one gets 3 to fill its block and 56 in the next.
    while (blockFill != 56)
        update (&zero, 1);

    uint8_t length[8];

    for (int i = 0; i < 8; ++i)
        length[i] = (uint8_t) (totalBits >> (56 - 8 * i));

    update (length, 8);

    std::array<uint8_t, 20> digest;

    for (int i = 0; i < 20; ++i)
        digest[(size_t) i] = (uint8_t) (state[i / 4] >> (24 - 8 * (i % 4)));

    return digest;
}

void SHA1::processBlock() noexcept
{
    uint32_t w[80];

    for (int i = 0; i < 16; ++i)
        w[i] = ((uint32_t) block[4 * i] << 24) | ((uint32_t) block[4 * i + 1] << 16)
             | ((uint32_t) block[4 * i + 2] << 8) | (uint32_t) block[4 * i + 3];

    for (int i = 16; i < 80; ++i)
        w[i] = sha1RotateLeft (w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

    for (int i = 0; i < 80; ++i)
    {
        uint32_t f, k;

        if (i < 20)      { f = (b & c) | (~b & d);           k = 0x5A827999u; }
        else if (i < 40) { f = b ^ c ^ d;                    k = 0x6ED9EBA1u; }
        else if (i < 60) { f = (b & c) | (b & d) | (c & d);  k = 0x8F1BBCDCu; }
        else             { f = b ^ c ^ d;                    k = 0xCA62C1D6u; }

        const auto t = sha1RotateLeft (a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = sha1RotateLeft (b, 30);
        b = a;
        a = t;
    }

    // Adds to the old state instead of replacing it, which chains each block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

} // namespace sha1
