// The CC-to-note generator: a held key is swallowed, and the chosen controller plays it.

#include "HardcodedProcessorTestHelpers.h"

#include "scripting/components/ScriptComboBox.h"
#include "scripting/hardcoded/CCToNoteProcessor.h"
#include "modules/sampler/ModulatorSampler.h"

namespace kobu::test
{

// Each case gets its own instance, so no held key or setting carries over to the next. A failed
// ASSERT leaves the whole test, so later cases are then not run.
TEST (CCToNote, TheLabelledControllerPlaysTheHeldKeyUntilItsRelease)
{
    // The item counts from 1 while controllers count from 0: item 1 is "CC 0", so item 2 listens
    // to controller 1. The last field is the expected result, the others are input.
    struct Case { const char* what; int item; int controller; int value; bool keyHeld; bool plays; };
    const Case cases[] = {
        { "item \"CC 1\" and controller 1", 2, 1, 100, true, true },
        { "item \"CC 1\" and controller 2", 2, 2, 100, true, false },
        { "a value of 0", 2, 1, 0, true, false },
        { "no key held", 2, 1, 100, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HardcodedInstance instance ("CC2Note");
        auto* p = instance.as<CCToNoteProcessor>();
        ASSERT_NE (p, nullptr);
        instance.mc.prepareToPlay (44100.0, 64);

        p->setAttribute (p->getParameterIndex ("ccSelector"), (float) c.item, dispatch::dontDispatch);

        std::vector<std::pair<juce::MidiMessage, juce::int64>> in;

        if (c.keyHeld)
            in.push_back ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 8 });

        // With blocks of 64 samples the key goes down in the first block and the controller
        // arrives on the first sample of the second, so the held key has to be remembered across a
        // block boundary.
        in.push_back ({ juce::MidiMessage::controllerEvent (1, c.controller, c.value), 64 });

        if (c.keyHeld)
            in.push_back ({ juce::MidiMessage::noteOff (1, 60), 200 });

        // Four blocks are rendered, 0 to 255. The release at 200 falls in the last one, at offset
        // 8.
        instance.render (44100.0, 64, in, 256);

        // These events are recorded in the sine's chain, after the processor, so a key that was
        // not swallowed would show up here as an extra note-on.
        const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
        ASSERT_EQ (ons.size(), c.plays ? 1u : 0u) << "the key's own note-on never leaves";
        EXPECT_EQ (instance.passedOfType (KobuEvent::Type::Controller).size(), 1u) << "the controller passes";

        if (c.plays)
        {
            EXPECT_EQ (ons[0].event.getNoteNumber(), 60);
            // The velocity comes from the controller's value, 100, and not from the 90 the key was
            // struck with.
            EXPECT_EQ (ons[0].event.getVelocity(), c.value);
            EXPECT_EQ (ons[0].sample, 64);

            const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);
            ASSERT_EQ (offs.size(), 1u) << "the generated note ends with the key";
            // A note-off is tied to its note by the event id; the note number alone could not tell
            // a generated note from the key itself.
            EXPECT_EQ (offs[0].event.getEventId(), ons[0].event.getEventId());
            EXPECT_EQ (offs[0].sample, 200);
        }
    }
}

TEST (CCToNote, EveryGeneratedNoteEndsHoweverManyTheKeyMade)
{
    // 80 triggers on one held key: at most 64 of its notes sound at once (the 65th trigger
    // ends the first), and the key's release ends the rest. None may be left sounding.
    HardcodedInstance instance ("CC2Note");
    auto* p = instance.as<CCToNoteProcessor>();
    ASSERT_NE (p, nullptr);
    instance.mc.prepareToPlay (44100.0, 64);
    p->setAttribute (p->getParameterIndex ("ccSelector"), 2.0f, dispatch::dontDispatch);

    // The limit of 64 is written out here as a number, so a change to the processor's limit has to
    // be repeated here.
    constexpr int numTriggers = 80, maxSounding = 64;
    std::vector<std::pair<juce::MidiMessage, juce::int64>> in { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 8 } };

    // Triggers fall at 16, 24 and so on up to 648, one sample position each, so the sample of an
    // ending tells which trigger caused it.
    for (int i = 0; i < numTriggers; ++i)
        in.push_back ({ juce::MidiMessage::controllerEvent (1, 1, 100), 16 + 8 * i });

    // This gives 656, eight samples after the last trigger.
    const juce::int64 release = 16 + 8 * numTriggers;
    in.push_back ({ juce::MidiMessage::noteOff (1, 60), release });
    instance.render (44100.0, 64, in, release + 128);

    const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
    const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);
    // The loop at the end indexes this list up to 79, so a wrong count has to stop the test here.
    ASSERT_EQ (ons.size(), (size_t) numTriggers);
    ASSERT_EQ (offs.size(), (size_t) numTriggers) << "every generated note ends";

    // Finds the sample at which the note with this id ended. The -1 for a missing note-off can't
    // match an expected end, since those are all positive.
    const auto endOf = [&offs] (uint16_t id)
    {
        for (const auto& off : offs)
            if (off.event.getEventId() == id)
                return off.sample;

        return (juce::int64) -1;
    };

    for (int i = 0; i < numTriggers; ++i)
    {
        // Notes 0 to 15 are pushed out by the trigger 64 places later: note 0 ends at 16 + 8 * 64
        // = 528, note 15 at 648. Notes 16 to 79 last until the release at 656.
        const auto expectedEnd = i < numTriggers - maxSounding ? ons[(size_t) (i + maxSounding)].sample : release;
        EXPECT_EQ (endOf (ons[(size_t) i].event.getEventId()), expectedEnd) << "note " << i;
    }
}

TEST (CCToNote, RestoringKeepsOneListOfItemsAndEveryTriggerReturnsWithoutASecondPair)
{
    HardcodedInstance instance ("CC2Note");
    auto* p = instance.as<CCToNoteProcessor>();
    ASSERT_NE (p, nullptr);
    auto* content = p->getScriptingContent();
    ASSERT_NE (content, nullptr);

    const auto saved = p->storeAsValueTree();
    // Restoring twice shows up a list that is appended to instead of rebuilt: it would hold more
    // than the 128 items expected below, one for each controller number.
    p->restoreFromValueTree (saved);
    p->restoreFromValueTree (saved);

    auto* selector = dynamic_cast<ScriptingApi::Content::ScriptComboBox*> (content->getComponent ("ccSelector"));
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getItemList().size(), 128);
    EXPECT_EQ (selector->getItemList()[0], "CC 0");

    // Outside a sampler there is no second pair to draw: every trigger still returns (the
    // draw of a different pair used to run for ever) and picks a group.
    instance.mc.prepareToPlay (44100.0, 64);
    p->setAttribute (p->getParameterIndex ("ccSelector"), 1.0f, dispatch::dontDispatch);

    for (int i = 0; i < 4; ++i)
    {
        // Without this the count of note-ons would add up over the rounds instead of being 1 in
        // each.
        instance.clearPassed();
        // The key goes down, triggers and is released within a single block, so each round starts
        // with no key held.
        instance.render (44100.0, 64, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 8 },
                                        { juce::MidiMessage::controllerEvent (1, 0, 100), 16 },
                                        { juce::MidiMessage::noteOff (1, 60), 32 } }, 64);

        EXPECT_EQ (instance.passedOfType (KobuEvent::Type::NoteOn).size(), 1u) << i;
        if (i == 0)
        {
            EXPECT_EQ (p->getLastGroup(), 2) << "the first trigger takes the second group of pair 0";
        }

        EXPECT_GT (p->getLastGroup(), 0) << i;
    }
}

} // namespace kobu::test

namespace kobu::test
{

// In a sampler the triggers choose its groups: its own round robin is off, every trigger makes
// its pair's group the sampler's active one, and "Bypass" gives the round robin back.
TEST (CCToNote, InASamplerTheTriggersChooseTheActiveGroup)
{
    // The setup is done by hand because HardcodedInstance puts the processor in the root's chain,
    // and here it has to sit in the sampler's own MIDI chain.
    ControllerWithSettings mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());

    auto* sampler = new ModulatorSampler (&mc, "Sampler", 8);
    root->getHandler()->add (sampler, nullptr);
    sampler->setAttribute (ModulatorSampler::RRGroupAmount, 6.0f, dispatch::dontDispatch);

    auto* chain = sampler->getMidiProcessorChain();
    auto* factory = chain->getFactoryType();
    auto* p = dynamic_cast<CCToNoteProcessor*> (factory->createProcessor (factory->getProcessorTypeIndex ("CC2Note"), "P"));
    ASSERT_NE (p, nullptr);
    chain->getHandler()->add (p, nullptr);

    // Adding the processor is enough to switch the round robin off; no attribute has been set on
    // it and no block rendered yet.
    EXPECT_FALSE (sampler->isRoundRobinEnabled());

    mc.prepareToPlay (44100.0, 64);
    p->setAttribute (p->getParameterIndex ("ccSelector"), 1.0f, dispatch::dontDispatch);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // Renders one block with the messages at samples 4, 8, 12 and so on. At most 15 fit into the
    // 64 samples.
    const auto block = [&] (std::initializer_list<juce::MidiMessage> messages)
    {
        midi.clear();
        buffer.clear();
        int at = 0;

        for (const auto& m : messages)
            midi.addEvent (m, at += 4);

        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
    };

    // The key stays down through all the blocks below, because a controller without a held key
    // triggers nothing.
    block ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) });

    // Six groups make three pairs, so a new pair can be either of two others and no fixed sequence
    // can be expected. The sampler is compared with what the processor reports instead.
    for (int i = 0; i < 6; ++i)
    {
        block ({ juce::MidiMessage::controllerEvent (1, 0, 100) });
        ASSERT_GT (p->getLastGroup(), 0);
        EXPECT_EQ ((int) sampler->getGroupSelection().currentGroup, p->getLastGroup()) << i;
    }

    p->setAttribute (p->getParameterIndex ("Bypass"), 1.0f, dispatch::dontDispatch);
    // The round robin has to be back at once, with the key still held and no further block
    // rendered.
    EXPECT_TRUE (sampler->isRoundRobinEnabled());

    block ({ juce::MidiMessage::noteOff (1, 60) });
    // The order matters: the script threads stop first, then the controller lets go of the root
    // chain, and only then is the chain destroyed, so the controller is not left pointing at a
    // deleted one.
    mc.getJavascriptThreadPool().cancelAndStop();
    mc.setMainSynthChain (nullptr);
    root.reset();
}

} // namespace kobu::test

namespace kobu::test
{

// Three groups make two pairs: pair 0 (groups 1, 2) and pair 1 (group 3 and a fourth group
// that the sampler refuses). A new pair is always the other one, so the triggers run through
// 2, 3, 4, 1 and again; the refused 4 leaves group 3 active.
TEST (CCToNote, WithThreeGroupsEveryNewPairIsTheOtherOne)
{
    ControllerWithSettings mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Root", 8);
    mc.setMainSynthChain (root.get());

    auto* sampler = new ModulatorSampler (&mc, "Sampler", 8);
    root->getHandler()->add (sampler, nullptr);
    sampler->setAttribute (ModulatorSampler::RRGroupAmount, 3.0f, dispatch::dontDispatch);

    auto* chain = sampler->getMidiProcessorChain();
    auto* factory = chain->getFactoryType();
    auto* p = dynamic_cast<CCToNoteProcessor*> (factory->createProcessor (factory->getProcessorTypeIndex ("CC2Note"), "P"));
    ASSERT_NE (p, nullptr);
    chain->getHandler()->add (p, nullptr);

    mc.prepareToPlay (44100.0, 64);
    p->setAttribute (p->getParameterIndex ("ccSelector"), 1.0f, dispatch::dontDispatch);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    const auto block = [&] (const juce::MidiMessage& m)
    {
        midi.clear();
        buffer.clear();
        midi.addEvent (m, 4);
        mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
    };

    block (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));

    // The group the processor picked and the group the sampler really uses are kept apart, as they
    // differ when the sampler refuses one.
    struct Step { int chosen; int active; };
    // The run starts with the second group of pair 0, then takes both groups of pair 1, then both
    // of pair 0. Four triggers make a full cycle, and eight check that it repeats.
    const Step steps[] = { { 2, 2 }, { 3, 3 }, { 4, 3 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 3 }, { 1, 1 } };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        block (juce::MidiMessage::controllerEvent (1, 0, 100));
        // The processor reports its choice even when it was refused: at trigger 2 this is 4 while
        // the sampler stays on 3.
        EXPECT_EQ (p->getLastGroup(), steps[i].chosen) << "trigger " << i;
        EXPECT_EQ ((int) sampler->getGroupSelection().currentGroup, steps[i].active) << "trigger " << i;
    }

    block (juce::MidiMessage::noteOff (1, 60));
    mc.getJavascriptThreadPool().cancelAndStop();
    mc.setMainSynthChain (nullptr);
    root.reset();
}

} // namespace kobu::test
