#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace kobu
{

//==============================================================================
/** A fixed set of numbered flags packed into bytes (or wider words).

    Bit i lives in bit (i mod bitsPerElement) of element (i / bitsPerElement). With
    UseEmptyFlag, the map also keeps a flag that is true while no bit has been set since the
    last clear(), so that "nothing to do" costs one read.

    Setting or testing a bit outside the map throws std::out_of_range ("out of bounds").

    The dispatch system uses VoiceBitMap<32, uint8_t, true> as its set of changed slots; for
    maps of 32 bits or fewer toBits() and fromBits() convert to and from one integer word, so
    that the map can be stored in an atomic.
*/
template <int NumBits, typename ElementType = uint8_t, bool UseEmptyFlag = false>
class VoiceBitMap
{
public:
    static_assert (std::is_unsigned_v<ElementType>, "the elements must be unsigned integers");
    static_assert (NumBits > 0, "a map needs at least one bit");

    static constexpr int bitsPerElement = (int) (sizeof (ElementType) * 8);
    static constexpr int numElements = (NumBits + bitsPerElement - 1) / bitsPerElement;
    static constexpr int numBits = NumBits;

    VoiceBitMap() noexcept = default;

    /** Sets or clears bit i. */
    void setBit (int i, bool value = true)
    {
        checkIndex (i);
        auto& element = data[i / bitsPerElement];
        const auto mask = (ElementType) (ElementType (1) << (i % bitsPerElement));

        if (value)
        {
            element = (ElementType) (element | mask);

            empty = false;
        }
        else
        {
            element = (ElementType) (element & (ElementType) ~mask);
        }
    }

    /** True when bit i is set. */
    bool isBitSet (int i) const
    {
        checkIndex (i);
        return ((data[i / bitsPerElement] >> (i % bitsPerElement)) & 1) != 0;
    }

    /** Clears every bit (and, with the empty flag, marks the map empty). */
    void clear() noexcept
    {
        for (auto& e : data)
            e = 0;

        empty = true;
    }

    /** With the empty flag: true when no bit was set since the last clear. Without it: true
        when no bit is set.
    */
    bool isEmpty() const noexcept
    {
        if constexpr (UseEmptyFlag)
            return empty;
        else
            return ! isAnyBitSet();
    }

    /** True when at least one bit is set, whatever the empty flag says. */
    bool isAnyBitSet() const noexcept
    {
        for (auto e : data)
            if (e != 0)
                return true;

        return false;
    }

    /** True when this map and the other have at least one set bit in common. */
    bool hasSomeBitsInCommon (const VoiceBitMap& other) const noexcept
    {
        for (int i = 0; i < numElements; ++i)
            if ((data[i] & other.data[i]) != 0)
                return true;

        return false;
    }

    /** Calls f (index) for every set bit, in ascending order. */
    template <typename Function>
    void forEachSetBit (Function&& f) const
    {
        for (int i = 0; i < NumBits; ++i)
            if (((data[i / bitsPerElement] >> (i % bitsPerElement)) & 1) != 0)
                f (i);
    }

    /** The bits as one word (bit i of the word is bit i of the map). */
    uint32_t toBits() const noexcept
    {
        static_assert (NumBits <= 32, "only maps of up to 32 bits fit into one word");

        uint32_t bits = 0;

        for (int i = 0; i < numElements; ++i)
            bits |= (uint32_t) data[i] << (i * bitsPerElement);

        return bits;
    }

    /** A map holding the bits of a word; with the empty flag, it is empty exactly when the
        word is zero.
    */
    static VoiceBitMap fromBits (uint32_t bits) noexcept
    {
        static_assert (NumBits <= 32, "only maps of up to 32 bits fit into one word");

        VoiceBitMap m;

        if constexpr (NumBits < 32)
            bits &= (uint32_t) ((1ull << NumBits) - 1);

        for (int i = 0; i < numElements; ++i)
            m.data[i] = (ElementType) (bits >> (i * bitsPerElement));

        m.empty = (bits == 0);

        return m;
    }

    bool operator== (const VoiceBitMap& other) const noexcept
    {
        for (int i = 0; i < numElements; ++i)
            if (data[i] != other.data[i])
                return false;

        if constexpr (UseEmptyFlag)
            return empty == other.empty;
        else
            return true;
    }

    bool operator!= (const VoiceBitMap& other) const noexcept   { return ! operator== (other); }

private:
    static void checkIndex (int i)
    {
        if (i < 0 || i >= NumBits)
            throw std::out_of_range ("out of bounds");
    }

    ElementType data[numElements] = {};
    bool empty = true;      // consulted only when UseEmptyFlag is set
};

} // namespace kobu
