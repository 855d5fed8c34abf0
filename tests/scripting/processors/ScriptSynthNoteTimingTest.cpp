// Where the notes that a script MIDI processor plays from a note callback sound, when the
// callback runs on the audio thread: a delay the script asks for counts from the key that
// called it, whatever the host's block size (a host block above the engine's 512 samples is
// rendered in parts of 512). Each case renders the key and compares the output with a render
// in which the host itself plays the note where the script asked for it.

#include "ScriptProcessorTestHelpers.h"

#include "support/HostAudioThread.h"

namespace kobu::test
{

namespace
{
    constexpr int keySample = 600;          // a multiple of the engine's raster of 8
    constexpr int numRenderedSamples = 16384;

    /** Host notes: (sample, note number, velocity; 0 for a note-off). */
    struct HostNote
    {
        int sample, note, velocity;
    };

    /** Renders the host notes in blocks of the size through the controller's audio callback
        on the host's audio thread; the first channel of the output.
    */
    std::vector<float> renderHostNotes (MainController& mc, HostAudioThread& audioThread, int blockSize,
                                        const std::vector<HostNote>& notes)
    {
        std::vector<float> output;
        output.reserve ((size_t) numRenderedSamples);

        const auto rendered = audioThread.call ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            for (int start = 0; start < numRenderedSamples; start += blockSize)
            {
                buffer.clear();
                midi.clear();

                for (const auto& n : notes)
                {
                    if (n.sample >= start && n.sample < start + blockSize)
                    {
                        midi.addEvent (n.velocity > 0 ? juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity)
                                                      : juce::MidiMessage::noteOff (1, n.note),
                                       n.sample - start);
                    }
                }

                mc.getBlockRasterAdapter().processHostBlock (buffer, midi);
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            }
        });

        EXPECT_TRUE (rendered) << "the blocks never ended";
        return output;
    }

    int firstAudibleSample (const std::vector<float>& samples)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            if (std::abs (samples[i]) > 1.0e-5f)
                return (int) i;

        return -1;
    }

    int lastAudibleSample (const std::vector<float>& samples)
    {
        for (size_t i = samples.size(); i-- > 0;)
            if (std::abs (samples[i]) > 1.0e-5f)
                return (int) i;

        return -1;
    }
} // namespace

class ScriptSynthNoteTimingTest : public ScriptProcessorTest {};

TEST_F (ScriptSynthNoteTimingTest, NotesOfANoteCallbackSoundTheirDelayAfterTheKeyAtEveryHostBlockSize)
{
    struct Case
    {
        const char* what;
        const char* body;           // runs for key 60 (the key itself is ignored)
        int noteOnDelay, noteOffDelay;
    };

    const Case cases[] = {
        { "a note 1000 samples on, ended 1500 samples on by its id",
          "local id = Synth.addNoteOn(1, 64, 100, 1000);\n\tSynth.noteOffDelayedByEventId(id, 1500);", 1000, 1500 },
        { "a note at the key, ended 800 samples on by its id",
          "local id = Synth.playNote(64, 100);\n\tSynth.noteOffDelayedByEventId(id, 800);", 0, 800 },
        { "a note 40 samples on, ended in the next block",
          "local id = Synth.addNoteOn(1, 64, 100, 40);\n\tSynth.noteOffDelayedByEventId(id, 520);", 40, 520 },
    };

    HostAudioThread audioThread;

    for (const auto& c : cases)
    {
        // Other keys pass: the reference render plays note 64 from the host.
        setCallback (Callback::onNoteOn, juce::String ("function onNoteOn()\n{\n"
                                                       "\tif (Message.getNoteNumber() != 60)\n\t\treturn;\n\n"
                                                       "\tMessage.ignoreEvent(true);\n\t") + c.body + "\n}\n");
        setCallback (Callback::onNoteOff, "function onNoteOff()\n{\n\tif (Message.getNoteNumber() == 60)\n\t\tMessage.ignoreEvent(true);\n}\n");
        const auto compiled = compile();
        ASSERT_TRUE (compiled.r.wasOk()) << compiled.r.getErrorMessage();

        for (const auto blockSize : { 512, 1024, 8192 })
        {
            SCOPED_TRACE (juce::String (c.what) + ", host blocks of " + juce::String (blockSize));
            mc.prepareToPlay (44100.0, blockSize);

            const auto scripted = renderHostNotes (mc, audioThread, blockSize, { { keySample, 60, 100 } });
            EXPECT_TRUE (script->getLastResult().wasOk()) << script->getLastResult().getErrorMessage();

            const auto reference = renderHostNotes (mc, audioThread, blockSize,
                                                    { { keySample + c.noteOnDelay, 64, 100 }, { keySample + c.noteOffDelay, 64, 0 } });

            ASSERT_NE (firstAudibleSample (reference), -1) << "the reference note sounds";
            ASSERT_LT (lastAudibleSample (reference), numRenderedSamples - 1) << "the reference note ends within the render";

            EXPECT_EQ (firstAudibleSample (scripted), firstAudibleSample (reference)) << "where the note starts";
            EXPECT_EQ (lastAudibleSample (scripted), lastAudibleSample (reference)) << "where the note has faded after its end";
        }
    }
}

} // namespace kobu::test
