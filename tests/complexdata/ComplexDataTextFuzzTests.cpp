// The complex-data text fuzz target over a corpus of damaged texts: hostile Base64 headers,
// short and odd-sized blocks, stored non-numbers, damaged and oversized compressed converter
// frames, and random mutations of valid texts. Each must be handled without a crash (and, in
// the sanitizer builds, without a memory error).

#include "core/presets/ConverterTextForm.h"
#include "resources/zstd/ZCompressor.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kobu::fuzz
{
int runComplexDataTextInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu
{

namespace
{
    void run (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        EXPECT_EQ (fuzz::runComplexDataTextInput (reinterpret_cast<const std::uint8_t*> (utf8.data()), utf8.size()), 0);
    }

    void run (const juce::MemoryBlock& bytes)
    {
        EXPECT_EQ (fuzz::runComplexDataTextInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
    }

    juce::StringArray validTexts()
    {
        SampleLookupTable table;
        const Table::GraphPoint points[] = { { 0.0f, 0.0f, 0.5f }, { 0.3f, 0.7f, 0.2f }, { 1.0f, 0.5f, 0.9f } };
        table.setGraphPoints (points, 3, juce::dontSendNotification);

        SliderPackData pack;
        pack.setValue (3, 0.25f, juce::dontSendNotification);

        ValueToTextConverter items;
        items.active = true;
        items.items = { "One", "Two" };
        items.suffix = "!";

        return { table.toBase64String(), pack.toBase64String(), ConverterTextForm::toText (items) };
    }
} // namespace

TEST (ComplexDataTextFuzz, HostileHeadersAndOddSizes)
{
    for (const char* text : { "", ".", "..", "-1.abc", "3000000000.abc", "4294967295.", "99999999999999999999.x",
                              "12.", "1.A", "11.AAAAAAAAAAAAAAA", "13.AAAAAAAAAAAAAAAAAAA", "8.\xff\xfe", "0.", "5",
                              "{", "{\"items\": 5, \"stepSize\": \"x\"}", "{\"active\": [1, {}]}", "Decibel ",
                              "ValueConverter",
                              // Damaged UTF-8: a sequence cut at the end, lone continuation
                              // bytes, a five-byte lead and an overlong form.
                              "12.AAAA\xe2\x82", "\xc3", "8.\x80\x80\x80", "\xf8\x88\x80\x80\x80", "\xc0\xaf" })
        run (juce::MemoryBlock (text, std::strlen (text)));

    // Stored floats that are no numbers.
    juce::MemoryOutputStream floats;

    for (int i = 0; i < 24; ++i)
        floats.writeInt ((int) (0x7f800000u | (unsigned) i));

    run (floats.getMemoryBlock().toBase64Encoding());
}

TEST (ComplexDataTextFuzz, DamagedConverterFrames)
{
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;

    // A frame of bytes that are no value tree, and one whose header claims a huge content.
    juce::MemoryBlock garbage;
    compressor.compress (juce::MemoryBlock ("\x05\xff\xff\xff\xff\x01", 6), garbage);
    run (garbage.toBase64Encoding());

    juce::MemoryBlock bigClaim;
    compressor.compress (juce::MemoryBlock (64, true), bigClaim);

    // The frame content size field follows the magic number and the descriptor.
    for (size_t i = 5; i < juce::jmin ((size_t) 13, bigClaim.getSize()); ++i)
        bigClaim[i] = (char) 0xff;

    run (bigClaim.toBase64Encoding());

    for (size_t cut = 0; cut < garbage.getSize(); ++cut)
        run (juce::MemoryBlock (garbage.getData(), cut).toBase64Encoding());
}

TEST (ComplexDataTextFuzz, MutatedValidTexts)
{
    juce::Random random (1234);

    for (const auto& valid : validTexts())
    {
        run (valid);

        for (int round = 0; round < 200; ++round)
        {
            auto text = valid;
            const int numChanges = 1 + random.nextInt (4);

            for (int c = 0; c < numChanges && text.isNotEmpty(); ++c)
            {
                const int pos = random.nextInt (text.length());
                const auto replacement = juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (95)));
                text = text.replaceSection (pos, 1, random.nextBool() ? replacement : juce::String());
            }

            run (text);
        }

        // The decoded bytes as raw input, cut at every length.
        juce::MemoryBlock bytes;
        bytes.fromBase64Encoding (valid);

        for (size_t cut = 0; cut <= bytes.getSize(); ++cut)
            run (juce::MemoryBlock (bytes.getData(), cut));
    }
}

} // namespace kobu
