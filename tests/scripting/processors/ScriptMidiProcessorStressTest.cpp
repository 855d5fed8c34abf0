// One engine, two threads: an audio thread plays notes through a script MIDI processor in
// synchronous mode while another thread changes a control, whose "onControl" runs on the
// script thread. The script never runs on both at once (ThreadSanitizer finds no race in the
// interpreter), events that meet the busy engine run on the script thread instead, and every
// note and every control change reaches the script exactly once.

#include "ScriptProcessorTestHelpers.h"

#include "support/HostAudioThread.h"

#include <thread>

namespace kobu::test
{

TEST_F (ScriptProcessorTest, AudioThreadEventsAndScriptThreadControlsNeverShareTheEngine)
{
    constexpr int numNotes = 3000;
    constexpr int numControlChanges = 300;

    setCallback (Callback::onInit, "var notes = 0; var controls = 0; var scratch = [];\n"
                                   "const var Knob = Content.addKnob(\"Knob\", 0, 0);");
    setCallback (Callback::onNoteOn, "function onNoteOn()\n{\n\tnotes++;\n\tscratch.push(Message.getNoteNumber());\n"
                                     "\tif (scratch.length > 64) scratch = [];\n}\n");
    setOnControl ("\tcontrols++;\n\tscratch.push(value);\n\tif (scratch.length > 64) scratch = [];");
    ASSERT_TRUE (compile().r.wasOk());
    const auto controlsAfterCompile = (int) get ("controls");
    auto* knob = content().getComponent ("Knob");

    RunningAudio audio (mc);
    std::atomic<bool> audioDone { false }, controlsDone { false };
    HostAudioThread audioThread;

    std::thread player ([&]
    {
        ASSERT_TRUE (audioThread.call ([&]
        {
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());

            for (int i = 0; i < numNotes; ++i)
            {
                // The ring is emptied on the message thread: the test's player lets it keep up.
                while (script->getNumDeferredEvents() > JavascriptMidiProcessor::deferredRingSize / 2)
                    std::this_thread::yield();

                KobuEvent on (KobuEvent::Type::NoteOn, 1, (uint8_t) (i % 128), 100);
                script->processKobuEvent (on);
            }

            mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
        }));

        audioDone = true;
    });

    std::thread controller ([&]
    {
        for (int i = 0; i < numControlChanges; ++i)
            script->controlCallback (knob, (double) i / numControlChanges);

        controlsDone = true;
    });

    const auto allArrived = runMessageLoopUntil ("every note and control change to reach the script", [&]
    {
        return audioDone.load() && controlsDone.load() && script->getNumDeferredEvents() == 0
            && (int) get ("notes") == numNotes && (int) get ("controls") == controlsAfterCompile + numControlChanges;
    });

    player.join();
    controller.join();

    EXPECT_TRUE (allArrived) << "notes " << (int) get ("notes") << ", controls " << (int) get ("controls");
    EXPECT_FALSE (takeConsole().contains ("were lost"));
}

} // namespace kobu::test
