// The effect slot: the types it may load, loading and clearing by name, restoring a saved
// slot, rendering through the held effect on the slot's channel pair, bypass and swapping.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/DelayEffect.h"
#include "modules/effects/EmptyFX.h"
#include "modules/effects/GainEffect.h"
#include "modules/effects/SlotFX.h"

namespace kobu::test
{

// Starts each test with a new slot named FX1. That name matters to the tests: the held effect's ID
// is built from it, as in FX1_Empty or FX1_Delay.
class SlotFXTest : public BuiltInEffectTest
{
protected:
    void SetUp() override
    {
        slot = create<SlotFX> ("SlotFX", "FX1");
    }

    std::unique_ptr<SlotFX> slot;
};

TEST_F (SlotFXTest, ListsTheWholeBufferTypesOfTheFactory)
{
    // The comparison covers the order and the exact spelling too, so a type added to, removed from
    // or moved within the slot's list needs the same change here.
    const juce::StringArray expected { "CurveEq", "SimpleReverb", "SimpleGain", "Convolution", "Delay", "Chorus", "PhaseFX",
                                       "SendFX", "Saturator", "ScriptFX", "EmptyFX", "Dynamics", "Analyser", "ShapeFX",
                                       "Hardcoded Master FX", "MidiMetronome" };

    EXPECT_EQ (slot->getModuleList(), expected);

    HotswappableProcessor& swappable = *slot;
    // The cast turns the slot's pointer into one to its Processor base, so both sides name the
    // same base object even if the interface sits at another address.
    EXPECT_EQ (swappable.asProcessor(), static_cast<Processor*> (slot.get()));
    EXPECT_TRUE (swappable.getParameterProperties().isVoid());

    // A new slot holds an empty effect.
    EXPECT_EQ (slot->getCurrentEffectId(), "No Effect");
    EXPECT_TRUE (slot->isClear());
    // A clear slot still holds an effect object, so code that asks for the current effect gets an
    // EmptyFX and not null.
    ASSERT_NE (dynamic_cast<EmptyFX*> (slot->getCurrentEffect()), nullptr);
    EXPECT_EQ (slot->getCurrentEffect()->getId(), "FX1_Empty");

    // The slot answers -1 for these indices, whether negative or not; the sound's settings are
    // read from the held effect instead.
    for (int i : { -1, 0, 5 })
        EXPECT_EQ (slot->getAttribute (i), -1.0f);
}

// Follows one slot through loading, loading the same type again, clearing and loading once more.
// The feedback value serves as a marker: 0.7 shows that the instance was kept, 0.3 that it is new.
TEST_F (SlotFXTest, LoadsAndClearsByTypeName)
{
    EXPECT_TRUE (slot->setEffect ("Delay", false));

    auto* delay = dynamic_cast<DelayEffect*> (slot->getCurrentEffect());
    ASSERT_NE (delay, nullptr);
    EXPECT_EQ (delay->getId(), "FX1_Delay");
    EXPECT_EQ (slot->getCurrentEffectId(), "Delay");
    EXPECT_FALSE (slot->isClear());
    EXPECT_EQ (slot->getNumChildProcessors(), 1);
    EXPECT_EQ (slot->getChildProcessor (0), delay);
    EXPECT_EQ (delay->getCachedParent(), slot.get());

    // The same type again keeps the effect and its state.
    delay->setAttribute (DelayEffect::FeedbackLeft, 0.7f, dispatch::dontDispatch);
    EXPECT_TRUE (slot->setEffect ("Delay", false));
    // The same pointer and the changed feedback together show that the second call succeeded
    // without building a new effect.
    EXPECT_EQ (slot->getCurrentEffect(), delay);
    EXPECT_EQ (delay->getAttribute (DelayEffect::FeedbackLeft), 0.7f);

    slot->clearEffect();
    EXPECT_EQ (slot->getCurrentEffect()->getId(), "FX1_Empty");
    EXPECT_EQ (slot->getCurrentEffectId(), "No Effect");
    EXPECT_EQ (slot->getCurrentEffectIndex(), -1);

    // Loading the type again makes a fresh instance.
    EXPECT_TRUE (slot->setEffect ("Delay", false));
    auto* fresh = dynamic_cast<DelayEffect*> (slot->getCurrentEffect());
    ASSERT_NE (fresh, nullptr);
    // The starting value proves the instance new. Comparing addresses would not, since a new
    // object may be given the address of a deleted one.
    EXPECT_EQ (fresh->getAttribute (DelayEffect::FeedbackLeft), 0.3f);
}

// A refused name does not keep the previous effect: the call returns false and the slot ends up
// empty. The names cover types the slot does not list, the slot's own type, an unknown name and an
// empty one.
TEST_F (SlotFXTest, RefusedAndUnknownTypesFailAndLeaveAnEmptySlot)
{
    // On a loaded slot and on an empty one alike (an empty slot's index is that of no type
    // too, which must not count as "the type loaded already").
    for (const bool loadedFirst : { true, false })
    {
        for (const char* refused : { "PolyshapeFX", "PolyScriptFX", "PolyphonicFilter", "StereoFX", "RouteFX", "SlotFX",
                                     "HardcodedPolyphonicFX", "NoiseGrainPlayer", "NoSuchEffect", "" })
        {
            SCOPED_TRACE (testing::Message() << "\"" << refused << "\"" << (loadedFirst ? " on a loaded slot" : " on an empty slot"));

            // Loaded again for each name, because the refusal before it has emptied the slot.
            if (loadedFirst)
                ASSERT_TRUE (slot->setEffect ("SimpleGain", false));
            else
                slot->clearEffect();

            EXPECT_FALSE (slot->setEffect (refused, false));
            EXPECT_NE (dynamic_cast<EmptyFX*> (slot->getCurrentEffect()), nullptr);
            EXPECT_EQ (slot->getCurrentEffectId(), "No Effect");
        }
    }
}

TEST_F (SlotFXTest, RestoresTheSavedEffectWithItsAttributes)
{
    ASSERT_TRUE (slot->setEffect ("SimpleGain", false));
    slot->getCurrentEffect()->setAttribute (GainEffect::Gain, -6.0f, dispatch::dontDispatch);
    slot->getCurrentEffect()->setAttribute (GainEffect::Width, 150.0f, dispatch::dontDispatch);

    const auto state = slot->storeAsValueTree();
    // The held effect is saved as the first child of "ChildProcessors", with its type and ID
    // beside its attributes.
    const auto child = state.getChildWithName ("ChildProcessors").getChild (0);
    EXPECT_EQ (child.getProperty ("Type").toString(), "SimpleGain");
    EXPECT_EQ (child.getProperty ("ID").toString(), "FX1_SimpleGain");

    auto restored = create<SlotFX> ("SlotFX", "FX1");
    restored->restoreFromValueTree (state);

    auto* gain = dynamic_cast<GainEffect*> (restored->getCurrentEffect());
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (restored->getCurrentEffectId(), "SimpleGain");
    EXPECT_NEAR (gain->getAttribute (GainEffect::Gain), -6.0f, 1.0e-4f);
    EXPECT_EQ (gain->getAttribute (GainEffect::Width), 150.0f);

    // A state without a child empties the slot.
    juce::ValueTree bare ("Processor");
    bare.setProperty ("Type", "SlotFX", nullptr);
    // This slot holds the restored gain effect at this point, so the empty result shows that
    // restoring removes an effect the state does not mention.
    restored->restoreFromValueTree (bare);
    EXPECT_EQ (restored->getCurrentEffectId(), "No Effect");
}

// Silences the held effect and sends 0.5 through four channels. With the pair 2 and 3 routed,
// those two must come out as 0 while 0 and 1 keep 0.5.
TEST_F (SlotFXTest, RendersThroughTheHeldEffectOnItsChannelPair)
{
    struct Case
    {
        int left, right;
    };

    for (const auto& c : { Case { 0, 1 }, Case { 2, 3 } })
    {
        SCOPED_TRACE (c.left);
        SetUp();

        auto& m = slot->getMatrix();
        // The matrix gets its four channels before the connections are made, since the second case
        // connects channels 2 and 3.
        m.setNumSourceChannels (4);
        m.setNumDestinationChannels (4);
        ASSERT_TRUE (m.addConnection (c.left, c.left));
        ASSERT_TRUE (m.addConnection (c.right, c.right));
        ASSERT_EQ (slot->getLeftSourceChannel(), c.left);
        ASSERT_EQ (slot->getRightSourceChannel(), c.right);

        slot->prepareToPlay (44100.0, 256);
        ASSERT_TRUE (slot->setEffect ("SimpleGain", false));
        slot->getCurrentEffect()->setAttribute (GainEffect::Gain, -100.0f, dispatch::dontDispatch);
        // Prepared once more with the effect loaded and its gain set. The check at sample 100
        // expects exactly 0, which a gain still on its way down would miss.
        slot->prepareToPlay (44100.0, 256);

        juce::AudioBuffer<float> b (4, 256);
        fillBuffer (b, 0.5f);
        renderInBlocks (*slot, b, 256);

        for (int ch = 0; ch < 4; ++ch)
        {
            const bool routed = ch == c.left || ch == c.right;
            EXPECT_EQ (b.getSample (ch, 100), routed ? 0.0f : 0.5f) << ch;
        }
    }
}

TEST_F (SlotFXTest, BypassReachesTheHeldEffectButNotAnEmptyOne)
{
    slot->prepareToPlay (44100.0, 256);

    // Empty: the empty effect is not told.
    slot->setSoftBypass (true, false);
    EXPECT_EQ (slot->getCurrentEffect()->getSoftBypassState(), MasterEffectProcessor::Active);

    ASSERT_TRUE (slot->setEffect ("SimpleGain", false));
    // A silencing gain makes the bypass audible in the numbers: 0.5 comes out when the effect is
    // bypassed, 0 when it is working.
    slot->getCurrentEffect()->setAttribute (GainEffect::Gain, -100.0f, dispatch::dontDispatch);
    slot->prepareToPlay (44100.0, 256);

    // With false as the second argument the state is Bypassed at once. With true, as further down,
    // the effect first fades out.
    slot->setSoftBypass (true, false);
    EXPECT_EQ (slot->getCurrentEffect()->getSoftBypassState(), MasterEffectProcessor::Bypassed);

    juce::AudioBuffer<float> b (2, 256);
    fillBuffer (b, 0.5f);
    renderInBlocks (*slot, b, 256);
    EXPECT_EQ (b.getSample (0, 100), 0.5f);

    slot->setSoftBypass (false, false);
    renderInBlocks (*slot, b, 256);
    EXPECT_EQ (b.getSample (0, 100), 0.0f);

    // A ramp towards bypass is the held effect's: the slot, asked as any effect of a chain,
    // answers for it.
    MasterEffectProcessor& asChainEffect = *slot;
    slot->setSoftBypass (true, true);
    EXPECT_TRUE (slot->getCurrentEffect()->isFadingOut());
    EXPECT_TRUE (asChainEffect.isFadingOut());

    // Returning to the stored flag is the held effect's too: it is not bypassed, so it no
    // longer fades out.
    asChainEffect.updateSoftBypass();
    EXPECT_FALSE (asChainEffect.isFadingOut());
    // Asks just that the effect is not bypassed, which leaves open whether it is already active or
    // still fading back in.
    EXPECT_NE (slot->getCurrentEffect()->getSoftBypassState(), MasterEffectProcessor::Bypassed);
}

TEST_F (SlotFXTest, SwapsHeldEffectsWithAnotherSlotOnly)
{
    auto other = create<SlotFX> ("SlotFX", "FX2");
    ASSERT_TRUE (slot->setEffect ("Delay", false));
    ASSERT_TRUE (other->setEffect ("Chorus", false));

    auto* delay = slot->getCurrentEffect();
    auto* chorus = other->getCurrentEffect();

    // The effect objects themselves change places: the pointers taken above turn up in the
    // opposite slots, and the type names and parents have to follow them.
    EXPECT_TRUE (slot->swap (other.get()));
    EXPECT_EQ (slot->getCurrentEffect(), chorus);
    EXPECT_EQ (other->getCurrentEffect(), delay);
    EXPECT_EQ (slot->getCurrentEffectId(), "Chorus");
    EXPECT_EQ (other->getCurrentEffectId(), "Delay");
    EXPECT_EQ (chorus->getCachedParent(), slot.get());
    EXPECT_EQ (delay->getCachedParent(), other.get());

    // An empty slot swaps its emptiness.
    auto empty = create<SlotFX> ("SlotFX", "FX3");
    // The slot holds the chorus by now, so it moves on to the third slot and the empty effect
    // comes back.
    EXPECT_TRUE (empty->swap (slot.get()));
    EXPECT_TRUE (slot->isClear());
    EXPECT_FALSE (empty->isClear());
    EXPECT_EQ (empty->getCurrentEffectId(), "Chorus");

    auto network = create<MasterEffectProcessor> ("Hardcoded Master FX");
    auto* notASlot = dynamic_cast<HotswappableProcessor*> (network.get());
    // Makes sure that the cast worked. Otherwise the first refusal below would merely repeat the
    // null case instead of testing a swappable processor that is not a slot.
    ASSERT_NE (notASlot, nullptr);
    EXPECT_FALSE (slot->swap (notASlot));
    EXPECT_FALSE (slot->swap (nullptr));
    EXPECT_TRUE (slot->isClear());
}

} // namespace kobu::test
