// The product's finished interface in an instance made from the embedded data: the script
// compiles without a console message, the slot panels, the header and the level meter paint
// through their routines, the controls through one local look-and-feel; the level panel reads
// the output's peak level on its timer; the preset label follows the loaded preset; the list
// of sample maps loads the one chosen.

#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "resources/handlers/FrontendHandler.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/engine/KobuJavascriptEngine.h"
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

    juce::var evaluate (const juce::String& expression)
    {
        juce::Result r = juce::Result::ok();
        auto v = interface->getScriptEngine()->evaluate (expression, &r);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return v;
    }

    std::unique_ptr<FrontendProcessor> fp;
    JavascriptMidiProcessor* interface = nullptr;
};

TEST_F (ProductInterface, CompilesWithoutAConsoleMessage)
{
    EXPECT_EQ (takeConsole(), "");

    // The panels are made from the stored description, each with its paint routine.
    for (const auto* name : { "Header", "Level", "Slot1Panel", "Slot5Panel", "Slot9Panel" })
    {
        auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (component (name));
        ASSERT_NE (panel, nullptr) << name;
        EXPECT_TRUE (panel->getPaintRoutine().isObject() || panel->getPaintRoutine().isMethod()) << name;
    }

    EXPECT_EQ (evaluate ("Engine.getExpansionList().length"), juce::var (0));
}

TEST_F (ProductInterface, TheLevelMeterFollowsARenderedNoteAndFallsBackInSilence)
{
    constexpr int blockSize = 512;
    fp->setRateAndBufferSizeDetails (48000.0, blockSize);
    fp->prepareToPlay (48000.0, blockSize);

    // The meter is read while an editor is open: without one the interface's timers are
    // suspended half a second after the instance is made.
    std::unique_ptr<juce::AudioProcessorEditor> editor (fp->createEditor());
    ASSERT_NE (editor, nullptr);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto meter = [this] { return (double) evaluate ("Level.data.left"); };
    EXPECT_EQ (meter(), 0.0);

    int block = 0;
    const auto render = [&] (bool withNote)
    {
        // A note every second (the demo's notes are short), or none.
        if (withNote && block % 94 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);

        buffer.clear();
        fp->processBlock (buffer, midi);
        midi.clear();
        ++block;
    };

    EXPECT_TRUE (runMessageLoopUntil ("the meter to show the note", [&] { render (true); return meter() > 0.01; })) << meter();

    // Without notes the meter falls to the effects' faint rest (the tails of the delay, the
    // reverb and the chorus).
    const auto shown = meter();
    EXPECT_TRUE (runMessageLoopUntil ("the meter to fall back", [&] { render (false); return meter() < shown * 0.1; })) << meter();

    editor.reset();
    fp->releaseResources();
}

TEST_F (ProductInterface, TheSampleMapListNamesThePoolsMapsAndLoadsTheOneChosen)
{
    const auto current = [this] { return evaluate ("sampler.getCurrentSampleMapId()").toString(); };
    ASSERT_TRUE (runMessageLoopUntil ("the first map to load", [&] { return current().isNotEmpty(); }));
    const auto first = current();

    auto* list = component ("SampleMaps");
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getPropertyValue ("items").toString(), first) << "the maps by name, without their folder";
    EXPECT_EQ ((int) list->getValue(), 0) << "the loaded map is the chosen row";

    // With the map gone, choosing its row loads it again.
    evaluate ("sampler.clearSampleMap()");
    ASSERT_TRUE (runMessageLoopUntil ("the map to be cleared", [&] { return current().isEmpty(); }));

    interface->applyControlValue (interface->getScriptingContent()->getComponentIndex ("SampleMaps"), 0.0f);
    EXPECT_TRUE (runMessageLoopUntil ("the chosen map to load", [&] { return current() == first; })) << current();
    EXPECT_EQ (takeConsole(), "");
}

TEST_F (ProductInterface, TheSampleMapListOffersTheMapsOfAnInstalledExpansionAfterTheProductsOwn)
{
    // An expansion of files with one sample map, installed before the instrument starts.
    fp.reset();
    const auto folder = FrontendHandler::getAppDataDirectory().getChildFile ("Expansions").getChildFile ("Alpha");
    ASSERT_TRUE (folder.getChildFile ("SampleMaps").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Alpha\"/>"));
    ASSERT_TRUE (folder.getChildFile ("SampleMaps/Pad.xml").replaceWithText ("<samplemap ID=\"Pad\" SaveMode=\"0\"/>"));

    fp = createProduct();
    ASSERT_NE (fp, nullptr);
    interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    ASSERT_TRUE (interface->isCompiledOK()) << takeConsole();

    const auto current = [this] { return evaluate ("sampler.getCurrentSampleMapId()").toString(); };
    ASSERT_TRUE (runMessageLoopUntil ("the product's first map to load", [&] { return current().isNotEmpty(); }));
    const auto first = current();
    EXPECT_NE (first, "Pad") << "the product's own map plays first";

    auto* list = component ("SampleMaps");
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getPropertyValue ("items").toString(), first + "\nAlpha: Pad");

    interface->applyControlValue (interface->getScriptingContent()->getComponentIndex ("SampleMaps"), 1.0f);
    EXPECT_TRUE (runMessageLoopUntil ("the expansion's map to load", [&] { return current() == "Pad"; })) << current();
    EXPECT_EQ ((int) list->getValue(), 1);
    EXPECT_EQ (takeConsole(), "");
}

} // namespace kobu::test
