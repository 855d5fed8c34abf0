// The interfaces of built-in MIDI processors changed on one thread while another renders
// them: the arpeggiator's step count, direction, octave range, hold and reset, the channel
// filter's MPE range, the controllers, channels, switches, times and key ranges of the others,
// set over and over while their notes play. Nothing crashes or races (the ThreadSanitizer leg),
// and once the keys are released no voice of the arpeggiator hangs.

#include "HardcodedProcessorTestHelpers.h"

#include <algorithm>
#include <thread>

namespace kobu::test
{

namespace hardcodedStress
{
    void setByName (MidiProcessor& p, const char* name, float value)
    {
        // A script processor's attribute is its component; the others name their attributes.
        const auto* s = dynamic_cast<ScriptBaseMidiProcessor*> (&p);
        const auto index = s != nullptr ? s->getParameterIndex (name) : p.getAttributeIndex (name);
        ASSERT_GE (index, 0) << name;
        p.setAttribute (index, value, dispatch::dontDispatch);
    }

    /** The notes that reached the sound generator without a note-off, one a line. */
    juce::String describeUnendedNotes (const HardcodedInstance& instance)
    {
        if (instance.recorder->numEvents == instance.recorder->events.size())
            return "(the recorder is full)";

        const auto offs = instance.passedOfType (KobuEvent::Type::NoteOff);
        juce::String text;

        for (const auto& on : instance.passedOfType (KobuEvent::Type::NoteOn))
        {
            const auto ended = std::any_of (offs.begin(), offs.end(), [&on] (const PassedEvent& off)
                                            { return off.event.getEventId() == on.event.getEventId(); });

            if (! ended)
                text << "note " << on.event.getNoteNumber() << " (id " << (int) on.event.getEventId()
                     << ") at sample " << on.sample << " got no note-off\n";
        }

        return text;
    }
}

TEST (HardcodedProcessorsStress, InterfaceChangesWhileAudioRuns)
{
    struct Case
    {
        const char* type;
        std::vector<std::pair<const char*, std::vector<float>>> changes;
    };

    const Case cases[] = {
        { "Arpeggiator", { { "NumStepSlider", { 1, 16, 4, 128 } }, { "SequenceComboBox", { 1, 2, 3, 4, 5, 6 } },
                           { "OctaveRange", { -2, 0, 4 } }, { "Hold", { 1, 0 } }, { "ResetButton", { 1, 0 } },
                           { "SpeedKnob", { 18, 11, 14 } }, { "SortKeysButton", { 1, 0 } } } },
        { "ChannelFilter", { { "mpeStart", { 2, 5, 10 } }, { "mpeEnd", { 16, 3, 12 } }, { "channelNumber", { 1, 2 } } } },
        { "CCSwapper", { { "FirstCC", { 1, 64, 11 } }, { "SecondCC", { 11, 1, 7 } } } },
        { "ChannelSetter", { { "channelNumber", { 1, 5, 16 } } } },
        { "MidiMuter", { { "ignoreButton", { 1, 0 } }, { "fixStuckNotes", { 1, 0 } } } },
        { "ReleaseTrigger", { { "TimeAttenuate", { 1, 0 } }, { "Time", { 0, 0.5f, 2 } } } },
        { "CC2Note", { { "ccSelector", { 2, 65, 12 } }, { "Bypass", { 1, 0 } } } },
        { "ChokeGroupProcessor", { { "ChokeGroup", { 3, 0, 16 } }, { "LoKey", { 36, 0 } }, { "HiKey", { 48, 128 } }, { "KillVoice", { 1, 0 } } } },
        { "Transposer", { { "TransposeAmount", { 12, -24, 0 } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        HardcodedInstance instance (c.type);
        ASSERT_NE (instance.processor, nullptr);
        instance.mc.prepareToPlay (48000.0, 64);

        constexpr int numBlocks = 3000;
        std::atomic<int> blocksDone { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            midi.ensureSize (1024);

            for (int b = 0; b < numBlocks; ++b)
            {
                midi.clear();
                const auto key = 48 + (b % 24);

                if (b % 7 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), b % 64);

                if (b % 7 == 3)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + ((b - 3) % 24)), (b * 3) % 64);

                instance.mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
                blocksDone.store (b + 1);
            }

            // Every key up.
            midi.clear();

            for (int k = 0; k < 128; ++k)
                midi.addEvent (juce::MidiMessage::noteOff (1, k), 0);

            instance.mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
        });

        // Changes keep coming until the audio thread has rendered its blocks.
        for (int round = 0; blocksDone.load() < numBlocks; ++round)
        {
            const auto& [name, values] = c.changes[(size_t) round % c.changes.size()];
            hardcodedStress::setByName (*instance.processor, name, values[(size_t) (round / (int) c.changes.size()) % values.size()]);
        }

        audio.join();
        EXPECT_EQ (blocksDone.load(), numBlocks);

        // With Hold off the released keys end the arpeggio, and its notes end with it (the
        // channel filter may have dropped note-offs of notes it let through before). The
        // changes hold the audio lock, so many blocks are silent and their note-offs kept; the
        // clock runs on through them, and the arpeggiator's timer, overdue, plays one step at
        // the next rendered block.
        if (juce::String (c.type) == "Arpeggiator")
        {
            hardcodedStress::setByName (*instance.processor, "Hold", 0.0f);
            instance.render (48000.0, 64, {}, 48000);

            EXPECT_EQ (instance.sine->getNumActiveVoices(), 0) << hardcodedStress::describeUnendedNotes (instance);
        }
    }
}

} // namespace kobu::test
