// The flexible envelope's state text: what is stored comes back, a text that holds fewer than
// the nine values is refused with the parameters kept, non-numbers come back as 0, and the fuzz
// target runs over a corpus of damaged texts (and, in the sanitizer leg, without a memory
// error).

#include "nodegraph/envelope/flex_ahdsr_properties.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kobu::fuzz
{
int runFlexStateTextInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu
{

namespace flexstatetest
{
    struct Envelope : public flex_ahdsr_base
    {
        void getDisplayState (float* v) const override
        {
            for (int i = 0; i < numDisplayValues; ++i)
                v[i] = values[i];
        }

        void setParameterFromDisplay (int index, double value) override    { values[index] = (float) value; }

        float values[numDisplayValues] = { 10.0f, 20.0f, 30.0f, 0.5f, 40.0f, 1.0f, 0.9f, 0.1f, 0.2f, 0.3f };
    };

    using Properties = vantra::envelope::pimpl::flex_ahdsr_properties;

    juce::String textOfBytes (const void* data, size_t size)
    {
        return juce::MemoryBlock (data, size).toBase64Encoding();
    }
} // namespace flexstatetest

using namespace flexstatetest;

TEST (FlexStateTextFuzz, StoredParametersComeBackAndShortTextsAreRefused)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    Envelope source, target;
    Properties from (ring.get(), &source), to (ring.get(), &target);

    const auto text = from.exportStateAsString();
    EXPECT_TRUE (text.startsWith ("36."));

    target.values[3] = 0.25f;
    target.values[5] = 2.0f;
    ASSERT_TRUE (to.restoreStateFromString (text));

    for (int i = 0; i < flex_ahdsr_base::numDisplayValues; ++i)
        EXPECT_EQ (target.values[i], i == 5 ? 2.0f : source.values[i]) << i;   // the mode is not stored

    // Fewer than 36 bytes, no Base64 at all, a hostile size: refused, the parameters kept.
    const float eight[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    const juce::String refused[] = { textOfBytes (eight, sizeof (eight)), "", "hello", "-1.abc", "3000000000.abc", "0." };

    for (const auto& t : refused)
    {
        Envelope kept;
        Properties p (ring.get(), &kept);
        EXPECT_FALSE (p.restoreStateFromString (t)) << t;
        EXPECT_EQ (kept.values[0], 10.0f) << t;
        EXPECT_EQ (kept.values[9], 0.3f) << t;
    }

    // Infinity and not-a-number come back as 0.
    float nine[9] = { std::numeric_limits<float>::infinity(), 1, 2, 3, 4, 5, std::numeric_limits<float>::quiet_NaN(), 7, 8 };
    ASSERT_TRUE (to.restoreStateFromString (textOfBytes (nine, sizeof (nine))));
    EXPECT_EQ (target.values[0], 0.0f);
    EXPECT_EQ (target.values[7], 0.0f);
    EXPECT_EQ (target.values[1], 1.0f);

    // Without a writer: nothing to store, nothing restored.
    Properties orphan (ring.get(), nullptr);
    EXPECT_EQ (orphan.exportStateAsString(), "");
    EXPECT_FALSE (orphan.restoreStateFromString (text));
}

TEST (FlexStateTextFuzz, TheTargetSurvivesACorpusOfDamagedTexts)
{
    Envelope e;
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    const auto valid = Properties (ring.get(), &e).exportStateAsString();

    juce::StringArray corpus { valid, "", ".", "36.", "36", "-36.abc", "99999999999999999999.a", "36." + juce::String::repeatedString ("z", 100),
                               valid.dropLastCharacters (3), valid + "!!!!", "v.v.v", juce::String::repeatedString ("A", 5000) };

    juce::Random random (0x5eed);

    for (int round = 0; round < 300; ++round)
    {
        auto t = valid;

        for (int k = 0; k < 1 + round % 4; ++k)
            t = t.replaceSection (random.nextInt (t.length()), 1, juce::String::charToString ((juce::juce_wchar) (1 + random.nextInt (255))));

        corpus.add (t);
    }

    for (const auto& t : corpus)
    {
        const auto utf8 = t.toStdString();
        EXPECT_EQ (fuzz::runFlexStateTextInput (reinterpret_cast<const std::uint8_t*> (utf8.data()), utf8.size()), 0);
    }

    const std::uint8_t raw[] = { 0xff, 0xfe, 0x00, 0x80, 0x33, 0x36, 0x2e };
    EXPECT_EQ (fuzz::runFlexStateTextInput (raw, sizeof (raw)), 0);
}

} // namespace kobu
