// A module made by the script of a script processor: it reports to that processor's main
// controller, naming the processor and the module; the shift operators feed it buffers as its
// processBlock does; and a module library that the product loads from its library folder.

#include "../processors/ScriptProcessorTestHelpers.h"
#include "support/SourceTree.h"

#include "scripting/dsp/DspFactoryLibraryLoader.h"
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

// The "Libraries" object of a processor notes the processor's main controller, in itself and in
// the registry that every script shares; one made without a processor has no methods.
TEST_F (ScriptProcessorTest, TheLibrariesOfAProcessorNoteItsMainControllerAndOnesWithoutAProcessorHaveNoMethods)
{
    setCallback (Callback::onInit, "var text = Libraries.list();");
    const auto r = compile();
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();
    EXPECT_TRUE (get ("text").toString().startsWith ("Available static libraries: \ncore\n"));

    auto* libraries = dynamic_cast<DspFactory::LibraryLoader*> (script->getScriptEngine()->getRootObject()
                                                                    ->getProperty ("Libraries").getObject());
    ASSERT_NE (libraries, nullptr);
    EXPECT_EQ (libraries->getMainController(), &mc);
    EXPECT_EQ (DspFactoryRegistry::acquire()->getMainController(), &mc);

    struct Case { ProcessorWithScriptingContent* processor; bool hasMethods; };

    for (const auto& c : { Case { script, true }, Case { nullptr, false } })
    {
        juce::ReferenceCountedObjectPtr<DspFactory::LibraryLoader> loader (new DspFactory::LibraryLoader (c.processor));
        EXPECT_EQ (loader->hasMethod ("load"), c.hasMethods);
        EXPECT_EQ (loader->hasMethod ("list"), c.hasMethods);
        EXPECT_EQ (loader->getMainController(), c.hasMethods ? &mc : nullptr);
    }

    // The loader without a processor leaves the registry's main controller as it was.
    EXPECT_EQ (DspFactoryRegistry::acquire()->getMainController(), &mc);
}

// Before any script is compiled, only the main controller's own "Libraries" object holds the
// registry: a factory loaded into it stays there.
TEST_F (ScriptProcessorTest, TheMainControllerKeepsTheDspRegistryWhileNoScriptHoldsIt)
{
    auto* own = dynamic_cast<DspFactory::LibraryLoader*> (mc.getDspLibraries());
    ASSERT_NE (own, nullptr);
    EXPECT_FALSE (own->hasMethod ("load"));
    EXPECT_FALSE (own->hasMethod ("list"));
    EXPECT_EQ (own->getMainController(), nullptr);

    DspFactoryRegistry::acquire()->load ("kept-while-no-script-holds-it", {});
    EXPECT_TRUE (DspFactoryRegistry::acquire()->list().contains ("kept-while-no-script-holds-it"));
}

// `module >> data` and `module << data` run the module's processBlock on the data, in place:
// each of two equal modules gets the same buffers once, one through the method and one through
// the operator, and the buffers must come out the same (a sine, not the input left as it was).
TEST_F (ScriptProcessorTest, ShiftingBuffersIntoAModuleProcessesThemAsProcessBlockDoes)
{
    setCallback (Callback::onInit, "const var lib = Libraries.load(\"core\");\n"
                                   "function make() { var m = lib.createModule(\"sine\"); m.prepareToPlay(44100, 64); return m; }\n"
                                   "const var unprepared = lib.createModule(\"sine\");\n"
                                   "function peak(b) { var p = 0; for (var i = 0; i < 64; i++) p = Math.max(p, Math.abs(b[i])); return p; }\n"
                                   "function same(a, b) { for (var i = 0; i < 64; i++) if (a[i] != b[i]) return false; return true; }\n"
                                   "var x; var y; var b1; var b2; var c1; var c2;\n");
    const auto r = compile();
    ASSERT_TRUE (r.r.wasOk()) << r.r.getErrorMessage();

    // Script code of the processor, run as its script thread runs it.
    const auto execute = [this] (const juce::String& code)
    {
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
        const ScriptEngineGuard::ScopedScriptRun running (script->getEngineGuard());
        return script->getScriptEngine()->execute (code);
    };

    struct Case { const char* name; const char* operation; const char* byMethod; };

    const Case cases[] = {
        { "module >> buffer",         "x >> b1;",          "y.processBlock(b2);" },
        { "module << buffer",         "x << b1;",          "y.processBlock(b2);" },
        { "module >> [left, right]",  "x >> [b1, c1];",    "y.processBlock([b2, c2]);" },
        { "module << [left, right]",  "x << [b1, c1];",    "y.processBlock([b2, c2]);" },
        { "twice, as two blocks",     "x >> b1; x >> b1;", "y.processBlock(b2); y.processBlock(b2);" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = execute (juce::String ("x = make(); y = make();"
                                                   " b1 = Buffer.create(64); b2 = Buffer.create(64); c1 = Buffer.create(64); c2 = Buffer.create(64);")
                                     + c.operation + c.byMethod);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        EXPECT_GT ((double) get ("peak(b1)"), 0.1) << "the module wrote its sine into the buffer";
        EXPECT_TRUE ((bool) get ("same(b1, b2) && same(c1, c2)"));
        EXPECT_TRUE ((bool) get ("(x >> b1) == x")) << "the result is the module";
    }

    // The module's own errors are the script's, at the operator.
    for (const auto* code : { "unprepared >> Buffer.create(64);", "unprepared << Buffer.create(64);" })
    {
        const auto result = execute (code);
        EXPECT_TRUE (result.failed()) << code;
        EXPECT_TRUE (result.getErrorMessage().contains ("prepareToPlay must be called")) << result.getErrorMessage();
    }
}

TEST_F (ScriptProcessorTest, AScriptLoadsAModuleLibraryFromTheLibraryFolder)
{
    auto folder = DynamicDspFactory::getLibraryFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (juce::File (KOBU_TEST_DSP_LIBRARY).copyFileTo (folder.getChildFile ("productdsp.dylib")));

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
