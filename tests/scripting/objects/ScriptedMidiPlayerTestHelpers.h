#pragma once

// The script processor's tree (ScriptProcessorTestHelpers.h) with a MIDI player "Player" in the
// sine generator's MIDI chain, prepared at 44.1 kHz, and helpers that fill its sequences and
// read its tracks. Each test compiles its own onInit (compileOnInit()).

#include "../api/ScriptApiTestHelpers.h"

#include "core/midi/KobuMidiSequence.h"
#include "core/midi/MidiPlayer.h"
#include "core/midi/MidiProcessorChain.h"
#include "scripting/objects/ScriptedMidiPlayer.h"

#include <vector>

namespace kobu::test
{

class ScriptedMidiPlayerTest : public ScriptApiObjectTest
{
protected:
    /** A note of a test track, in ticks. */
    struct Note
    {
        double start;
        int number;
        double length;
    };

    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        player = new MidiPlayer (&mc, "Player");
        player->setOwnerSynth (sine);
        sine->getMidiProcessorChain()->getHandler()->add (player, nullptr);
        mc.prepareToPlay (44100.0, 512);

        // The first blocks take the all-notes-off that the construction asked for (it would
        // stop a player that plays).
        renderBlocks (4);
    }

    void renderBlocks (int numBlocks, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < numBlocks; ++i)
            mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
    }

    /** Compiles the script with this onInit; the test fails when it does not compile. */
    void compileOnInit (const juce::String& code)
    {
        setCallback (Callback::onInit, code);
        const auto r = compile();
        ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    }

    /** A sequence of one bar of 4/4 (3,840 ticks) holding the notes in one track. */
    static KobuMidiSequence::Ptr makeBar (const std::vector<Note>& notes, double numBars = 1.0)
    {
        KobuMidiSequence::Ptr seq = new KobuMidiSequence();
        KobuMidiSequence::TimeSignature s;
        s.numBars = numBars;
        seq->setSignatureWithFixedLength (s);
        seq->appendEmptyTrack();

        juce::Array<KobuEvent> events;
        int id = 0;

        for (const auto& n : notes)
        {
            KobuEvent on (KobuEvent::Type::NoteOn, 1, (uint8_t) n.number, 100);
            KobuEvent off (KobuEvent::Type::NoteOff, 1, (uint8_t) n.number, 0);
            on.setTimestamp ((int) n.start);
            off.setTimestamp ((int) (n.start + n.length));
            on.setEventId ((uint16_t) id);
            off.setEventId ((uint16_t) id++);
            events.add (on);
            events.add (off);
        }

        seq->loadFromEventList (events, KobuMidiSequence::Ticks, 120.0, 44100.0);
        return seq;
    }

    /** The note-ons of a track as "tick:number" texts. */
    static juce::String describeNotes (const juce::MidiMessageSequence& track)
    {
        juce::StringArray notes;

        for (auto* e : track)
            if (e->message.isNoteOn())
                notes.add (juce::String ((int) e->message.getTimeStamp()) + ":" + juce::String (e->message.getNoteNumber()));

        return notes.joinIntoString (",");
    }

    juce::String describeCurrentTrack()
    {
        auto seq = player->getCurrentSequence();
        return seq != nullptr ? describeNotes (seq->getTrackCopy (seq->getCurrentTrackIndex())) : juce::String ("none");
    }

    ScriptingObjects::ScriptedMidiPlayer* object (const juce::String& expression = "mp")
    {
        return dynamic_cast<ScriptingObjects::ScriptedMidiPlayer*> (eval (expression).getObject());
    }

    /** Lets the pooled updater tick, the message thread deliver and the script thread run. */
    void deliver()
    {
        mc.getGlobalUIUpdater()->timerCallback();
        dispatchPendingMessages();
        waitForScriptThread();
    }

    MidiPlayer* player = nullptr;
};

} // namespace kobu::test
