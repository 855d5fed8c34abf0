// The overlay that tells why the interface script failed: it follows the compiles of the
// first script MIDI processor (a failed one shows the file, the place and the message, a good
// one hides it), its "Hide" button takes it away, and over an interface of full size it lays
// the text out over the button on a darkened, blurred picture of what it covers.

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/ScriptErrorOverlay.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"

#include "../FrontendTestHelpers.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** A plain coloured area with a few shapes for the overlay to cover. */
    struct CoveredInterface : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xFF2A3A4C));
            g.setColour (juce::Colour (0xFFE0A030));

            for (int i = 0; i < 6; ++i)
                g.fillEllipse ((float) (60 + i * 140), 120.0f, 80.0f, 80.0f);

            g.setColour (juce::Colours::white);
            g.fillRect (60, 380, getWidth() - 120, 40);
        }
    };
}

class ScriptErrorOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fp = makeProcessor (readProductModuleTree());
        script = JavascriptMidiProcessor::findFirstInModuleTree (fp.get());
        ASSERT_NE (script, nullptr);
    }

    void TearDown() override
    {
        dispatchPendingMessages();
    }

    /** Compiles the interface script with this onInit and waits for the outcome. */
    bool compileOnInit (const juce::String& code)
    {
        script->getSnippet (JavascriptMidiProcessor::onInit)->replaceContentWithoutUndo (code);
        bool done = false;
        script->compileScript ([&done] (const JavascriptProcessor::SnippetResult&) { done = true; });
        return runMessageLoopUntil ("the compile to end", [&done] { return done; });
    }

    std::unique_ptr<FrontendProcessor> fp;
    JavascriptMidiProcessor* script = nullptr;
};

TEST_F (ScriptErrorOverlayTest, ItFollowsTheCompilesOfTheInterfaceScriptUntilHidden)
{
    ScriptErrorOverlay overlay (fp.get());
    overlay.setSize (900, 600);

    ASSERT_TRUE (compileOnInit ("var a = 1;\nvar b = ;\n"));
    EXPECT_TRUE (overlay.isShowingError());
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getError().line, 2);
    EXPECT_EQ (overlay.getError().message, "Found ';' when expecting an expression");
    EXPECT_TRUE (overlay.getDescriptionLabel().getText().contains ("line 2, column 9")) << overlay.getDescriptionLabel().getText();

    // "Hide" takes it away; the next failure shows it again, a good compile hides it.
    overlay.getHideButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE (overlay.isVisible());

    ASSERT_TRUE (compileOnInit ("var c = );\n"));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getError().line, 1);

    ASSERT_TRUE (compileOnInit ("var fine = 1;\n"));
    EXPECT_FALSE (overlay.isShowingError());
    EXPECT_FALSE (overlay.isVisible());

    // A later editor's overlay shows a failure from before it was made.
    ASSERT_TRUE (compileOnInit ("var broken = ;\n"));
    ScriptErrorOverlay later (fp.get());
    EXPECT_TRUE (later.isShowingError());
    EXPECT_EQ (later.getError().line, 1);
}

TEST_F (ScriptErrorOverlayTest, OverAFullInterfaceTheTextStandsOverTheButton)
{
    CoveredInterface area;
    area.setSize (900, 600);

    ScriptErrorOverlay overlay (fp.get());
    overlay.setSize (900, 600);
    area.addChildComponent (overlay);
    overlay.showError ("Interface.js: Line 42, column 17: Found ';' when expecting an expression");

    ASSERT_TRUE (runMessageLoopUntil ("the picture to be made", [&] { return overlay.getBackgroundImage().isValid(); }));
    EXPECT_EQ (overlay.getDescriptionLabel().getText(),
               "The interface script could not be compiled.\n\nInterface.js, line 42, column 17\nFound ';' when expecting an expression");
    EXPECT_EQ (overlay.getHideButton().getBounds(), juce::Rectangle<int> (350, 310, 200, 32));
    EXPECT_LT (overlay.getDescriptionLabel().getBottom(), overlay.getHideButton().getY());

    EXPECT_TRUE (matchesReferenceImage (paintIntoImage (area), "script-error-overlay.png", { 32, 0.02 }));
}

} // namespace kobu::test
