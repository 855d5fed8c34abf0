// The plug-in's editor with OpenGL switched on, under a display, showing an interface whose
// panel fills an area with a script shader: the shader compiles in the editor's context, a
// screenshot takes the shader's pixels, and the window's software screenshot with them matches
// the reference image (KOBU_KEEP_SCREENSHOT=1 also keeps it as
// build/screenshots/shader-panel-editor.png).

#include "plugin/FrontendProcessor.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/graphics/ScriptShader.h"
#include "scripting/graphics/ui/ScriptGraphicsToolkit.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "ProductHomeTest.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <optional>

namespace kobu::test
{

class ShaderPanelEditor : public ProductHomeTest
{
};

TEST_F (ShaderPanelEditor, AShaderInAPanelCompilesInTheEditorsContextAndShowsInItsScreenshot)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open the editor in a window";

    // Rings around the area's centre over a horizontal ramp.
    ScriptingObjects::ScriptShader encoder (nullptr);
    encoder.compileRawCode ("void main()\n{\n"
                            "    vec2 uv = fragCoord / iResolution.xy;\n"
                            "    float d = length(fragCoord - 0.5 * iResolution.xy);\n"
                            "    float ring = step(0.5, fract(d / 12.0));\n"
                            "    fragColor = vec4(uv.x, 0.3 + 0.5 * ring, 1.0 - uv.x, 1.0);\n}\n");

    const juce::String interfaceScript = "Content.makeFrontInterface(300, 120);\n"
        "for (c in Content.getAllComponents(\".*\"))\n"
        "    c.set(\"visible\", false);\n"
        "const var shader = Content.createShader(\"\");\n"
        "shader.fromBase64(\"" + encoder.toBase64() + "\");\n"
        "shader.setEnableCachedBuffer(true);\n"
        "const var P = Content.addPanel(\"P\", 20, 20);\n"
        "P.set(\"width\", 260);\n"
        "P.set(\"height\", 80);\n"
        "P.setPaintRoutine(function(g)\n{\n"
        "    g.fillAll(0xff202830);\n"
        "    g.applyShader(shader, [10, 10, 240, 60]);\n});\n"
        "P.repaint();\n";

    // As the plug-in's entry point does.
    ScriptGraphicsToolkit::install();

    auto fp = createProduct();
    ASSERT_NE (fp, nullptr);
    fp->setGlobalScaleFactor (1.0, juce::dontSendNotification);
    fp->useOpenGL = true;

    auto* interface = JavascriptMidiProcessor::findFrontInterfaceProcessor (fp.get());
    ASSERT_NE (interface, nullptr);
    auto* onInit = interface->getSnippet (JavascriptMidiProcessor::onInit);
    ASSERT_NE (onInit, nullptr);
    onInit->replaceContentWithoutUndo (interfaceScript);

    std::optional<JavascriptProcessor::SnippetResult> outcome;
    interface->compileScript ([&outcome] (const JavascriptProcessor::SnippetResult& r) { outcome = r; });
    ASSERT_TRUE (runMessageLoopUntil ("the compile to end", [&outcome] { return outcome.has_value(); }));
    ASSERT_TRUE (outcome->r.wasOk()) << outcome->r.getErrorMessage();

    auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (
        interface->getScriptingContent()->getComponent (juce::Identifier ("P")));
    ASSERT_NE (panel, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> created (fp->createEditor());
    auto* editor = dynamic_cast<FrontendProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getContextHolder(), nullptr) << "OpenGL is on";

    editor->addToDesktop (0);
    editor->setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ("the editor's window to show", [&] { return editor->isShowing() && editor->getPeer() != nullptr; }));
    ASSERT_TRUE (runMessageLoopUntil ("the window to take the interface size", [&]
    {
        return editor->getPeer()->getBounds().getWidth() == 300 && editor->getPeer()->getBounds().getHeight() == 120;
    })) << editor->getPeer()->getBounds().toString();

    // The shader, from the panel's recorded actions.
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptShader> shader;
    ASSERT_TRUE (runMessageLoopUntil ("the paint routine to record the shader", [&]
    {
        DrawActions::Handler::Iterator it (&panel->getDrawActionHandler());

        while (auto* a = it.getNextAction())
            if (auto* s = dynamic_cast<ScriptedDrawActions::addShader*> (a))
                shader = s->shader;

        return shader != nullptr;
    }));

    ASSERT_TRUE (runMessageLoopUntil ("the editor's context to compile the shader", [&]
    {
        editor->repaint();
        return ! shader->needsCompilation() && shader->getCompileResult().isEmpty()
            && shader->getStatistics()["Vendor"].toString() != "Inactive";
    })) << shader->getCompileResult();

    // The screenshot sequence: begin, wait for the next fill's pixels, render in software.
    shader->prepareForScreenshot();
    ASSERT_TRUE (shader->isScreenshotPending());
    ASSERT_TRUE (runMessageLoopUntil ("a fill to answer the screenshot", [&]
    {
        editor->repaint();
        return ! shader->isScreenshotPending();
    }));
    // The shader keeps the buffer that the answering fill read back.
    const auto cached = shader->getCachedImage();
    ASSERT_NE (cached, nullptr);
    ASSERT_TRUE (cached->data.isValid());
    EXPECT_EQ (cached->data.getBounds(), juce::Rectangle<int> (0, 0, 240, 60));


    const auto screenshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (screenshot.getWidth(), 300);
    EXPECT_EQ (screenshot.getHeight(), 120);

    // The shader's pixels sit in the panel's area: the ramp's ends at its left and right.
    const auto left = screenshot.getPixelAt (31, 60), right = screenshot.getPixelAt (268, 60);
    EXPECT_LT (left.getRed(), 20);
    EXPECT_GT (left.getBlue(), 235);
    EXPECT_GT (right.getRed(), 235);
    EXPECT_LT (right.getBlue(), 20);
    EXPECT_EQ (screenshot.getPixelAt (25, 25).getARGB(), 0xff202830u) << "the panel's own fill around the area";

    keepScreenshotIfAsked (screenshot, "shader-panel-editor.png");
    EXPECT_TRUE (matchesReferenceImage (screenshot, "shader-panel-editor.png"));

    editor->removeFromDesktop();
}

} // namespace kobu::test
