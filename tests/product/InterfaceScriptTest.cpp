// The product's interface script in an instance made from the embedded data: it compiles at
// start-up and makes its module the front interface; a damaged script fails with its line and
// column on the console while the audio goes on; the host's state brings the control values
// back.

#include "frontend/FrontendProcessor.h"
#include "frontend/PluginCreation.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/ScriptComponent.h"
#include "scripting/processors/SnippetDocument.h"
#include "support/DemoSetInstall.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kobu::test
{

class InterfaceScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", home.getFolder().getFullPathName().toRawUTF8(), 1);
        ASSERT_TRUE (quillmere::test::installDemoSet (home.getFolder()));
    }

    void TearDown() override
    {
        dispatchPendingMessages();
        setenv ("HOME", previousHome.toRawUTF8(), 1);
    }

    static std::unique_ptr<FrontendProcessor> create()
    {
        std::unique_ptr<juce::AudioProcessor> p (createPluginFromSource (PluginCreationSource::fromEmbeddedData()));
        auto* fp = dynamic_cast<FrontendProcessor*> (p.get());
        EXPECT_NE (fp, nullptr);
        p.release();
        return std::unique_ptr<FrontendProcessor> (fp);
    }

    static juce::String takeConsole (FrontendProcessor& fp)
    {
        juce::String all;
        fp.getConsoleHandler().takeMessages ([&all] (const MainController::CodeHandler::ConsoleMessage& m) { all << m.text << "\n"; });
        return all;
    }

    static JavascriptProcessor::SnippetResult compile (JavascriptMidiProcessor& p)
    {
        std::optional<JavascriptProcessor::SnippetResult> outcome;
        p.compileScript ([&outcome] (const JavascriptProcessor::SnippetResult& r) { outcome = r; });
        EXPECT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));
        return outcome.value_or (JavascriptProcessor::SnippetResult { juce::Result::fail ("no outcome"), -1 });
    }

    TemporaryFolder home;
    juce::String previousHome;
};

TEST_F (InterfaceScript, StartUpCompilesTheEmbeddedScriptIntoTheFrontInterface)
{
    auto fp = create();
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());

    ASSERT_NE (interface, nullptr);
    EXPECT_EQ (interface->getId(), "Interface");
    EXPECT_TRUE (interface->isCompiledOK());
    EXPECT_EQ (interface->getExternalFileReference(), "Interface.js");
    EXPECT_EQ (interface->getScriptingContent()->getContentWidth(), 900);
    EXPECT_EQ (interface->getScriptingContent()->getContentHeight(), 600);

    const auto shipped = juce::File (QUILLMERE_PRODUCT_DIR).getChildFile ("Scripts/Interface.js").loadFileAsString();
    auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
    ASSERT_NE (onInit, nullptr);
    EXPECT_EQ (onInit->getCurrentText(),
               shipped.upToFirstOccurrenceOf ("function onNoteOn(", false, false));
}

TEST_F (InterfaceScript, ADamagedScriptFailsWithItsPlaceWhileTheAudioGoesOn)
{
    auto fp = create();
    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    takeConsole (*fp);

    auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
    ASSERT_NE (onInit, nullptr);
    const auto good = onInit->getCurrentText();
    onInit->replaceContentWithoutUndo (good + "\nvar broken = ;\n");

    const auto r = compile (*interface);
    ASSERT_TRUE (r.r.failed());
    EXPECT_EQ (r.c, (int) JavascriptMidiProcessor::onInit);

    const auto console = takeConsole (*fp);
    EXPECT_TRUE (console.contains ("Line")) << console;
    EXPECT_TRUE (console.contains ("column")) << console;

    // The audio goes on: a note still sounds. Rendered offline, the first block waits for the
    // sampler's map to load.
    fp->setNonRealtime (true);
    fp->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    float peak = 0.0f;

    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        fp->processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
    }

    EXPECT_GT (peak, 0.001f);
    fp->releaseResources();

    onInit->replaceContentWithoutUndo (good);
    EXPECT_TRUE (compile (*interface).r.wasOk());
}

TEST_F (InterfaceScript, TheHostStateBringsTheControlValuesBack)
{
    juce::MemoryBlock state;

    {
        auto a = create();
        auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (a.get());
        ASSERT_NE (interface, nullptr);

        auto* tone = interface->getScriptingContent()->getComponent ("Tone");
        ASSERT_NE (tone, nullptr) << "the interface script makes the Tone knob";
        EXPECT_DOUBLE_EQ ((double) tone->getValue(), 0.5) << "its default";

        tone->setValue (0.8);
        a->getStateInformation (state);
    }

    auto b = create();
    b->setStateInformation (state.getData(), (int) state.getSize());
    dispatchPendingMessages();

    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (b.get());
    ASSERT_NE (interface, nullptr);
    EXPECT_FLOAT_EQ ((float) (double) interface->getScriptingContent()->getComponentValue ("Tone"), 0.8f);

    // A recompile keeps it, and so does a failed one followed by a good one.
    ASSERT_TRUE (compile (*interface).r.wasOk());
    EXPECT_FLOAT_EQ ((float) (double) interface->getScriptingContent()->getComponentValue ("Tone"), 0.8f);

    auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
    ASSERT_NE (onInit, nullptr);
    const auto good = onInit->getCurrentText();
    onInit->replaceContentWithoutUndo (good + "\nvar broken = ;\n");
    ASSERT_TRUE (compile (*interface).r.failed());
    onInit->replaceContentWithoutUndo (good);
    ASSERT_TRUE (compile (*interface).r.wasOk());
    EXPECT_FLOAT_EQ ((float) (double) interface->getScriptingContent()->getComponentValue ("Tone"), 0.8f);
}

} // namespace kobu::test
