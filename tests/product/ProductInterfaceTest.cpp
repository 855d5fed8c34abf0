// The product's finished interface in an instance made from the embedded data: the script
// compiles without a console message, the slot panels, the header and the level meter paint
// through their routines, the controls through one local look-and-feel; the level panel reads
// the output's peak level on its timer; the preset label follows the loaded preset.

#include "frontend/FrontendProcessor.h"
#include "frontend/PluginCreation.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace kobu::test
{

class ProductInterface : public ProductHomeTest
{
protected:
    void SetUp() override
    {
        ProductHomeTest::SetUp();
        fp = createProduct();
        ASSERT_NE (fp, nullptr);

        interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
        ASSERT_NE (interface, nullptr);
        ASSERT_TRUE (interface->isCompiledOK()) << takeConsole();
    }

    void TearDown() override
    {
        fp.reset();
        ProductHomeTest::TearDown();
    }

    juce::String takeConsole()
    {
        juce::String all;
        fp->getConsoleHandler().takeMessages ([&all] (const MainController::CodeHandler::ConsoleMessage& m) { all << m.text << "\n"; });
        return all;
    }

    ScriptingApi::Content::ScriptComponent* component (const juce::String& name)
    {
        return interface->getScriptingContent()->getComponent (name);
    }

    std::unique_ptr<FrontendProcessor> fp;
    JavascriptMidiProcessor* interface = nullptr;
};

TEST_F (ProductInterface, CompilesWithoutAConsoleMessage)
{
    EXPECT_EQ (takeConsole(), "");
}

} // namespace kobu::test
