// Paths and shaders made by a script through the content object, and their methods.

#include "scripting/components/ComponentTestHelpers.h"
#include "scripting/graphics/MarkdownObject.h"
#include "scripting/graphics/SVGObject.h"
#include "scripting/graphics/ScriptShader.h"
#include "support/TemporaryFolder.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace kobu::test
{

// Sends a path through its text form and back: p is a square with its four corners at radius 10
// round (50, 50), and q is rebuilt from p's Base64. The comparisons come before q loads malformed
// text, as loading replaces what q holds.
TEST_F (ContentTest, ScriptsMakePathsAndStoreThemAsBase64)
{
    runInit ("const var p = Content.createPath();\n"
             "p.addPolygon([50, 50], 4, 10, 0);\n"
             "const var q = Content.createPath();\n"
             "q.loadFromData(p.toBase64());\n"
             "var same = q.toString() == p.toString();\n"
             "var bounds = q.getBounds(1.0);\n"
             "var inside = q.contains([50, 50]);\n"
             "var outline = p.createStrokedPath({\"Thickness\": 2, \"JointStyle\": \"curved\"}, []);\n"
             "var outlineBounds = outline.getBounds(1.0);\n"
             "q.loadFromData(\"-1.abc\");\n"
             "var emptied = q.getLength();\n");

    EXPECT_EQ (get ("same"), juce::var (true));
    // The corners lie on the axes through the centre, so the bounds start at 50 - 10 = 40 and span
    // 2 x 10 = 20.
    EXPECT_EQ (juce::JSON::toString (get ("bounds"), true), "[40.0, 40.0, 20.0, 20.0]");
    EXPECT_EQ (get ("inside"), juce::var (true));
    // Index 2 is the width: a line of thickness 2 adds about 1 on either side, so the outline is
    // wider than the square's 20.
    EXPECT_GT ((double) get ("outlineBounds")[2], 20.0);
    // Text that can't be decoded leaves an empty path, not the shape loaded before.
    EXPECT_EQ ((double) get ("emptied"), 0.0);
}


// Numbers are replaced one by one, so the valid ones of the same call keep their effect: lineTo
// (10, nan) still adds a point, at (10, 0).
TEST_F (ContentTest, PathAndRectangleNumbersThatAreNoNormalFloatsBecomeZero)
{
    // Infinity, NaN and a number that is a denormal as a float (1e-40), handed over by a script.
    runInit ("const var inf = 1e300 * 1e300;\n"
             "const var nan = Math.sqrt(-1);\n"
             "const var tiny = 1e-40;\n"
             "const var lines = Content.createPath();\n"
             "lines.startNewSubPath(inf, 5);\n"
             "lines.lineTo(10, nan);\n"
             "lines.lineTo(20, 20);\n"
             "var linesBounds = lines.getBounds(1.0);\n"
             "const var small = Content.createPath();\n"
             "small.startNewSubPath(tiny, tiny);\n"
             "small.lineTo(4, 3);\n"
             "var smallBounds = small.getBounds(1.0);\n"
             "const var arc = Content.createPath();\n"
             "arc.addArc([0, 0, 100, 100], nan, Math.PI);\n"
             "var arcBounds = arc.getBounds(1.0);\n"
             "const var polygon = Content.createPath();\n"
             "polygon.addPolygon([inf, 50], 4, 10, 0);\n"
             "var polygonBounds = polygon.getBounds(1.0);\n"
             "const var area = Content.createPath();\n"
             "area.addRectangle([nan, tiny, 10, 10]);\n"
             "var areaBounds = area.getBounds(1.0);\n"
             "const var widened = Content.createPath();\n"
             "widened.setBounds([inf, 0, 200, 100]);\n"
             "var widenedBounds = widened.getBounds(1.0);\n"
             "const var fromArray = Rectangle([tiny, nan, inf, 5]);\n"
             "var rectangleFields = [fromArray.x, fromArray.y, fromArray.width, fromArray.height];\n"
             "var fromNumbers = Rectangle(0, 0, inf, 5).width;\n");

    // The expected values are x, y, width and height. A tolerance of 0 also catches a 1e-40 that
    // slipped through, as in the x of rectangleFields; the arc and the polygon get some room for
    // rounding.
    struct Case { const char* name; std::vector<double> expected; double tolerance; };
    const Case cases[] = {
        { "linesBounds",     { 0.0, 0.0, 20.0, 20.0 },    0.0 },
        { "smallBounds",     { 0.0, 0.0, 4.0, 3.0 },      0.0 },
        { "arcBounds",       { 50.0, 0.0, 50.0, 100.0 },  0.05 },   // from the top, through the right half
        { "polygonBounds",   { -10.0, 40.0, 20.0, 20.0 }, 1.0e-3 },
        { "areaBounds",      { 0.0, 0.0, 10.0, 10.0 },    0.0 },
        { "widenedBounds",   { 0.0, 0.0, 200.0, 100.0 },  0.0 },
        { "rectangleFields", { 0.0, 0.0, 0.0, 5.0 },      0.0 },
    };

    // The polygon shows the rule in numbers: its centre (inf, 50) becomes (0, 50), so radius 10
    // gives x from -10 to 10 and y from 40 to 60.
    for (const auto& c : cases)
    {
        const auto v = get (c.name);
        ASSERT_EQ (v.size(), 4) << c.name;

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (std::isfinite ((double) v[i])) << c.name << " " << i;
            EXPECT_NEAR ((double) v[i], c.expected[(size_t) i], c.tolerance) << c.name << " " << i;
        }
    }

    // Four numbers make a Rectangle as they are; only an array is read as an area.
    EXPECT_TRUE (std::isinf ((double) get ("fromNumbers")));
}

TEST_F (ContentTest, ScriptsReadAndWriteTheFieldsOfARectangleByIndexAndByName)
{
    // A number picks a field by its index, a text names it; the index is evaluated once.
    runInit ("const var r = Rectangle(1, 2, 3, 4);\n"
             "var read = [r[0], r[1], r[2], r[3]];\n"
             "var beyond = r[4];\n"
             "r[2] = 7;\n"
             "r[4] = 9;\n"
             "r[\"height\"] = 8;\n"
             "var named = r[\"width\"];\n"
             "var i = 1;\n"
             "var once = r[i++];\n"
             "var fromMethod = r.reduced(1)[2];\n"
             "var asText = r.toString();\n");

    EXPECT_EQ (juce::JSON::toString (get ("read"), true), "[1.0, 2.0, 3.0, 4.0]");
    EXPECT_TRUE (get ("beyond").isVoid());
    EXPECT_EQ (get ("asText").toString(), "1 2 7 8") << "index 2 is the width, index 4 nothing";
    EXPECT_EQ ((double) get ("named"), 7.0);
    // r[i++] reads index 1 and leaves i at 2; evaluating the index twice would leave 3.
    EXPECT_EQ ((double) get ("once"), 2.0);
    EXPECT_EQ ((int) get ("i"), 2);
    // By then r is 1, 2, 7, 8. Taking 1 from each side gives 2, 3, 5, 6, and index 2 of that is
    // the width 5.
    EXPECT_EQ ((double) get ("fromMethod"), 5.0);
}

// No OpenGL context takes part here, so the shader keeps the state it was made with, yet it stores
// the blend settings and uniforms that the script sets.
TEST_F (ContentTest, ScriptsMakeShadersThatStartUncompiled)
{
    runInit ("const var s = Content.createShader(\"\");\n"
             "var stats = s.getOpenGLStatistics();\n"
             "var factor = s.GL_ONE_MINUS_SRC_ALPHA;\n"
             "s.setBlendFunc(true, s.GL_ONE, s.GL_ZERO);\n"
             "s.setUniformData(\"amount\", 0.5);\n");

    auto* shader = dynamic_cast<ScriptingObjects::ScriptShader*> (get ("s").getObject());
    ASSERT_NE (shader, nullptr);
    EXPECT_EQ (shader != nullptr ? shader->getCompileResult() : juce::String(), "uncompiled");
    EXPECT_TRUE (get ("stats").isVoid());
    // The constants carry OpenGL's own values: GL_ONE_MINUS_SRC_ALPHA is 0x0303, which is 771, and
    // GL_ONE is 1.
    EXPECT_EQ ((int) get ("factor"), 771);

    if (shader != nullptr)
    {
        const auto uniforms = shader->getUniformSnapshot();
        EXPECT_TRUE (uniforms.blendEnabled);
        EXPECT_EQ (uniforms.sourceFactor, 1);
        EXPECT_EQ ((double) uniforms.uniforms["amount"], 0.5);
    }
}

TEST_F (ContentTest, ScriptsMakeSvgDrawingsAndMarkdownRenderers)
{
    // Text that isn't a drawing still yields an SVG object, one without a drawing, so the script
    // gets something it can call.
    runInit ("const var svg = Content.createSVG(\"not Base64\");\n"
             "const var md = Content.createMarkdownRenderer();\n"
             "md.setText(\"# Title\");\n");

    auto* svg = dynamic_cast<ScriptingObjects::SVGObject*> (get ("svg").getObject());
    auto* md = dynamic_cast<ScriptingObjects::MarkdownObject*> (get ("md").getObject());

    ASSERT_NE (svg, nullptr);
    ASSERT_NE (md, nullptr);
    EXPECT_FALSE (svg->hasDrawing());
    EXPECT_EQ (svg->getObjectName().toString(), "SVG");
    EXPECT_EQ (md->getObjectName().toString(), "MarkdownRenderer");
    // Setting the text alone gives no bounds: the script has not given the renderer an area to lay
    // it out in.
    EXPECT_EQ (md->getAction()->getTextBounds(), juce::Rectangle<float>());
}


// The screenshot waits for the shader's picture, so it runs on a thread of its own while this
// thread keeps the message loop going and answers in the renderer's place. On one thread nobody
// could answer the wait.
TEST_F (ContentTest, AScreenshotOfTheInterfaceWaitsForTheShadersItMade)
{
    TemporaryFolder home;
    runInit ("const var s = Content.createShader(\"\");\n"
             "s.setEnableCachedBuffer(true);\n"
             "const var shots = FileSystem.fromAbsolutePath(\"" + home.getChildFile ("Shots").getFullPathName() + "\");\n");

    auto* shader = dynamic_cast<ScriptingObjects::ScriptShader*> (get ("s").getObject());
    ASSERT_NE (shader, nullptr);

    if (shader == nullptr)
        return;

    // As a context that compiled the code leaves it: a screenshot then waits for its next fill.
    shader->setCompileResult ({});

    // Written by the screenshot thread and polled by the message thread, hence atomic. The flag
    // for the request stays on the message thread and can be a plain bool.
    std::atomic<bool> done { false };
    std::thread screenshot ([this, &done]
    {
        const auto r = run ("Content.createScreenshot([0, 0, 10, 10], shots, \"shot\");");
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        done.store (true);
    });

    // The fill that the shader waits for is played here: it answers once the shader asks.
    bool asked = false;
    const auto ended = runMessageLoopUntil ("the screenshot to end", [&]
    {
        if (shader->isScreenshotPending())
        {
            asked = true;
            shader->screenshotCaptured();
        }

        return done.load();
    });

    // The thread uses locals by reference, so it must be joined before they go; a std::thread
    // destroyed while joinable ends the program.
    screenshot.join();
    EXPECT_TRUE (ended);
    EXPECT_TRUE (asked) << "the shader made by the content was not asked to prepare its picture";
}

} // namespace kobu::test
