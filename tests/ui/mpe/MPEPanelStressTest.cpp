// Pasting MPE values and resetting a modulator while the engine renders it: both reach the
// modulator through the kill-state handler (voices stopped, on the loading thread), never from
// the message thread in the middle of a block. Runs again under ThreadSanitizer.

#include "MPEPanelTestHelpers.h"

#include "complexdata/Table.h"
#include "modules/modulators/ui/mpe/MPEPanelModel.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

class MPEPanelStressTest : public MPEPanelTest {};

TEST_F (MPEPanelStressTest, PastingAndResettingWhileRendering)
{
    auto* press = addModulator ("PressMPE");
    // The copied modulator is outside the rendered tree.
    auto source = std::make_unique<MPEModulator> (&mc, "SourceMPE", 8, Modulation::Gain);
    mpe().enableMpe (true);
    mpe().addConnection (press);
    mc.prepareToPlay (44100.0, 64);

    auto& p = makePanel();
    auto& model = p.getModel();

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> out (2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        for (int i = 0; running.load(); ++i)
        {
            midi.clear();
            const int channel = 2 + i % 4;

            if (i % 4 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (channel, 48 + i % 24, (juce::uint8) 100), 4);

            midi.addEvent (juce::MidiMessage::channelPressureChange (channel, i % 128), 8);

            if (i % 4 == 3)
                midi.addEvent (juce::MidiMessage::noteOff (channel, 48 + (i - 3) % 24), 16);

            out.clear();
            mc.processAudioBlock (out, midi);
            blocks.fetch_add (1);
        }
    });

    ASSERT_TRUE (waitUntil ("the audio to run", [&] { return blocks.load() > 4 && mc.getKillStateHandler().isAudioRunning(); }));

    for (int round = 0; round < 20; ++round)
    {
        // A state with a curve and a smoothing time of this round.
        const auto smoothing = 10.0f + (float) round;
        source->setAttribute (MPEModulator::SmoothingTime, smoothing, dispatch::dontDispatch);
        source->getTable (0)->addTablePoint (0.3f, (float) (round % 10) / 10.0f);

        model.performMenuItem (*source, MPEPanelModel::CopyValues, {});
        model.performMenuItem (*press, MPEPanelModel::PasteValues, MPEPanelModel::readClipboardText (clipboard.text));

        ASSERT_TRUE (runMessageLoopUntil ("the paste to arrive", [&] { return press->getAttribute (MPEModulator::SmoothingTime) == smoothing; })) << round;
        EXPECT_EQ (press->getId(), "PressMPE");

        model.performMenuItem (*press, MPEPanelModel::Reset, {});

        ASSERT_TRUE (runMessageLoopUntil ("the reset to arrive", [&]
        {
            return press->getAttribute (MPEModulator::SmoothingTime) == press->getDefaultValue (MPEModulator::SmoothingTime);
        })) << round;

        source->getTable (0)->reset();
    }

    const auto before = blocks.load();
    EXPECT_TRUE (waitUntil ("the audio to go on", [&] { return blocks.load() > before + 4; }));

    running.store (false);
    audioThread.join();

    EXPECT_EQ (press->getTable (0)->getGraphPoints().size(), 2);
    EXPECT_TRUE (mpe().hasGesture (press));
}

} // namespace kobu::test
