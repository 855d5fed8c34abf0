// The note muter, channel setter and filter, CC swapper and legato processor in the root's
// MIDI chain: what reaches the sound generator after them. The host's events reach the engine
// on a raster of 8 samples, so the tests place them on it.

#include "HardcodedProcessorTestHelpers.h"

#include "scripting/hardcoded/ChannelFilterScriptProcessor.h"
#include "scripting/hardcoded/HardcodedScriptProcessor.h"
#include "scripting/api/ScriptingApiSynth.h"

#include <algorithm>

namespace kobu::test
{

namespace
{
    using Messages = std::vector<std::pair<juce::MidiMessage, juce::int64>>;

    // The index is looked up by name because it differs between processors. A failed ASSERT leaves
    // this helper and not the test that called it: the test goes on with the control unchanged,
    // and the failure is still reported.
    void setAttributeByName (MidiProcessor& p, const char* name, float value)
    {
        auto* s = dynamic_cast<ScriptBaseMidiProcessor*> (&p);
        ASSERT_NE (s, nullptr);
        const auto index = s->getParameterIndex (name);
        ASSERT_GE (index, 0) << name;
        p.setAttribute (index, value, dispatch::dontDispatch);
    }

    // What a case compares for each event that got through. Velocity and event id are left out, so
    // a change in those goes unnoticed here. The number is the note for notes and the controller
    // number for controllers; for a pitch-bend it is the low seven bits of the value, so 9000 (70
    // * 128 + 40) shows as 40.
    struct PassedSummary
    {
        int type, channel, number, sample;
        // EXPECT_EQ on two vectors of summaries needs this to compare their elements.
        bool operator== (const PassedSummary& o) const
        {
            return type == o.type && channel == o.channel && number == o.number && sample == o.sample;
        }
    };

    // Keeps the order in which the events passed, so a case fails when they arrive in another
    // order, even if the set is the same.
    std::vector<PassedSummary> summary (const HardcodedInstance& instance)
    {
        std::vector<PassedSummary> r;

        for (size_t i = 0; i < instance.getNumPassed(); ++i)
        {
            const auto& p = instance.getPassed (i);
            r.push_back ({ (int) p.event.getType(), p.event.getChannel(), p.event.getNumber(), (int) p.sample });
        }

        return r;
    }
}

TEST (SmallMidiProcessors, ChangeDropOrPassTheEventsAsTheirControlsSay)
{
    using T = KobuEvent::Type;

    // One module, its controls, the events sent in and the events expected after it. The controls
    // are set in the order given; an empty list leaves the module as it was made.
    struct Case
    {
        const char* what;
        const char* type;
        std::vector<std::pair<const char*, float>> controls;
        Messages in;
        std::vector<PassedSummary> expected;
        bool restore = false;   // the module is stored and restored before the events
    };

    // One event on each of three channels, the lowest, the next and the highest. A filter lets
    // through exactly one of them, so the survivor tells which channel was in force: the note 60
    // means 1, the note 62 means 2, the controller means 16.
    const Messages onChannels1And2And16 { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8 },
                                          { juce::MidiMessage::noteOn (2, 62, (juce::uint8) 100), 16 },
                                          { juce::MidiMessage::controllerEvent (16, 7, 5), 24 } };

    // Values beyond a range are traced by their nearest end. With the swapper at 1 and 200, the
    // 200 counts as 127: controller 1 leaves as 127 and 127 leaves as 1. A filter at 40 counts as
    // 16 and one at -3 as 1. The pitch-bend case guards the swapper's test of the event type: a
    // bend must pass even when a control is set to 128, a number no controller has.
    const Case cases[] =
    {
        { "swapper 1/11", "CCSwapper", { { "FirstCC", 1.0f }, { "SecondCC", 11.0f } },
          { { juce::MidiMessage::controllerEvent (1, 1, 20), 8 }, { juce::MidiMessage::controllerEvent (1, 11, 30), 16 },
            { juce::MidiMessage::controllerEvent (1, 7, 40), 32 } },
          { { (int) T::Controller, 1, 11, 8 }, { (int) T::Controller, 1, 1, 16 }, { (int) T::Controller, 1, 7, 32 } } },

        { "swapper 1/1 leaves 1", "CCSwapper", { { "FirstCC", 1.0f }, { "SecondCC", 1.0f } },
          { { juce::MidiMessage::controllerEvent (1, 1, 20), 8 } },
          { { (int) T::Controller, 1, 1, 8 } } },

        // A note-off that ends no note-on is dropped before any module sees it: the note-off
        // on channel 3 ends a note of channel 3.
        { "channel setter at 5", "ChannelSetter", { { "channelNumber", 5.0f } },
          { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8 }, { juce::MidiMessage::noteOn (3, 62, (juce::uint8) 100), 16 },
            { juce::MidiMessage::noteOff (3, 62), 24 }, { juce::MidiMessage::pitchWheel (16, 9000), 32 } },
          { { (int) T::NoteOn, 5, 60, 8 }, { (int) T::NoteOn, 5, 62, 16 }, { (int) T::NoteOff, 5, 62, 24 },
            { (int) T::PitchBend, 5, 9000 & 127, 32 } } },

        // A host or a script can set a value beyond a slider's range: the events still leave
        // on a MIDI channel (1 to 16) and with a controller number (0 to 127), the nearest end
        // of the range.
        { "channel setter above its range", "ChannelSetter", { { "channelNumber", 40.0f } },
          { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8 }, { juce::MidiMessage::controllerEvent (2, 7, 5), 16 } },
          { { (int) T::NoteOn, 16, 60, 8 }, { (int) T::Controller, 16, 7, 16 } } },

        { "channel setter below its range", "ChannelSetter", { { "channelNumber", -3.0f } },
          { { juce::MidiMessage::noteOn (4, 60, (juce::uint8) 100), 8 } },
          { { (int) T::NoteOn, 1, 60, 8 } } },

        { "swapper values beyond its range", "CCSwapper", { { "FirstCC", 1.0f }, { "SecondCC", 200.0f } },
          { { juce::MidiMessage::controllerEvent (1, 1, 20), 8 }, { juce::MidiMessage::controllerEvent (1, 127, 30), 16 } },
          { { (int) T::Controller, 1, 127, 8 }, { (int) T::Controller, 1, 1, 16 } } },

        { "swapper value below its range", "CCSwapper", { { "FirstCC", -5.0f }, { "SecondCC", 11.0f } },
          { { juce::MidiMessage::controllerEvent (1, 11, 20), 8 } },
          { { (int) T::Controller, 1, 0, 8 } } },

        { "swapper at 128 leaves pitch-bend alone", "CCSwapper", { { "FirstCC", 128.0f }, { "SecondCC", 1.0f } },
          { { juce::MidiMessage::pitchWheel (1, 9000), 8 } },
          { { (int) T::PitchBend, 1, 9000 & 127, 8 } } },

        { "channel filter on 2", "ChannelFilter", { { "channelNumber", 2.0f } },
          { { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100), 8 }, { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 16 },
            { juce::MidiMessage::controllerEvent (3, 1, 5), 32 } },
          { { (int) T::NoteOn, 2, 60, 8 } } },

        { "muter on, fix off", "MidiMuter", { { "ignoreButton", 1.0f } },
          { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8 }, { juce::MidiMessage::controllerEvent (1, 1, 5), 16 },
            { juce::MidiMessage::noteOff (1, 60), 32 } },
          { { (int) T::Controller, 1, 1, 16 } } },

        // The channel slider starts at 0 (its range is set, not its value): a module stored
        // before its channel was chosen restores 0, and a host or a script can set a value
        // beyond the range. The filter then still passes the nearest channel, where it dropped
        // every note and controller.
        { "a fresh filter", "ChannelFilter", {}, onChannels1And2And16, { { (int) T::NoteOn, 1, 60, 8 } } },
        { "a filter restored before its channel was chosen", "ChannelFilter", {}, onChannels1And2And16, { { (int) T::NoteOn, 1, 60, 8 } }, true },
        { "a filter restored on channel 2", "ChannelFilter", { { "channelNumber", 2.0f } }, onChannels1And2And16, { { (int) T::NoteOn, 2, 62, 16 } }, true },
        { "a filter above its range", "ChannelFilter", { { "channelNumber", 40.0f } }, onChannels1And2And16, { { (int) T::Controller, 16, 7, 24 } } },
        { "a filter below its range", "ChannelFilter", { { "channelNumber", -3.0f } }, onChannels1And2And16, { { (int) T::NoteOn, 1, 60, 8 } } },
        { "a setter restored before its channel was chosen", "ChannelSetter", {}, onChannels1And2And16,
          { { (int) T::NoteOn, 1, 60, 8 }, { (int) T::NoteOn, 1, 62, 16 }, { (int) T::Controller, 1, 7, 24 } }, true },
    };

    // Every case gets its own instance, so no control, held key or recorded event carries over to
    // the next one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HardcodedInstance instance (c.type);
        ASSERT_NE (instance.processor, nullptr);
        instance.mc.prepareToPlay (44100.0, 64);

        for (auto& [name, value] : c.controls)
            setAttributeByName (*instance.processor, name, value);

        // Runs after the controls are set and before the events, so the tree has to carry the
        // values. A filter at 2 must still pass channel 2, and an untouched one must pass channel
        // 1 as it did when fresh.
        if (c.restore)
            instance.processor->restoreFromValueTree (instance.processor->exportAsValueTree());

        // The events lie within the first 33 samples; the rest of the four blocks would show
        // anything a module sent late.
        instance.render (44100.0, 64, c.in, 256);
        EXPECT_EQ (summary (instance), c.expected);
    }
}

// The channel setter serves as a plain carrier here: what is tested is the count of held keys kept
// in the synth object of the processor base.
TEST (SmallMidiProcessors, OnlyRealKeysAreCountedAsPressed)
{
    HardcodedInstance instance ("ChannelSetter");
    auto* p = instance.as<HardcodedScriptProcessor>();
    ASSERT_NE (p, nullptr);
    auto& synth = p->getSynthObject();

    // Channel and velocity are fixed, since the steps differ just in type, note and origin.
    const auto event = [] (KobuEvent::Type type, int note, bool artificial)
    {
        KobuEvent e (type, 1, (uint8_t) note, 100);

        if (artificial)
            e.setArtificial();

        return e;
    };

    // The last two fields are the state after the step: the number of keys held, and whether key
    // 60 is one of them.
    struct Step { KobuEvent::Type type; int note; bool artificial; int pressed; bool down60; };

    // The count goes 0, 1, 1, 1, 2, 1, 0. The first release must not take it to -1. The two
    // artificial events change nothing: the made note 64 isn't counted, and the made note-off
    // leaves key 60 down. The final all-notes-off clears key 67, which was never released.
    const Step steps[] = {
        { KobuEvent::Type::NoteOff, 60, false, 0, false },     // a release without its press
        { KobuEvent::Type::NoteOn, 60, false, 1, true },
        { KobuEvent::Type::NoteOn, 64, true, 1, true },        // made by another processor
        { KobuEvent::Type::NoteOff, 60, true, 1, true },
        { KobuEvent::Type::NoteOn, 67, false, 2, true },
        { KobuEvent::Type::NoteOff, 60, false, 1, false },
        { KobuEvent::Type::AllNotesOff, 0, false, 0, false },
    };

    // The steps build on each other in one instance, so their order can't be changed without
    // working out the expected values again.
    for (const auto& s : steps)
    {
        processOne (*p, event (s.type, s.note, s.artificial));
        EXPECT_EQ (synth.getNumPressedKeys(), s.pressed) << (int) s.type << " " << s.note;
        EXPECT_EQ (synth.isKeyDown (60), s.down60) << (int) s.type << " " << s.note;
    }
}

// The note-on passes before the muting starts, so the generator already has the note. With the fix
// off its note-off is swallowed like any other note event; with the fix on that note-off gets
// through.
TEST (SmallMidiProcessors, TheMutersFixLetsTheNoteOffOfAKeyHeldBeforeTheMutingPass)
{
    for (const bool fix : { false, true })
    {
        SCOPED_TRACE (fix ? "fix on" : "fix off");
        HardcodedInstance instance ("MidiMuter");
        instance.mc.prepareToPlay (44100.0, 64);
        setAttributeByName (*instance.processor, "fixStuckNotes", fix ? 1.0f : 0.0f);

        instance.render (44100.0, 64, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10 } }, 64);
        // Switched between two renders, so the key goes down unmuted and comes up muted.
        setAttributeByName (*instance.processor, "ignoreButton", 1.0f);
        instance.render (44100.0, 64, { { juce::MidiMessage::noteOff (1, 60), 5 } }, 64);

        EXPECT_EQ (instance.passedOfType (KobuEvent::Type::NoteOn).size(), 1u);
        EXPECT_EQ (instance.passedOfType (KobuEvent::Type::NoteOff).size(), fix ? 1u : 0u);
    }
}

TEST (SmallMidiProcessors, TheChannelFilterFollowsTheMpeModeAndRange)
{
    HardcodedInstance instance ("ChannelFilter");
    auto* filter = instance.as<ChannelFilterScriptProcessor>();
    ASSERT_NE (filter, nullptr);
    instance.mc.prepareToPlay (44100.0, 64);

    // Sends one note on each channel, from 41 on channel 1 to 56 on channel 16, and returns the
    // channels that got through, in order. No key is released, so later calls press keys that are
    // still held; the result is right all the same because just the note-ons are read.
    const auto passingChannels = [&instance]
    {
        Messages in;

        for (int c = 1; c <= 16; ++c)
            in.push_back ({ juce::MidiMessage::noteOn (c, 40 + c, (juce::uint8) 100), c });

        // Without this the notes of the earlier calls would be listed again.
        instance.clearPassed();
        instance.render (44100.0, 64, in, 64);
        std::vector<int> channels;

        for (auto& p : instance.passedOfType (KobuEvent::Type::NoteOn))
            channels.push_back (p.event.getChannel());

        return channels;
    };

    std::vector<int> twoTo16;
    for (int c = 2; c <= 16; ++c) twoTo16.push_back (c);

    // Tells this filter directly and leaves the main controller's MPE setting untouched. A filter
    // that learns the mode from the controller itself is the subject of the next test.
    filter->onMpeEnabledChanged (true);
    EXPECT_EQ (passingChannels(), twoTo16) << "a fresh module in MPE mode";

    // Moving the start from its first state to 3 drops channel 2, while channel 1 is now among
    // those that pass. The fresh range above leaves channel 1 out.
    setAttributeByName (*filter, "mpeStart", 3.0f);
    std::vector<int> oneAnd3To16 { 1 };
    for (int c = 3; c <= 16; ++c) oneAnd3To16.push_back (c);
    EXPECT_EQ (passingChannels(), oneAnd3To16);

    // No audio is rendered between the two changes, so the range of 10 and up is never seen. With
    // the start at 10 and the end at 5 no channel lies in the range, and channel 1 is what
    // remains.
    setAttributeByName (*filter, "mpeStart", 10.0f);
    setAttributeByName (*filter, "mpeEnd", 5.0f);
    EXPECT_EQ (passingChannels(), std::vector<int> { 1 }) << "an end below the start";
}

// A filter made while MPE is on (added by the user, or loaded with a preset while MPE stays on)
// hears of no change of the mode: it takes the mode in force, where it filtered as outside MPE
// and dropped every note of the MPE channels 2 to 16.
TEST (SmallMidiProcessors, AChannelFilterMadeWhileMpeIsOnFiltersInMpeMode)
{
    // The two flags are independent: when the filter is made, and which mode is in force when the
    // notes arrive.
    struct Case { const char* what; bool madeAfterTheSwitch; bool mpeOn; };
    const Case cases[] = {
        { "made before MPE was switched on", false, true },
        { "made while MPE is on", true, true },
        { "made after MPE was switched on and off", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HardcodedInstance instance ("ChannelFilter");
        ASSERT_NE (instance.processor, nullptr);
        instance.mc.prepareToPlay (44100.0, 64);

        auto& mpe = instance.mc.getMidiControllerAutomationHandler().getMPEData();
        // MPE goes on in all three cases, and the last one switches it off again, so that filter
        // is made after a change to on that no longer holds.
        mpe.enableMpe (true);

        if (! c.mpeOn)
            mpe.enableMpe (false);

        // Swaps the instance's filter for one that was not there when the mode changed. The chain
        // and its factory are fetched first, as neither depends on the module that is removed.
        if (c.madeAfterTheSwitch)
        {
            auto* chain = instance.root->getMidiProcessorChain();
            auto* factory = chain->getFactoryType();
            chain->getHandler()->remove (instance.processor, true);
            // The instance's pointer refers to the removed module until this line, so it is
            // replaced before anything else uses it. The factory just makes the module; it joins
            // the chain with the add below, after the null check.
            instance.processor = dynamic_cast<MidiProcessor*> (factory->createProcessor (factory->getProcessorTypeIndex ("ChannelFilter"), "Later"));
            ASSERT_NE (instance.processor, nullptr);
            chain->getHandler()->add (instance.processor, nullptr);
        }

        instance.render (44100.0, 64, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8 },
                                        { juce::MidiMessage::noteOn (2, 62, (juce::uint8) 100), 16 },
                                        { juce::MidiMessage::noteOn (9, 64, (juce::uint8) 100), 24 } }, 64);

        std::vector<int> channels;

        for (auto& p : instance.passedOfType (KobuEvent::Type::NoteOn))
            channels.push_back (p.event.getChannel());

        // In MPE mode a fresh filter passes 2 to 16, so 2 and 9 get through and 1 does not.
        // Outside MPE its channel counts as 1, and just that note gets through.
        const std::vector<int> expected = c.mpeOn ? std::vector<int> { 2, 9 } : std::vector<int> { 1 };
        EXPECT_EQ (channels, expected);
    }
}

TEST (SmallMidiProcessors, LegatoCutsTheSoundingNoteAndRetriggersThePreviousKey)
{
    HardcodedInstance instance ("LegatoWithRetrigger");
    ASSERT_NE (instance.processor, nullptr);
    instance.mc.prepareToPlay (44100.0, 64);

    // Key 60 sounds at 8. Key 64 at 104 ends it and sounds itself. When 64 goes up at 200, key 60
    // is still held and sounds again, until its own release at 304. Four key events thus give
    // three note-ons and three note-offs. The events are more than one block apart.
    instance.render (44100.0, 64, { { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 8 },
                                    { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 70), 104 },
                                    { juce::MidiMessage::noteOff (1, 64), 200 },
                                    { juce::MidiMessage::noteOff (1, 60), 304 } }, 448);

    const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
    const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);

    // Stops here on another count, since the lines below index the list up to 2.
    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[0].event.getNoteNumber(), 60);
    EXPECT_EQ (ons[1].event.getNoteNumber(), 64);
    EXPECT_EQ (ons[2].event.getNoteNumber(), 60);
    EXPECT_EQ (ons[2].sample, 200) << "retriggered at the release";
    // The 70 comes from key 64. Key 60 was first struck with 90, so this tells that the processor
    // doesn't go back to the velocity of the key it plays again.
    EXPECT_EQ (ons[2].event.getVelocity(), 70) << "with the latest velocity";

    // 60 cut by 64, 64 ended at its release, the retriggered 60 at the release of key 60.
    ASSERT_EQ (offs.size(), 3u);
    // The pairs are matched by event id because the first and the third note are both 60: the note
    // number couldn't tell which of them a note-off ends.
    EXPECT_EQ (offs[0].event.getEventId(), ons[0].event.getEventId());
    EXPECT_EQ (offs[0].sample, 104);
    EXPECT_EQ (offs[1].event.getEventId(), ons[1].event.getEventId());
    EXPECT_EQ (offs[1].sample, 200);
    EXPECT_EQ (offs[2].event.getEventId(), ons[2].event.getEventId());
    EXPECT_EQ (offs[2].sample, 304);
}

// Whatever order the keys go down and up in, every note the legato processor lets sound is
// ended by its event id once all keys are up. The same key on two channels are two keys: the
// release of the one held before does not make the processor forget the one that sounds, which
// then hung after its own release.
TEST (SmallMidiProcessors, LegatoEndsEveryNoteItLetsSoundOnceAllKeysAreUp)
{
    // One key movement; the time comes from its place in the list.
    struct Key { bool down; int channel; int note; };
    // The count includes retriggers: presses plus the times a held key sounded again.
    struct Case { const char* what; std::vector<Key> keys; int numNoteOns; };

    // A retrigger needs the release of the sounding key while the one before it is still held. So
    // 60, 64, 64 up makes 2 + 1 = 3 note-ons, but with 60 released first there are just 2. One key
    // is remembered, not a stack: with 60, 64, 67 the release of 67 brings back 64, but the
    // release of 64 does not bring back 60, hence 3 + 1 = 4.
    const Case cases[] = {
        { "60, 64, 64 up, 60 up", { { true, 1, 60 }, { true, 1, 64 }, { false, 1, 64 }, { false, 1, 60 } }, 3 },
        { "60, 64, 60 up, 64 up", { { true, 1, 60 }, { true, 1, 64 }, { false, 1, 60 }, { false, 1, 64 } }, 2 },
        { "60 on two channels, channel 1 up first", { { true, 1, 60 }, { true, 2, 60 }, { false, 1, 60 }, { false, 2, 60 } }, 2 },
        { "60 on two channels, channel 2 up first", { { true, 1, 60 }, { true, 2, 60 }, { false, 2, 60 }, { false, 1, 60 } }, 3 },
        { "60, 64, 67, 67 up, 64 up, 60 up", { { true, 1, 60 }, { true, 1, 64 }, { true, 1, 67 }, { false, 1, 67 },
                                               { false, 1, 64 }, { false, 1, 60 } }, 4 },
        // A key that no longer sounds shares its note number with the one that does, on another
        // channel: its release ends and retriggers nothing.
        { "60, 62, 60 on channel 2, 60 up, 62 up, 60 on channel 2 up", { { true, 1, 60 }, { true, 1, 62 }, { true, 2, 60 },
                                               { false, 1, 60 }, { false, 1, 62 }, { false, 2, 60 } }, 3 },
        { "60 on channels 3, 1 and 2, released in that order", { { true, 3, 60 }, { true, 1, 60 }, { true, 2, 60 },
                                               { false, 3, 60 }, { false, 1, 60 }, { false, 2, 60 } }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HardcodedInstance instance ("LegatoWithRetrigger");
        ASSERT_NE (instance.processor, nullptr);
        instance.mc.prepareToPlay (44100.0, 64);

        Messages in;
        // Starts at 8 and moves by 96, both multiples of the 8-sample raster, so the events keep
        // their samples. The step is longer than a block of 64, so no two key movements share a
        // block.
        juce::int64 at = 8;

        for (const auto& k : c.keys)
        {
            in.push_back ({ k.down ? juce::MidiMessage::noteOn (k.channel, k.note, (juce::uint8) 100)
                                   : juce::MidiMessage::noteOff (k.channel, k.note), at });
            at += 96;
        }

        // After the loop the position is already 96 past the last key movement, so this renders
        // 160 samples beyond it and a note-off sent at that release is recorded.
        instance.render (44100.0, 64, in, at + 64);

        const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);
        const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);
        // Doesn't stop the test on a wrong count, so the loop below still names the notes that
        // hang.
        EXPECT_EQ ((int) ons.size(), c.numNoteOns);

        for (const auto& on : ons)
        {
            // Looks for a note-off with this note's own id, not before its start. Matching by note
            // number would let the note-off of one key 60 stand in for that of the other channel's
            // 60.
            const auto ended = std::any_of (offs.begin(), offs.end(), [&on] (const PassedEvent& off)
            {
                return off.event.getEventId() == on.event.getEventId() && off.sample >= on.sample;
            });

            EXPECT_TRUE (ended) << "the note " << on.event.getNoteNumber() << " on channel " << on.event.getChannel()
                                << " started at " << on.sample << " is never ended";
        }
    }
}

} // namespace kobu::test
