// The product's editor under a display: made from the embedded data, it opens at the size
// that the interface script asks for (900 x 600) and shows the script's "Tone" knob; its
// screenshot matches the reference image.

#include "frontend/FrontendProcessor.h"
#include "frontend/PluginCreation.h"
#include "frontend/ui/FrontendProcessorEditor.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "ui/tiles/panels/InterfaceContentPanel.h"
#include "ui/widgets/KoSlider.h"
#include "support/DemoSetInstall.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kobu::test
{

class ProductEditor : public ::testing::Test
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

    static bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    TemporaryFolder home;
    juce::String previousHome;
};

TEST_F (ProductEditor, OpensAtTheInterfaceSizeAndShowsTheToneKnob)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFromSource (PluginCreationSource::fromEmbeddedData()));
    auto* fp = dynamic_cast<FrontendProcessor*> (plugin.get());
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);

        EXPECT_EQ (editor->getInterfaceWidth(), 900);
        EXPECT_EQ (editor->getInterfaceHeight(), 600);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));

        auto* panel = dynamic_cast<InterfaceContentPanel*> (editor->getInterfaceTile()->getCurrentContent());
        ASSERT_NE (panel, nullptr);
        auto* content = panel->getContent();
        ASSERT_NE (content, nullptr);

        auto* tone = dynamic_cast<KoSlider*> (content->getWidgetFor ("Tone"));
        ASSERT_NE (tone, nullptr) << "the script's knob";
        EXPECT_EQ (tone->getBounds(), juce::Rectangle<int> (10, 10, 128, 48));
        EXPECT_TRUE (tone->isVisible());
        EXPECT_EQ (tone->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (tone->getDoubleClickReturnValue(), 0.5);

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        EXPECT_TRUE (runMessageLoopUntil ("the window to take the interface size", [&]
        {
            return editor->getPeer()->getBounds().getWidth() == 900 && editor->getPeer()->getBounds().getHeight() == 600;
        })) << editor->getPeer()->getBounds().toString();

        dispatchPendingMessages();
        juce::Component::unfocusAllComponents();

        const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (screenshot.getWidth(), 900);
        EXPECT_EQ (screenshot.getHeight(), 600);
        EXPECT_TRUE (matchesReferenceImage (screenshot, "product-editor.png"));

        editor->removeFromDesktop();
    }

    plugin.reset();
}

} // namespace kobu::test
