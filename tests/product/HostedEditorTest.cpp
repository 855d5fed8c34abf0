// A host opens the plug-in's window as a DAW does: it asks for the editor on its message
// thread (createEditorIfNeeded: JUCE's VST3 hosting asks the plug-in for its view there, its
// LV2 hosting instantiates the plug-in's UI), shows it in a window of its own, closes it and
// opens it again, also while its audio thread renders block after block (in blocks of the
// sizes it was given, in turn). The plug-in's interface then lies in the host's window at its
// own size. The command-line host's editor window (quillmere-host --editor --screenshot) shows
// the interface as its reference image does.

#include "EmbeddedWindowCheck.h"
#include "HostedPluginTestHelpers.h"
#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include "support/PrivateXServer.h"
#include "support/ReferenceImage.h"
#include "support/SilentAudioProcessor.h"
#include "support/TemporaryFolder.h"
#include "support/TestCaseName.h"
#include "support/Display.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillmere::test
{

namespace hostedEditor
{
    /** Whether the plug-in's interface lies in the host's editor window at the interface's
        size, 900 x 600.
    */
    bool showsTheInterface (juce::AudioProcessorEditor& editor)
    {
        auto* peer = editor.getPeer();

        if (! editor.isShowing() || peer == nullptr || editor.getWidth() != 900 || editor.getHeight() != 600)
            return false;

        return containsEmbeddedWindowOfSize ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), 900, 600);
    }

    /** Opens the instance's editor in a window of its own, as a DAW does, and waits until it
        shows the interface; closes it again when it goes.
    */
    class OpenEditor
    {
    public:
        explicit OpenEditor (juce::AudioPluginInstance& plugin)
            : editor (plugin.createEditorIfNeeded())
        {
            if (editor == nullptr)
                return;

            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
        }

        ~OpenEditor()
        {
            if (editor != nullptr)
                editor->removeFromDesktop();
        }

        ::testing::AssertionResult waitUntilShown()
        {
            if (editor == nullptr)
                return ::testing::AssertionFailure() << "the host got no editor";

            return kobu::test::runMessageLoopUntil ("the plug-in's interface in the host's window", [this] { return showsTheInterface (*editor); });
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
} // namespace hostedEditor

class HostedEditor : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        plugin = host.create (GetParam());
        ASSERT_NE (plugin, nullptr);
        prepareToPlay (*plugin);
    }

    PluginHost host;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P (HostedEditor, OpensClosesAndOpensAgainOnTheHostsMessageThread)
{
    KOBU_SKIP_WITHOUT_DISPLAY();
    for (int opening = 1; opening <= 3; ++opening)
    {
        SCOPED_TRACE ("opening " + std::to_string (opening));
        hostedEditor::OpenEditor window (*plugin);
        ASSERT_TRUE (window.waitUntilShown());
    }

    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}

TEST_P (HostedEditor, OpensAndClosesWhileTheHostsAudioThreadRenders)
{
    KOBU_SKIP_WITHOUT_DISPLAY();
    quillmere::host::LiveRenderThread audio (*plugin, 48000.0, 512);
    audio.start();

    for (int opening = 1; opening <= 2; ++opening)
    {
        SCOPED_TRACE ("opening " + std::to_string (opening));
        const auto before = audio.getNumBlocksRendered();

        {
            hostedEditor::OpenEditor window (*plugin);
            ASSERT_TRUE (window.waitUntilShown());
        }

        // The audio went on while the editor opened and closed.
        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("blocks rendered after the editor closed", [&]
        {
            return audio.getNumBlocksRendered() > before + 4;
        }));
    }

    audio.stop();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditor, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2),
                          [] (const auto& info) { return kobu::test::toTestCaseName (getFormatName (info.param)); });

//==============================================================================
namespace hostedEditor
{
    /** A processor that keeps the size of each block it is handed (the first 64). */
    class BlockSizeRecorder : public kobu::test::SilentAudioProcessor
    {
    public:
        BlockSizeRecorder() : kobu::test::SilentAudioProcessor ("Block sizes") {}

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            if (const auto n = numBlocks.load(); n < (int) sizes.size())
            {
                sizes[(size_t) n] = buffer.getNumSamples();
                numBlocks.store (n + 1);
            }
        }

        std::array<int, 64> sizes {};
        std::atomic<int> numBlocks { 0 };
    };
} // namespace hostedEditor

TEST (LiveRenderThread, RendersBlocksOfTheSizesItIsGivenInTurn)
{
    // As --editor --blocks 1,4096,7 renders while the window is open.
    hostedEditor::BlockSizeRecorder plugin;
    plugin.prepareToPlay (192000.0, 4096);
    quillmere::host::LiveRenderThread audio (plugin, 192000.0, { 1, 4096, 7 });
    audio.start();
    const auto rendered = kobu::test::waitUntil ("ten blocks rendered", [&] { return plugin.numBlocks.load() >= 10; });
    audio.stop();
    ASSERT_TRUE (rendered);

    const int cycle[] = { 1, 4096, 7 };

    for (int i = 0; i < plugin.numBlocks.load(); ++i)
        EXPECT_EQ (plugin.sizes[(size_t) i], cycle[i % 3]) << "block " << i;
}

//==============================================================================
class HostedEditorScreenshot : public ::testing::TestWithParam<HostedFormat>
{
protected:
    kobu::test::TemporaryFolder folder;
};

TEST_P (HostedEditorScreenshot, TheCommandLineHostsEditorWindowShowsTheInterfaceAsItsReferenceImage)
{
    // The host's window on an X server of the test's own, which no other test's window covers.
    kobu::test::PrivateXServer display;
    ASSERT_FALSE (display.name.empty()) << "can't start an X server";
    ASSERT_TRUE (installDemoSet (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    const auto shot = folder.getChildFile ("editor.png");
    const char* bundle = GetParam() == HostedFormat::vst3 ? QUILLMERE_VST3_BUNDLE : QUILLMERE_LV2_BUNDLE;
    const auto result = runHostWith ({ juce::String ("DISPLAY=") + display.name.c_str() },
                                     { "--plugin", bundle, "--editor", "--editor-seconds", "0.5", "--screenshot", shot.getFullPathName() });

    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_EQ (result.summaries.size(), 1) << result.output;

    const auto& summary = result.summaries.getReference (0);
    EXPECT_EQ (juce::JSON::toString (summary["blockSizes"], true), "[512]") << result.output;
    EXPECT_EQ ((int) summary["editor"]["width"], 900) << result.output;
    EXPECT_EQ ((int) summary["editor"]["height"], 600) << result.output;
    EXPECT_GT ((int) summary["blocksRendered"], 0) << "the host renders while the window is open";
    EXPECT_TRUE ((bool) summary["screenshotSettled"]) << result.output;

    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (image.isValid()) << shot.getFullPathName();
    kobu::test::keepScreenshotIfAsked (image, juce::String ("hosted-editor-") + getFormatName (GetParam()) + ".png");

    // The editor test's picture, within the tolerance of a live window (the level meter).
    EXPECT_TRUE (kobu::test::matchesReferenceImage (image.convertedToFormat (juce::Image::ARGB), "product-editor.png",
                                                    kobu::test::ImageTolerance { 32, 0.02 }));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorScreenshot, ::testing::Values (HostedFormat::vst3, HostedFormat::lv2),
                          [] (const auto& info) { return kobu::test::toTestCaseName (getFormatName (info.param)); });

} // namespace quillmere::test
