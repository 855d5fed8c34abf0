/*
 * Assembles the byte streams that the descriptor tests hand to the readers. Calls append to one
 * public vector and return the builder, so they chain; a whole record is composed from the same
 * small calls, and stray bytes can be put before or between records.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vantra::descriptor_tests
{

/** Writes descriptor records (and anything else) byte by byte, little-endian. */
struct DescriptorStreamBuilder
{
    DescriptorStreamBuilder& byte (uint8_t b)              { bytes.push_back (b); return *this; }

    DescriptorStreamBuilder& word (int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((uint8_t) (((uint32_t) v >> (8 * i)) & 0xff));

        return *this;
    }

    DescriptorStreamBuilder& number (float f)
    {
        int32_t w;
        std::memcpy (&w, &f, sizeof (w));
        return word (w);
    }

    DescriptorStreamBuilder& text (const juce::String& s)
    {
        for (auto* p = s.toRawUTF8(); *p != 0; ++p)
            bytes.push_back ((uint8_t) *p);

        return byte (0);
    }

    /** One whole record; the presence byte is written as given, the texts only when it
        announces them.
    */
    DescriptorStreamBuilder& record (int index, const juce::String& id, uint8_t presence = 0,
                                     const juce::String& page = {}, const juce::String& subGroup = {},
                                     uint8_t mode = 0, float min = 0.0f, float max = 1.0f, float def = 0.5f)
    {
        byte (0x5C).byte (mode).word (index).text (id).byte (presence);

        // The halves of the presence byte are tested apart: 0x2F is at least 0x10 and its low half
        // is 0x0F, so both texts follow, page first; 0x01 writes the sub-group alone.
        if (presence >= 0x10)
            text (page);

        if ((presence & 0x0F) != 0)
            text (subGroup);

        return number (min).number (max).number (def).number (1.0f).number (0.0f);
    }

    std::vector<uint8_t> bytes;
};

} // namespace vantra::descriptor_tests
