// The matrix modulator without a global modulator container: it renders its smoothed "Value"
// (the base value of its target), which ramps over the smoothing time at the control rate.

#include "ModulationTestHelpers.h"
#include "modules/modulators/Envelopes.h"

#include <vector>

namespace kobu::test
{

TEST_F (ModulationTest, AnUnboundMatrixModulatorRendersItsSmoothedValue)
{
    TestChainOwner owner (&mc, "Owner", 8);
    ModulatorChainFactoryType factory (8, Modulation::Gain, &owner);
    const int index = factory.getProcessorTypeIndex ("MatrixModulator");
    std::unique_ptr<MatrixModulator> matrix (dynamic_cast<MatrixModulator*> (factory.createProcessor (index, "MatrixModulator")));
    ASSERT_NE (matrix, nullptr);

    struct Case { double sampleRate; float smoothingTime; int steps; };

    // 50 ms at a control rate of 5512.5 Hz: 275.625 steps, rounded.
    const Case cases[] = { { 44100.0, 50.0f, 276 }, { 48000.0, 50.0f, 300 }, { 96000.0, 0.0f, 0 } };

    for (const auto& c : cases)
    {
        matrix->setAttribute (MatrixModulator::SmoothingTime, c.smoothingTime, dispatch::dontDispatch);
        matrix->prepareToPlay (c.sampleRate, 512);
        EXPECT_EQ (matrix->getNumSmoothingSteps(), c.steps) << c.sampleRate;

        // Settle at 0, then jump to 1.
        matrix->setAttribute (MatrixModulator::Value, 0.0f, dispatch::dontDispatch);
        std::vector<float> values (64);
        matrix->setComputedValuesBuffer (values.data(), (int) values.size());
        matrix->setCurrentVoice (2);

        for (int i = 0; i < 10; ++i)
            matrix->calculateBlock (0, 64);

        matrix->setAttribute (MatrixModulator::Value, 1.0f, dispatch::dontDispatch);

        int reached = -1;

        for (int block = 0; block < 10 && reached < 0; ++block)
        {
            matrix->calculateBlock (0, 64);

            for (int i = 0; i < 64 && reached < 0; ++i)
                if (values[(size_t) i] >= 1.0f)
                    reached = block * 64 + i;
        }

        EXPECT_EQ (reached, c.steps) << c.sampleRate;
        EXPECT_EQ (values.back(), 1.0f) << c.sampleRate;
    }
}

} // namespace kobu::test
