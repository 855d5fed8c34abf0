// MIDI controller automation under threads: the audio thread applies controllers while another
// thread learns, clears and restores the table. Runs again under ThreadSanitizer.

#include "PresetTestHelpers.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

/** The audio thread applies controllers while other threads learn, clear and restore the
    table: every change of the lists happens under the audio lock.
*/
TEST (MidiAutomationStress, TableChangesNeverOverlapTheAudioThread)
{
    MainController mc;
    ModulatorSynthChain root (&mc, "Master Chain", 16);
    mc.setMainSynthChain (&root);

    auto* sine = new SineSynth (&mc, "Sine", 4);
    root.getHandler()->add (sine, nullptr);

    auto& handler = mc.getMidiControllerAutomationHandler();
    handler.setPendingLearnTarget (sine, ModulatorSynth::Balance, { -1.0, 1.0 });
    handler.completeMidiLearn ({ -1, 1 });
    const auto tree = handler.exportAsValueTree();

    std::atomic<bool> stop { false };
    std::atomic<int> applied { 0 };

    std::thread audio ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            auto& lock = mc.getAudioLock();

            if (! lock.tryEnter())
                continue;

            if (handler.handleControllerMessage (controllerEvent (1, i % 128)))
                applied.fetch_add (1);

            lock.exit();
        }
    });

    std::thread editor ([&]
    {
        for (int i = 0; i < 300; ++i)
        {
            handler.clear();
            handler.restoreFromValueTree (tree);
            handler.setPendingLearnTarget (sine, ModulatorSynth::Gain, { 0.0, 1.0 });
            handler.completeMidiLearn ({ -1, (int16_t) (i % 128) });
            handler.removeMappingsForParameter (sine, ModulatorSynth::Gain, juce::dontSendNotification);
        }
    });

    editor.join();

    // On a loaded machine the audio thread may not have had a turn yet: the mapping restored
    // last must still be applied before it stops.
    EXPECT_TRUE (waitUntil ("the audio thread to apply a mapping", [&] { return applied.load() > 0; }));

    stop.store (true);
    audio.join();

    EXPECT_GT (applied.load(), 0);
    EXPECT_EQ (handler.getMappingAtIndex (0).attribute, (int) ModulatorSynth::Balance);

    handler.clear();
    mc.setMainSynthChain (nullptr);
}

} // namespace kobu::test
