// The wavetable controller's fuzz target run over a corpus: options objects with values of
// every type and size, post-processing lists with extreme ranges, every step type and cycles
// of every length, and kwt trees and banks cut off and with random bytes flipped. Each must
// keep the target's rules without a crash (and, in the sanitizer build, without touching
// memory outside its buffers).

#include "../../modules/generators/wavetable/WavetableTestHelpers.h"

#include "scripting/objects/ScriptWavetableController.h"

#include <gtest/gtest.h>

#include <kobu_product_settings.h>

#include <cstdint>

namespace kobu::fuzz
{
int runWavetableControllerInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    int runKind (std::uint8_t kind, const void* data, size_t size)
    {
        juce::MemoryBlock input (&kind, 1);
        input.append (data, size);
        return fuzz::runWavetableControllerInput (static_cast<const std::uint8_t*> (input.getData()), input.getSize());
    }

    int runText (std::uint8_t kind, const juce::String& text)
    {
        return runKind (kind, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** Every cut-off length (in steps), then random bytes flipped; returns the first finding. */
    int runDamaged (std::uint8_t kind, const juce::MemoryBlock& valid, int numMutations)
    {
        const auto step = juce::jmax ((size_t) 1, valid.getSize() / 300);

        for (size_t length = 0; length <= valid.getSize(); length += step)
            if (const auto r = runKind (kind, valid.getData(), length); r != 0)
                return r;

        juce::Random random (103);

        for (int i = 0; i < numMutations; ++i)
        {
            auto damaged = valid;
            auto* b = static_cast<juce::uint8*> (damaged.getData());

            for (int k = 0; k < 1 + i % 4; ++k)
                b[random.nextInt ((int) damaged.getSize())] = (juce::uint8) random.nextInt (256);

            if (const auto r = runKind (kind, damaged.getData(), damaged.getSize()); r != 0)
                return r;
        }

        return 0;
    }
} // namespace

TEST (WavetableControllerInputFuzz, OptionsKeepTheirLimits)
{
    const char* const texts[] =
    {
        "", "5", "null", "[]", "{}", "\"text\"",
        R"({"NumCycles": 1e300, "MipMapSize": -1e300, "RootNote": 1e20, "CycleMultiplier": "many"})",
        R"({"NumCycles": -2147483648, "PhaseMode": 3, "UseLoris": true})",
        R"({"NumCycles": 511.9, "PhaseMode": "ZeroPhase", "DenoiseSettings": []})",
        R"({"DenoiseSettings": {"SlowFFTOrder": 1e99, "FastFFTOrder": -1e99, "SlowTransientTreshold": [1e300, -1e300]}})",
        R"({"DenoiseSettings": {"SlowTransientTreshold": ["a", {}], "FastTransientTreshold": [[1], 0.5]}})",
        R"({"DenoiseSettings": {"FreqResolution": -5, "TimeResolution": "x", "CalculateTransients": {}}})",
        R"({"NumCycles": [4], "ReverseOrder": "yes", "RemoveNoise": 0})",
    };

    for (auto* t : texts)
        EXPECT_EQ (runText (0, t), 0) << t;

    for (int n = -3; n <= 1030; ++n)
        ASSERT_EQ (runText (0, "{\"NumCycles\": " + juce::String (n) + "}"), 0) << n;
}

TEST (WavetableControllerInputFuzz, StepsChangeOnlyTheirCycle)
{
    juce::StringArray lists;

    for (const auto& type : ScriptingObjects::ScriptWavetableController::getPostFXTypeNames())
    {
        for (auto* range : { R"("min": 0, "max": 1)", R"("min": -1e300, "max": 1e300)", R"("min": 1e9, "max": -1e9, "stepSize": 1)",
                             R"("min": -0.01, "max": -0.01)", R"("min": 0, "max": 1, "middlePosition": 0.001)",
                             R"("min": 5, "max": 5, "middlePosition": 5)" })
            lists.add ("[{\"Type\": \"" + type + "\", " + range + "}]");
    }

    lists.add ("[1, \"two\", null, [], {\"Type\": 7}, {\"TableProcessor\": \"x\", \"TableIndex\": 1e300}]");
    lists.add ("{\"Type\": \"Phase\"}");

    // Cycles of loud, quiet and silent samples after the list's zero byte.
    const std::uint8_t cycles[][4] = { { 0, 255, 128, 1 }, { 128, 128, 128, 128 }, { 255, 255, 0, 0 } };

    for (const auto& list : lists)
    {
        for (const auto& c : cycles)
        {
            juce::MemoryBlock input (list.toRawUTF8(), list.getNumBytesAsUTF8());
            input.append ("\0", 1);
            input.append (c, sizeof (c));
            ASSERT_EQ (runKind (1, input.getData(), input.getSize()), 0) << list;
        }
    }
}

TEST (WavetableControllerInputFuzz, DamagedWavetableFilesAndBanks)
{
    juce::ValueTree tree ("wavetableData");
    tree.appendChild (makeWavetableChild (4, 128, 60, 48, 71), nullptr);
    tree.appendChild (makeWavetableChild (2, 256, 72, 72, 90, true), nullptr);

    juce::MemoryOutputStream kwt;
    tree.writeToStream (kwt);

    EXPECT_EQ (runDamaged (2, kwt.getMemoryBlock(), 300), 0);

    const auto bank = makeBank (KOBU_PRODUCT_NAME, { "One", "Two", juce::String::repeatedString ("n", 127) }, { tree, tree, tree });
    EXPECT_EQ (runDamaged (3, bank, 300), 0);

    // A header that claims an index far past the end, and a name length of 255.
    juce::MemoryOutputStream hostile;
    hostile.writeInt64 (std::numeric_limits<juce::int64>::max());
    hostile.writeByte (0);
    hostile.writeByte ((char) 255);
    EXPECT_EQ (runKind (3, hostile.getData(), hostile.getDataSize()), 0);
}

} // namespace kobu::test
