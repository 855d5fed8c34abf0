#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sha1
{

/** The SHA-1 digest (FIPS 180-4), for the WebSocket opening handshake only: SHA-1 is not a
    safe hash for anything that needs collision resistance.
*/
class SHA1
{
public:
    SHA1();
    virtual ~SHA1() = default;

    void update (const void* data, size_t numBytes) noexcept;

    /** Finishes the digest; the object must not be updated afterwards. */
    std::array<uint8_t, 20> finish() noexcept;

private:
    void processBlock() noexcept;

    uint32_t state[5];
    uint8_t block[64];
    size_t blockFill = 0;
    uint64_t totalBytes = 0;
};

} // namespace sha1
