#pragma once

// A group manager on a constant-value test generator whose sounds are plain bitmask sounds
// (key and velocity ranges, no files), and makers of "Layer" trees.

#include "../../../core/synth/SynthTestHelpers.h"

#include "modules/sampler/groups/ComplexGroupManager.h"
#include "modules/sampler/groups/ComplexGroupManagerLayer.h"
#include "support/MessageLoop.h"

#include <memory>
#include <vector>

namespace kobu::test::groups
{

/** A sound with a key range, a velocity range and a group bitmask. */
class TestGroupSound : public SynthSoundWithBitmask
{
public:
    TestGroupSound (int lowKey, int highKey, std::uint64_t mask, int lowVelocity = 0, int highVelocity = 127)
        : lo (lowKey), hi (highKey), loVel (lowVelocity), hiVel (highVelocity)
    {
        bitmask = mask;
    }

    bool appliesToNote (int n) override             { return n >= lo && n <= hi; }
    bool appliesToChannel (int) override            { return true; }
    bool appliesToVelocity (int v) override         { return v >= loVel && v <= hiVel; }
    juce::Range<int> getNoteRange() const override  { return { lo, juce::jmax (lo, hi + 1) }; }

    const int lo, hi, loVel, hiVel;
};

/** A "Layer" tree of a type with tokens and further properties. */
inline juce::ValueTree makeLayer (const juce::String& type, const juce::String& tokens,
                                  std::initializer_list<std::pair<const char*, juce::var>> properties = {})
{
    juce::ValueTree layer ("Layer");
    layer.setProperty ("type", type, nullptr);
    layer.setProperty ("tokens", tokens, nullptr);

    for (const auto& [id, value] : properties)
        layer.setProperty (id, value, nullptr);

    return layer;
}

/** Comma-separated group names 1 ... n. */
inline juce::String makeTokens (int n)
{
    juce::StringArray t;

    for (int i = 1; i <= n; ++i)
        t.add (juce::String (i));

    return t.joinIntoString (",");
}

/** A constant-value generator that lets its collector hear every event and keep note-offs
    from the voices, as the sampler does.
*/
class GroupTestSynth : public TestDcSynth
{
public:
    using TestDcSynth::TestDcSynth;
    using TestDcSynth::noteOff;

    void preKobuEventCallback (const KobuEvent& e) override
    {
        if (soundCollector != nullptr)
            soundCollector->eventNotification (e);

        TestDcSynth::preKobuEventCallback (e);
    }

    void noteOff (const KobuEvent& e) override
    {
        if (auto* m = dynamic_cast<ComplexGroupManager*> (soundCollector.get()); m != nullptr && m->isNoteOffConsumed (e))
            return;

        TestDcSynth::noteOff (e);
    }
};

/** A constant-value generator whose sound collector is a group manager. */
class GroupManagerTest : public SynthTest
{
protected:
    void SetUp() override
    {
        synth = std::make_unique<GroupTestSynth> (&mc, "Dc", 16, 2);
        synth->addDefaultEnvelope();
        synth->setAttribute (ModulatorSynth::Gain, 1.0f, dispatch::dontDispatch);
        prepare (*synth, sampleRate, blockSize);
        setDefaultEnvelope (*synth, 0.0f, 0.0f);
        manager = new ComplexGroupManager (*synth);
        synth->setSoundCollector (manager);
        manager->prepare ({ sampleRate, blockSize, 2, nullptr });
    }

    void TearDown() override
    {
        synth.reset();
        SynthTest::TearDown();
    }

    /** Adds a sound and rebuilds the lookup. */
    TestGroupSound* addSound (int lo, int hi, std::uint64_t mask, int loVel = 0, int hiVel = 127)
    {
        auto* s = new TestGroupSound (lo, hi, mask, loVel, hiVel);
        synth->addSound (s);
        manager->rebuildCachedGroups();
        return s;
    }

    /** Adds a layer and expects it to be created. */
    ComplexGroupManager::Layer* add (const juce::ValueTree& layer)
    {
        const auto r = manager->addLayer (layer);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return manager->getLayer (manager->getNumLayers() - 1);
    }

    /** The event layers' view of a note-on, then the sounds it collects, in order. */
    std::vector<TestGroupSound*> collect (int note, int velocity = 100, int transpose = 0, uint16_t eventId = 1)
    {
        auto e = noteOn (note, 0, eventId, 1, velocity);
        e.setTransposeAmount (transpose);
        manager->handleEventForLayers (e);

        SynthStack<ModulatorSynthSound*> stack;
        manager->collectSounds (e, stack);

        std::vector<TestGroupSound*> result;

        for (auto* s : stack)
            result.push_back (static_cast<TestGroupSound*> (s));

        return result;
    }

    /** A bitmask with a group value in a layer. */
    std::uint64_t inLayer (int layerIndex, int value) const
    {
        auto* l = manager->getLayer (layerIndex);
        return value == 255 ? l->ignoreMask : ((std::uint64_t) value << l->bitOffset);
    }

    std::unique_ptr<GroupTestSynth> synth;
    ComplexGroupManager* manager = nullptr;
};

} // namespace kobu::test::groups
