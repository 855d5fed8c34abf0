#include "scripting/graphics/ScriptShader.h"

#include "complexdata/ComplexDataBase64.h"
#include "frontend/controller/MainController.h"
#include "resources/zstd/ZCompressor.h"
#include "scripting/graphics/ScriptGraphicsBackend.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

//==============================================================================
ScriptShader::FileParser::FileParser (FileProvider p, const juce::String& name)
    : provider (std::move (p)), fileName (name)
{
}

// Starts with an empty stack, so the root file counts as the first level. On failure the lines may
// be partly filled and should be dropped, as setFragmentShader() does.
juce::Result ScriptShader::FileParser::parse (juce::StringArray& lines)
{
    juce::StringArray stack;
    return parseFile (fileName, lines, stack);
}

// Flattens one file depth-first: ordinary lines are copied, and an include line is replaced by the
// flattened lines of its file. The stack holds the chain of files now being expanded, and the
// first failure ends the whole recursion.
juce::Result ScriptShader::FileParser::parseFile (const juce::String& name, juce::StringArray& lines, juce::StringArray& stack)
{
    // The suffix makes "blur" and "blur.glsl" the same name, so the cycle check below can't be
    // passed by spelling an include both ways.
    auto fullName = name.endsWith (".glsl") ? name : name + ".glsl";

    // If a.glsl includes b.glsl and that includes a.glsl again, the stack is [a.glsl, b.glsl] and
    // the message reads "a.glsl > b.glsl > a.glsl".
    if (stack.contains (fullName))
        return juce::Result::fail ("#include cycle: " + stack.joinIntoString (" > ") + " > " + fullName);

    // Bounds the recursion for long chains that have no cycle.
    if (stack.size() >= maxDepth)
        return juce::Result::fail ("#include nested deeper than " + juce::String (maxDepth) + " files: " + fullName);

    auto file = provider ? provider (fullName) : nullptr;

    if (file == nullptr)
        return juce::Result::fail ("Can't find shader file " + fullName);

    // Recorded before the content is read, so that a failure further down still leaves this file
    // in getFiles() and the error can be shown on it.
    files.addIfNotAlreadyThere (file.get());

    const auto content = file->getContent();
    juce::StringArray fileLines;
    fileLines.addLines (content);

    // A shortcut for leaf files, which never enter the stack. The word anywhere in the text, even
    // inside a comment, is enough to take the slower path below.
    if (! content.contains ("#include"))
    {
        lines.addArray (fileLines);
        return juce::Result::ok();
    }

    stack.add (fullName);

    for (const auto& line : fileLines)
    {
        // Counts a directive just at the very start of a line; an indented one is copied like any
        // other text.
        if (! line.startsWith ("#include"))
        {
            lines.add (line);
            continue;
        }

        const auto included = line.fromFirstOccurrenceOf ("#include", false, false).trim().unquoted();
        juce::StringArray includedLines;

        if (auto r = parseFile (included, includedLines, stack); r.failed())
            return r;

        lines.addArray (includedLines);
        // An empty line closes each included block, so line positions after an include differ from
        // those in the including file.
        lines.add ({});
    }

    // Taken off again once its includes are done: a file may be included twice side by side, but
    // not from within itself.
    stack.removeString (fullName);
    return juce::Result::ok();
}

//==============================================================================
namespace
{
    // Gives null for an object of another type; the registered methods below then do nothing and
    // return an undefined value.
    ScriptShader* asShader (ApiClass* o)     { return dynamic_cast<ScriptShader*> (o); }
}

// The 11 equals the number of addConstant() calls below; keep the two in step when adding a
// constant. The values are OpenGL's own enum numbers, so setBlendFunc() can store what the script
// passes without a lookup.
ScriptShader::ScriptShader (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 11)
{
    addConstant ("GL_ZERO", 0);
    addConstant ("GL_ONE", 1);
    addConstant ("GL_SRC_COLOR", 768);
    addConstant ("GL_ONE_MINUS_SRC_COLOR", 769);
    addConstant ("GL_DST_COLOR", 774);
    addConstant ("GL_ONE_MINUS_DST_COLOR", 775);
    addConstant ("GL_SRC_ALPHA", 770);
    addConstant ("GL_ONE_MINUS_SRC_ALPHA", 771);
    addConstant ("GL_DST_ALPHA", 772);
    addConstant ("GL_ONE_MINUS_DST_ALPHA", 773);
    addConstant ("GL_SRC_ALPHA_SATURATE", 776);

    using V = const juce::var&;

    registerMethod1 ("setFragmentShader", [] (ApiClass* o, V name)
    {
        if (auto* s = asShader (o))
            s->setFragmentShader (name.toString());

        return juce::var();
    });
    registerMethod2 ("setUniformData", [] (ApiClass* o, V name, V value)
    {
        // An empty name is ignored here because a juce::Identifier must not be empty.
        if (auto* s = asShader (o); s != nullptr && name.toString().isNotEmpty())
            s->setUniformData (juce::Identifier (name.toString()), value);

        return juce::var();
    });
    registerMethod3 ("setBlendFunc", [] (ApiClass* o, V on, V src, V dst)
    {
        if (auto* s = asShader (o))
            s->setBlendFunc ((bool) on, (int) src, (int) dst);

        return juce::var();
    });
    registerMethod1 ("fromBase64", [] (ApiClass* o, V text)
    {
        if (auto* s = asShader (o))
            s->fromBase64 (text.toString());

        return juce::var();
    });
    registerMethod0 ("toBase64", [] (ApiClass* o)
    {
        auto* s = asShader (o);
        return s != nullptr ? juce::var (s->toBase64()) : juce::var();
    });
    registerMethod0 ("getOpenGLStatistics", [] (ApiClass* o)
    {
        auto* s = asShader (o);
        return s != nullptr ? s->getStatistics() : juce::var();
    });
    registerMethod1 ("setEnableCachedBuffer", [] (ApiClass* o, V on)
    {
        // Takes effect at the next prepareForScreenshot(), which reads this flag to decide whether
        // a capture is worth waiting for.
        if (auto* s = asShader (o))
            s->cachedBuffer.store ((bool) on);

        return juce::var();
    });
    registerMethod2 ("setPreprocessor", [] (ApiClass* o, V name, V value)
    {
        if (auto* s = asShader (o))
            s->setPreprocessor (name.toString(), value);

        return juce::var();
    });

    // The lambda holds a bare pointer to this object, so a copy of the provider must not outlive
    // the shader. The parser in setFragmentShader() is a local and meets this.
    fileProvider = [this] (const juce::String& name) { return findProjectFile (name); };
}

ScriptShader::~ScriptShader() = default;

juce::Identifier ScriptShader::getObjectName() const
{
    static const juce::Identifier id ("ScriptShader");
    return id;
}

// Returns the first file whose path equals the name or ends with it after a slash: "blur.glsl"
// finds "fx/blur.glsl" but not "fx/myblur.glsl". With several matches the order of the project's
// list decides.
ExternalScriptFile::Ptr ScriptShader::findProjectFile (const juce::String& fileName) const
{
    // Only files the project already holds are read: a name from a script never reaches the
    // file system.
    auto* p = getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (p);

    if (mc == nullptr)
        return nullptr;

    for (int i = 0; i < mc->getNumExternalScriptFiles(); ++i)
    {
        auto f = mc->getExternalScriptFile (i);

        if (f != nullptr && (f->getFilePath() == fileName || f->getFilePath().endsWith ("/" + fileName)))
            return f;
    }

    return nullptr;
}

// Parses the file with its includes and hands the joined text to compileRawCode(). A parse error
// instead clears the sources, keeps the message as the compile result and marks each file that was
// reached.
void ScriptShader::setFragmentShader (const juce::String& fileName)
{
    shaderFile = fileName;

    FileParser parser (fileProvider, fileName);
    juce::StringArray lines;
    const auto r = parser.parse (lines);

    // Taken before the result is checked, since the failure branch needs the files to report on.
    // If the root file itself isn't found the list is empty and the message is kept in
    // compileResult alone.
    sourceFiles = parser.getFiles();

    if (r.failed())
    {
        // Nothing is drawn until the code is set again; the files show why.
        rawCode = {};
        processedCode = {};
        // An empty final source is what makes addShader::perform() return at once.
        finalSource = {};
        shaderName = {};
        // Without this, a compilation still pending from earlier code would outlive that code.
        compilationPending.store (false);

        {
            const juce::ScopedLock sl (dataLock);
            compileResult = r.getErrorMessage();
            graphicsContextCode = {};
        }

        for (auto* f : sourceFiles)
        {
            ExternalScriptFile::RuntimeError e;
            e.level = ExternalScriptFile::RuntimeError::ErrorLevel::Error;
            e.source = f->getFilePath();
            e.message = r.getErrorMessage();
            f->setRuntimeErrors ({ e });
        }

        return;
    }

    compileRawCode (lines.joinIntoString ("\n"));
}

namespace
{
    // Adds three lines in front of the code: the uniforms with the helper function, then two
    // defines. The helper turns a pixel position into the area's own units with y pointing up:
    // pixelPos (30, 20), uOffset (10, 0), uScale 2 and iResolution.y 100 give (40 / 2, 20 / 2) =
    // (20, 10), then y = 100 - 10 = 90.
    juce::String shaderPrefix()
    {
        return juce::String ("uniform float uScale;") + "uniform float iTime;" + "uniform vec2 iMouse;" + "uniform vec2 uOffset;"
             + "uniform vec3 iResolution;" + "vec2 _gl_fc()" + "{" + "vec2 p = vec2(pixelPos.x + uOffset.x," + "\t"
             + "pixelPos.y + uOffset.y) / uScale;" + "p.y = iResolution.y - p.y;" + "return p;" + "}" + "\n"
             + "#define fragCoord _gl_fc()" + "\n" + "#define fragColor gl_FragColor" + "\n";
    }

    // A polynomial hash over the characters; "ab" gives 97 * 101 + 98 = 9895. Unsigned arithmetic
    // makes the wrap-around on long texts well defined.
    juce::uint64 codeHash (const juce::String& text)
    {
        juce::uint64 h = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            h = h * 101 + (juce::uint64) p.getAndAdvance();

        return h;
    }
}

// Keeps the code without any additions, so buildSource() can run again after a definition changes
// and toBase64() stores just the code itself.
void ScriptShader::compileRawCode (const juce::String& code)
{
    rawCode = code;
    buildSource();
}

// Composes definitions, prefix and raw code in that order, then derives two texts: finalSource
// with the varying declarations in front, and graphicsContextCode without them. It starts from
// rawCode each time, so repeated calls don't pile up prefixes.
void ScriptShader::buildSource()
{
    juce::String processed;

    {
        const juce::ScopedLock sl (dataLock);

        // Placed first so that the definitions apply to everything after them: the name STEPS with
        // the value 8 becomes "#define STEPS 8".
        for (const auto& d : preprocessorDefinitions)
            processed << "#define " << d.name.toString() << " " << d.value.toString() << "\n";
    }

    processed << shaderPrefix() << rawCode;
    processedCode = processed;

    const juce::String declarations = juce::String ("varying  vec4 frontColour;") + "varying  vec2 pixelPos;" + "\n"
                                    + "#define pixelAlpha frontColour.a" + "\n";

    juce::String source, contextCode = processed;

    // GLSL allows nothing but blanks and comments before #version, yet the definitions and prefix
    // now precede it. The directive is therefore lifted to the top of the final source and left
    // out of the graphics context code.
    if (processed.contains ("#version"))
    {
        juce::StringArray lines;
        lines.addLines (processed);
        juce::String versionLine;

        for (auto& line : lines)
        {
            if (line.startsWith ("#version"))
            {
                // The first directive wins; later ones, perhaps from included files, are blanked
                // as well.
                if (versionLine.isEmpty())
                    versionLine = line;

                // Blanked rather than removed, so the lines after it keep their positions.
                line = " ";
            }
        }

        source = versionLine + "\n" + declarations + lines.joinIntoString ("\n");
        contextCode = lines.joinIntoString ("\n");
    }
    else
    {
        source = declarations + processed;
    }

    const juce::ScopedLock sl (dataLock);
    finalSource = source;
    graphicsContextCode = contextCode;
    // The name follows from the processed text: the same code with the same definitions gets the
    // same name, and a changed definition normally gives another.
    shaderName = juce::String::toHexString ((juce::int64) codeHash (processed)) + "_shader";
    // Restarts the iTime uniform at zero for the new code.
    compileTime = juce::Time::getMillisecondCounterHiRes();
    // Set while the lock is held and after the texts are in place: a painter that sees the flag
    // and then asks for the source gets the new one.
    compilationPending.store (true);
}

juce::String ScriptShader::getFinalSource() const
{
    const juce::ScopedLock sl (dataLock);
    return finalSource;
}

juce::String ScriptShader::getCodeForGraphicsContext() const
{
    const juce::ScopedLock sl (dataLock);
    return graphicsContextCode;
}

juce::var ScriptShader::getStatistics() const
{
    const juce::ScopedLock sl (dataLock);
    return statistics;
}

void ScriptShader::setStatistics (const juce::var& newStatistics)
{
    const juce::ScopedLock sl (dataLock);
    statistics = newStatistics;
}

ScreenshotListener::CachedImageBuffer::Ptr ScriptShader::getCachedImage() const
{
    const juce::ScopedLock sl (dataLock);
    return cachedImage;
}

// A null image drops the cached picture.
void ScriptShader::setCachedImage (CachedImageBuffer::Ptr newImage)
{
    const juce::ScopedLock sl (dataLock);
    cachedImage = std::move (newImage);
}

juce::String ScriptShader::getShaderName() const
{
    const juce::ScopedLock sl (dataLock);
    return shaderName;
}

juce::String ScriptShader::getCompileResult() const
{
    const juce::ScopedLock sl (dataLock);
    return compileResult;
}

// Needs no rebuild: the value is picked up by the next getUniformSnapshot().
void ScriptShader::setUniformData (const juce::Identifier& name, const juce::var& value)
{
    const juce::ScopedLock sl (dataLock);
    uniformData.set (name, value);
}

void ScriptShader::setBlendFunc (bool enabled, int src, int dst)
{
    const juce::ScopedLock sl (dataLock);
    blendEnabled = enabled;
    sourceFactor = src;
    destinationFactor = dst;
}

// Sets or replaces one definition, or removes them all when the name is empty, then rebuilds the
// source, which also restarts iTime and requests a new compilation.
void ScriptShader::setPreprocessor (const juce::String& name, const juce::var& value)
{
    {
        const juce::ScopedLock sl (dataLock);

        if (name.isEmpty())
            preprocessorDefinitions.clear();
        else
            preprocessorDefinitions.set (juce::Identifier (name), value);
    }

    buildSource();
}

// Compresses the raw code alone; the definitions and the prefix are not part of the text. A failed
// compression gives an empty string.
juce::String ScriptShader::toBase64() const
{
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock frame;

    if (compressor.compress (rawCode, frame).failed())
        return {};

    return ComplexDataBase64::encode (frame);
}

// Each check returns before compileRawCode() is reached, so a text that can't be decoded leaves
// the current shader as it was.
bool ScriptShader::fromBase64 (const juce::String& text)
{
    juce::MemoryBlock frame;

    if (! ComplexDataBase64::decode (text, frame) || frame.isEmpty())
        return false;

    // The frame's own size claim decides the allocation of the expansion: check it first.
    constexpr unsigned long long maxCodeSize = 4 * 1024 * 1024;
    const auto size = ZSTD_getFrameContentSize (frame.getData(), frame.getSize());

    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > maxCodeSize)
        return false;

    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::String code;

    if (compressor.expand (frame, code).failed())
        return false;

    compileRawCode (code);
    return true;
}

// Makes one record per line of the compiler's text; a line without a recognisable message still
// gets one, with the level Invalid. An empty text gives an empty list.
ExternalScriptFile::RuntimeErrorList ScriptShader::parseCompilerMessages (const juce::String& errorText)
{
    ExternalScriptFile::RuntimeErrorList records;
    juce::StringArray lines;
    lines.addLines (errorText);

    for (const auto& line : lines)
    {
        using Level = ExternalScriptFile::RuntimeError::ErrorLevel;
        ExternalScriptFile::RuntimeError e;

        // Mesa writes "<source>:<line>(<column>): <kind>: <message>", where the number in
        // brackets is a column; the message may hold colons of its own.
        if (const auto location = line.upToFirstOccurrenceOf ("(", false, false).trim();
            line.contains ("):") && location.containsOnly ("0123456789:") && location.indexOfChar (':') > 0
            && location.indexOfChar (':') == location.lastIndexOfChar (':') && ! location.endsWithChar (':'))
        {
            const auto rest = line.fromFirstOccurrenceOf ("):", false, false);
            const auto kind = rest.upToFirstOccurrenceOf (":", false, false).trim();
            e.source = location.upToFirstOccurrenceOf (":", false, false);
            e.lineNumber = location.fromFirstOccurrenceOf (":", false, false).getIntValue();
            e.message = rest.containsChar (':') ? rest.fromFirstOccurrenceOf (":", false, false).trim() : juce::String();
            e.level = e.message.isEmpty() ? Level::Invalid : kind == "warning" ? Level::Warning : Level::Error;
            records.add (e);
            continue;
        }

        e.source = line.upToFirstOccurrenceOf ("(", false, false);
        e.lineNumber = line.fromFirstOccurrenceOf ("(", false, false).getIntValue();

        juce::StringArray pieces;

        if (line.contains (")"))
            pieces.addTokens (line.fromFirstOccurrenceOf (")", false, false), ":", {});

        // Drops the blank piece between the bracket and the first colon, which would otherwise be
        // taken for the kind.
        pieces.removeEmptyStrings (true);

        const auto kind = pieces.isEmpty() ? juce::String() : pieces[0].trim();
        e.message = pieces.size() < 2 ? juce::String() : pieces[1].trim();
        e.level = e.message.isEmpty() ? Level::Invalid : kind == "warning" ? Level::Warning : Level::Error;
        records.add (e);
    }

    return records;
}

// An empty text stands for success, which prepareForScreenshot() relies on. The lock is released
// before the files are told, so their handling runs without it.
void ScriptShader::setCompileResult (const juce::String& errorText)
{
    {
        const juce::ScopedLock sl (dataLock);
        compileResult = errorText;
    }

    const auto records = parseCompilerMessages (errorText);

    for (auto* f : sourceFiles)
        f->setRuntimeErrors (records);
}

void ScriptShader::setDrawingInputs (juce::Rectangle<float> panelBounds, juce::Rectangle<float> area, float scale)
{
    const juce::ScopedLock sl (dataLock);
    drawPanelBounds = panelBounds;
    drawArea = area;
    drawScale = scale;
}

// Collects the uniforms and blend state of one fill under a single lock, so the factors belong to
// the same setBlendFunc() call as the flag. The caller works on a copy.
ScriptShader::UniformSnapshot ScriptShader::getUniformSnapshot() const
{
    UniformSnapshot s;
    const juce::ScopedLock sl (dataLock);

    // Milliseconds since the last buildSource(), as seconds: 2500 gives 2.5.
    s.uniforms.set ("iTime", (juce::Time::getMillisecondCounterHiRes() - compileTime) * 0.001);
    // Shifts pixel positions so that the area begins at zero: with the panel at 0, an area x of 50
    // and scale 2 the offset is -100, and pixel 100 maps to (100 - 100) / 2 = 0.
    s.uniforms.set ("uOffset", juce::Array<juce::var> { drawPanelBounds.getX() - drawArea.getX() * drawScale,
                                                       drawPanelBounds.getY() - drawArea.getY() * drawScale });
    s.uniforms.set ("iResolution", juce::Array<juce::var> { drawArea.getWidth(), drawArea.getHeight(), 1.0f });
    s.uniforms.set ("uScale", drawScale);

    // Added last, so a script value named like a built-in uniform, such as iTime, replaces it.
    for (const auto& u : uniformData)
        s.uniforms.set (u.name, u.value);

    s.blendEnabled = blendEnabled;
    s.sourceFactor = sourceFactor;
    s.destinationFactor = destinationFactor;
    return s;
}

juce::var ScriptShader::createInactiveStatistics()
{
    // The var returned below takes over the object by reference counting. Each call makes a new
    // one, so changes to one result don't show in another.
    auto* o = new juce::DynamicObject();
    o->setProperty ("VersionString", "0.0");
    o->setProperty ("Major", 0);
    o->setProperty ("Minor", 0);
    o->setProperty ("Vendor", "Inactive");
    o->setProperty ("Renderer", "Inactive");
    o->setProperty ("GLSL Version", "0.0.0");
    return juce::var (o);
}

void ScriptShader::setInactiveStatistics()
{
    setStatistics (createInactiveStatistics());
}

void ScriptShader::prepareForScreenshot()
{
    // Stores false as well as true: after a compile error, or with the cached buffer off,
    // waitForScreenshotCapture() returns at once instead of running to its limit.
    screenshotPending.store (getCompileResult().isEmpty() && cachedBuffer.load());
}

// Polls until a fill calls screenshotCaptured() or the limit is reached, and returns the sum of
// the sleeps in milliseconds. The total may pass the limit by up to one step: steps of 20 with a
// limit of 100 end at 120. Giving up leaves the flag set, so a later fill can still answer it.
int ScriptShader::waitForScreenshotCapture()
{
    if (! screenshotPending.load())
        return 0;

    int waited = 0;

    // Blocks the script thread that takes the screenshot while the message thread paints.
    while (screenshotPending.load() && waited <= screenshotWaitLimitMs)
    {
        juce::Thread::sleep (screenshotWaitStepMs);
        waited += screenshotWaitStepMs;
    }

    return waited;
}

} // namespace kobu::ScriptingObjects

namespace kobu::ScriptedDrawActions
{

// Tries three ways in turn: a fill by the backend, the cached picture, and finally just updating
// the shader's state without painting. A backend that declines the fill leads to the same
// fallbacks as having none.
void addShader::perform (juce::Graphics& g)
{
    if (shader == nullptr || shader->getFinalSource().isEmpty())
        return;

    // The handler may be gone by the time of painting; the scale then comes from the graphics
    // context and the panel position is (0, 0).
    auto* h = handler.get();
    const auto scale = h != nullptr ? h->getScaleFactor() : g.getInternalContext().getPhysicalPixelScaleFactor();

    if (auto backend = ScriptGraphicsBackend::get())
    {
        const ScriptGraphicsBackend::ShaderFill fill { area, scale, h != nullptr ? h->getPanelPosition() : juce::Point<int>() };
        juce::Image newCapture;

        if (backend->drawShader (g, *shader, fill, newCapture))
        {
            if (newCapture.isValid())
                capture = new ScreenshotListener::CachedImageBuffer (newCapture);

            // The capture of this fill answers a pending screenshot: the shader keeps this
            // very buffer. The picture stays until the next screenshot's fill or new code:
            // the context repaints continuously, and the screenshot renders after its wait,
            // while fills go on.
            if (shader->isScreenshotPending())
            {
                // The image must be in place before screenshotCaptured(), because the waiting
                // thread goes on as soon as the flag clears. A fill without a valid capture stores
                // null, so an older picture isn't taken for this one.
                shader->setCachedImage (newCapture.isValid() ? capture : nullptr);
                shader->screenshotCaptured();
            }

            return;
        }
    }

    // Painted without OpenGL: a screenshot shows what the last OpenGL fill read back.
    if (const auto cached = shader->getCachedImage(); cached != nullptr && cached->data.isValid())
    {
        // As the fill wrote them: the colour and opacity left in g do not apply.
        if (! g.isClipEmpty())
        {
            // The state is restored at the end of the block, so the opacity set here doesn't leak
            // into later draw actions.
            const juce::Graphics::ScopedSaveState ss (g);
            g.setOpacity (1.0f);
            // The capture is in physical pixels and is scaled back to the area's units: at scale
            // 2, 200 pixels cover 100 units. The lower bound of 0.01 prevents a division by zero.
            g.drawImageTransformed (cached->data, juce::AffineTransform::scale (1.0f / juce::jmax (0.01f, scale))
                                                .translated ((float) area.getX(), (float) area.getY()));
        }
        return;
    }

    // Once an OpenGL context compiled the shader, its next fill compiles the new code.
    if (shader->needsCompilation() && shader->getProgramHolder() == nullptr)
    {
        shader->setInactiveStatistics();
        shader->setCompileResult ("Unknown Error");
        // Cleared so that this report is made once per new code and not at each repaint.
        shader->clearNeedsCompilation();
    }

    // A fill that cannot run takes no capture: a pending screenshot is answered without one,
    // unless an OpenGL context compiled the shader: a window painted through one is also
    // painted in software at times, and its next OpenGL fill answers.
    if (shader->isScreenshotPending() && shader->getProgramHolder() == nullptr)
        shader->screenshotCaptured();
}

} // namespace kobu::ScriptedDrawActions
