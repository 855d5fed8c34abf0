#include "GroupManagerTestHelpers.h"

#include "modules/sampler/groups/ChokeLayer.h"
#include "modules/sampler/groups/CustomLayer.h"
#include "modules/sampler/groups/KeyswitchLayer.h"
#include "modules/sampler/groups/LegatoLayer.h"
#include "modules/sampler/groups/RRLayer.h"
#include "modules/sampler/groups/ReleaseTriggerLayer.h"
#include "modules/sampler/groups/XFadeLayer.h"
#include "identifiers/SharedIdentifiers.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include <gtest/gtest.h>

namespace kobu::test::groups
{
namespace
{

using Manager = ComplexGroupManager;

//==============================================================================
TEST (GroupManagerLayout, WidthFollowsTheGroupCount)
{
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 3 }, { 7, 3 }, { 8, 4 }, { 128, 8 }, { 255, 8 } };

    for (const auto& [groups, bits] : cases)
        EXPECT_EQ (Manager::getNumBitsForGroups (groups), bits) << groups << " groups";
}

TEST (GroupManagerLayout, TokensAreSplitDeduplicatedThenTrimmed)
{
    juce::StringArray tokens;
    ASSERT_TRUE (Manager::getLayerTokens (makeLayer ("RR", "a, b,,b , c"), nullptr, tokens).wasOk());
    EXPECT_EQ (tokens, juce::StringArray ({ "a", "b", "b", "c" }));

    EXPECT_EQ (Manager::getLayerId (makeLayer ("Custom", "")).toString(), "Custom");
    EXPECT_FALSE (Manager::getLayerId (makeLayer ("custom", "")).isValid());
    EXPECT_EQ (Manager::getLogicType (makeLayer ("custom", "")), -1);
}

TEST_F (GroupManagerTest, LayersTakeConsecutiveBitFieldsWithTheirIgnoreBits)
{
    auto* rr = add (makeLayer ("RR", "1,2,3,4"));
    auto* ks = add (makeLayer ("Keyswitch", "a,b", { { "ignorable", true } }));
    auto* custom = add (makeLayer ("Custom", "1,2,3,4,5"));

    EXPECT_EQ (rr->bitOffset, 0);
    EXPECT_EQ (rr->valueMask, 0b111u);
    EXPECT_EQ (rr->ignoreMask, 0u);

    EXPECT_EQ (ks->bitOffset, 3);
    EXPECT_EQ (ks->valueMask, 0b11000u);
    EXPECT_EQ (ks->ignoreMask, 1u << 5);

    EXPECT_EQ (custom->bitOffset, 6);
    EXPECT_EQ (custom->valueMask, 0b111u << 6);
    EXPECT_EQ (custom->layerIndex, 2);

    EXPECT_EQ (manager->getNumEventLayers(), 2);       // RR and Keyswitch
    EXPECT_EQ (manager->getNumVoiceStartLayers(), 1);  // RR
    EXPECT_EQ (manager->getNumGainLayers(), 0);

    // The Custom layer got its defaults written.
    EXPECT_EQ ((double) custom->layerTree["fadeTime"], 50.0);
    EXPECT_FALSE ((bool) custom->layerTree["gainMod"]);
}

TEST_F (GroupManagerTest, SoundsInAGroupOfAnIgnorableLayerLoseTheIgnoreBit)
{
    auto* both = addSound (0, 127, (2u << 0) | (1u << 2));
    auto* ignoreOnly = addSound (0, 127, 1u << 2);

    add (makeLayer ("Keyswitch", "a,b,c", { { "ignorable", true } }));

    EXPECT_EQ (both->getBitmask(), 0u);
    EXPECT_EQ (ignoreOnly->getBitmask(), 1u << 2);
}

TEST_F (GroupManagerTest, RefusedLayersLeaveNoLayerAndKeepTheirTreeChild)
{
    add (makeLayer ("Custom", "1,2"));

    struct Case { juce::ValueTree layer; juce::String message; };

    const Case cases[] = {
        { makeLayer ("RR", "1,2", { { "ignorable", true }, { "cached", true }, { "id", "Custom" } }), "Can't bypass & cache groups" },
        { makeLayer ("Custom", "1,2,3"), "Group ID already exists" },
        { makeLayer ("RR", makeTokens (256), { { "id", "Huge" } }), "Huge has 256 groups" },
    };

    for (const auto& c : cases)
    {
        const int before = manager->getNumLayers();
        const int children = manager->getLayersTree().getNumChildren();
        const auto r = manager->addLayer (c.layer);

        EXPECT_TRUE (r.failed());
        EXPECT_TRUE (r.getErrorMessage().contains (c.message)) << r.getErrorMessage();
        EXPECT_EQ (manager->getNumLayers(), before);
        EXPECT_EQ (manager->getLayersTree().getNumChildren(), children + 1);
    }

    // Taking the refused children out again (the last first) leaves the layer that was made,
    // although two of them share its id.
    while (manager->getLayersTree().getNumChildren() > 1)
        manager->getLayersTree().removeChild (manager->getLayersTree().getNumChildren() - 1, nullptr);

    ASSERT_EQ (manager->getNumLayers(), 1);
    EXPECT_EQ (manager->getLayer (0)->groupId.toString(), "Custom");
    EXPECT_EQ (manager->getLayer (0)->layerTree, manager->getLayersTree().getChild (0));
}

TEST_F (GroupManagerTest, LayoutsBeyondTheirLimitsAreRefusedByName)
{
    // Seven layers of 255 groups fill 56 bits; an eighth 8-bit layer fits, a ninth does not.
    for (int i = 0; i < 8; ++i)
        add (makeLayer ("Ignore", makeTokens (255), { { "id", "L" + juce::String (i) } }));

    auto r = manager->addLayer (makeLayer ("Ignore", "1", { { "id", "Overflow" } }));
    ASSERT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("Overflow"));
    EXPECT_TRUE (r.getErrorMessage().contains ("64 bits"));
    EXPECT_EQ (manager->getNumLayers(), 8);
}

TEST_F (GroupManagerTest, AnEighthLayerOfOneRoleAndAFourthIgnorableLayerAreRefused)
{
    for (int i = 0; i < 7; ++i)
        add (makeLayer ("Keyswitch", "a", { { "id", "K" + juce::String (i) } }));

    auto r = manager->addLayer (makeLayer ("Keyswitch", "a", { { "id", "EighthEvents" } }));
    ASSERT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("EighthEvents"));
    EXPECT_EQ (manager->getNumEventLayers(), 7);

    for (int i = 0; i < 3; ++i)
        add (makeLayer ("Ignore", "a", { { "id", "I" + juce::String (i) }, { "ignorable", true } }));

    r = manager->addLayer (makeLayer ("Ignore", "a", { { "id", "FourthIgnorable" }, { "ignorable", true } }));
    ASSERT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("FourthIgnorable"));
    EXPECT_EQ (manager->getNumLayers(), 10);
}

TEST_F (GroupManagerTest, ChangingTokensRecreatesEveryLayerInChildOrder)
{
    add (makeLayer ("RR", "1,2", { { "id", "first" } }));
    add (makeLayer ("Custom", "1,2", { { "id", "second" } }));

    manager->getLayersTree().getChild (0).setProperty ("tokens", "1,2,3,4", nullptr);

    ASSERT_EQ (manager->getNumLayers(), 2);
    EXPECT_EQ (manager->getLayer (0)->groupId.toString(), "first");
    EXPECT_EQ (manager->getLayer (0)->numGroups, 4);
    EXPECT_EQ (manager->getLayer (1)->groupId.toString(), "second");
    EXPECT_EQ (manager->getLayer (1)->bitOffset, 3);

    // A re-creation that fails leaves that child out, still makes the ones after it and
    // reports the failure.
    add (makeLayer ("Keyswitch", "a,b", { { "id", "third" } }));
    manager->getLayersTree().getChild (1).setProperty ("id", "first", nullptr);
    manager->getLayersTree().getChild (0).setProperty ("tokens", "1,2", nullptr);
    ASSERT_EQ (manager->getNumLayers(), 2);
    EXPECT_EQ (manager->getLayer (0)->groupId.toString(), "first");
    EXPECT_EQ (manager->getLayer (1)->groupId.toString(), "third");
    EXPECT_EQ (manager->getLayer (1)->bitOffset, 2);
    EXPECT_EQ (manager->getLastResult().getErrorMessage(), "Group ID already exists");

    // Removing a child deletes its layer.
    manager->getLayersTree().removeChild (2, nullptr);
    manager->getLayersTree().removeChild (1, nullptr);
    manager->getLayersTree().removeChild (0, nullptr);
    EXPECT_EQ (manager->getNumLayers(), 0);
}

TEST_F (GroupManagerTest, TheLayerFollowsItsIdProperty)
{
    auto* l = add (makeLayer ("RR", "1,2"));
    EXPECT_EQ (l->groupId.toString(), "RR");
    l->layerTree.setProperty ("id", "Cycle", nullptr);
    EXPECT_EQ (l->groupId.toString(), "Cycle");
}

//==============================================================================
TEST_F (GroupManagerTest, NoteListsHoldTheSoundsOfTheirKeysOnly)
{
    auto* ranged = addSound (60, 64, 0);
    auto* purged = new TestGroupSound (60, 64, 0);
    purged->setPurged (true);
    synth->addSound (purged);
    manager->rebuildCachedGroups();

    for (int key = 58; key <= 66; ++key)
    {
        const auto found = collect (key);
        const bool inRange = key >= 60 && key <= 64;
        EXPECT_EQ (found.size(), inRange ? 1u : 0u) << key;

        if (inRange)
        {
            EXPECT_EQ (found[0], ranged);
        }
    }

    // Transposition moves the key; a key transposed out of range collects nothing.
    EXPECT_EQ (collect (58, 100, 2).size(), 1u);
    addSound (120, 127, 0);
    EXPECT_TRUE (collect (126, 100, 5).empty());
    EXPECT_TRUE (collect (2, 100, -5).empty());
}

TEST_F (GroupManagerTest, VelocityRangesFilterTheCollectedSounds)
{
    auto* soft = addSound (0, 127, 0, 0, 63);
    auto* loud = addSound (0, 127, 0, 64, 127);

    EXPECT_EQ (collect (60, 20), std::vector<TestGroupSound*> ({ soft }));
    EXPECT_EQ (collect (60, 100), std::vector<TestGroupSound*> ({ loud }));
}

/** A table of active values: which sounds each combination collects. */
TEST_F (GroupManagerTest, ActiveValuesSelectTheCollectedSounds)
{
    add (makeLayer ("Ignore", "a,b,c", { { "id", "plain" } }));                             // bits 0-1
    add (makeLayer ("Ignore", "a,b", { { "id", "optional" }, { "ignorable", true } }));   // bits 2-3, ignore bit 4
    add (makeLayer ("Ignore", "x,y,z", { { "id", "cached" }, { "cached", true } }));      // bits 5-6

    const auto p = [this] (int v) { return inLayer (0, v); };
    const auto o = [this] (int v) { return inLayer (1, v); };
    const auto c = [this] (int v) { return inLayer (2, v); };

    auto* s0 = addSound (0, 127, p (1) | o (1) | c (1));
    auto* s1 = addSound (0, 127, p (2) | o (2) | c (1));
    auto* s2 = addSound (0, 127, p (1) | o (255) | c (2));
    auto* s3 = addSound (0, 127, p (3) | o (1) | c (3));
    auto* s4 = addSound (0, 127, p (0) | o (255) | c (2));

    EXPECT_EQ (manager->getNumCachedGroups(), 3);

    struct Case { int plain, optional, cached; std::vector<TestGroupSound*> expected; };

    const Case cases[] = {
        { 1, 1, 1, { s0 } },
        { 1, 2, 1, {} },
        { 2, 2, 1, { s1 } },
        { 1, 1, 2, { s2 } },           // s2 ignores the optional layer
        { 1, 2, 2, { s2 } },
        { 0, 1, 2, { s4 } },           // value 0: only sounds in no group of the layer
        { 3, 1, 3, { s3 } },
        { 3, 2, 3, {} },
        { 255, 1, 2, { s4 } },         // 255 on a plain layer means no group, like 0
    };

    for (const auto& cs : cases)
    {
        manager->rebuildCachedGroups();
        manager->setLayerValue (0, (uint8_t) cs.plain, juce::dontSendNotification);
        manager->setLayerValue (1, (uint8_t) cs.optional, juce::dontSendNotification);
        manager->setLayerValue (2, (uint8_t) cs.cached, juce::dontSendNotification);

        EXPECT_EQ (collect (60), cs.expected) << cs.plain << "/" << cs.optional << "/" << cs.cached;
    }
}

TEST_F (GroupManagerTest, WithoutAnActiveValueTheCachedLayerCollectsNothing)
{
    add (makeLayer ("Ignore", "x,y,z", { { "cached", true } }));
    addSound (0, 127, inLayer (0, 2));

    EXPECT_TRUE (collect (60).empty());
    manager->setLayerValue (0, 2, juce::dontSendNotification);
    EXPECT_EQ (collect (60).size(), 1u);
}

TEST_F (GroupManagerTest, TwoCachedLayersGetAGroupPerCombination)
{
    add (makeLayer ("Ignore", "a,b", { { "id", "A" }, { "cached", true } }));
    add (makeLayer ("Ignore", "x,y,z", { { "id", "B" }, { "cached", true } }));

    auto* a2b3 = addSound (0, 127, inLayer (0, 2) | inLayer (1, 3));
    addSound (0, 127, inLayer (0, 2) | inLayer (1, 1));
    addSound (0, 127, inLayer (0, 1) | inLayer (1, 3));

    EXPECT_EQ (manager->getNumCachedGroups(), 6);

    manager->setLayerValue (0, 2, juce::dontSendNotification);
    manager->setLayerValue (1, 3, juce::dontSendNotification);
    EXPECT_EQ (collect (60), std::vector<TestGroupSound*> ({ a2b3 }));
}

TEST_F (GroupManagerTest, GroupStartValuesGiveTheStartRecordOfMatchingSounds)
{
    add (makeLayer ("Ignore", "a,b"));
    auto* a = addSound (0, 127, inLayer (0, 1));
    auto* b = addSound (0, 127, inLayer (0, 2));

    manager->setGroupStartValue (0.5, Manager::FadeInIndex, 0, 1);
    manager->setGroupStartValue (0.25, Manager::GainIndex, 0, 1);
    manager->setGroupStartValue (1.0, Manager::DelayIndex, 7, 1);   // no such layer: ignored
    EXPECT_EQ (manager->getNumGroupStartEntries(), 1);

    const auto e = noteOn (60, 0, 1);
    const auto data = manager->getVoiceStartData (e, a);
    EXPECT_FALSE (data.isVoid());
    EXPECT_DOUBLE_EQ (data.fadeInSeconds, 0.5);
    EXPECT_DOUBLE_EQ (data.targetGain, 0.25);
    EXPECT_TRUE (manager->getVoiceStartData (e, b).isVoid());

    // Silence and unity are stored apart: 0 stands for unity.
    const struct { double factor, stored; } gains[] = { { 1.0, 0.0 }, { 0.0, Manager::silentStartGain }, { 0.25, 0.25 } };

    for (const auto& g : gains)
    {
        EXPECT_EQ (Manager::toStoredStartGain (g.factor), g.stored) << g.factor;
        manager->setGroupStartValue (g.stored, Manager::GainIndex, 0, 1);
        EXPECT_DOUBLE_EQ (manager->getVoiceStartData (e, a).targetGain, g.factor) << g.factor;
    }

    manager->setGroupStartValue (0.0, Manager::FadeInIndex, 0, 1);
    manager->setGroupStartValue (0.0, Manager::GainIndex, 0, 1);
    EXPECT_EQ (manager->getNumGroupStartEntries(), 0);

    // Every rebuild empties the table.
    manager->setGroupStartValue (3.0, Manager::DelayIndex, 0, 2);
    manager->rebuildCachedGroups();
    EXPECT_EQ (manager->getNumGroupStartEntries(), 0);
}

TEST_F (GroupManagerTest, OnlyGroupAndRangePropertiesRebuildTheLookup)
{
    // Without a sampler the notifications arrive directly; the rebuild of "LoKey" is
    // asynchronous, "Volume" none at all.
    addSound (60, 60, 0);
    manager->setGroupStartValue (1.0, Manager::DelayIndex, 0, 1);
    add (makeLayer ("Ignore", "a"));
    manager->setGroupStartValue (1.0, Manager::DelayIndex, 0, 1);

    manager->samplePropertyChanged (nullptr, SamplePropertyIds::Volume, 0);
    runMessageLoopFor (50);
    EXPECT_EQ (manager->getNumGroupStartEntries(), 1);

    manager->samplePropertyChanged (nullptr, SamplePropertyIds::LoKey, 0);
    EXPECT_EQ (manager->getNumGroupStartEntries(), 1);
    ASSERT_TRUE (runMessageLoopUntil ("the asynchronous rebuild", [this] { return manager->getNumGroupStartEntries() == 0; }));
}

//==============================================================================
TEST_F (GroupManagerTest, RoundRobinCyclesOnNotesThatFindItsSounds)
{
    add (makeLayer ("RR", "1,2,3"));
    TestGroupSound* g[3];

    for (int i = 0; i < 3; ++i)
        g[i] = addSound (0, 100, inLayer (0, i + 1));

    const std::vector<TestGroupSound*> expected = { g[0], g[1], g[2], g[0], g[1] };

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (collect (60), std::vector<TestGroupSound*> ({ expected[i] })) << "note " << i;

    // A note without sounds of the layer starts the cycle again.
    EXPECT_TRUE (collect (110).empty());
    EXPECT_EQ (collect (60), std::vector<TestGroupSound*> ({ g[0] }));

    // So does "AllNotesOff".
    collect (60);
    manager->handleEventForLayers (KobuEvent (KobuEvent::Type::AllNotesOff, 1, 0, 0));
    EXPECT_EQ (static_cast<Manager::RRLayer*> (manager->getLayer (0))->rrIndex, 1);
}

TEST_F (GroupManagerTest, KeyswitchesSelectTheirGroupsAndStillPlay)
{
    auto* ks = static_cast<Manager::KeyswitchLayer*> (add (makeLayer ("Keyswitch", "a,b,c,d", { { "LoKey", 60 }, { "isChromatic", false } })));

    const std::pair<int, int> keys[] = { { 59, 0 }, { 60, 1 }, { 61, 0 }, { 62, 2 }, { 63, 0 }, { 64, 3 }, { 65, 4 }, { 66, 0 }, { 67, 0 } };

    for (const auto& [key, group] : keys)
        EXPECT_EQ (ks->getGroupForKey (key), group) << key;

    // A fresh layer starts on group 1.
    EXPECT_EQ (ks->getCurrentValue(), 1);

    auto* inB = addSound (0, 127, inLayer (0, 2));
    addSound (0, 127, inLayer (0, 1));

    EXPECT_EQ (collect (62), std::vector<TestGroupSound*> ({ inB }));   // the keyswitch note plays group 2 itself
    EXPECT_EQ (collect (70), std::vector<TestGroupSound*> ({ inB }));   // and the choice stays

    // "AllNotesOff" keeps a chosen group.
    manager->handleEventForLayers (KobuEvent (KobuEvent::Type::AllNotesOff, 1, 0, 0));
    EXPECT_EQ (ks->getCurrentValue(), 2);

    // Chromatic near the top: only 126 and 127 are keyswitches.
    ks->layerTree.setProperty ("isChromatic", true, nullptr);
    ks->layerTree.setProperty ("LoKey", 126, nullptr);
    EXPECT_EQ (ks->getGroupForKey (126), 1);
    EXPECT_EQ (ks->getGroupForKey (127), 2);
    EXPECT_EQ (ks->getGroupForKey (125), 0);
}

TEST_F (GroupManagerTest, AKeyswitchLayerWithoutLoKeyHasNoKeys)
{
    auto* ks = static_cast<Manager::KeyswitchLayer*> (add (makeLayer ("Keyswitch", "a,b")));

    for (int key = 0; key < 128; ++key)
        ASSERT_EQ (ks->getGroupForKey (key), 0);
}

//==============================================================================
TEST_F (GroupManagerTest, CustomGroupStartCallbackHearsTheGroupsOfANoteInOrder)
{
    struct Recorder : public Manager::VoiceStartCallback
    {
        void onGroupStart (uint8_t, uint8_t group) override { groups.push_back (group); }
        std::vector<int> groups;
    };

    add (makeLayer ("Custom", "a,b,c", { { "groupStart", true } }));
    EXPECT_EQ (manager->getNumVoiceStartLayers(), 1);

    addSound (0, 127, inLayer (0, 1));
    addSound (0, 127, inLayer (0, 3));
    addSound (0, 127, inLayer (0, 1));

    Recorder recorder;
    manager->setGroupStartCallback (0, &recorder);
    manager->setGroupStartValue (2.0, Manager::DelayIndex, 0, 2);

    collect (60);
    EXPECT_EQ (recorder.groups, std::vector<int> ({ 1, 3 }));
    EXPECT_EQ (manager->getNumGroupStartEntries(), 0);

    // Switching the role off removes the layer from the list at once.
    manager->getLayersTree().getChild (0).setProperty ("groupStart", false, nullptr);
    EXPECT_EQ (manager->getNumVoiceStartLayers(), 0);
    recorder.groups.clear();
    collect (60);
    EXPECT_TRUE (recorder.groups.empty());
    manager->setGroupStartCallback (0, nullptr);
}

TEST_F (GroupManagerTest, CustomGroupGainGlidesOverTheFadeTime)
{
    auto* custom = static_cast<Manager::CustomLayer*> (add (makeLayer ("Custom", "a,b", { { "gainMod", true }, { "fadeTime", 50.0 } })));
    ASSERT_EQ (manager->getNumGainLayers(), 1);
    ASSERT_GE (manager->getGainBufferSize(), blockSize);

    const auto groupB = inLayer (0, 2);
    const int n = blockSize / 8;
    std::vector<float> gains ((size_t) n, 1.0f);
    const auto e = noteOn (60, 0, 1);

    // All gains 1: the voice stays unmodulated.
    EXPECT_FALSE (manager->applyGainModulation (e, 3, gains.data(), 0, n, groupB, true));

    custom->setGroupGain (2, 0.5f);

    // A new note starts at the target at once.
    std::fill (gains.begin(), gains.end(), 1.0f);
    EXPECT_TRUE (manager->applyGainModulation (e, 4, gains.data(), 0, n, groupB, true));
    EXPECT_FLOAT_EQ (gains.back(), 0.5f);

    // A playing voice glides: 50 ms at the control rate (6,000 values per second) is 300 values.
    custom->setGroupGain (2, 1.0f);
    std::vector<float> ramp;

    for (int block = 0; block < 8; ++block)
    {
        std::fill (gains.begin(), gains.end(), 1.0f);
        manager->applyGainModulation (e, 4, gains.data(), 0, n, groupB, false);
        ramp.insert (ramp.end(), gains.begin(), gains.end());
    }

    EXPECT_NEAR (ramp[0], 0.5f, 1.0e-6f);
    EXPECT_NEAR (ramp[150], 0.75f, 0.01f);
    EXPECT_LT (ramp[298], 1.0f);
    EXPECT_FLOAT_EQ (ramp[301], 1.0f);

    // A sound of another layer value passes untouched.
    std::fill (gains.begin(), gains.end(), 1.0f);
    EXPECT_FALSE (manager->applyGainModulation (e, 5, gains.data(), 0, n, 0, false));
}

TEST_F (GroupManagerTest, TheTableFadeLayerNamesTheCrossfadeTable)
{
    EXPECT_EQ (manager->getCrossfadeTableIndex (1), -1);

    add (makeLayer ("RR", "1,2"));
    add (makeLayer ("TableFade", "p,mf,f", { { "ignorable", true } }));

    EXPECT_EQ (manager->getCrossfadeTableIndex (inLayer (1, 1)), 0);
    EXPECT_EQ (manager->getCrossfadeTableIndex (inLayer (1, 3) | inLayer (0, 2)), 2);
    EXPECT_EQ (manager->getCrossfadeTableIndex (inLayer (1, 255)), 254);
    EXPECT_EQ (manager->getCrossfadeTableIndex (inLayer (0, 1)), -1);   // in no group of the layer
}

//==============================================================================
struct FadeCase
{
    const char* fader;
    int numGroups;
    int group;
    float input;
    float expected;
};

class XFadeGainTest : public GroupManagerTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P (XFadeGainTest, GroupGainAtAnInput)
{
    const auto& c = GetParam();
    auto* layer = static_cast<Manager::XFadeLayer*> (add (makeLayer ("XFade", makeTokens (c.numGroups), { { "fader", c.fader } })));
    EXPECT_NEAR (layer->getFadeValue (inLayer (0, c.group), c.input), c.expected, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Faders, XFadeGainTest, ::testing::Values (
    FadeCase { "Linear", 2, 1, 0.5f, 0.5f },
    FadeCase { "Linear", 2, 2, 0.5f, 0.5f },
    FadeCase { "RMS", 2, 1, 0.5f, 0.7071f },
    FadeCase { "Cosine half", 2, 2, 0.5f, 0.7071f },
    FadeCase { "Linear", 3, 1, 0.0f, 1.0f },
    FadeCase { "Linear", 3, 2, 0.0f, 0.0f },
    FadeCase { "Linear", 3, 1, 0.25f, 0.5f },
    FadeCase { "Linear", 3, 3, 0.25f, 0.0f },
    FadeCase { "Linear", 1, 1, 0.25f, 0.75f },
    FadeCase { "Switch", 4, 4, 1.0f, 1.0f },
    FadeCase { "Switch", 4, 3, 1.0f, 0.0f },
    FadeCase { "Overlap", 2, 1, 0.5f, 1.0f },
    FadeCase { "Overlap", 2, 2, 0.5f, 1.0f },
    FadeCase { "Overlap", 2, 2, 0.1f, 0.2f },
    // More than two groups: every group has its own audible segment (one group: all of it).
    FadeCase { "Overlap", 1, 1, 0.3f, 1.0f },
    FadeCase { "Overlap", 3, 3, 1.0f, 1.0f },
    FadeCase { "Overlap", 3, 2, 0.5f, 1.0f },
    FadeCase { "Overlap", 3, 1, 0.5f, 0.0f },
    FadeCase { "Overlap", 4, 2, 0.3333f, 1.0f },
    FadeCase { "Overlap", 4, 3, 0.6667f, 1.0f },
    FadeCase { "Overlap", 4, 4, 0.9f, 1.0f },
    // A sound beyond eight groups is silent; the ignore value plays at full gain.
    FadeCase { "Linear", 10, 9, 1.0f, 0.0f }));

TEST_F (GroupManagerTest, CrossfadeIgnoredSoundsPlayAtFullGain)
{
    auto* layer = static_cast<Manager::XFadeLayer*> (add (makeLayer ("XFade", "a,b", { { "ignorable", true } })));
    EXPECT_FLOAT_EQ (layer->getFadeValue (inLayer (0, 255), 0.3f), 1.0f);

    // Unknown names change nothing; "fadeTime" is limited.
    layer->layerTree.setProperty ("sourceType", "midi cc", nullptr);
    EXPECT_EQ (layer->getSourceType(), Manager::XFadeLayer::MidiCC);
    layer->layerTree.setProperty ("fadeTime", 5000, nullptr);
    EXPECT_FLOAT_EQ (layer->getFadeTime(), 1000.0f);
}

/** A global modulator container of one time-variant modulator with fixed values. */
struct FakeGlobalModulators : public Manager::GlobalModulatorSource
{
    int getModulatorKind (int index) const override             { return index == 2 ? TimeVariant : NoModulator; }
    const float* getEnvelopeValues (int, int) const override    { return nullptr; }
    const float* getTimeVariantValues (int) const override      { return values.data(); }
    float getVoiceStartValue (int, int) const override          { return 1.0f; }

    std::vector<float> values = std::vector<float> (64, 0.0f);
};

TEST_F (GroupManagerTest, CrossfadeFollowsEachOfItsSources)
{
    auto* layer = add (makeLayer ("XFade", "a,b", { { "fader", "Linear" }, { "fadeTime", 0.0 } }));
    const auto groupA = inLayer (0, 1);
    const int n = 8;
    std::vector<float> gains;

    auto gainOf = [&] (const KobuEvent& e) -> float
    {
        gains.assign ((size_t) n, 1.0f);
        manager->applyGainModulation (e, 0, gains.data(), 0, n, groupA, true);
        return gains[0];
    };

    auto note = noteOn (60, 0, 42);

    // "Midi CC" on controller 1 (the default slot).
    manager->handleEventForLayers (KobuEvent (KobuEvent::Type::Controller, 1, 1, 127));
    EXPECT_FLOAT_EQ (gainOf (note), 0.0f);
    manager->handleEventForLayers (KobuEvent (KobuEvent::Type::Controller, 1, 2, 0));
    EXPECT_FLOAT_EQ (gainOf (note), 0.0f);   // another controller changes nothing
    manager->handleEventForLayers (KobuEvent (KobuEvent::Type::Controller, 1, 1, 0));
    EXPECT_FLOAT_EQ (gainOf (note), 1.0f);

    // "Event Data": the value stored for the note's event.
    layer->layerTree.setProperty ("sourceType", "Event Data", nullptr);
    auto routing = vantra::routing::GlobalRoutingManager::getOrCreate (mc);
    routing->setEventData (42, 1, 0.75);
    EXPECT_NEAR (gainOf (note), 0.25f, 1.0e-6f);
    EXPECT_FLOAT_EQ (gainOf (noteOn (60, 0, 0)), 1.0f);   // no event id: unmodulated

    // "GlobalMod": a time-variant modulator of the global container.
    FakeGlobalModulators globals;
    std::fill (globals.values.begin(), globals.values.end(), 0.5f);
    manager->setGlobalModulatorSource (&globals);
    layer->layerTree.setProperty ("slotIndex", 2, nullptr);
    layer->layerTree.setProperty ("sourceType", "GlobalMod", nullptr);
    EXPECT_FLOAT_EQ (gainOf (note), 0.5f);

    // Without a modulator at the slot the voice stays unmodulated.
    layer->layerTree.setProperty ("slotIndex", 3, nullptr);
    EXPECT_FLOAT_EQ (gainOf (note), 1.0f);
    manager->setGlobalModulatorSource (nullptr);
}

//==============================================================================
TEST (GroupManagerChoke, MatrixTextsParseToChokeGroups)
{
    using Choke = Manager::ChokeLayer;
    EXPECT_EQ (Choke::parseMatrixString ("1X21"), juce::Array<uint8_t> ({ 1, 255, 2, 1 }));
    EXPECT_EQ (Choke::parseMatrixString ("1x2"), juce::Array<uint8_t> ({ 1, 2 }));
    EXPECT_EQ (Choke::parseMatrixString (juce::String::repeatedString ("1", 400)).size(), Choke::maxEntries);
}

/** Voices started through the generator with the manager as its collector. */
class GroupVoiceTest : public GroupManagerTest
{
protected:
    std::vector<ModulatorSynthVoice*> voicesOf (uint16_t eventId) const
    {
        std::vector<ModulatorSynthVoice*> result;

        for (int i = 0; i < synth->getNumVoices(); ++i)
            if (auto* v = synth->getVoiceAt (i); v->isActive() && v->getCurrentEvent().getEventId() == eventId)
                result.push_back (v);

        return result;
    }

    static bool isFadingOut (ModulatorSynthVoice* v)    { return v->getVolumeFade().target == 0.0f && v->getVolumeFade().isRunning(); }
};

TEST_F (GroupVoiceTest, AChokeGroupFadesTheOtherGroupsVoicesOnly)
{
    auto* choke = static_cast<Manager::ChokeLayer*> (add (makeLayer ("Choke", "a,b,c,d", { { "matrixString", "1122" }, { "fadeTime", 10.0 } })));
    EXPECT_DOUBLE_EQ (choke->getFadeTime(), 0.01);

    for (int g = 1; g <= 4; ++g)
        addSound (60 + g, 60 + g, inLayer (0, g));

    // Short blocks: the fades are still running when the block ends.
    render (*synth, { noteOn (61, 0, 1), noteOn (62, 8, 2) }, 16);
    ASSERT_EQ (voicesOf (1).size(), 1u);
    ASSERT_EQ (voicesOf (2).size(), 1u);
    EXPECT_TRUE (isFadingOut (voicesOf (1)[0]));    // group 2 chokes group 1
    EXPECT_FALSE (isFadingOut (voicesOf (2)[0]));

    render (*synth, { noteOn (62, 0, 3), noteOn (64, 8, 4) }, 16);
    EXPECT_FALSE (isFadingOut (voicesOf (3)[0]));   // group 2 never chokes itself
    EXPECT_EQ (voicesOf (3)[0]->getVolumeFade().total, 0);
    EXPECT_FALSE (isFadingOut (voicesOf (4)[0]));   // group 4 is in choke group 2

    render (*synth, { noteOn (63, 0, 5) }, 16);
    ASSERT_FALSE (voicesOf (4).empty());
    EXPECT_TRUE (isFadingOut (voicesOf (4)[0]));    // group 3 chokes group 4
    EXPECT_EQ (voicesOf (4)[0]->getVolumeFade().total, (int) (sampleRate * 0.01));
    EXPECT_FALSE (isFadingOut (voicesOf (3)[0]));

    // Fade times are limited to 5 ms ... 2 s.
    choke->layerTree.setProperty ("fadeTime", 0, nullptr);
    EXPECT_DOUBLE_EQ (choke->getFadeTime(), 0.005);
    choke->layerTree.setProperty ("fadeTime", 10000, nullptr);
    EXPECT_DOUBLE_EQ (choke->getFadeTime(), 2.0);
}

TEST_F (GroupVoiceTest, AReleaseTriggerStartsTheReleaseGroupAndFadesTheSustainVoice)
{
    synth->setKillRetriggeredNote (false);
    auto* release = static_cast<Manager::ReleaseTriggerLayer*> (add (makeLayer ("Release", "sustain,release", { { "fadeTime", 20.0 } })));
    addSound (60, 60, inLayer (0, 1));
    auto* releaseSound = addSound (60, 60, inLayer (0, 2));

    render (*synth, { noteOn (60, 0, 7) });
    auto sustain = voicesOf (7);
    ASSERT_EQ (sustain.size(), 1u);
    EXPECT_EQ (release->getCurrentValue(), 1);

    const auto releaseId = mc.getEventIdHandler().getNextId();
    render (*synth, { noteOff (60, 0, 7) });

    // The release note is a note of its own: the next id of the event id handler, kept there
    // as an artificial note-on; the sustain voice alone keeps the released id.
    EXPECT_EQ (voicesOf (7), sustain);
    const auto releaseVoices = voicesOf (releaseId);
    ASSERT_EQ (releaseVoices.size(), 1u);
    auto* releaseVoice = releaseVoices[0];
    EXPECT_EQ (releaseVoice->getCurrentlyPlayingSound().get(), releaseSound);
    EXPECT_TRUE (releaseVoice->getCurrentEvent().isArtificial());
    EXPECT_EQ (releaseVoice->getCurrentEvent().getNoteNumber(), 60);
    EXPECT_TRUE (mc.getEventIdHandler().isArtificialNoteOnActive (releaseId));
    EXPECT_EQ (mc.getEventIdHandler().getLastArtificialNoteOnId (1, 60), releaseId);
    EXPECT_NE (mc.getEventIdHandler().getNextId(), releaseId);

    EXPECT_FALSE (isFadingOut (releaseVoice));
    EXPECT_FALSE (sustain[0]->isReleased());            // the note-off never reached it
    EXPECT_EQ (sustain[0]->getVolumeFade().target, 0.0f);
    EXPECT_EQ (sustain[0]->getVolumeFade().total, (int) (sampleRate * 0.02));
    EXPECT_EQ (release->getCurrentValue(), 2);

    // A note-off whose voices have ended passes unchanged and starts nothing.
    render (*synth, { noteOff (61, 0, 99) });
    EXPECT_TRUE (voicesOf (99).empty());

    // Limits of the tree values.
    release->layerTree.setProperty ("fadeTime", 2500, nullptr);
    release->layerTree.setProperty ("accuracy", -1.0, nullptr);
    EXPECT_DOUBLE_EQ (release->getFadeTime(), 1.0);
    EXPECT_DOUBLE_EQ (release->getAccuracy(), 0.0);
    release->layerTree.setProperty ("accuracy", 0.5, nullptr);
    EXPECT_DOUBLE_EQ (release->getMatchedGain (0.2), 0.6);
}

TEST_F (GroupVoiceTest, AReleaseTriggerWithoutReleaseSamplesStillFadesTheSustainVoice)
{
    synth->setKillRetriggeredNote (false);
    add (makeLayer ("Release", "sustain,release", { { "fadeTime", 30.0 } }));
    addSound (60, 60, inLayer (0, 1));
    addSound (62, 62, inLayer (0, 2));    // a release sample of another key only

    render (*synth, { noteOn (60, 0, 5) });
    ASSERT_EQ (voicesOf (5).size(), 1u);
    auto* sustain = voicesOf (5)[0];

    render (*synth, { noteOff (60, 0, 5) }, 16);
    ASSERT_EQ (voicesOf (5).size(), 1u) << "the artificial note-on should have found nothing to start";
    EXPECT_EQ (voicesOf (5)[0], sustain);
    EXPECT_FALSE (sustain->isReleased());
    EXPECT_TRUE (isFadingOut (sustain));
    EXPECT_EQ (sustain->getVolumeFade().total, (int) (sampleRate * 0.03));
}

TEST_F (GroupVoiceTest, AMatchedReleaseOfASilentSustainVoiceStartsAtTheMatchedGain)
{
    // These sounds keep no peak of their own, so the sustain voice's tracked level is 0: with
    // full accuracy the release must start silent, not at unity (0 is how unity is stored).
    struct Case { double accuracy, expectedGain; };
    const Case cases[] = { { 1.0, 0.0 }, { 0.75, 0.25 }, { 0.0, 1.0 } };

    synth->setKillRetriggeredNote (false);
    add (makeLayer ("Release", "sustain,release", { { "fadeTime", 20.0 }, { "matchGain", true } }));
    addSound (60, 60, inLayer (0, 1));
    auto* releaseSound = addSound (60, 60, inLayer (0, 2));
    uint16_t eventId = 10;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.accuracy);
        manager->getLayer (0)->layerTree.setProperty ("accuracy", c.accuracy, nullptr);

        ++eventId;
        render (*synth, { noteOn (60, 0, eventId) });
        render (*synth, { noteOff (60, 0, eventId) });

        const auto start = manager->getVoiceStartData (noteOn (60, 0, eventId), releaseSound);
        EXPECT_EQ (start.sound, releaseSound);
        EXPECT_DOUBLE_EQ (start.targetGain, c.expectedGain);

        render (*synth, { KobuEvent::createEngineAllNotesOff() });
        render (*synth, {});
    }
}

//==============================================================================
TEST (GroupManagerLegato, CrossingsAndBlockRounding)
{
    using Legato = Manager::LegatoLayer;

    const float wave[] = { 0.5f, -0.5f, -0.1f, 0.0f, 0.3f, -0.2f, 0.4f };
    EXPECT_EQ (Legato::findCrossings (wave, 7), std::vector<int> ({ 3, 6 }));
    EXPECT_TRUE (Legato::findCrossings (wave, 1).empty());

    const std::pair<int, int> rounding[] = { { 0, 0 }, { 4, 0 }, { 5, 8 }, { 7, 8 }, { 12, 8 }, { 13, 16 }, { -3, 0 } };

    for (const auto& [in, out] : rounding)
        EXPECT_EQ (Legato::roundToBlock (in), out) << in;

    EXPECT_EQ (Legato::getIntervalEnd ({ 100, 2000, 4500, 9000 }, 0.05, 48000.0), 4500);
    EXPECT_EQ (Legato::getIntervalEnd ({ 100, 2000, 4000, 9000 }, 0.05, 48000.0), 9000);
    EXPECT_EQ (Legato::getIntervalEnd ({}, 0.05, 48000.0), 0);
}

TEST_F (GroupVoiceTest, ALegatoTransitionFadesEveryVoiceOfTheNoteItLeaves)
{
    // Three legato notes 60, 61, 62: two bits, ignore bit 2. Sustain samples ignore the layer;
    // the interval from 60 to 62 sits on key 62 in group 1 (note 60's group).
    constexpr std::uint64_t sustain = 1u << 2;
    auto* sustainA = addSound (60, 60, sustain);
    auto* sustainB = addSound (60, 60, sustain);
    addSound (61, 61, sustain);
    auto* sustain62 = addSound (62, 62, sustain);
    auto* interval = addSound (62, 62, 1);

    auto* legato = static_cast<Manager::LegatoLayer*> (add (makeLayer ("Legato", "", { { "ignorable", true } })));
    ASSERT_EQ (legato->numGroups, 3);
    EXPECT_EQ (legato->tokens, juce::StringArray ({ "60", "61", "62" }));
    EXPECT_EQ (legato->getGroupForKey (62), 3);

    legato->setZeroCrossings (sustainA, { 10, 50 }, sampleRate);
    legato->setZeroCrossings (sustainB, { 4, 40 }, sampleRate);
    legato->setZeroCrossings (interval, { 100, 2000, 4000, 9000 }, sampleRate);

    // The first note of a phrase plays its sustain samples only.
    render (*synth, { noteOn (60, 0, 1) }, 16);
    ASSERT_EQ (voicesOf (1).size(), 2u);

    // 62 while 60 is held: the interval from 60 and the sustain of 62, which waits.
    render (*synth, { noteOn (62, 0, 2) }, 16);

    for (auto* v : voicesOf (1))
        EXPECT_TRUE (isFadingOut (v)) << "every voice of the note the transition leaves fades";

    const auto e = noteOn (62, 0, 2);
    const auto intervalStart = manager->getVoiceStartData (e, interval);
    ASSERT_FALSE (intervalStart.isVoid());

    // The old voices are 16 samples in: 6 past the crossing at 10 (the first voice decides).
    // The interval ends at the first crossing at or after 9000 - 2 x 0.05 s x 48 kHz.
    EXPECT_DOUBLE_EQ (intervalStart.startOffset, 6.0);
    EXPECT_DOUBLE_EQ (intervalStart.fadeInSeconds, 0.05);
    EXPECT_DOUBLE_EQ (intervalStart.stopPosition, 8992.0 + 6.0);

    const auto sustainStart = manager->getVoiceStartData (e, sustain62);
    ASSERT_FALSE (sustainStart.isVoid());
    EXPECT_DOUBLE_EQ (sustainStart.delaySamples, 9000.0);
    EXPECT_DOUBLE_EQ (sustainStart.startOffset, 6.0);

    // Releasing the second key ends the phrase; a note outside the range changes nothing.
    render (*synth, { noteOff (62, 0, 2) }, 16);
    EXPECT_TRUE (legato->getCurrentNoteOn().isEmpty());
    EXPECT_EQ (legato->getCurrentValue(), 255);
    manager->handleEventForLayers (noteOn (70, 0, 9));
    EXPECT_TRUE (legato->getCurrentNoteOn().isEmpty());
}

TEST_F (GroupManagerTest, APhrasesFirstNoteCollectsNoIntervalAlsoWhenTheNotesStartAtTheLowestKey)
{
    // Legato notes 0, 1, 2 (groups 1, 2, 3): no key is held before the first note, which is
    // not the same as key 0 being held.
    addSound (0, 2, 0);
    auto* legato = static_cast<Manager::LegatoLayer*> (add (makeLayer ("Legato", "")));
    ASSERT_EQ (legato->getGroupForKey (0), 1);

    struct Step { KobuEvent e; int expectedValue; const char* what; };

    const Step steps[] = {
        { noteOn (1, 0, 1), 255, "the first note of a phrase" },
        { noteOn (2, 0, 2), 2, "a second key while note 1 is held: note 1's group" },
        { noteOff (2, 0, 2), 255, "releasing the current key ends the phrase" },
        { noteOn (0, 0, 3), 255, "the first note of the next phrase, on key 0 itself" },
        { noteOn (2, 0, 4), 1, "a second key while key 0 is held: key 0's group" },
    };

    for (const auto& step : steps)
    {
        manager->handleEventForLayers (step.e);
        EXPECT_EQ ((int) legato->getCurrentValue(), step.expectedValue) << step.what;
    }
}

TEST_F (GroupManagerTest, ALegatoLayerNeedsSoundsAndIsNeverPurgable)
{
    auto r = manager->addLayer (makeLayer ("Legato", ""));
    EXPECT_EQ (r.getErrorMessage(), "You need to add samples before creating a legato layer");
    EXPECT_EQ (manager->getNumLayers(), 0);
    EXPECT_EQ (manager->getLayersTree().getNumChildren(), 1);

    addSound (60, 62, 0);
    r = manager->addLayer (makeLayer ("Legato", "", { { "purgable", true }, { "id", "other" } }));
    EXPECT_EQ (r.getErrorMessage(), "Legato intervals should not be purgable");
    EXPECT_EQ (manager->getNumLayers(), 0);
    EXPECT_EQ (manager->getLayersTree().getNumChildren(), 2);
}

} // namespace
} // namespace kobu::test::groups
