// The sampler's voices with the group manager: a cross-fade layer shapes what they play, at
// once for a new note and gliding for a playing one.

#include "../SamplerVoiceTestHelpers.h"

#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace kobu::test
{
namespace
{

using namespace sampler;

class ComplexGroupManagerVoiceTest : public SamplerVoiceFixture
{
protected:
    juce::ValueTree rampSample (const juce::String& name, int group, float scale)
    {
        auto s = makeSample (addRampFile (name, 44100, scale), 0, 127, 60);
        s.setProperty ("RRGroup", group, nullptr);
        return s;
    }

    static KobuEvent controller (int number, int value)
    {
        return KobuEvent (KobuEvent::Type::Controller, 1, (uint8_t) number, (uint8_t) value);
    }

    /** The first value of a block divided by the ramp's first value: the sum of scale x gain
        over the voices that started in it.
    */
    static float startLevel (const juce::AudioBuffer<float>& out)  { return out.getSample (0, 0) / rampValue (0); }
};

TEST_F (ComplexGroupManagerVoiceTest, ACrossfadeLayerShapesTheVoicesOfItsGroups)
{
    // Group 1 plays the ramp, group 2 twice the ramp; the layer sits in bits 0-1, so the
    // groups' bitmasks are the "RRGroup" numbers 1 and 2.
    auto map = makeMap ("Dynamics", { rampSample ("soft.wav", 1, 1.0f), rampSample ("loud.wav", 2, 2.0f) });
    juce::ValueTree layers ("Layers");
    juce::ValueTree fade ("Layer");
    fade.setProperty ("type", "XFade", nullptr);
    fade.setProperty ("tokens", "soft,loud", nullptr);
    fade.setProperty ("fader", "Linear", nullptr);
    fade.setProperty ("fadeTime", 10.0, nullptr);
    layers.appendChild (fade, nullptr);
    map.appendChild (layers, nullptr);

    getMap().loadFromTree (map);
    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);
    ASSERT_EQ (manager->getNumGainLayers(), 1);

    // A new note starts at the gains of the controller's value (about 0.75 soft, 0.25 loud).
    render ({ controller (1, 32) });
    auto out = render ({ noteOn (60, 1) });
    const float x = 32.0f / 127.0f;
    EXPECT_NEAR (startLevel (out), 1.0f * (1.0f - x) + 2.0f * x, 1.0e-3f);

    // Moving the controller to the soft end glides the playing voices there within 10 ms.
    out = render ({ controller (1, 0) });
    const float glideStart = out.getSample (0, 0) / rampValue (voiceTestBlockSize);

    for (int i = 1; i < voiceTestBlockSize; ++i)
    {
        const float level = out.getSample (0, i) / rampValue (voiceTestBlockSize + i);
        ASSERT_LE (level, glideStart + 1.0e-3f) << i;
    }

    EXPECT_LT (glideStart, 1.0f + x + 1.0e-3f);
    EXPECT_NEAR (out.getSample (0, 480) / rampValue (voiceTestBlockSize + 480), 1.0f, 1.0e-3f);

    out = render();
    const float settled = out.getSample (0, 100) / rampValue (2 * voiceTestBlockSize + 100);
    EXPECT_NEAR (settled, 1.0f, 1.0e-3f);
}

} // namespace
} // namespace kobu::test
