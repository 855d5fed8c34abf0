#pragma once

// A main controller at 48 kHz and 120 bpm whose root generator has a MIDI player in its MIDI
// processor chain, rendered block by block through the audio callback.

#include "core/midi/MidiPlayer.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/midi/MidiSequenceTestHelpers.h"
#include "frontend/controller/ControllerTestHelpers.h"

namespace kobu
{

/** The locks of a player that the message thread takes (a merge of the recording, a change of
    the sequence list, of the current sequence or of a listener list), for a test that holds
    them meanwhile.
*/
struct MidiPlayerTestAccess
{
    static ReadWriteSpinLock& getOverdubLock (MidiPlayer& p) noexcept              { return p.overdubLock; }
    static ReadWriteSpinLock& getSequenceListLock (MidiPlayer& p) noexcept         { return p.sequenceListLock; }
    static ReadWriteSpinLock& getRecordProcessorLock (MidiPlayer& p) noexcept      { return p.recordProcessorLock; }
    static ReadWriteSpinLock& getPlaybackListenerLock (MidiPlayer& p) noexcept     { return p.playbackListenerLock; }

    /** The lock of the player's current sequence (the player must have one). */
    static ReadWriteSpinLock& getCurrentSequenceLock (MidiPlayer& p) noexcept      { return p.getCurrentSequence()->getLock(); }

    /** The player's place in its current sequence (-1 while it is stopped). */
    static double getPosition (MidiPlayer& p) noexcept                             { return p.currentPosition.load(); }
};

} // namespace kobu

namespace kobu::test
{

/** A generator that runs its MIDI processor chain on the block's events and records what
    comes out of it.
*/
class ChainSynth : public RampSynth
{
public:
    using RampSynth::RampSynth;

    void renderWithModulators (juce::AudioBuffer<float>& output, KobuEventBuffer& inputEvents) override
    {
        preprocessEventBuffer (inputEvents, output.getNumSamples());

        for (const auto& e : eventBuffer)
            if (numRecorded < (int) std::size (recorded))
                recorded[numRecorded++] = { e, 0, 0 };
    }
};

class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        synth = std::make_unique<ChainSynth> (&mc);
        mc.setMainSynthChain (synth.get());

        auto* chain = synth->getMidiProcessorChain();
        auto* factory = chain->getFactoryType();
        player = dynamic_cast<MidiPlayer*> (factory->createProcessor (factory->getProcessorTypeIndex ("MidiPlayer"), "Player"));
        ASSERT_NE (player, nullptr);
        chain->getHandler()->add (player, nullptr);

        prepare (48000.0, 512);
    }

    /** Prepares the controller and renders the first blocks, which take the all-notes-off
        that the construction asked for (it would stop a player that plays).
    */
    void TearDown() override
    {
        mc.setMainSynthChain (nullptr);
        synth.reset();
    }

    void prepare (double rate, int blockSize)
    {
        mc.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < 4; ++i)
            mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
    }

    /** A 4-bar 4/4 sequence (15,360 ticks) of the notes, made current. */
    KobuMidiSequence::Ptr addFourBars (const std::vector<std::vector<TestNote>>& tracks)
    {
        auto seq = makeSequence (tracks, 15360.0);
        player->addSequence (seq, true);
        return seq;
    }

    /** A 4-bar 4/4 sequence of the track (tick times), made current. */
    KobuMidiSequence::Ptr addFourBarTrack (juce::MidiMessageSequence track)
    {
        track.updateMatchedPairs();
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (track);

        KobuMidiSequence::Ptr seq = new KobuMidiSequence();
        seq->loadFromMidiFile (file);
        seq->signature.numBars = 4.0;
        seq->fixLengthToTimeSignature();
        player->addSequence (seq, true);
        return seq;
    }

    /** Renders a block and returns the events the generator saw in it. */
    std::vector<KobuEvent> renderBlock (int numSamples = 512, juce::MidiBuffer midi = {})
    {
        synth->numRecorded = 0;
        renderEngineBlock (numSamples, midi);

        std::vector<KobuEvent> events;

        for (int i = 0; i < synth->numRecorded; ++i)
            events.push_back (synth->recorded[i].event);

        return events;
    }

    juce::AudioBuffer<float> renderEngineBlock (int numSamples, juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        midi.ensureSize ((size_t) BlockRasterAdapter::midiRoomBytes);
        mc.processAudioBlock (buffer, midi);
        return buffer;
    }

    /** Renders blocks until the player has passed the tick; returns the note numbers of the
        note-ons they played, in order.
    */
    std::vector<int> playNotesUntil (double tick)
    {
        std::vector<int> played;

        while (player->getPlaybackPositionInTicks() < tick)
            for (const auto& e : renderBlock())
                if (e.isNoteOn())
                    played.push_back (e.getNoteNumber());

        return played;
    }

    static int count (const std::vector<KobuEvent>& events, KobuEvent::Type type)
    {
        return (int) std::count_if (events.begin(), events.end(), [type] (const KobuEvent& e) { return e.getType() == type && ! e.isIgnored(); });
    }

    MainController mc;
    std::unique_ptr<ChainSynth> synth;
    MidiPlayer* player = nullptr;
};

} // namespace kobu::test
