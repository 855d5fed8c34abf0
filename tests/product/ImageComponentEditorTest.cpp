// The plug-in's editor under a display with an interface of two image components showing the
// same pool picture, one in the blend mode "Multiply" and one in "Normal": the window's
// screenshot matches the reference image (KOBU_KEEP_SCREENSHOT=1 also keeps it as
// build/screenshots/image-component-editor.png).

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "scripting/components/ScriptImage.h"
#include "scripting/components/ui/ImageWrapper.h"
#include "ui/widgets/ImageComponentWithMouseCallback.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace kobu::test
{

namespace
{
    // The DISPLAY test comes first, so the short circuit keeps juce::Desktop untouched when there
    // is no X server to ask. Without that variable the result is false and the test below skips
    // itself.
    bool imageEditorHasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    /** Colour bands over a grey ramp, with a transparent corner, written as a PNG. */
    void writeBlendTestPicture (const juce::File& file)
    {
        juce::Image picture (juce::Image::ARGB, 120, 80, true);

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                // x runs from 0 to 119, so the ramp ends at 238 and fits a uint8. A picture wider
                // than 128 pixels would wrap, as x = 128 gives 256, which becomes 0.
                const auto grey = (juce::uint8) (x * 2);
                // Four bands of 20 rows: y = 19 is still band 0, y = 20 starts band 1, and rows 60
                // to 79 form the grey band 3.
                const auto band = y / 20;
                const juce::Colour c = band == 0 ? juce::Colour (grey, 40, 40)
                                     : band == 1 ? juce::Colour (40, grey, 40)
                                     : band == 2 ? juce::Colour (40, 40, grey)
                                                 : juce::Colour (grey, grey, grey);
                // Only x 101 to 119 with y 61 to 79 turns transparent, so the background shows
                // through a 19 by 19 corner while the other pixels stay opaque.
                picture.setPixelAt (x, y, x > 100 && y > 60 ? juce::Colours::transparentBlack : c);
            }

        // A FileOutputStream appends to a file that exists already, so the caller passes a new
        // path. Its destructor flushes the data, which completes the PNG before the script loads
        // it.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    // Searches depth first, a parent before its children, and returns the first component that has
    // both the type and the name, or nullptr. The starting component must not be null, as its
    // children are read without a check.
    juce::Component* findImageWidget (juce::Component* c, const juce::String& name)
    {
        if (dynamic_cast<ImageComponentWithMouseCallback*> (c) != nullptr && c->getName() == name)
            return c;

        for (auto* child : c->getChildren())
            if (auto* found = findImageWidget (child, name))
                return found;

        return nullptr;
    }
} // namespace

class ImageComponentEditor : public ProductHomeTest
{
};

TEST_F (ImageComponentEditor, APoolPictureInMultiplyMatchesItsScreenshot)
{
    if (! imageEditorHasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    // Declared ahead of the processor and the editor, so it is destroyed after them: their script
    // refers to a file in this folder.
    TemporaryFolder folder;
    const auto pictureFile = folder.getChildFile ("bands.png");
    writeBlendTestPicture (pictureFile);

    // The loop hides the components that exist at that point, so it has to run before the two
    // images are added. These keep the picture's own 120 by 80 size and lie side by side, x 20 to
    // 140 and 160 to 280, within the 300 by 120 interface.
    const juce::String interfaceScript = "Content.makeFrontInterface(300, 120);\n"
        "for (c in Content.getAllComponents(\".*\"))\n"
        "    c.set(\"visible\", false);\n"
        "const var Multiplied = Content.addImage(\"Multiplied\", 20, 20);\n"
        "Multiplied.set(\"width\", 120);\n"
        "Multiplied.set(\"height\", 80);\n"
        "Multiplied.setImageFile(\"" + pictureFile.getFullPathName() + "\", false);\n"
        "Multiplied.set(\"blendMode\", \"Multiply\");\n"
        "const var Plain = Content.addImage(\"Plain\", 160, 20);\n"
        "Plain.set(\"width\", 120);\n"
        "Plain.set(\"height\", 80);\n"
        "Plain.setImageFile(\"" + pictureFile.getFullPathName() + "\", false);\n";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
    ASSERT_NE (onInit, nullptr);
    onInit->replaceContentWithoutUndo (interfaceScript);

    // Stays empty until the callback has run, which tells a compile still pending from one that
    // ended with an error.
    std::optional<JavascriptProcessor::SnippetResult> outcome;
    interface->compileScript ([&outcome] (const JavascriptProcessor::SnippetResult& r) { outcome = r; });
    ASSERT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));
    ASSERT_TRUE (outcome->r.wasOk()) << outcome->r.getErrorMessage();

    auto* multiplied = dynamic_cast<ScriptingApi::Content::ScriptImage*> (
        interface->getScriptingContent()->getComponent (juce::Identifier ("Multiplied")));
    ASSERT_NE (multiplied, nullptr);
    EXPECT_EQ (multiplied->getBlendModeIndex(), 3);

    // Owns the editor and is declared after the processor, so the editor is destroyed first, as
    // JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
    auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);

    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    EXPECT_TRUE (runMessageLoopUntil ("the window to take the interface size", [&]
    {
        return editor->getPeer()->getBounds().getWidth() == 300 && editor->getPeer()->getBounds().getHeight() == 120;
    })) << editor->getPeer()->getBounds().toString();

    juce::Component* multipliedWidget = nullptr;
    ASSERT_TRUE (runMessageLoopUntil ("the image widgets", [&]
    {
        multipliedWidget = findImageWidget (editor, "Multiplied");
        return multipliedWidget != nullptr && findImageWidget (editor, "Plain") != nullptr;
    }));
    // Subtracting the two screen positions cancels the window's place on the desktop and includes
    // any parents in between: a window at (100, 50) needs the widget at (120, 70).
    EXPECT_EQ (multipliedWidget->getScreenBounds().getPosition() - editor->getScreenBounds().getPosition(), juce::Point<int> (20, 20));

    runMessageLoopFor (100);
    dispatchPendingMessages();

    // Paints the component tree into an image rather than reading the screen, so other windows
    // can't cover it.
    const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (screenshot.getWidth(), 300);
    EXPECT_EQ (screenshot.getHeight(), 120);

    keepScreenshotIfAsked (screenshot, "image-component-editor.png");

    EXPECT_TRUE (matchesReferenceImage (screenshot, "image-component-editor.png"));

    editor->removeFromDesktop();
}

} // namespace kobu::test
