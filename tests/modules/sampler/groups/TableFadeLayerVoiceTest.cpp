// A table-fade layer on the sampler: the voices take their crossfade table from their sound's
// group in that layer, not from the whole bitmask.

#include "../SamplerVoiceTestHelpers.h"

#include "modules/modulators/VoiceStartModulators.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "complexdata/Table.h"

namespace kobu::test
{
namespace
{

using namespace sampler;

class TableFadeLayerVoiceTest : public SamplerVoiceFixture
{
};

TEST_F (TableFadeLayerVoiceTest, VoicesTakeTheCrossfadeTableOfTheirTableFadeGroup)
{
    // A round-robin layer of two groups in bits 0-1, the table-fade layer in bits 2-3: the
    // soft sample is in fade group 1 (bitmask 5), the loud one, twice as loud, in group 2 (9).
    auto soft = makeSample (addRampFile ("soft.wav", 4410, 1.0f), 0, 127, 60);
    soft.setProperty ("RRGroup", 1 | (1 << 2), nullptr);
    auto loud = makeSample (addRampFile ("loud.wav", 4410, 2.0f), 0, 127, 60);
    loud.setProperty ("RRGroup", 1 | (2 << 2), nullptr);

    auto map = makeMap ("Faded", { soft, loud });
    juce::ValueTree layers ("Layers");

    for (const auto& [type, tokens] : { std::pair<const char*, const char*> { "RR", "1,2" }, { "TableFade", "p,f" } })
    {
        juce::ValueTree layer ("Layer");
        layer.setProperty ("type", type, nullptr);
        layer.setProperty ("tokens", tokens, nullptr);
        layers.appendChild (layer, nullptr);
    }

    map.appendChild (layers, nullptr);
    getMap().loadFromTree (map);

    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);
    ASSERT_EQ (manager->getTableFadeLayerIndex(), 1);
    ASSERT_TRUE (sampler->isCrossfadeGroupsEnabled());

    // A constant crossfade input of 1 reads the end of each table: 0.25 for the first table,
    // 0.75 for the second.
    sampler->getCrossFadeChain()->getHandler()->add (new ConstantModulator (&mc, "Fade", sampler->getNumVoices(), Modulation::Gain), nullptr);
    sampler->prepareToPlay (voiceTestRate, voiceTestBlockSize);

    for (const auto& [index, level] : { std::pair<int, float> { 0, 0.25f }, { 1, 0.75f } })
    {
        const Table::GraphPoint points[] = { { 0.0f, level, 0.5f }, { 1.0f, level, 0.5f } };
        sampler->getTable (index)->setGraphPoints (points, 2, juce::sendNotificationSync);
    }

    const auto out = render ({ noteOn (60, 1) });
    EXPECT_NEAR (out.getSample (0, 0) / rampValue (0), 1.0f * 0.25f + 2.0f * 0.75f, 1.0e-3f);
}

} // namespace
} // namespace kobu::test
