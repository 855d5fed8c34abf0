/*
 * Follows a script shader from its source text to the painted area, with painting done in
 * software. Code comes in directly or by file name, is expanded and processed into the final
 * source, and the compile result is then set by the test or by a replayed drawing. The fixture
 * shares its file objects with the shader, so the errors that the shader stores in them can be
 * read back from the map.
 */
#include "scripting/graphics/GraphicsTestHelpers.h"

#include "scripting/graphics/ScriptShader.h"

#include <map>

namespace kobu
{
using namespace kobu::test;
using ScriptingObjects::ScriptShader;

struct ScriptShaderTest : public ::testing::Test
{
    // The provider looks into the map at the time of the call, so files added later in a test are
    // found as well.
    ScriptShaderTest()
    {
        shader->setFileProvider ([this] (const juce::String& name) -> ExternalScriptFile::Ptr
        {
            // The match is exact. Tests that ask for "main" and have only added "main.glsl"
            // therefore rely on the shader to complete the name before it asks.
            if (auto f = files.find (name); f != files.end())
                return f->second;

            return nullptr;
        });
    }

    void addFile (const juce::String& name, const juce::String& content)
    {
        files[name] = new ExternalScriptFile (name, content);
    }

    juce::ReferenceCountedObjectPtr<ScriptShader> shader { new ScriptShader (nullptr) };
    // Destroyed before the shader, since members go in reverse order, so the provider is of use
    // only while a test runs.
    std::map<juce::String, ExternalScriptFile::Ptr> files;
};

TEST_F (ScriptShaderTest, ANewShaderIsUncompiledWithoutBlending)
{
    EXPECT_EQ (shader->getCompileResult(), "uncompiled");
    const auto s = shader->getUniformSnapshot();
    EXPECT_FALSE (s.blendEnabled);
    EXPECT_EQ (s.sourceFactor, 770);
    EXPECT_EQ (s.destinationFactor, 771);
    EXPECT_EQ ((int) shader->getConstantValue (shader->findConstant ("GL_ONE_MINUS_DST_ALPHA")), 773);
    // There is no code yet, so there is nothing to compile.
    EXPECT_FALSE (shader->needsCompilation());

    // A fresh shader draws nothing and keeps its result.
    ScriptingObjects::GraphicsObject g (nullptr, nullptr);
    // The call answers whether it was given a shader, not whether that shader can draw. The
    // uncompiled shader is recorded and the number 5 is not, which leaves the single published
    // action counted below.
    EXPECT_EQ (callMethod (g, "applyShader", { juce::var (shader.get()), array ({ 0, 0, 10, 10 }) }), juce::var (true));
    EXPECT_EQ (callMethod (g, "applyShader", { 5, array ({ 0, 0, 10, 10 }) }), juce::var (false));
    g.drawActionHandler.flush();
    EXPECT_EQ (publishedActions (g).size(), 1u);
    const auto image = replay (g, 10, 10);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
    // Painting must not start a compile or overwrite the result when there is no code.
    EXPECT_EQ (shader->getCompileResult(), "uncompiled");
}

TEST_F (ScriptShaderTest, AVersionLineMovesToTheTop)
{
    // GLSL wants the version directive before all other code, but here it comes third, after a
    // comment and a declaration.
    shader->compileRawCode ("// a shader\nvoid main()\n#version 150\n{ fragColor = vec4(1.0); }");

    juce::StringArray lines;
    lines.addLines (shader->getFinalSource());
    EXPECT_EQ (lines[0], "#version 150");
    EXPECT_TRUE (lines[1].startsWith ("varying  vec4 frontColour;varying  vec2 pixelPos;"));
    EXPECT_TRUE (lines.contains (" "));
    // The search starts at index 1 to skip the directive now at the very start, so -1 means that
    // no second copy was left behind. The moved line leaves a line with a single space.
    EXPECT_EQ (lines.joinIntoString ("\n").indexOf (1, "#version"), -1);
    EXPECT_TRUE (shader->needsCompilation());

    shader->compileRawCode ("void main() {}");
    EXPECT_TRUE (shader->getFinalSource().startsWith ("varying  vec4 frontColour;"));
}

TEST_F (ScriptShaderTest, TheNameFollowsTheProcessedCode)
{
    shader->compileRawCode ("void main() {}");
    const auto first = shader->getShaderName();
    // Compiling equal code again must not change the name, so the name cannot depend on a counter
    // or on the object's history.
    shader->compileRawCode ("void main() {}");
    EXPECT_EQ (shader->getShaderName(), first);
    EXPECT_TRUE (first.endsWith ("_shader"));

    shader->setPreprocessor ("NUM", 3);
    // The definition goes in front of the code and so into the name as well, which keeps variants
    // of one source apart.
    EXPECT_TRUE (shader->getProcessedCode().startsWith ("#define NUM 3\n"));
    EXPECT_NE (shader->getShaderName(), first);

    // An empty name drops the definitions, and the processed code and its name are as they were at
    // first.
    shader->setPreprocessor ("", {});
    EXPECT_EQ (shader->getShaderName(), first);
}

TEST_F (ScriptShaderTest, IncludesAreExpandedAndCyclesRefused)
{
    addFile ("main.glsl", "// main\n#include \"common.glsl\"\nvoid main() {}");
    addFile ("common.glsl", "#include 'inner'\nfloat common() { return 1.0; }");
    // Reached through two levels: the main file includes the common one, which names this file in
    // single quotes and without its extension. Both spellings have to work.
    addFile ("inner.glsl", "float inner() { return 2.0; }");

    shader->setFragmentShader ("main");
    // An include is replaced by the file's text and a line break, and the line's own break
    // follows, hence the empty line after every included part.
    EXPECT_EQ (shader->getRawCode(), "// main\nfloat inner() { return 2.0; }\n\nfloat common() { return 1.0; }\n\nvoid main() {}");
    EXPECT_EQ (shader->getSourceFiles().size(), 3);

    addFile ("a.glsl", "#include \"b.glsl\"\nvoid main() {}");
    addFile ("b.glsl", "#include \"a.glsl\"");
    shader->setFragmentShader ("a.glsl");

    // A refused include leaves no source at all, not a partly expanded one. The error is stored in
    // the file as well as in the compile result.
    EXPECT_TRUE (shader->getFinalSource().isEmpty());
    EXPECT_TRUE (shader->getCompileResult().contains ("cycle"));
    const auto& errors = files["a.glsl"]->getRuntimeErrors();
    ASSERT_EQ (errors.size(), 1);
    EXPECT_EQ (errors[0].level, ExternalScriptFile::RuntimeError::ErrorLevel::Error);

    addFile ("self.glsl", "#include \"self.glsl\"");
    shader->setFragmentShader ("self");
    EXPECT_TRUE (shader->getCompileResult().contains ("cycle"));

    // A long chain without a cycle ends at the depth limit.
    for (int i = 0; i < ScriptShader::FileParser::maxDepth + 2; ++i)
        addFile ("chain" + juce::String (i) + ".glsl", "#include \"chain" + juce::String (i + 1) + "\"");

    // The last file of the chain names one that does not exist. The answer is still about the
    // depth, because the limit stops the parser before it gets there.
    shader->setFragmentShader ("chain0");
    EXPECT_TRUE (shader->getCompileResult().contains ("deeper"));

    shader->setFragmentShader ("missing");
    EXPECT_TRUE (shader->getCompileResult().contains ("Can't find"));
}

TEST_F (ScriptShaderTest, CompilerLinesBecomeRecords)
{
    using Level = ExternalScriptFile::RuntimeError::ErrorLevel;

    struct Case { const char* line; Level level; const char* source; int lineNumber; const char* message; };
    const Case cases[] = {
        { "0(12) : error C1008: undefined variable", Level::Error, "0", 12, "undefined variable" },
        { "0(3) : warning : unused", Level::Warning, "0", 3, "unused" },
        // Mesa: "<source>:<line>(<column>): <kind>: <message>"; the message keeps its colons.
        { "0:5(7): error: syntax error", Level::Error, "0", 5, "syntax error" },
        { "0:12(21): error: `undefinedThing' undeclared", Level::Error, "0", 12, "`undefinedThing' undeclared" },
        { "0:3(9): warning: `x' used uninitialized", Level::Warning, "0", 3, "`x' used uninitialized" },
        { "0:40(1): error: syntax error, unexpected '}', expecting ',' or ';'", Level::Error, "0", 40, "syntax error, unexpected '}', expecting ',' or ';'" },
        { "0:7(2): error: no matching function for call to `mix(vec3)'; candidates are:", Level::Error, "0", 7, "no matching function for call to `mix(vec3)'; candidates are:" },
        { "0:8(2): error:", Level::Invalid, "0", 8, "" },
        { "error: linking with uncompiled/unspecialized shader", Level::Invalid, "error: linking with uncompiled/unspecialized shader", 0, "" },
        { "1:2:3(4): error: x", Level::Error, "1:2:3", 4, "x" },
        { "0(4) no colon here", Level::Invalid, "0", 4, "" },
        { "Unknown Error", Level::Invalid, "Unknown Error", 0, "" },
    };

    for (const auto& c : cases)
    {
        const auto records = ScriptShader::parseCompilerMessages (c.line);
        // Stops the test when nothing was parsed, since the checks below read the first record.
        ASSERT_EQ (records.size(), 1) << c.line;
        EXPECT_EQ (records[0].level, c.level) << c.line;
        EXPECT_EQ (records[0].source, c.source) << c.line;
        EXPECT_EQ (records[0].lineNumber, c.lineNumber) << c.line;
        EXPECT_EQ (records[0].message, c.message) << c.line;
    }

    // Every file of the shader receives every line.
    addFile ("one.glsl", "#include \"two\"\nvoid main() {}");
    addFile ("two.glsl", "float x;");
    shader->setFragmentShader ("one");
    // Both lines name source 0, and the included file still gets both, so records are not sorted
    // by source.
    shader->setCompileResult ("0(1) : error : a\n0(2) : warning : b");
    EXPECT_EQ (files["one.glsl"]->getRuntimeErrors().size(), 2);
    EXPECT_EQ (files["two.glsl"]->getRuntimeErrors().size(), 2);
}

TEST_F (ScriptShaderTest, PaintedInSoftwareTheShaderReportsThatItCannotCompile)
{
    addFile ("s.glsl", "void main() { fragColor = vec4(1.0); }");
    shader->setFragmentShader ("s");

    ScriptingObjects::GraphicsObject g (nullptr, nullptr);
    callMethod (g, "applyShader", { juce::var (shader.get()), array ({ 0, 0, 10, 10 }) });
    g.drawActionHandler.flush();
    // The recorded shader is only now painted, and this is where the attempt to compile ends in
    // the result below.
    replay (g, 10, 10);

    EXPECT_EQ (shader->getCompileResult(), "Unknown Error");
    // A failed attempt counts as done, so the same code is not tried again at every repaint.
    EXPECT_FALSE (shader->needsCompilation());
    const auto& errors = files["s.glsl"]->getRuntimeErrors();
    ASSERT_EQ (errors.size(), 1);
    // The text "Unknown Error" has no position and no kind, so it is parsed to the Invalid level.
    EXPECT_EQ (errors[0].level, ExternalScriptFile::RuntimeError::ErrorLevel::Invalid);
    EXPECT_EQ (callMethod (*shader, "getOpenGLStatistics")["Vendor"].toString(), "Inactive");

    // Not compiled: a screenshot does not wait for it.
    callMethod (*shader, "setEnableCachedBuffer", { true });
    // Cached buffers were switched on first, because that is what makes a screenshot wait at all;
    // what prevents the wait here is the failed compile.
    shader->prepareForScreenshot();
    EXPECT_FALSE (shader->isScreenshotPending());
    EXPECT_EQ (shader->waitForScreenshotCapture(), 0);
}

// A screenshot renders without OpenGL: the shader's area shows the buffer that the fill which
// answered the screenshot read back, as it is, and nothing outside the area.
TEST_F (ScriptShaderTest, RenderedInSoftwareTheAreaShowsTheKeptBuffer)
{
    addFile ("s.glsl", "void main() { fragColor = vec4(1.0); }");
    shader->setFragmentShader ("s");

    // Has the size of the area drawn below, so the buffer is shown pixel for pixel.
    juce::Image pixels (juce::Image::ARGB, 10, 5, true);
    pixels.clear (pixels.getBounds(), juce::Colour (0xff10c040));
    const ScreenshotListener::CachedImageBuffer::Ptr kept (new ScreenshotListener::CachedImageBuffer (pixels));
    shader->setCachedImage (kept);

    ScriptingObjects::GraphicsObject g (nullptr, nullptr);
    // A half transparent red, which would tint or fade the picture if the current colour were
    // applied to it. The cast is there because the value does not fit into a signed 32 bit
    // integer.
    callMethod (g, "setColour", { (juce::int64) 0x80ff0000 });
    callMethod (g, "applyShader", { juce::var (shader.get()), array ({ 5, 5, 10, 5 }) });
    g.drawActionHandler.flush();
    const auto image = replay (g, 20, 12);

    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xff10c040u) << "the colour left in g does not apply";
    // The area covers x from 5 to 14 and y from 5 to 9, so this is its last pixel; the checks
    // below look just outside its edges.
    EXPECT_EQ (image.getPixelAt (14, 9).getARGB(), 0xff10c040u);
    EXPECT_EQ (image.getPixelAt (4, 5).getAlpha(), 0) << "left of the area";
    EXPECT_EQ (image.getPixelAt (15, 9).getAlpha(), 0) << "right of the area";
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0) << "below the area";
    EXPECT_EQ (shader->getCachedImage(), kept) << "the picture stays for the rest of the screenshot";
}

TEST_F (ScriptShaderTest, StoredCodeReadsBackAndDamagedTextChangesNothing)
{
    shader->compileRawCode ("void main() { fragColor = vec4(0.5); }");
    const auto stored = shader->toBase64();

    ScriptShader other (nullptr);
    // This shader has no file provider, so the stored text alone has to be enough to restore the
    // code. Loading it first also gives the damaged texts below something that they could spoil.
    EXPECT_TRUE (other.fromBase64 (stored));
    EXPECT_EQ (other.getRawCode(), shader->getRawCode());

    for (auto* text : { "", "-1.abc", "3000000000.abc", "12.AAAAAAAAAAAAAAAA", "not base64" })
    {
        EXPECT_FALSE (other.fromBase64 (text)) << text;
        EXPECT_EQ (other.getRawCode(), shader->getRawCode()) << text;
    }
}

TEST_F (ScriptShaderTest, UniformsCarryTheDrawingInputs)
{
    callMethod (*shader, "setUniformData", { "colour", array ({ 1.0, 0.5, 0.25 }) });
    callMethod (*shader, "setBlendFunc", { true, 1, 0 });
    // The expected offset is the first position minus the second one times the scale: 10 - 5 * 2 =
    // 0 and 20 - 5 * 2 = 10. The resolution is the second rectangle's size, not multiplied by the
    // scale.
    shader->setDrawingInputs ({ 10, 20, 300, 200 }, { 5, 5, 100, 50 }, 2.0f);

    // One snapshot carries the script's own values, the drawing inputs and the blend settings
    // together.
    const auto s = shader->getUniformSnapshot();
    EXPECT_EQ (juce::JSON::toString (s.uniforms["uOffset"], true), "[0.0, 10.0]");
    EXPECT_EQ (juce::JSON::toString (s.uniforms["iResolution"], true), "[100.0, 50.0, 1.0]");
    EXPECT_EQ ((float) s.uniforms["uScale"], 2.0f);
    EXPECT_EQ (s.uniforms["colour"].size(), 3);
    EXPECT_TRUE (s.blendEnabled);
    EXPECT_EQ (s.sourceFactor, 1);
    EXPECT_EQ (s.destinationFactor, 0);
}

} // namespace kobu
