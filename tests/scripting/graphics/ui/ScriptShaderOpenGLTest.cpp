/*
 * These tests run script shaders through a real OpenGL context and check what comes back: pixels,
 * compiler messages, blend state and screenshots. The fixture records applyShader into a graphics
 * object, flushes it, and opens a window whose panel replays the recorded actions on the context's
 * render thread. The panel notes what it finds after each such paint, and the test thread runs the
 * message loop and asks for repaints until a condition holds. Paint hooks have to be set before
 * the first paintShader(), which hands them to the window. The last three tests need no window and
 * check the renderer's static functions alone.
 */
#include "scripting/graphics/GraphicsTestHelpers.h"

#include "scripting/graphics/ScriptShader.h"
#include "scripting/graphics/ui/ScriptGraphicsToolkit.h"
#include "scripting/graphics/ui/ScriptShaderRenderer.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "scripting/components/ui/BorderPanel.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <map>

namespace kobu::test
{

using ScriptingObjects::ScriptShader;
using namespace juce::gl;

namespace shaderOpenGLTests
{
    /** A script panel that notes, each time it paints, whether an OpenGL context was current
        and the blend state after its actions.
    */
    struct RecordingPanel : public BorderPanel
    {
        using BorderPanel::BorderPanel;

        // The order matters: the hook before can set OpenGL state, the base class replays the
        // actions, and only then is the state read, so the values show what the actions left
        // behind.
        void paint (juce::Graphics& g) override
        {
            if (before)
                before();

            BorderPanel::paint (g);

            if (after)
                after();

            // The window can also be painted in software, where no context is current and OpenGL
            // calls are not allowed. Such a paint records nothing and is not counted.
            if (juce::OpenGLContext::getCurrentContext() != nullptr)
            {
                GLint src = 0, dst = 0;
                glGetIntegerv (GL_BLEND_SRC, &src);
                glGetIntegerv (GL_BLEND_DST, &dst);
                blendAfter.store (glIsEnabled (GL_BLEND) == GL_TRUE);

                if (readBack.load())
                {
                    GLint viewport[4] = {};
                    glGetIntegerv (GL_VIEWPORT, viewport);
                    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
                    // The pixels are read from the framebuffer of the whole window, so the panel's
                    // position and the viewport are needed to find the panel's part of it.
                    auto image = ScriptShaderRenderer::readPixels (ScriptShaderRenderer::getReadBackArea (
                        getLocalBounds(), scale, getPosition(), { viewport[0], viewport[1], viewport[2], viewport[3] }));
                    // Taken after the slow read of the pixels, so the lock is held only while the
                    // image is handed over to the test thread.
                    const juce::SpinLock::ScopedLockType sl (imageLock);
                    screen = image;
                }
                sourceAfter.store (src);
                destinationAfter.store (dst);
                // Counted last: a test that sees the new number also finds the blend state and the
                // screen of that paint already stored.
                ++numOpenGLPaints;
            }
        }

        juce::Image getScreen() const
        {
            const juce::SpinLock::ScopedLockType sl (imageLock);
            return screen;
        }

        std::function<void()> before, after;
        // Set by the test thread and read on the render thread, like the other atomics here.
        // Reading back is off until a test asks for it.
        std::atomic<bool> readBack { false };
        juce::SpinLock imageLock;
        juce::Image screen;
        std::atomic<int> numOpenGLPaints { 0 };
        std::atomic<bool> blendAfter { false };
        std::atomic<int> sourceAfter { 0 }, destinationAfter { 0 };
    };

    /** A window with an OpenGL context that paints its components, and a script panel at
        (30, 40) in it.
    */
    struct ShaderWindow : public juce::Component
    {
        ShaderWindow (DrawActions::Handler& handler, std::function<void()> before, std::function<void()> after)
            : panel (&handler)
        {
            // Set before the context exists: its render thread calls them.
            panel.before = std::move (before);
            panel.after = std::move (after);
            panel.setUsesPaintRoutine (true);
            panel.setBorder (0.0f, 0.0f);
            addAndMakeVisible (panel);
            setOpaque (true);
            setSize (220, 160);
            panel.setBounds (30, 40, 160, 100);

            // JUCE wants this set before the context is attached.
            context.setComponentPaintingEnabled (true);
            // Without continuous repainting the panel paints on request, which lets the tests
            // reason about the number of paints.
            context.setContinuousRepainting (false);
            // Attached last, when the panel has its hooks, size and place, because painting on the
            // render thread can begin from here on.
            context.attachTo (*this);
        }

        // Detaching stops the render thread while the panel and its hooks still exist; the members
        // are destroyed only after this body.
        ~ShaderWindow() override    { context.detach(); }

        // Fills the whole area, as a component that is set opaque must.
        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colours::black); }

        RecordingPanel panel;
        juce::OpenGLContext context;
    };

    // Owns the shader, its files, the recorded graphics and the window of one test. Skipping in
    // SetUp() leaves out the test body, but TearDown() still runs, then with no window.
    struct ShaderOpenGLTest : public ::testing::Test
    {
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
                || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                GTEST_SKIP() << "no display: run under Xvfb (xvfb-run) to open an OpenGL window";

            ScriptGraphicsToolkit::install();

            // Names arrive here with their extension: setFragmentShader ("gradient") is answered
            // by the entry "gradient.glsl". An unknown name gives null.
            shader->setFileProvider ([this] (const juce::String& name) -> ExternalScriptFile::Ptr
            {
                if (auto f = files.find (name); f != files.end())
                    return f->second;

                return nullptr;
            });
        }

        void TearDown() override
        {
            // The window goes while the hooks and the recorded actions it paints from are still
            // alive; the message loop then runs briefly for what closing it left queued.
            window.reset();
            runMessageLoopFor (50);
        }

        void addFile (const juce::String& name, const juce::String& content)
        {
            files[name] = new ExternalScriptFile (name, content);
        }

        /** Records applyShader over the area, shows the window and waits for an OpenGL paint
            after the given number of earlier ones.
        */
        ::testing::AssertionResult paintShader (juce::var area, int paintsBefore = 0)
        {
            // Success here says only that the action was recorded. Compiling happens later, in a
            // paint, so a shader with broken code passes too.
            if (callMethod (graphics, "applyShader", { juce::var (shader.get()), area }) != juce::var (true))
                return ::testing::AssertionFailure() << "applyShader refused the shader";

            // Publishes the recorded actions to the handler that the panel paints from; it has to
            // come before the window is made or asked to repaint.
            graphics.drawActionHandler.flush();

            // The window is made once and kept for later calls. It receives copies of the hooks,
            // so assigning beforePaint or afterPaint after this point has no effect on it.
            if (window == nullptr)
            {
                window = std::make_unique<ShaderWindow> (graphics.drawActionHandler, beforePaint, afterPaint);
                window->addToDesktop (0);
                window->setVisible (true);
            }

            return repaintUntil ("the panel to paint through OpenGL",
                                 [this, paintsBefore] { return window->panel.numOpenGLPaints.load() > paintsBefore; });
        }

        /** Asks the panel to paint again, for as long as the condition fails: the context's
            render thread may fold a request into a paint that was already under way.
        */
        ::testing::AssertionResult repaintUntil (const std::string& what, const std::function<bool()>& condition)
        {
            // The condition is tested before each repaint, so no further paint is requested once
            // it holds. Capturing it by reference is fine because the call returns only when the
            // wait is over.
            return runMessageLoopUntil (what, [this, &condition]
            {
                if (condition())
                    return true;

                window->panel.repaint();
                return false;
            });
        }

        juce::ReferenceCountedObjectPtr<ScriptShader> shader { new ScriptShader (nullptr) };
        std::map<juce::String, ExternalScriptFile::Ptr> files;
        ScriptingObjects::GraphicsObject graphics { nullptr, nullptr };
        // What the paint hooks share with a test; the window goes first.
        std::atomic<bool> armed { false }, stateSetUp { false };

        std::function<void()> beforePaint, afterPaint;
        std::unique_ptr<ShaderWindow> window;
    };

    /** Red rises to the right, green to the top of the area; blue is the uniform "uBlue". */
    const char* const gradientShader =
        "uniform float uBlue;\n"
        "void main()\n"
        "{\n"
        "    vec2 uv = fragCoord / iResolution.xy;\n"
        "    fragColor = vec4(uv.x, uv.y, uBlue, 1.0);\n"
        "}\n";
} // namespace shaderOpenGLTests

using namespace shaderOpenGLTests;

TEST_F (ShaderOpenGLTest, TheShaderFillsItsAreaAndItsPixelsReadBackTopRowFirst)
{
    addFile ("gradient.glsl", gradientShader);
    shader->setFragmentShader ("gradient");
    callMethod (*shader, "setUniformData", { "uBlue", 0.5 });
    callMethod (*shader, "setEnableCachedBuffer", { true });

    // The routine fills the panel's background first: a panel with a routine shows nothing else.
    callMethod (graphics, "fillAll", { juce::var ((juce::int64) 0xff102030) });
    // Waits for a first paint without read-back, which also compiles the shader.
    ASSERT_TRUE (paintShader (array ({ 20, 10, 100, 50 })));
    window->panel.readBack = true;
    ASSERT_TRUE (repaintUntil ("a paint that reads the panel back", [&] { return window->panel.getScreen().isValid(); }));

    ASSERT_EQ (shader->getCompileResult(), "") << "compiled by the OpenGL context";
    EXPECT_TRUE (files["gradient.glsl"]->getRuntimeErrors().isEmpty());

    // Mesa's software renderer answers the statistics.
    const auto stats = callMethod (*shader, "getOpenGLStatistics");
    EXPECT_NE (stats["Vendor"].toString(), "Inactive");
    EXPECT_TRUE (stats["VersionString"].toString().isNotEmpty());
    EXPECT_GE ((int) stats["Major"], 2);
    EXPECT_GT ((double) stats["GLSL Version"], 1.0);

    juce::Image capture;

    // The capture hangs on the published action that drew the shader, not on the graphics object.
    // With several such actions the last would win; one without a capture gives an invalid image.
    for (auto& a : publishedActions (graphics))
        if (auto* s = dynamic_cast<ScriptedDrawActions::addShader*> (a.get()))
            capture = s->capture != nullptr ? s->capture->data : juce::Image();

    ASSERT_TRUE (capture.isValid()) << "the cached buffer reads the pixels back";
    ASSERT_EQ (capture.getBounds(), juce::Rectangle<int> (0, 0, 100, 50));

    // Top left: no red, full green; bottom right: full red, no green; blue everywhere. Had the
    // read-back missed the area, these pixels would be the panel's background.
    struct Probe { int x, y; int red, green; };
    // The tolerance of 6 is needed because the shader is evaluated at pixel centres. The top left
    // pixel gets red 0.5 / 100, about 1, and green 49.5 / 50, about 252. At (50, 25) red is 50.5 /
    // 100, about 129, and green 24.5 / 50, about 125.
    const Probe probes[] = { { 0, 0, 0, 255 }, { 99, 0, 255, 255 }, { 0, 49, 0, 0 }, { 99, 49, 255, 0 }, { 50, 25, 128, 128 } };

    for (const auto& p : probes)
    {
        const auto c = capture.getPixelAt (p.x, p.y);
        EXPECT_NEAR (c.getRed(), p.red, 6) << p.x << ", " << p.y;
        EXPECT_NEAR (c.getGreen(), p.green, 6) << p.x << ", " << p.y;
        // The uniform's 0.5 is 127.5 of 255, so the driver may round either way.
        EXPECT_NEAR (c.getBlue(), 128, 2) << p.x << ", " << p.y;
        EXPECT_EQ (c.getAlpha(), 255) << p.x << ", " << p.y;
    }

    // The panel as the OpenGL context drew it: its background with the shader's area.
    const auto screen = window->panel.getScreen();
    ASSERT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 160, 100));
    EXPECT_EQ (screen.getPixelAt (5, 5).getARGB(), 0xff102030u);
    // The area starts at (20, 10) in the panel, so this pixel and the capture's (0, 0) are the
    // same one, read back in two separate ways.
    EXPECT_EQ (screen.getPixelAt (20, 10).getARGB(), capture.getPixelAt (0, 0).getARGB());
    EXPECT_TRUE (matchesReferenceImage (screen, "shader-gradient-panel.png"));
}

TEST_F (ShaderOpenGLTest, MesasCompilerMessagesReachTheSourceFiles)
{
    addFile ("broken.glsl", "void main()\n{\n    fragColor = vec4(undefinedThing);\n}\n");
    shader->setFragmentShader ("broken");

    // Succeeds although the code is broken, since it waits for a paint of the panel and not for a
    // fill by the shader.
    ASSERT_TRUE (paintShader (array ({ 0, 0, 50, 50 })));
    const auto result = shader->getCompileResult();
    ASSERT_TRUE (result.isNotEmpty()) << "the compile failed";
    // "Unknown Error" would mean that a failure was noticed but the driver's message did not get
    // through.
    EXPECT_NE (result, "Unknown Error") << "the driver's text";

    const auto& errors = files["broken.glsl"]->getRuntimeErrors();
    ASSERT_FALSE (errors.isEmpty()) << result;

    bool found = false;

    // A driver may report more than one message for a single mistake, so one matching record is
    // enough. The line number must be positive to point into the file.
    for (const auto& e : errors)
        if (e.level == ExternalScriptFile::RuntimeError::ErrorLevel::Error && e.message.contains ("undefinedThing") && e.lineNumber > 0)
            found = true;

    EXPECT_TRUE (found) << "an error record naming the variable, with its line: " << result;
    // A failed compile settles the matter as well: the shader waits for new code instead of asking
    // to be compiled again.
    EXPECT_FALSE (shader->needsCompilation());

    // Nothing is drawn: the panel's background stays, and no capture is taken.
    callMethod (*shader, "setEnableCachedBuffer", { true });
    // The cached buffer was switched on just before, so the failed compile is what keeps the
    // request from becoming pending. No fill would ever answer it.
    shader->prepareForScreenshot();
    EXPECT_FALSE (shader->isScreenshotPending());
}

TEST_F (ShaderOpenGLTest, CodeWithItsOwnVersionLineCompilesAndFills)
{
    // The version line is the driver's business: the context's facility writes its own.
    addFile ("versioned.glsl", "// a shader\nuniform vec4 uColour;\n#version 150\nvoid main() { fragColor = uColour; }\n");
    shader->setFragmentShader ("versioned");
    callMethod (*shader, "setUniformData", { "uColour", array ({ 1.0, 0.5, 0.0, 1.0 }) });
    callMethod (*shader, "setEnableCachedBuffer", { true });

    juce::StringArray lines;
    lines.addLines (shader->getFinalSource());
    // In the file the version line comes third, after a comment and a uniform; GLSL wants it ahead
    // of any other statement, so the final source has moved it to the top.
    EXPECT_EQ (lines[0], "#version 150");
    EXPECT_FALSE (shader->getCodeForGraphicsContext().contains ("#version"));

    ASSERT_TRUE (paintShader (array ({ 0, 0, 30, 20 })));
    ASSERT_EQ (shader->getCompileResult(), "");

    juce::Image capture;

    for (auto& a : publishedActions (graphics))
        if (auto* s = dynamic_cast<ScriptedDrawActions::addShader*> (a.get()))
            capture = s->capture != nullptr ? s->capture->data : juce::Image();

    ASSERT_TRUE (capture.isValid());
    // The colour is the same all over the area, so any pixel would do; the middle keeps clear of
    // the edges.
    const auto c = capture.getPixelAt (15, 10);
    EXPECT_EQ (c.getRed(), 255);
    // Green 0.5 falls between 127 and 128, hence the tolerance of 1, while full and zero channels
    // must be exact.
    EXPECT_NEAR (c.getGreen(), 128, 1);
    EXPECT_EQ (c.getBlue(), 0);
}

TEST_F (ShaderOpenGLTest, PaintsInSoftwareLeaveNewCodeAndScreenshotsToTheContext)
{
    callMethod (*shader, "setEnableCachedBuffer", { true });
    shader->compileRawCode ("void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }");
    // Compiles and fills with red first, so there is a working program and an old capture to tell
    // the new ones from.
    ASSERT_TRUE (paintShader (array ({ 0, 0, 20, 20 })));
    ASSERT_EQ (shader->getCompileResult(), "");

    // The window is painted in software now and then (before the context is up, on an
    // expose): such a paint neither spoils the new code nor answers a screenshot.
    shader->compileRawCode ("void main() { fragColor = vec4(0.0, 0.0, 1.0, 1.0); }");
    shader->prepareForScreenshot();
    // Replays the same actions into a plain image with no OpenGL context. The three checks that
    // follow require the pending compile and the pending screenshot to be left for a paint that
    // has one.
    replay (graphics, 40, 40);
    EXPECT_TRUE (shader->needsCompilation());
    EXPECT_EQ (shader->getCompileResult(), "");
    EXPECT_TRUE (shader->isScreenshotPending());

    // Both must be settled: the new code compiled and the screenshot answered by a fill.
    ASSERT_TRUE (repaintUntil ("the context to compile the new code", [this] { return ! shader->needsCompilation() && ! shader->isScreenshotPending(); }));
    EXPECT_EQ (shader->getCompileResult(), "");

    juce::Image capture;
    // The published action may still hold the red capture, so this polls until the blue of the new
    // code arrives instead of checking once.
    ASSERT_TRUE (repaintUntil ("a capture of the new code", [&]
    {
        for (auto& a : publishedActions (graphics))
            if (auto* s = dynamic_cast<ScriptedDrawActions::addShader*> (a.get()))
                capture = s->capture != nullptr ? s->capture->data : juce::Image();

        return capture.isValid() && capture.getPixelAt (10, 10).getBlue() == 255;
    }));
}

TEST_F (ShaderOpenGLTest, BlendingIsSwitchedOnForTheFillOnlyAndTheFactorsComeBack)
{
    addFile ("blend.glsl", "void main() { fragColor = vec4(1.0, 0.0, 0.0, 0.5); }");
    shader->setFragmentShader ("blend");
    // Both factors differ from the hook's GL_ONE and GL_ZERO, which are 1 and 0, so a factor that
    // the fill left behind would be noticed.
    callMethod (*shader, "setBlendFunc", { true, 770, 1 });

    // Before the panel's actions: blending off with factors of our own.
    beforePaint = [this]
    {
        // Does nothing until the test arms it, and nothing in a software paint, where the OpenGL
        // calls would have no context.
        if (armed.load() && juce::OpenGLContext::getCurrentContext() != nullptr)
        {
            glDisable (GL_BLEND);
            glBlendFunc (GL_ONE, GL_ZERO);
            stateSetUp = true;
        }
    };

    // The hook is still unarmed in this paint, which gets the compile out of the way.
    ASSERT_TRUE (paintShader (array ({ 0, 0, 40, 40 })));
    armed = true;
    const auto paints = window->panel.numOpenGLPaints.load();
    // Two more paints are needed, not one: a paint under way when armed was set may already have
    // passed the hook. If the count was 1, that paint makes it 2, and the one reaching 3 ran
    // wholly with the state set up.
    ASSERT_TRUE (repaintUntil ("a paint with the state set up", [&] { return stateSetUp.load() && window->panel.numOpenGLPaints.load() > paints + 1; }));

    ASSERT_EQ (shader->getCompileResult(), "");
    EXPECT_FALSE (window->panel.blendAfter.load()) << "switched off again";
    EXPECT_EQ (window->panel.sourceAfter.load(), (int) GL_ONE);
    EXPECT_EQ (window->panel.destinationAfter.load(), (int) GL_ZERO);
}

TEST_F (ShaderOpenGLTest, AScreenshotTakesTheNextFillAndDrawsItWithoutOpenGL)
{
    addFile ("flat.glsl", "void main() { fragColor = vec4(0.0, 0.75, 0.25, 1.0); }");
    shader->setFragmentShader ("flat");
    callMethod (*shader, "setEnableCachedBuffer", { true });

    ASSERT_TRUE (paintShader (array ({ 10, 10, 60, 30 })));
    ASSERT_EQ (shader->getCompileResult(), "");
    // Filling with the cached buffer on gives the action its capture but leaves the shader's own
    // image null.
    EXPECT_EQ (shader->getCachedImage(), nullptr) << "kept only for a screenshot";

    shader->prepareForScreenshot();
    ASSERT_TRUE (shader->isScreenshotPending());
    // The request stays pending until a fill on the render thread takes the pixels, so the panel
    // has to be repainted for it.
    ASSERT_TRUE (repaintUntil ("the next fill to answer the screenshot", [this] { return ! shader->isScreenshotPending(); }));
    EXPECT_EQ (shader->waitForScreenshotCapture(), 0) << "answered: no wait";

    // Fills go on while the screenshot renders: the picture stays.
    const auto paints = window->panel.numOpenGLPaints.load();
    // Later fills must not replace or drop the image that was taken for the screenshot.
    ASSERT_TRUE (repaintUntil ("two more fills", [&] { return window->panel.numOpenGLPaints.load() > paints + 1; }));
    // With the window goes the OpenGL context, so what follows can come only from the image kept
    // in memory.
    window.reset();

    const auto cached = shader->getCachedImage();
    ASSERT_NE (cached, nullptr);
    ASSERT_TRUE (cached->data.isValid());
    EXPECT_EQ (cached->data.getBounds(), juce::Rectangle<int> (0, 0, 60, 30));

    // The screenshot's software render shows the captured pixels in the shader's area.
    const auto image = replay (graphics, 100, 60);
    // The area covers (10, 10) to (70, 40), so (40, 25) is its centre and (5, 5) below lies
    // outside.
    EXPECT_EQ (image.getPixelAt (40, 25).getARGB(), juce::Colour::fromFloatRGBA (0.0f, 0.75f, 0.25f, 1.0f).getARGB());
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0) << "outside the area";
    EXPECT_EQ (shader->getCompileResult(), "") << "the software render does not spoil the compiled program";
}

//==============================================================================
TEST (ScriptShaderRenderer, TheReadBackCoversThePhysicalPixelsCountedFromTheBottom)
{
    // Area and panel position are in logical units, viewport and result in physical pixels. OpenGL
    // counts rows from the bottom, so y is the viewport's height less the scaled bottom edge of
    // the area. In the first case x is 30 + 20 = 50 and y is 160 - (40 + 10 + 50) = 60; at scale 2
    // they become 100 and 320 - 200 = 120. An empty area keeps its place and has no size.
    struct Case { juce::Rectangle<int> area; float scale; juce::Point<int> panel; juce::Rectangle<int> viewport; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { { 20, 10, 100, 50 }, 1.0f, { 30, 40 }, { 0, 0, 220, 160 }, { 50, 60, 100, 50 } },
        // A capture of 100 x 50 at scale 2 is 200 x 100 physical pixels.
        { { 20, 10, 100, 50 }, 2.0f, { 30, 40 }, { 0, 0, 440, 320 }, { 100, 120, 200, 100 } },
        { { 0, 0, 10, 10 }, 1.5f, { 0, 0 }, { 0, 0, 30, 30 }, { 0, 15, 15, 15 } },
        { { 0, 0, 0, 0 }, 1.0f, { 5, 5 }, { 0, 0, 50, 50 }, { 5, 45, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScriptShaderRenderer::getReadBackArea (c.area, c.scale, c.panel, c.viewport), c.expected)
            << c.area.toString() << " at " << c.scale;
}

TEST (ScriptShaderRenderer, VersionStringsGiveMajorAndMinor)
{
    struct Case { const char* text; int major, minor; };
    // The numbers are taken only from the start of the text, and what follows them is ignored. A
    // text that begins with a word, or an empty one, gives 0 and 0, even where a version comes
    // later in it.
    const Case cases[] = {
        { "4.5 (Compatibility Profile) Mesa 24.2.8-1", 4, 5 },
        { "3.1 Mesa 22.3.6", 3, 1 },
        { "2.1", 2, 1 },
        { "OpenGL ES 3.2", 0, 0 },
        { "", 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto [major, minor] = ScriptShaderRenderer::parseVersionString (c.text);
        EXPECT_EQ (major, c.major) << c.text;
        EXPECT_EQ (minor, c.minor) << c.text;
    }
}

TEST (ScriptShaderRenderer, WithoutAContextTheStatisticsAreThoseOfNoContext)
{
    // Relies on no context being current on the test's thread. The keys are still present then,
    // with placeholder values, so a script can read them without checking first.
    const auto s = ScriptShaderRenderer::collectStatistics();
    EXPECT_EQ (s["VersionString"].toString(), "0.0");
    EXPECT_EQ ((int) s["Major"], 0);
    EXPECT_EQ (s["Vendor"].toString(), "Inactive");
    EXPECT_EQ (s["Renderer"].toString(), "Inactive");
    EXPECT_EQ (s["GLSL Version"].toString(), "0.0.0");

    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    // A Graphics object that draws into an image is a software one.
    EXPECT_FALSE (ScriptShaderRenderer::isOpenGLContext (g));
}

} // namespace kobu::test
