// A module made by the script of a script processor: it reports to that processor's main
// controller, naming the processor and the module; and a module library that the product
// loads from its library folder.

#include "../processors/ScriptProcessorTestHelpers.h"
#include "support/SourceTree.h"

#include "scripting/dsp/DspInstance.h"
#include "scripting/dsp/DynamicDspFactory.h"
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

TEST_F (ScriptProcessorTest, AScriptLoadsAModuleLibraryFromTheLibraryFolder)
{
    auto folder = DynamicDspFactory::getLibraryFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (juce::File (KOBU_TEST_DSP_LIBRARY).copyFileTo (folder.getChildFile ("productdsp.so")));

    setCallback (Callback::onInit, "const var f = Libraries.load(\"productdsp\");\n"
                                   "const var code = f.getErrorCode();\n"
                                   "const var names = f.getModuleList();\n"
                                   "const var m = f.createModule(\"gain\");\n");
    const auto r = compile();
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    EXPECT_EQ (get ("code"), juce::var (0));
    EXPECT_EQ (juce::JSON::toString (get ("names"), true), "[\"gain\"]");
    EXPECT_NE (dynamic_cast<DspInstance*> (get ("m").getObject()), nullptr);
}

} // namespace kobu::test
