// A control connected to a module, driven on the audio thread (a host automating it) while
// other threads read the control's targets (the interface asking which module it drives): the
// readers share the targets' lock, so every value reaches the module at once instead of
// taking the detour through the script thread. Run under ThreadSanitizer in the stress leg.

#include "ComponentTestHelpers.h"

#include "support/HostAudioThread.h"
#include "support/ReadersBeside.h"

namespace kobu::test
{

class ScriptComponentTargetsStress : public ContentTest {};

TEST_F (ScriptComponentTargetsStress, AValueOnTheAudioThreadReachesItsModuleBesideReadersOfTheTargets)
{
    runInit ("const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
             "Knob.set(\"processorId\", \"Sine\");\n"
             "Knob.set(\"parameterId\", \"Gain\");\n");
    waitForScriptThread();

    auto* knob = component ("Knob");
    ASSERT_NE (knob, nullptr);
    ASSERT_EQ (knob->getConnectedProcessor(), sine);

    ReadersBeside readers ([knob] { juce::ignoreUnused (knob->getConnectedProcessor()); });

    ReadersBeside::Losses late;
    HostAudioThread audioThread;

    ASSERT_TRUE (audioThread.call ([&]
    {
        const auto id = juce::Thread::getCurrentThreadId();
        mc.getEngineLocks().addAudioThread (id);

        late = readers.countLosses ([&] (int round)
        {
            const float value = round % 2 == 0 ? 0.25f : 0.75f;
            script->controlCallback (knob, value);
            return sine->getAttribute (ModulatorSynth::Gain) != value;
        }, 200000, 200000);

        mc.getEngineLocks().removeAudioThread (id);
    }));

    ASSERT_TRUE (late.readersRan) << "the readers did not run";
    EXPECT_EQ (late.numLost, 0) << "values left to the script thread: " << late;

    // What went the detour is done before the fixture goes.
    waitForScriptThread();
}

} // namespace kobu::test
