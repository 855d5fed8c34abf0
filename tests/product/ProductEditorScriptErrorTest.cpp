// The product's editor under a display when its interface script does not compile: a syntax
// error in onInit leaves the interface with its stored controls in the default look, and the
// editor says so over a darkened, blurred picture of it, with the file, the line and column
// and the compiler's message, and a button that hides the overlay. Its screenshot matches a
// reference image. A script that compiles shows no overlay.

#include "plugin/FrontendProcessor.h"
#include "plugin/PluginCreation.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "plugin/ui/ScriptErrorOverlay.h"
#include "resources/zstd/ZCompressor.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

class ProductEditorWithBrokenScript : public ProductHomeTest
{
protected:
    /** The embedded data, with a line that is no script put into the interface script after its
        first lines, as a mistake in an edit would.
    */
    static PluginCreationSource withBrokenInterfaceScript()
    {
        auto source = PluginCreationSource::fromEmbeddedData();
        auto files = expandExternalFiles (source).createCopy();
        auto interface = files.getChildWithName ("ExternalScripts").getChildWithProperty ("FileName", "Interface.js");
        EXPECT_TRUE (interface.isValid());

        auto lines = juce::StringArray::fromLines (interface["Content"].toString());
        lines.insert (brokenLine - 1, "const var broken = ;");
        interface.setProperty ("Content", lines.joinIntoString ("\n"), nullptr);

        auto bytes = std::make_shared<juce::MemoryBlock>();
        zstd::ZCompressor<JavascriptDictionaryProvider> compressor;
        EXPECT_TRUE (compressor.compress (files, *bytes).wasOk());

        auto embedded = source.getItem;

        source.getItem = [bytes, embedded] (EmbeddedData::Item item)
        {
            if (item == EmbeddedData::Item::externalFiles)
                return EmbeddedData::Blob { bytes->getData(), bytes->getSize() };

            return embedded (item);
        };

        return source;
    }

    /** The line of the interface script that holds the mistake. */
    static constexpr int brokenLine = 11;
};

TEST_F (ProductEditorWithBrokenScript, TheEditorShowsWhereTheScriptFailedUntilTheOverlayIsHidden)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProduct (withBrokenInterfaceScript());
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    {
        std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
        auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        auto* overlay = editor->getScriptErrorOverlay();
        ASSERT_NE (overlay, nullptr);

        // The compile failed while the plug-in was made: the overlay shows it at once.
        EXPECT_TRUE (overlay->isShowingError());
        EXPECT_EQ (overlay->getError().file, "Interface.js");
        EXPECT_EQ (overlay->getError().line, brokenLine);
        EXPECT_GT (overlay->getError().column, 0);
        EXPECT_EQ (overlay->getError().message, "Found ';' when expecting an expression");

        const auto text = overlay->getDescriptionLabel().getText();
        EXPECT_TRUE (text.contains ("The interface script could not be compiled")) << text;
        EXPECT_TRUE (text.contains ("Interface.js, line " + juce::String (brokenLine) + ", column "
                                    + juce::String (overlay->getError().column))) << text;
        EXPECT_TRUE (text.contains ("Found ';' when expecting an expression")) << text;

        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
        ASSERT_TRUE (runMessageLoopUntil ("the overlay's picture of the interface", [&]
        {
            return overlay->isShowing() && overlay->getBackgroundImage().isValid()
                    && overlay->getBackgroundImage().getBounds() == editor->getLocalBounds();
        })) << editor->getLocalBounds().toString();

        EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());
        ASSERT_TRUE (overlay->getHideButton().isVisible());
        EXPECT_EQ (overlay->getHideButton().getButtonText(), "Hide");

        dispatchPendingMessages();
        juce::Component::unfocusAllComponents();
        const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());

        // The noise of the picture differs from run to run: the missing-samples overlay's tolerance.
        EXPECT_TRUE (matchesReferenceImage (screenshot, "product-editor-script-error.png", { 32, 0.02 }));

        overlay->getHideButton().triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ("the overlay to go", [&] { return ! overlay->isVisible(); }));
        EXPECT_FALSE (overlay->isShowingError());

        editor->removeFromDesktop();
    }

    fp.reset();
}

TEST_F (ProductEditorWithBrokenScript, AScriptThatCompilesShowsNoOverlay)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
    auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getScriptErrorOverlay(), nullptr);
    EXPECT_FALSE (editor->getScriptErrorOverlay()->isShowingError());
    EXPECT_FALSE (editor->getScriptErrorOverlay()->isVisible());

    created.reset();
    fp.reset();
}

//==============================================================================
TEST (ScriptErrorText, ReadsTheFileThePlaceAndTheMessage)
{
    using E = ScriptErrorOverlay::ScriptError;

    struct Case { const char* text; const char* file; int line, column; const char* message; const char* location; };

    const Case cases[] = {
        { "Interface.js: Line 11, column 20: Found ';' when expecting an expression", "Interface.js", 11, 20,
          "Found ';' when expecting an expression", "Interface.js, line 11, column 20" },
        { "Line 3, column 7: Unexpected token", "", 3, 7, "Unexpected token", "onInit, line 3, column 7" },
        { "Interface.js - Line 2, column 1: Found 'x'", "Interface.js", 2, 1, "Found 'x'", "Interface.js, line 2, column 1" },
        { "Compile timeout", "", 0, 0, "Compile timeout", "" },
    };

    for (const auto& c : cases)
    {
        const auto e = E::fromText (c.text);
        EXPECT_EQ (e.file, c.file) << c.text;
        EXPECT_EQ (e.line, c.line) << c.text;
        EXPECT_EQ (e.column, c.column) << c.text;
        EXPECT_EQ (e.message, c.message) << c.text;
        EXPECT_EQ (e.getLocationText(), c.location) << c.text;
    }
}

} // namespace kobu::test
