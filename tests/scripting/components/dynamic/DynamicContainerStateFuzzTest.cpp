// The state-text fuzz target of dynamic containers run over a corpus: states as handles write
// them, cut and mutated ones, JUCE's "size.data" form with sizes that lie, frames that expand
// to more than a state may hold, trees without a component, and texts that are no Base64.
// Each must be restored whole or refused with nothing changed, without a crash (and, in the
// sanitizer build, without touching memory outside the data).

#include "scripting/components/ScriptDynamicContainer.h"
#include "resources/zstd/ZCompressor.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kobu::fuzz
{
int runDynamicContainerStateInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    using DynamicStateReference = ScriptingApi::Content::ScriptDynamicContainer::ChildReference;

    int runDynamicStateText (const juce::String& text)
    {
        return fuzz::runDynamicContainerStateInput (reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    }

    juce::String makeDynamicState (bool withValues)
    {
        juce::ValueTree state ("P");
        juce::ValueTree component ("Component");
        component.setProperty ("id", "P", nullptr).setProperty ("type", "Panel", nullptr).setProperty ("width", 300, nullptr);

        for (auto* id : { "S1", "B1" })
            component.appendChild (juce::ValueTree ("Component").setProperty ("id", id, nullptr), nullptr);

        state.appendChild (component, nullptr);

        if (withValues)
            state.appendChild (juce::ValueTree ("Values").setProperty ("S1", 0.5, nullptr).setProperty ("B1", true, nullptr), nullptr);

        return DynamicStateReference::writeStateText (state);
    }

    /** A valid frame whose content is larger than a state may be. */
    juce::String makeOversizedDynamicState()
    {
        juce::MemoryBlock zeros (DynamicStateReference::maxStateSize + 1, true);
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        juce::MemoryBlock frame;
        EXPECT_TRUE (compressor.compress (zeros, frame).wasOk());
        return frame.toBase64Encoding();
    }
} // namespace

TEST (DynamicContainerStateFuzz, StatesAreReadWholeAndOthersRefused)
{
    juce::ValueTree component, values;

    EXPECT_TRUE (DynamicStateReference::readStateText (makeDynamicState (true), component, values).wasOk());
    EXPECT_EQ (component.getNumChildren(), 2);
    EXPECT_EQ ((double) values["S1"], 0.5);

    EXPECT_TRUE (DynamicStateReference::readStateText (makeDynamicState (false), component, values).wasOk());
    EXPECT_FALSE (values.isValid());

    const auto oversized = makeOversizedDynamicState();
    EXPECT_LT (oversized.length(), 10000);

    const juce::String refused[] = { oversized, "", "abc", "-1.abc", "3000000000.abc", "12.", "4.AAAAAA",
                                     DynamicStateReference::writeStateText (juce::ValueTree ("NoComponent")),
                                     makeDynamicState (true).dropLastCharacters (8) };

    for (const auto& text : refused)
    {
        EXPECT_TRUE (DynamicStateReference::readStateText (text, component, values).failed()) << text.substring (0, 60);
        EXPECT_FALSE (component.isValid());
        EXPECT_FALSE (values.isValid());
    }
}

TEST (DynamicContainerStateFuzz, SeedsAndTheirMutationsKeepTheRules)
{
    const juce::StringArray seeds { makeDynamicState (true), makeDynamicState (false), makeOversizedDynamicState(),
                                    "64.AAAA", "0.", "1.A", juce::String::repeatedString ("/", 500), "" };
    juce::Random random (101);

    for (const auto& seed : seeds)
        EXPECT_EQ (runDynamicStateText (seed), 0) << seed.substring (0, 80);

    for (int round = 0; round < 2000; ++round)
    {
        auto text = seeds[random.nextInt (seeds.size())];
        const auto numChanges = 1 + random.nextInt (4);

        for (int c = 0; c < numChanges && text.isNotEmpty(); ++c)
        {
            const auto pos = random.nextInt (text.length());

            switch (random.nextInt (4))
            {
                case 0:  text = text.replaceSection (pos, 1, juce::String::charToString ((juce::juce_wchar) (43 + random.nextInt (80)))); break;
                case 1:  text = text.replaceSection (pos, 1 + random.nextInt (6), {}); break;
                case 2:  text = text.replaceSection (0, text.indexOfChar ('.'), juce::String (random.nextInt (100000))); break;
                default: text = text.replaceSection (pos, 0, text.substring (0, random.nextInt (100))); break;
            }
        }

        ASSERT_EQ (runDynamicStateText (text), 0) << text.substring (0, 120);
    }
}

} // namespace kobu::test
