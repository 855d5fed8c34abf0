// The MPE clipboard fuzz target run over a corpus of damaged texts: curve prefixes with broken
// data, XML that is truncated, nested too deep, of another element or carrying values of every
// wrong kind, and texts that are no XML at all. Each is pasted or refused without a crash
// (and, in the sanitizer build, without a memory error).

#include "frontend/controller/MainController.h"
#include "modules/modulators/MPEModulator.h"
#include "modules/modulators/ui/mpe/MPEPanelModel.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kobu::fuzz
{
int runMPEClipboardInput (MPEModulator& m, const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

// Named: the unity batches of the fuzz leg put other tests' unnamed tables beside these.
namespace mpeClipboardFuzz
{
    const char* const curveTexts[] = {
        "0.", "24...", "1.abc", "-1.abc", "3000000000.abc", "99999999999999999999999.....",
        "7.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "2....................................",
    };

    const char* const wrongValues[] = {
        "", "nan", "inf", "-inf", "1e39", "-1e39", "1e308", "2147483648", "-2147483649", "0x7fffffff", "abc", "-0", "5.5",
    };

    const char* const valueKeys[] = {
        "GestureCC", "SmoothingTime", "DefaultValue", "SmoothedIntensity", "Monophonic", "Retrigger", "Bypassed", "Intensity", "Table",
    };

    const char* const structures[] = {
        "<Processor ID=\"A\"/>",
        "<Processor ID=\"\"/>",
        "<Processor ID=\"A\"><ChildProcessors><Processor Type=\"LFO\" ID=\"X\"/></ChildProcessors></Processor>",
        "<Processor ID=\"A\"><EditorStates Folded=\"1\"/><ChildProcessors/><ChildProcessors/></Processor>",
        "<Processor Type=\"SineSynth\" ID=\"A\"/>",
        "<Processor ID=\"A\" Table=\"24...\"/>",
        "<Processor ID=\"A\"",
        "<Processor ID=\"A\"></Processo>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><Processor ID=\"&a;\"/>",
        "<Processor ID=\"A\" ID=\"B\"/>",
        "<Other ID=\"A\"/>",
    };
} // namespace mpeClipboardFuzz

class MPEClipboardFuzzTest : public ::testing::Test
{
protected:
    int run (const juce::String& text)
    {
        return fuzz::runMPEClipboardInput (modulator, reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    }

    MainController mc;
    MPEModulator modulator { &mc, "FuzzMPE", 4, Modulation::Pitch };
};

TEST_F (MPEClipboardFuzzTest, DamagedTextsArePastedOrRefused)
{
    for (auto* text : mpeClipboardFuzz::curveTexts)
        EXPECT_EQ (run (text), 0) << text;

    for (auto* text : mpeClipboardFuzz::structures)
        EXPECT_EQ (run (text), 0) << text;

    for (auto* key : mpeClipboardFuzz::valueKeys)
        for (auto* value : mpeClipboardFuzz::wrongValues)
            EXPECT_EQ (run (juce::String ("<Processor ID=\"A\" ") + key + "=\"" + value + "\"/>"), 0) << key << "=" << value;

    // Deep and wide documents.
    juce::String deep ("<Processor ID=\"A\">"), wide ("<Processor ID=\"A\">");

    for (int i = 0; i < 5000; ++i)
    {
        deep << "<c>";
        wide << "<ChildProcessors/>";
    }

    EXPECT_EQ (run (deep), 0);
    EXPECT_EQ (run (wide + "</Processor>"), 0);

    // Whatever was pasted, the modulator can still be copied as valid MPE values.
    EXPECT_TRUE (MPEPanelModel::isValidValues (MPEPanelModel::readClipboardText (MPEPanelModel::createValuesText (modulator.storeAsValueTree())).xml.get()));
}

TEST_F (MPEClipboardFuzzTest, RandomMutationsOfACopiedState)
{
    const auto seed = MPEPanelModel::createValuesText (modulator.storeAsValueTree());
    juce::Random random (104);

    for (int round = 0; round < 300; ++round)
    {
        auto bytes = seed.toStdString();

        for (int i = 0; i < 1 + round % 8; ++i)
        {
            const auto pos = (size_t) random.nextInt ((int) bytes.size());

            switch (random.nextInt (3))
            {
                case 0:  bytes[pos] = (char) random.nextInt (256); break;
                case 1:  bytes.erase (pos, 1); break;
                default: bytes.insert (pos, 1, "<>\"=/&0.9-"[random.nextInt (10)]); break;
            }
        }

        EXPECT_EQ (fuzz::runMPEClipboardInput (modulator, reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size()), 0) << round;
    }
}

} // namespace kobu::test
