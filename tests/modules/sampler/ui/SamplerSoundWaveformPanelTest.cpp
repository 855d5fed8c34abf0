// The panel that shows a sampler's sound: the index picks a fixed sound or follows the played
// one (the map's first before a note), and the display and its connection go when the panel is disconnected.

#include "../SamplerVoiceTestHelpers.h"

#include "modules/sampler/ui/SamplerSoundWaveformPanel.h"

namespace kobu::test
{

using namespace sampler;

class SamplerSoundWaveformPanelTest : public SamplerVoiceFixture
{
protected:
    /** "low.wav" on keys 0 ... 59, "high.wav" on 60 ... 127. */
    void loadTwoSounds()
    {
        getMap().loadFromTree (makeMap ("Two", { makeGroupSample ("low.wav", 1, 0, 59),
                                                 makeGroupSample ("high.wav", 1, 60, 127) }));
        waitForMapNews();
        ASSERT_EQ (sampler->getNumSamplerSounds(), 2);
    }

    std::unique_ptr<SamplerSoundWaveform::Panel> makePanel()
    {
        auto p = std::make_unique<SamplerSoundWaveform::Panel> (&mc, nullptr);
        p->setSize (500, 120);
        return p;
    }
};

TEST_F (SamplerSoundWaveformPanelTest, TheIndexPicksAFixedSoundOrFollowsThePlayedOne)
{
    loadTwoSounds();
    auto panel = makePanel();
    EXPECT_EQ (panel->getProcessorTypeId(), juce::Identifier ("StreamingSampler")) << "a sample-map connector drives it";

    struct Case { int index; int notePlayed; int expectedSound; };
    const Case cases[] = { { 1, -1, 1 },   // fixed: the sampler's sound 1
                           { 1, 10, 1 },   // a note on the other sound does not move it
                           { 0, 70, 0 },
                           { -1, -1, 0 } };// following, before a note: the map's first sound

    uint16_t eventId = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("index " + juce::String (c.index) + ", note " + juce::String (c.notePlayed));
        panel->setContentWithUndo (nullptr, -1);
        panel->setContentWithUndo (sampler.get(), c.index);
        ASSERT_NE (panel->getDisplay(), nullptr);
        ASSERT_NE (panel->getConnection(), nullptr);
        EXPECT_EQ (panel->getDisplay()->getSampler(), sampler.get());
        EXPECT_EQ (panel->getDisplay()->getBounds(), panel->getLocalBounds()) << "the display fills a panel without a tile";

        if (c.notePlayed >= 0)
        {
            render ({ noteOn (c.notePlayed, ++eventId) });
            panel->getConnection()->followPlayedSound();
        }

        EXPECT_EQ (panel->getDisplay()->getCurrentSound(), sampler->getSamplerSound (c.expectedSound));
    }
}

TEST_F (SamplerSoundWaveformPanelTest, ADisconnectedPanelKeepsNoDisplayAndNoConnection)
{
    loadTwoSounds();
    auto panel = makePanel();
    EXPECT_EQ (panel->getDisplay(), nullptr) << "nothing before a sampler is connected";

    panel->setContentWithUndo (sampler.get(), 1);
    ASSERT_NE (panel->getDisplay(), nullptr);

    panel->setContentWithUndo (nullptr, -1);
    EXPECT_EQ (panel->getDisplay(), nullptr);
    EXPECT_EQ (panel->getConnection(), nullptr) << "a connection left behind would keep polling the sampler";
}

} // namespace kobu::test
