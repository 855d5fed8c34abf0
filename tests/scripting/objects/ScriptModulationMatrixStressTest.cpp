// The matrix-wide settings of the modulation-matrix object under threads: a script replaces
// them on its thread while the editor reads them on the message thread (the defaults of a new
// connection, a target's range, the matrix modulator taking the announced range). Every read
// sees one whole set of settings; run clean under ThreadSanitizer.

#include "../components/ComponentTestHelpers.h"

#include "core/modulation/MatrixIds.h"
#include "modules/generators/GlobalModulatorContainer.h"
#include "modules/modulators/LfoModulator.h"
#include "modules/modulators/MatrixModulator.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

class ScriptModulationMatrixStressTest : public ContentTest
{
protected:
    void SetUp() override
    {
        ContentTest::SetUp();

        container = new GlobalModulatorContainer (&mc, "Globals", 8);
        root->getHandler()->add (container, nullptr);
        container->getModulatorChain()->getHandler()->add (new LfoModulator (&mc, "LFO1", Modulation::Raw), nullptr);

        target = new MatrixModulator (&mc, "Target1", 8, Modulation::Gain);
        sine->getGainChain()->getHandler()->add (target, nullptr);

        runInit ("const var mm = Engine.createModulationMatrix(\"Globals\");\n"
                 "const var settings = [\n"
                 "  { \"DefaultInitValues\": { \"Target1\": { \"Intensity\": 0.25, \"Mode\": \"Scale\" } },\n"
                 "    \"RangeProperties\": { \"Target1\": \"Gain0dB\" } },\n"
                 "  { \"DefaultInitValues\": { \"Target1\": { \"Intensity\": 0.75, \"Mode\": \"Scale\" },\n"
                 "                             \"Other\": { \"Intensity\": 0.5, \"Mode\": \"Unipolar\" } },\n"
                 "    \"RangeProperties\": { \"Target1\": \"Stereo\", \"Other\": \"Pitch1Octave\" } } ];\n");
        takeConsole();
    }

    GlobalModulatorContainer* container = nullptr;
    MatrixModulator* target = nullptr;
};

TEST_F (ScriptModulationMatrixStressTest, TheSettingsAreReplacedWhileTheEditorReadsThem)
{
    using TargetData = MatrixIds::Helpers::TargetData;

    const auto firstMode = TargetData::fromPreset ("Gain0dB").textMode;
    const auto secondMode = TargetData::fromPreset ("Stereo").textMode;
    ASSERT_NE (firstMode, secondMode);

    // The editor never reads an empty set of settings here.
    ASSERT_TRUE (run ("mm.setMatrixModulationProperties(settings[1]);").wasOk());

    std::atomic<bool> writing { true };
    std::atomic<int> failedRuns { 0 };

    std::thread scriptThread ([&]
    {
        for (int i = 0; i < 400; ++i)
            if (! run ("mm.setMatrixModulationProperties(settings[" + juce::String (i % 2) + "]);").wasOk())
                ++failedRuns;

        writing = false;
    });

    auto& properties = container->getMatrixProperties();
    int numReads = 0;

    // The editor's side: what a new connection starts with, the stored range, and the matrix
    // modulator following the announced changes.
    while (writing || numReads == 0)
    {
        const auto settings = MatrixIds::Helpers::getNewConnectionSettings (&mc, "Target1");
        EXPECT_EQ (settings.mode, 0);
        EXPECT_TRUE (settings.intensity == 0.25 || settings.intensity == 0.75) << settings.intensity;

        if (const auto stored = properties.getTargetData ("Target1"))
        {
            EXPECT_TRUE (stored->textMode == firstMode || stored->textMode == secondMode) << stored->textMode;
        }

        if (const auto other = properties.getConnectionDefaults ("Other"))
        {
            EXPECT_FLOAT_EQ (other->intensity, 0.5f);
        }

        dispatchPendingMessages();
        ++numReads;
    }

    scriptThread.join();
    EXPECT_EQ (failedRuns.load(), 0);

    // The last settings written are the second ones; the modulator takes their range.
    dispatchPendingMessages();
    ASSERT_TRUE (properties.getTargetData ("Target1").has_value());
    EXPECT_EQ (properties.getTargetData ("Target1")->textMode, secondMode);
    EXPECT_EQ (properties.getAllConnectionDefaults().size(), 2u);
    EXPECT_EQ (target->getTargetData().textMode, secondMode);
}

} // namespace kobu::test
