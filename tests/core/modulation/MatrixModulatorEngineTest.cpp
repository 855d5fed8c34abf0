// The matrix modulator computes its voices through the node graph's 256-voice matrix node:
// neutral while no global modulator source feeds the engine, the engine's combination of the
// picked-up value for the voice being computed once one does.

#include "ModulationTestHelpers.h"
#include "modules/modulators/Envelopes.h"
#include "nodegraph/core/PickupTestSource.h"
#include "nodegraph/core/matrix_mod.h"

#include <vector>

namespace kobu::test
{

TEST_F (ModulationTest, MatrixModulatorRunsItsVoicesThroughTheMatrixEngine)
{
    TestChainOwner owner (&mc, "Owner", 8);
    ModulatorChainFactoryType factory (8, Modulation::Gain, &owner);
    const int index = factory.getProcessorTypeIndex ("MatrixModulator");
    std::unique_ptr<MatrixModulator> matrix (dynamic_cast<MatrixModulator*> (factory.createProcessor (index, "MatrixModulator")));
    ASSERT_NE (matrix, nullptr);

    matrix->prepareToPlay (48000.0, 512);

    std::vector<float> values (64, -1.0f);
    matrix->setComputedValuesBuffer (values.data(), (int) values.size());
    matrix->setCurrentVoice (2);
    matrix->calculateBlock (0, 64);
    EXPECT_EQ (values, std::vector<float> (64, matrix->getNeutralRawValue())) << "no source: neutral";

    // A global modulator source at the control rate: slot 0 gives 0.3.
    vantra::pickup_tests::TestSource source (4, 1, 6000.0, 1, 64);
    source.fill (0, [] (int) { return 0.3; });

    auto& engine = matrix->getEngine();
    engine.setSourceIndex (0.0);
    engine.setMode (1.0);
    engine.setIntensity (1.0);
    source.connect (engine);
    matrix->prepareToPlay (48000.0, 512);

    KobuEvent on (KobuEvent::Type::NoteOn, 1, 64, 100);
    matrix->handleKobuEvent (on);
    matrix->startVoice (2);
    EXPECT_EQ (source.slots[0].numQueriesWithEvent, 1) << "the voice's note-on reached the engine";

    matrix->calculateBlock (0, 64);
    EXPECT_NEAR (values[10], 0.3f, 1.0e-6f) << "Unipolar at intensity 1: the main value";
}

} // namespace kobu::test
