// A module made by the script of a script processor: it reports to that processor's main
// controller, naming the processor and the module.

#include "../processors/ScriptProcessorTestHelpers.h"

#include "scripting/dsp/DspInstance.h"
#include "scripting/engine/RootObject.h"

namespace kobu::test
{

TEST_F (ScriptProcessorTest, AModuleOfAScriptProcessorLogsUnderTheProcessorAndItsName)
{
    setCallback (Callback::onInit, "var m = Libraries.load(\"core\").createModule(\"peak_meter\");\n"
                                   "m.prepareToPlay(44100, 4);");
    const auto r = compile();
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    juce::VariantBuffer::Ptr left (new juce::VariantBuffer (4)), right (new juce::VariantBuffer (4));
    (*left)[1] = 40.0f;

    auto* engine = script->getScriptEngine();
    engine->getRootObject()->setProperty ("l", juce::var (left.get()));
    engine->getRootObject()->setProperty ("r", juce::var (right.get()));

    auto& logger = mc.getDebugLogger();
    logger.startLogging();
    const auto result = engine->execute ("m.processBlock([l, r]);");
    logger.stopLogging();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto failures = logger.getPendingFailures();
    ASSERT_EQ (failures.size(), 2) << "the click before and after the module";

    for (const auto& f : failures)
    {
        EXPECT_EQ (f.failureType, (int) DebugLogger::FailureType::ClickLeft);
        EXPECT_EQ (f.id, "peak_meter");
        EXPECT_EQ (f.processor.get(), script);
    }
}

} // namespace kobu::test
