// Every built-in MIDI processor in the root's MIDI chain of a sine generator, rendered through
// the main controller's host callback at every host block size from 1 to 8192 and every rate
// from 22,050 to 192,000 Hz: the notes it passes or makes reach the generator at their
// samples, the notes that it ends end, and once warmed up the blocks touch the heap no more
// (the heap-call counter in the ordinary build, RealtimeSanitizer in its build).

#include "HardcodedProcessorTestHelpers.h"

#include "../../nodegraph/core/RealtimeFormsTable.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/HostAudioThread.h"

namespace kobu::test
{

namespace hardcodedRealtime
{
    struct ProcessorCase
    {
        const char* type;
        bool firstNoteAtRelease;    // the release trigger plays at the key's release
        bool withController;        // the CC-to-note generator plays at its controller
        bool notesEnd;              // the generator's voices end after the release
    };

    const ProcessorCase processorCases[] = {
        { "Transposer", false, false, true },
        { "ChokeGroupProcessor", false, false, true },
        { "LegatoWithRetrigger", false, false, true },
        { "CCSwapper", false, false, true },
        { "ReleaseTrigger", true, false, false },
        { "CC2Note", false, true, true },
        { "ChannelFilter", false, false, true },
        { "ChannelSetter", false, false, true },
        { "MidiMuter", false, false, true },
        { "Arpeggiator", false, false, true },
    };

    struct KeyOutcome
    {
        juce::int64 firstNoteOn = -1;
        bool ended = false;
        int heapCalls = 0;
    };

    KeyOutcome playOneKey (HardcodedInstance& instance, HostAudioThread& audioThread, const ProcessorCase& c,
                           double rate, int blockSize, bool count)
    {
        KeyOutcome outcome;
        const auto onSample = (juce::int64) blockSize + 3;
        const auto controllerSample = onSample + (juce::int64) (rate * 0.01);
        const auto offSample = juce::jmax (onSample + (juce::int64) (rate * 0.04), (juce::int64) blockSize * 3);
        const auto lastSample = offSample + (juce::int64) (rate * 0.3);

        std::vector<std::pair<juce::MidiMessage, juce::int64>> messages = {
            { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), onSample },
            { juce::MidiMessage::noteOff (1, 60), offSample } };

        if (c.withController)
            messages.push_back ({ juce::MidiMessage::controllerEvent (1, 0, 100), controllerSample });

        instance.clearPassed();

        EXPECT_TRUE (audioThread.call ([&]
        {
            outcome.heapCalls = instance.render (rate, blockSize, messages, lastSample, count);
        })) << "the blocks never ended";

        const auto ons = instance.passedOfType (KobuEvent::Type::NoteOn);

        if (! ons.empty())
            outcome.firstNoteOn = ons.front().sample;

        outcome.ended = instance.sine->getNumActiveVoices() == 0;

        // Where the host's events entered the engine.
        const auto inputSample = [&instance] (KobuEvent::Type t)
        {
            const auto in = instance.inputOfType (t);
            return in.empty() ? (juce::int64) -2 : in.front().sample;
        };

        const auto expectedFirst = c.firstNoteAtRelease ? inputSample (KobuEvent::Type::NoteOff)
                                 : c.withController ? inputSample (KobuEvent::Type::Controller)
                                                    : inputSample (KobuEvent::Type::NoteOn);
        EXPECT_EQ (outcome.firstNoteOn, expectedFirst) << "the first note reaches the generator at its sample";
        return outcome;
    }
} // namespace hardcodedRealtime

TEST (HardcodedProcessorsRealtime, NotesLandOnTheirSamplesAtEveryBlockSizeAndRateWithoutTouchingTheHeap)
{
    HostAudioThread audioThread;

    for (const auto& c : hardcodedRealtime::processorCases)
    {
        for (const auto rate : vantra::realtime_table::rates)
        {
            HardcodedInstance instance (c.type);
            ASSERT_NE (instance.processor, nullptr) << c.type;

            for (const auto blockSize : vantra::realtime_table::blockSizes)
            {
                SCOPED_TRACE (juce::String (c.type) + ", " + juce::String (rate) + " Hz, " + juce::String (blockSize) + " samples");
                instance.mc.prepareToPlay (rate, blockSize);

                // The first key registers the thread and warms the processor up.
                const auto warmUp = hardcodedRealtime::playOneKey (instance, audioThread, c, rate, blockSize, false);
                const auto measured = hardcodedRealtime::playOneKey (instance, audioThread, c, rate, blockSize, true);

                if (c.notesEnd)
                {
                    EXPECT_TRUE (warmUp.ended) << "a voice hangs";
                    EXPECT_TRUE (measured.ended) << "a voice hangs";
                }

                if (ScopedAllocationCounter::canCount())
                {
                    EXPECT_EQ (measured.heapCalls, 0);
                }
            }
        }
    }
}

} // namespace kobu::test
