// Global modulation while voices render: the tree plays notes on an audio thread through the
// host callback while another thread adds and removes modulators of the container, matrix
// connections and the readers' connections. Runs again under ThreadSanitizer.

#include "GlobalModulationTestHelpers.h"

#include "support/MessageLoop.h"
#include "support/NotePlayingAudioThread.h"

#include <atomic>
#include <random>
#include <string>
#include <thread>

namespace kobu::test
{

// Sets up one container, one reader and one matrix modulator, then makes 60 random edits from the
// test's thread while a second thread keeps rendering. Each edit must be followed by two rendered
// blocks before the next one is made. The state is checked only once the audio has stopped.
class GlobalModulationStressTest : public GlobalModulationTest {};

TEST_F (GlobalModulationStressTest, ModulatorsAndConnectionsChangeWhileVoicesRender)
{
    auto* container = addContainer();
    auto* reader = addReader ("Reader");
    auto* matrix = addTo (reader->getGainChain(), new MatrixModulator (&mc, "Target", 8, Modulation::Gain));
    matrix->setAttribute (MatrixModulator::Value, 1.0f, dispatch::dontDispatch);
    mc.prepareToPlay (44100.0, 64);

    auto* lfoReader = find<GlobalTimeVariantModulator> ("GlobalLFO");
    auto* envReader = find<GlobalEnvelopeModulator> ("GlobalEnv");
    ASSERT_NE (lfoReader, nullptr);
    ASSERT_NE (envReader, nullptr);
    lfoReader->connectPendingGlobalModulation();
    envReader->connectPendingGlobalModulation();

    NotePlayingAudioThread audio (mc, 3);
    const auto waitForBlocks = [&audio] (int n) { return audio.waitForBlocks (n); };

    std::mt19937 random (11);
    auto* chain = container->getModulatorChain();
    // A ValueTree copy refers to the same data, so edits made through it reach the container's
    // matrix.
    auto matrixData = container->getRuntimeSource().getMatrixData();

    for (int round = 0; round < 60; ++round)
    {
        switch (random() % 5)
        {
            case 0:
                // The round number makes the name unique and lets the default case ask for it in
                // the next round.
                addTo (chain, new LfoModulator (&mc, "ExtraLFO" + juce::String (round), Modulation::Raw));
                break;

            case 1:
                addTo (chain, new AhdsrEnvelope (&mc, "ExtraEnv" + juce::String (round), 8, Modulation::Raw));
                break;

            case 2:
                // Keeps the three named sources, takes the newest extra one out.
                if (chain->getNumChildProcessors() > 3)
                    chain->getHandler()->remove (chain->getChildProcessor (chain->getNumChildProcessors() - 1));
                break;

            case 3:
                MatrixIds::Helpers::addConnection (matrixData, "Target", (int) (random() % 4),
                                                   mc.getControlUndoManager()).setProperty (MatrixIds::Mode, (int) (random() % 3), nullptr);
                break;

            default:
                // The check avoids a modulo by zero; a source index of -1 makes the matrix drop
                // the connection.
                if (matrixData.getNumChildren() > 0)
                    matrixData.getChild ((int) (random() % (unsigned) matrixData.getNumChildren())).setProperty (MatrixIds::SourceIndex, -1, nullptr);

                // In round 7 this asks for ExtraLFO6, which exists only if round 6 drew case 0, so
                // names without a modulator are tried too.
                lfoReader->connectToGlobalModulator (round % 2 == 0 ? "Globals:LFO" : "Globals:ExtraLFO" + juce::String (round - 1));
                envReader->connectToGlobalModulator ("Globals:Env");
                break;
        }

        ASSERT_TRUE (waitForBlocks (2)) << round;
    }

    audio.stopPlaying();

    EXPECT_GE (chain->getNumChildProcessors(), 3);
    // Env is one of the three sources that stay, whereas the LFO reader's last source may be gone.
    EXPECT_TRUE (envReader->isConnected());
    // Every connection names "Target", so the modulator must hold as many as the tree.
    EXPECT_EQ (matrix->getNumConnections(), matrixData.getNumChildren());
}

} // namespace kobu::test
