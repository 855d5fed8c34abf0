// The sampler and its group manager: a map or a state with a "Layers" tree installs the
// manager as the sound collector, a map without removes it again, and the state keeps layers
// that did not come with the map.

#include "../SamplerVoiceTestHelpers.h"

#include "core/synth/ModulatorSynthChain.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/VelocityModulator.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"

namespace kobu::test
{
namespace
{

using namespace sampler;

// Builds the "Layers" trees that the tests hand over by three routes: inside a map, inside a
// stored state, or straight to the sampler or its manager.
class ComplexGroupManagerSamplerTest : public SamplerModuleFixture
{
protected:
    // The order of the arguments becomes the layer index: the second tree is what getLayer (1)
    // returns. The nodes themselves are appended, not copies, and a node has one parent at a time,
    // so a tree that is needed twice must be passed as a copy.
    static juce::ValueTree makeLayers (std::initializer_list<juce::ValueTree> layers)
    {
        juce::ValueTree tree ("Layers");

        for (auto l : layers)
            tree.appendChild (l, nullptr);

        return tree;
    }

    // Sets no id. Callers add further properties to the returned tree, which is a handle to the
    // same node.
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

    // The layers must be in the tree before this call. Loading a map installs the manager at once,
    // so no message loop has to run here, unlike after restoring a state.
    getMap().loadFromTree (map);

    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);
    ASSERT_EQ (manager->getNumLayers(), 2);
    // The tokens come from the sounds and not from the tree: two samples that both span 60 to 62
    // give three tokens, one for each key, not six.
    EXPECT_EQ (manager->getLayer (1)->tokens, juce::StringArray ({ "60", "61", "62" }));   // the notes of the map's sounds
    EXPECT_TRUE (getMap().areLayersFromMap());

    // The legato layer scanned every sample for its zero crossings and closed the files again.
    ASSERT_NE (getMap().getSoundPool(), nullptr);
    EXPECT_EQ (getMap().getSoundPool()->getNumOpenFileHandles(), 0);

    // Layers of the map are not part of the sampler's own state.
    EXPECT_FALSE (sampler->storeAsValueTree().getChildWithName ("Layers").isValid());

    // From here on the sampler hands out no manager, so the pointer fetched above must not be used
    // any more.
    getMap().loadFromTree (makeMap ("Plain", { makeGroupSample ("c.wav", 1) }));
    EXPECT_EQ (sampler->getComplexGroupManager(), nullptr);
}

TEST_F (ComplexGroupManagerSamplerTest, LayersOfTheStateAreStoredAndRestored)
{
    getMap().loadFromTree (makeMap ("Plain", { makeGroupSample ("a.wav", 1) }));
    // Has to follow the load, since loading a map without layers removes the manager. Passed with
    // false, these layers do reach the stored state, whereas layers that came with a map are left
    // out of it.
    sampler->setGroupLayers (makeLayers ({ layer ("Keyswitch", "a,b,c") }), false);

    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getNumLayers(), 1);

    const auto state = sampler->storeAsValueTree();
    const auto stored = state.getChildWithName ("Layers");
    ASSERT_TRUE (stored.isValid());
    EXPECT_EQ (stored.getChild (0)["tokens"].toString(), "a,b,c");

    // Switched off first, so that a manager found after the restore can only come from the state
    // and is not left over from setGroupLayers().
    sampler->setUseComplexGroupManager (false);
    EXPECT_EQ (sampler->getComplexGroupManager(), nullptr);

    sampler->restoreFromValueTree (state);
    ASSERT_TRUE (runMessageLoopUntil ("the restored layers", [this]
    {
        // The manager may exist before its layers do, so the wait asks for both.
        return sampler->getComplexGroupManager() != nullptr && sampler->getComplexGroupManager()->getNumLayers() == 1;
    }));
}

TEST_F (ComplexGroupManagerSamplerTest, AMapWithoutLayersRemovesTheLayersOfARestoredStateToo)
{
    getMap().loadFromTree (makeMap ("Plain", { makeGroupSample ("a.wav", 1) }));

    auto state = sampler->storeAsValueTree();
    // The sampler had no layers when it was stored. Adding them by hand makes the state their only
    // source.
    state.appendChild (makeLayers ({ layer ("Keyswitch", "a,b") }), nullptr);
    sampler->restoreFromValueTree (state);

    // Without this wait the next map could load before the layers arrive, and the checks at the
    // end would pass although nothing had been removed.
    ASSERT_TRUE (runMessageLoopUntil ("the restored layers", [this]
    {
        return sampler->getComplexGroupManager() != nullptr && sampler->getComplexGroupManager()->getNumLayers() == 1;
    }));

    // The next map brings no layers: its sounds play by their own groups, and the state no
    // longer carries the old layers.
    getMap().loadFromTree (makeMap ("Other", { makeGroupSample ("b.wav", 1) }));

    EXPECT_EQ (sampler->getComplexGroupManager(), nullptr);
    EXPECT_FALSE (sampler->storeAsValueTree().getChildWithName ("Layers").isValid());
}

TEST_F (ComplexGroupManagerSamplerTest, ALegatoLayerWithoutSoundsIsRefused)
{
    // Gives an empty manager without any map, so there are no sounds to take notes from.
    sampler->setUseComplexGroupManager (true);
    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);

    const auto r = manager->addLayer (layer ("Legato", ""));
    // A successful juce::Result has an empty message, so comparing the text also proves the
    // refusal. The count shows that the refused layer was not kept.
    EXPECT_EQ (r.getErrorMessage(), "You need to add samples before creating a legato layer");
    EXPECT_EQ (manager->getNumLayers(), 0);
}

TEST_F (ComplexGroupManagerSamplerTest, RefusedLayersOfAMapOrAStateAreReportedOnTheConsole)
{
    const auto withProperty = [] (juce::ValueTree l, const char* id, const juce::var& v) { l.setProperty (id, v, nullptr); return l; };
    // One node used by two cases, which is why both append a copy: appending the node itself a
    // second time would take it out of the first case's tree.
    const auto bypassedAndCached = withProperty (withProperty (layer ("Keyswitch", "a,b"), "ignorable", true), "cached", true);

    // One row of the table, run once through a map and once through a state. The refusals are
    // fragments of the console messages in the order of the refused layers; numLayers counts the
    // layers left over.
    struct Case
    {
        const char* name;
        bool withSamples;
        juce::ValueTree layers;
        std::vector<std::string> refusals;
        int numLayers;
    };

    // A refusal does not stop the layers after it: in the last case four layers minus two refusals
    // leave 2. Layers of the same type without an id of their own clash, as the two "Custom" and
    // the two "RR" layers show.
    const Case cases[] = {
        { "duplicate id", true, makeLayers ({ layer ("Custom", "a"), layer ("Custom", "b") }), { "Group ID already exists" }, 1 },
        { "bypassed and cached", true, makeLayers ({ bypassedAndCached.createCopy(), layer ("RR", "1,2") }), { "Can't bypass & cache groups" }, 1 },
        { "purgable legato", true, makeLayers ({ withProperty (layer ("Legato", ""), "purgable", true), layer ("RR", "1") }),
          { "Legato intervals should not be purgable" }, 1 },
        { "legato without samples", false, makeLayers ({ layer ("Legato", "") }), { "You need to add samples before creating a legato layer" }, 0 },
        { "two refusals, a good layer after them", true,
          makeLayers ({ layer ("RR", "1"), layer ("RR", "2"), bypassedAndCached.createCopy(), layer ("Keyswitch", "x") }),
          { "Group ID already exists", "Can't bypass & cache groups" }, 2 },
    };

    for (const auto& c : cases)
    {
        for (const bool fromMap : { true, false })
        {
            const auto label = std::string (c.name) + (fromMap ? " (map)" : " (state)");
            // Takes out whatever earlier rounds left on the console, so that the errors counted
            // below belong to this round.
            mc.getConsoleHandler().takeMessages ([] (const auto&) {});

            auto map = c.withSamples ? makeMap ("Layered", { makeGroupSample ("a.wav", 1, 60, 62) }) : makeMap ("Layered", {});

            if (fromMap)
            {
                // A copy, because the same case runs again for the state, and a node that already
                // sits in this map could not stay in both trees.
                map.appendChild (c.layers.createCopy(), nullptr);
                getMap().loadFromTree (map);
            }
            else
            {
                // This map has no layers, so whatever the manager refuses afterwards came through
                // the state.
                getMap().loadFromTree (map);
                auto state = sampler->storeAsValueTree();
                state.appendChild (c.layers.createCopy(), nullptr);
                sampler->restoreFromValueTree (state);

                ASSERT_TRUE (runMessageLoopUntil ("the restored layers", [this]
                {
                    // Waits for the tree's children and not for getNumLayers(), which counts
                    // accepted layers only: the legato case without samples expects 0 and would
                    // never get past such a wait.
                    return sampler->getComplexGroupManager() != nullptr
                        && sampler->getComplexGroupManager()->getLayersTree().getNumChildren() > 0;
                })) << label;
            }

            auto* manager = sampler->getComplexGroupManager();
            ASSERT_NE (manager, nullptr) << label;
            EXPECT_EQ (manager->getNumLayers(), c.numLayers) << label;

            std::vector<std::string> errors;

            mc.getConsoleHandler().takeMessages ([&errors] (const MainController::CodeHandler::ConsoleMessage& m)
            {
                if (m.level == MainController::CodeHandler::Error)
                    errors.push_back (m.text.toStdString());
            });

            // Stops here on a mismatch, because the loop below uses one index for both lists.
            ASSERT_EQ (errors.size(), c.refusals.size()) << label;

            for (size_t i = 0; i < errors.size(); ++i)
                EXPECT_NE (errors[i].find (c.refusals[i]), std::string::npos) << label << ": " << errors[i];

            // Removes the manager again, so the next round cannot mistake this round's layers for
            // its own.
            getMap().loadFromTree (makeMap ("Plain", {}));
        }
    }
}

TEST_F (ComplexGroupManagerSamplerTest, ATableFadeLayerSwitchesOnTheSamplersGroupCrossfade)
{
    sampler->setUseComplexGroupManager (true);
    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);

    manager->addLayer (layer ("TableFade", "p,mf,f"));
    // The layer changes the sampler as well: its three tokens become three groups, and the group
    // crossfade goes on without a call to the sampler.
    EXPECT_TRUE (sampler->isCrossfadeGroupsEnabled());
    EXPECT_EQ (sampler->getRRGroupAmount(), 3);

    // Needs an id of its own, or it would clash with the first layer of the same type. With two
    // table fades present, the index reported is that of the second one, 1.
    manager->addLayer ([] { auto l = layer ("TableFade", "x,y"); l.setProperty ("id", "second", nullptr); return l; }());
    EXPECT_EQ (manager->getTableFadeLayerIndex(), 1);
}

TEST_F (ComplexGroupManagerSamplerTest, ACrossfadeLayerOnGlobalModFollowsTheTreesContainer)
{
    // The tree: a global modulator container (an LFO, a velocity modulator) before the sampler.
    ModulatorSynthChain root (&mc, "Master Chain", 64);
    mc.setMainSynthChain (&root);
    // Declared after root and therefore run before root is destroyed. The controller belongs to
    // the fixture and outlives this body, so it must not keep a pointer to the local chain.
    const juce::ScopeGuard detach { [this, &root]
    {
        root.getHandler()->clear();
        mc.setMainSynthChain (nullptr);
    } };

    auto* container = new GlobalModulatorContainer (&mc, "Globals", 8);
    root.getHandler()->add (container, nullptr);
    auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Raw);
    container->getModulatorChain()->getHandler()->add (lfo, nullptr);
    // At 10 Hz a block of 512 samples at 48 kHz covers about a tenth of a cycle, enough for the
    // values to change within the block, as the last check requires.
    lfo->setAttribute (LfoModulator::Frequency, 10.0f, dispatch::dontDispatch);
    lfo->setAttribute (LfoModulator::FadeIn, 0.0f, dispatch::dontDispatch);
    container->getModulatorChain()->getHandler()->add (new VelocityModulator (&mc, "Vel", 8, Modulation::Raw), nullptr);

    // The fixture gives up the sampler, since the tree's handler clears it away at the end;
    // keeping it in both places would delete it twice. The test uses s from here on.
    auto* s = sampler.release();
    root.getHandler()->add (s, nullptr);

    auto map = makeMap ("Faded", { makeGroupSample ("a.wav", 1, 60, 62), makeGroupSample ("b.wav", 2, 60, 62) });
    auto xfade = layer ("XFade", "a,b");
    xfade.setProperty ("fader", "Linear", nullptr);
    xfade.setProperty ("fadeTime", 0.0, nullptr);
    xfade.setProperty ("sourceType", "GlobalMod", nullptr);
    xfade.setProperty ("slotIndex", 0, nullptr);
    map.appendChild (makeLayers ({ xfade }), nullptr);
    s->getSampleMap()->loadFromTree (map);

    auto* manager = s->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);
    ASSERT_EQ (manager->getNumLayers(), 1);

    // Preparing the sampler hands the layer the tree's container.
    constexpr int blockSize = 512;
    root.prepareToPlay (48000.0, blockSize);
    ASSERT_EQ (manager->getGlobalModulatorSource(), &container->getGroupFadeSource());

    juce::AudioBuffer<float> out (2, blockSize);
    KobuEventBuffer events;
    // The same event, with its id, is passed to applyGainModulation() later, so it must be the one
    // that was rendered. Velocity 64 gives 64 / 127, about 0.504.
    auto note = KobuEvent (KobuEvent::Type::NoteOn, 1, 60, 64);
    note.setEventId (5);
    events.addEvent (note);
    root.renderWithModulators (out, events);

    const auto* l = manager->getLayer (0);
    // A layer's values count from 1 and start at its bitOffset: token a is 1 and token b is 2,
    // shifted by the offset. The cast comes first so that the shift happens in 64 bits.
    const std::uint64_t groupA = (std::uint64_t) 1 << l->bitOffset;
    const std::uint64_t groupB = (std::uint64_t) 2 << l->bitOffset;

    struct Case { const char* name; int slot; };
    const Case cases[] = { { "the LFO", 0 }, { "the velocity", 1 } };

    for (const auto& c : cases)
    {
        // Changes the live layer and renders nothing again: the one block above already computed
        // both modulators, and the layer has to follow the new slot by itself.
        manager->getLayer (0)->layerTree.setProperty ("slotIndex", c.slot, nullptr);

        // What the container computed for this block: the LFO's values, the note's velocity.
        std::vector<float> expected (blockSize / 8, 64.0f / 127.0f);

        if (c.slot == 0)
        {
            auto* lfoValues = container->getTimeVariantData (lfo)->getValues();
            ASSERT_TRUE (lfoValues != nullptr);
            // One value stands for 8 samples, so the block of 512 has 64 of them.
            expected.assign (lfoValues, lfoValues + blockSize / 8);
        }

        // Two groups, a linear fade: group a at 1 - x, group b at x.
        for (auto [mask, first] : { std::pair { groupA, true }, std::pair { groupB, false } })
        {
            // Starts at 1, so what remains in the buffer is the layer's factor alone. For the
            // velocity that is about 0.496 in group a and 0.504 in group b.
            std::vector<float> gains ((size_t) blockSize / 8, 1.0f);
            ASSERT_TRUE (manager->applyGainModulation (note, 0, gains.data(), 0, (int) gains.size(), mask, true)) << c.name;

            for (size_t i = 0; i < gains.size(); ++i)
                EXPECT_NEAR (gains[i], first ? 1.0f - expected[i] : expected[i], 1.0e-5f) << c.name << " at " << i;
        }
    }

    // The LFO moves within the block: the layer does not read one constant.
    const auto* values = container->getTimeVariantData (lfo)->getValues();
    ASSERT_TRUE (values != nullptr);
    EXPECT_TRUE (values[0] != values[blockSize / 8 - 1]);
}

//==============================================================================
// A sampler that plays release samples: the release voice is a note of its own, with the next
// id of the main controller's event id handler, kept there as an artificial note-on; the
// sustain voice keeps the id of the key and fades out.
class ReleaseTriggerSamplerTest : public SamplerVoiceFixture {};

TEST_F (ReleaseTriggerSamplerTest, TheReleaseSampleIsANoteWithAnIdOfItsOwn)
{
    getMap().loadFromTree (makeMap ("Release", { makeSample (addRampFile ("sustain.wav"), 0, 127, 60),
                                                 makeSample (addRampFile ("release.wav", 44100, 2.0f), 0, 127, 60) }));
    sampler->setUseComplexGroupManager (true);
    auto* manager = sampler->getComplexGroupManager();
    ASSERT_NE (manager, nullptr);

    juce::ValueTree release ("Layer");
    release.setProperty ("type", "Release", nullptr);
    release.setProperty ("tokens", "sustain,release", nullptr);
    release.setProperty ("fadeTime", 20.0, nullptr);
    ASSERT_TRUE (manager->addLayer (release).wasOk());

    const auto offset = manager->getLayer (0)->bitOffset;
    auto* sustainSound = sampler->getSamplerSound (0);
    auto* releaseSound = sampler->getSamplerSound (1);
    ASSERT_TRUE (sustainSound != nullptr && releaseSound != nullptr);
    // Both samples are made with the same key arguments, so only the bitmask tells them apart: 1
    // for the first token, "sustain", and 2 for "release".
    sustainSound->setBitmask ((std::uint64_t) 1 << offset, false);
    releaseSound->setBitmask ((std::uint64_t) 2 << offset, false);
    // The bitmasks changed after the layer was added, so the cached groups have to be rebuilt
    // before a note is played.
    manager->rebuildCachedGroups();

    // Collects the active voices by the id of their event, in voice order, so that two results can
    // be compared as whole lists.
    const auto voicesOf = [this] (uint16_t id)
    {
        std::vector<ModulatorSynthVoice*> found;

        for (int i = 0; i < sampler->getNumVoices(); ++i)
            if (auto* v = sampler->getVoiceAt (i); v->isActive() && v->getCurrentEvent().getEventId() == id)
                found.push_back (v);

        return found;
    };

    render ({ noteOn (60, 7) });
    const auto sustain = voicesOf (7);
    ASSERT_EQ (sustain.size(), 1u);
    EXPECT_EQ (sustain[0]->getCurrentlyPlayingSound().get(), sustainSound);

    auto& ids = mc.getEventIdHandler();
    // Read before the note-off, because the release note takes this id during the next block;
    // asking afterwards would give a later one.
    const auto releaseId = ids.getNextId();
    render ({ noteOff (60, 7) });

    // Equal lists mean the same voice is still active and no second voice took the id 7.
    EXPECT_EQ (voicesOf (7), sustain) << "the sustain voice alone keeps the key's id";
    const auto releaseVoices = voicesOf (releaseId);
    ASSERT_EQ (releaseVoices.size(), 1u);
    EXPECT_EQ (releaseVoices[0]->getCurrentlyPlayingSound().get(), releaseSound);
    EXPECT_TRUE (releaseVoices[0]->getCurrentEvent().isArtificial());
    EXPECT_TRUE (ids.isArtificialNoteOnActive (releaseId));
    EXPECT_EQ (ids.getLastArtificialNoteOnId (1, 60), releaseId);
    // The voice is still active at this point, so the fade's target is checked and not its end.
    EXPECT_EQ (sustain[0]->getVolumeFade().target, 0.0f) << "the sustain voice fades out";

    // Ends what still sounds before the fixture goes away: the key's note-off is used up, and the
    // release note gets none of its own in this test.
    render ({ KobuEvent::createEngineAllNotesOff() });
    render();
}

} // namespace
} // namespace kobu::test
