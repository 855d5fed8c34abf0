// The sampler and its group manager: a map or a state with a "Layers" tree installs the
// manager as the sound collector, a map without removes it again, and the state keeps layers
// that did not come with the map.

#include "../SamplerModuleTestHelpers.h"

#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace kobu::test
{
namespace
{

using namespace sampler;

class ComplexGroupManagerSamplerTest : public SamplerModuleFixture
{
protected:
    static juce::ValueTree makeLayers (std::initializer_list<juce::ValueTree> layers)
    {
        juce::ValueTree tree ("Layers");

        for (auto l : layers)
            tree.appendChild (l, nullptr);

        return tree;
    }

    static juce::ValueTree layer (const juce::String& type, const juce::String& tokens)
    {
        juce::ValueTree l ("Layer");
        l.setProperty ("type", type, nullptr);
        l.setProperty ("tokens", tokens, nullptr);
        return l;
    }
};

TEST_F (ComplexGroupManagerSamplerTest, AMapWithLayersInstallsTheManagerAndAMapWithoutRemovesIt)
{
    auto map = makeMap ("Layered", { makeGroupSample ("a.wav", 1, 60, 62), makeGroupSample ("b.wav", 2, 60, 62) });
    map.appendChild (makeLayers ({ layer ("RR", "1,2"), layer ("Legato", "") }), nullptr);

    getMap().loadFromTree (map);

    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);
    ASSERT_EQ (manager->getNumLayers(), 2);
    EXPECT_EQ (manager->getLayer (1)->tokens, juce::StringArray ({ "60", "61", "62" }));   // the notes of the map's sounds
    EXPECT_TRUE (getMap().areLayersFromMap());

    // The legato layer scanned every sample for its zero crossings and closed the files again.
    ASSERT_NE (getMap().getSoundPool(), nullptr);
    EXPECT_EQ (getMap().getSoundPool()->getNumOpenFileHandles(), 0);

    // Layers of the map are not part of the sampler's own state.
    EXPECT_FALSE (sampler->storeAsValueTree().getChildWithName ("Layers").isValid());

    getMap().loadFromTree (makeMap ("Plain", { makeGroupSample ("c.wav", 1) }));
    EXPECT_EQ (sampler->getComplexGroupManager(), nullptr);
}

TEST_F (ComplexGroupManagerSamplerTest, LayersOfTheStateAreStoredAndRestored)
{
    getMap().loadFromTree (makeMap ("Plain", { makeGroupSample ("a.wav", 1) }));
    sampler->setGroupLayers (makeLayers ({ layer ("Keyswitch", "a,b,c") }), false);

    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getNumLayers(), 1);

    const auto state = sampler->storeAsValueTree();
    const auto stored = state.getChildWithName ("Layers");
    ASSERT_TRUE (stored.isValid());
    EXPECT_EQ (stored.getChild (0)["tokens"].toString(), "a,b,c");

    sampler->setUseComplexGroupManager (false);
    EXPECT_EQ (sampler->getComplexGroupManager(), nullptr);

    sampler->restoreFromValueTree (state);
    ASSERT_TRUE (runMessageLoopUntil ("the restored layers", [this]
    {
        return sampler->getComplexGroupManager() != nullptr && sampler->getComplexGroupManager()->getNumLayers() == 1;
    }));
}

TEST_F (ComplexGroupManagerSamplerTest, ALegatoLayerWithoutSoundsIsRefused)
{
    sampler->setUseComplexGroupManager (true);
    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);

    const auto r = manager->addLayer (layer ("Legato", ""));
    EXPECT_EQ (r.getErrorMessage(), "You need to add samples before creating a legato layer");
    EXPECT_EQ (manager->getNumLayers(), 0);
}

TEST_F (ComplexGroupManagerSamplerTest, ATableFadeLayerSwitchesOnTheSamplersGroupCrossfade)
{
    sampler->setUseComplexGroupManager (true);
    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);

    manager->addLayer (layer ("TableFade", "p,mf,f"));
    EXPECT_TRUE (sampler->isCrossfadeGroupsEnabled());
    EXPECT_EQ (sampler->getRRGroupAmount(), 3);

    manager->addLayer ([] { auto l = layer ("TableFade", "x,y"); l.setProperty ("id", "second", nullptr); return l; }());
    EXPECT_EQ (manager->getTableFadeLayerIndex(), 1);
}

} // namespace
} // namespace kobu::test
