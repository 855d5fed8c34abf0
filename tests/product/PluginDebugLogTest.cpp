// The debug log in an instance of the product made from the embedded data: switching
// "EnableDebugMode" on in the instance's settings writes a new log file into the log folder
// of the user's home, with the header and the system description, and the notes of a phrase
// rendered meanwhile arrive in it as events, one per note-on; the product's editor shows the
// log's strip over the bottom of the interface meanwhile.

#include "core/settings/KobuSettingsData.h"
#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "frontend/controller/DebugLogger.h"
#include "plugin/ui/DebugLoggerComponent.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kobu::test
{

class PluginDebugLog : public ProductHomeTest
{
protected:
};

TEST_F (PluginDebugLog, TheSettingWritesALogWithTheHeaderAndOneEventPerNoteOn)
{
    std::unique_ptr<juce::AudioProcessor> p (createPluginFromSource (PluginCreationSource::fromEmbeddedData()));
    auto* fp = dynamic_cast<FrontendProcessor*> (p.get());
    ASSERT_NE (fp, nullptr);

    auto* settings = fp->getSettingsData();
    ASSERT_NE (settings, nullptr);
    auto& logger = fp->getDebugLogger();
    EXPECT_FALSE (logger.isLogging());

    settings->settingWasChanged ("EnableDebugMode", true);
    ASSERT_TRUE (logger.isLogging());
    EXPECT_EQ (settings->getDefaultSetting ("EnableDebugMode").toString(), "Yes");

    // The log goes into the home's own log folder.
    const auto logFile = logger.getLogFile();
    EXPECT_TRUE (logFile.isAChildOf (home.getFolder())) << logFile.getFullPathName();

    fp->setNonRealtime (true);
    fp->prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);
    const int keys[] = { 48, 55, 60, 67 };

    for (int block = 0; block < 100; ++block)
    {
        juce::MidiBuffer midi;

        if (block % 20 == 0 && block / 20 < (int) std::size (keys))
            midi.addEvent (juce::MidiMessage::noteOn (1, keys[block / 20], (juce::uint8) 100), 8);

        if (block % 20 == 10 && block / 20 < (int) std::size (keys))
            midi.addEvent (juce::MidiMessage::noteOff (1, keys[block / 20]), 8);

        buffer.clear();
        fp->processBlock (buffer, midi);
    }

    fp->releaseResources();

    // The records are written by the message thread's flush, every 200 ms.
    ASSERT_TRUE (runMessageLoopUntil ("the four notes in the log", [&logFile]
    {
        return logFile.loadFileAsString().contains ("V1: `G3`");
    }));

    settings->settingWasChanged ("EnableDebugMode", false);
    EXPECT_FALSE (logger.isLogging());

    const auto text = logFile.loadFileAsString();
    EXPECT_TRUE (text.contains ("\n\n## System specification\n\nDevice: **")) << text.substring (0, 400);
    EXPECT_TRUE (text.contains ("\nOS: **" + juce::SystemStats::getOperatingSystemName()));

    for (const auto* note : { "C2", "G2", "C3", "G3" })
    {
        const auto record = "**NoteOn** ";
        int count = 0;

        for (auto line : juce::StringArray::fromLines (text))
            if (line.startsWith (record) && line.contains (juce::String ("V1: `") + note + "`"))
                ++count;

        EXPECT_EQ (count, 1) << note;
    }

    p.reset();
}

TEST_F (PluginDebugLog, TheProductsEditorShowsTheStripWhileLogging)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
         || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    std::unique_ptr<juce::AudioProcessor> p (createPluginFromSource (PluginCreationSource::fromEmbeddedData()));
    auto* fp = dynamic_cast<FrontendProcessor*> (p.get());
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);
    fp->getSettingsData()->settingWasChanged ("EnableDebugMode", true);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));

        auto* strip = editor->getLoggerStrip();
        ASSERT_NE (strip, nullptr);
        EXPECT_TRUE (strip->isShowing());

        dispatchPendingMessages();
        juce::Component::unfocusAllComponents();
        EXPECT_TRUE (matchesReferenceImage (editor->createComponentSnapshot (editor->getLocalBounds()), "product-editor-debug-log.png"));

        editor->removeFromDesktop();
    }

    fp->getSettingsData()->settingWasChanged ("EnableDebugMode", false);
    p.reset();
}

} // namespace kobu::test
