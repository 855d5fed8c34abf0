/*
 * Paints a rectangle with a shader through JUCE's OpenGL context. draw() is the entry: it turns
 * down other contexts, compiles when the shader asks for it or holds no program, sets the drawing
 * inputs, fills the area and, when wanted, reads the pixels back into the caller's image. The
 * compiled program, its error text and the statistics are stored in the shader object, so no state
 * is kept here between calls. The uniforms go up from a callback that runs when JUCE activates the
 * program.
 */
#include "scripting/graphics/ui/ScriptShaderRenderer.h"

#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

using namespace juce::gl;

bool ScriptShaderRenderer::isOpenGLContext (juce::Graphics& g)
{
    // JUCE's OpenGL graphics context is the one that is no software renderer; an image drawn
    // on the render thread is painted by a software renderer even with the context current.
    return juce::OpenGLContext::getCurrentContext() != nullptr
        && dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()) == nullptr;
}

std::pair<int, int> ScriptShaderRenderer::parseVersionString (const juce::String& version)
{
    // A text such as "4.6.0 Build 1" is cut to "4.6.0"; the part after the first dot, "6.0", reads
    // as 6. Without a dot the minor version is 0.
    const auto number = version.trim().upToFirstOccurrenceOf (" ", false, false);
    return { number.upToFirstOccurrenceOf (".", false, false).getIntValue(),
             number.fromFirstOccurrenceOf (".", false, false).getIntValue() };
}

juce::var ScriptShaderRenderer::collectStatistics()
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return ScriptingObjects::ScriptShader::createInactiveStatistics();

    auto text = [] (GLenum name)
    {
        const auto* s = reinterpret_cast<const char*> (glGetString (name));
        return s != nullptr ? juce::String (juce::CharPointer_UTF8 (s)) : juce::String();
    };

    const auto version = text (GL_VERSION);

    // Empties errors left by earlier calls, or the checks below would blame the version queries
    // for them.
    while (glGetError() != GL_NO_ERROR) {}

    GLint major = 0, minor = 0;
    glGetIntegerv (GL_MAJOR_VERSION, &major);
    bool failed = glGetError() != GL_NO_ERROR;
    glGetIntegerv (GL_MINOR_VERSION, &minor);
    // glGetError() stands first so that it runs even after a failure above; the other way round,
    // the short circuit would leave an error of this query pending.
    failed = glGetError() != GL_NO_ERROR || failed;

    if (failed)
        std::tie (major, minor) = parseVersionString (version);

    auto* o = new juce::DynamicObject();
    o->setProperty ("VersionString", version);
    o->setProperty ("Major", (int) major);
    o->setProperty ("Minor", (int) minor);
    o->setProperty ("Vendor", text (GL_VENDOR));
    o->setProperty ("Renderer", text (GL_RENDERER));
    o->setProperty ("GLSL Version", juce::OpenGLShaderProgram::getLanguageVersion());
    return juce::var (o);
}

juce::Rectangle<int> ScriptShaderRenderer::getReadBackArea (juce::Rectangle<int> area, float scale,
                                                           juce::Point<int> panelPosition, juce::Rectangle<int> viewport)
{
    const auto physical = area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    const auto panel = (panelPosition.toFloat() * scale).roundToInt();
    const auto top = panel.y + physical.getY();

    // Flips the rows, as OpenGL counts from the bottom. With scale 1.5, area (10, 20, 100, 50)
    // becomes (15, 30, 150, 75) and panel position (4, 8) becomes (6, 12); in an 800 by 600
    // viewport at 0, 0 the result is x 21, y 600 - (42 + 75) = 483, 150 by 75.
    return { viewport.getX() + panel.x + physical.getX(),
             viewport.getY() + viewport.getHeight() - (top + physical.getHeight()),
             physical.getWidth(), physical.getHeight() };
}

void ScriptShaderRenderer::setUniforms (juce::OpenGLShaderProgram& program, const juce::NamedValueSet& uniforms)
{
    for (const auto& u : uniforms)
    {
        const juce::OpenGLShaderProgram::Uniform uniform (program, u.name.toString().toRawUTF8());

        if (uniform.uniformID < 0)
            continue;

        const auto& v = u.value;

        if (auto* a = v.getArray())
        {
            auto f = [a] (int i) { return (GLfloat) (double) a->getReference (i); };

            switch (a->size())
            {
                case 2: uniform.set (f (0), f (1)); break;
                case 3: uniform.set (f (0), f (1), f (2)); break;
                case 4: uniform.set (f (0), f (1), f (2), f (3)); break;
                default: break;
            }
        }
        else if (v.isDouble())
        {
            uniform.set ((GLfloat) (double) v);
        }
        else if (v.isInt() || v.isInt64())
        {
            // The type of the value picks the call: 1 goes up as an int and 1.0 as a float, and
            // OpenGL does not accept an int for a float uniform.
            uniform.set ((GLint) (juce::int64) v);
        }
        else if (auto* b = dynamic_cast<juce::VariantBuffer*> (v.getObject()))
        {
            if (b->size() > 0)
                uniform.set (b->getReadPointer(), (GLsizei) b->size());
        }
    }
}

void ScriptShaderRenderer::compile (juce::Graphics& g, ScriptingObjects::ScriptShader& shader)
{
    shader.setStatistics (collectStatistics());

    auto program = std::make_unique<Program> (shader.getCodeForGraphicsContext());
    const auto r = program->shader.checkCompilation (g.getInternalContext());

    auto error = r.wasOk() ? juce::String() : r.getErrorMessage().trim();

    // An empty result stands for success in draw(), so a failure without a message needs a text.
    if (r.failed() && error.isEmpty())
        error = "Unknown Error";

    // A failed program is stored too; with the flag cleared, draw() then finds a holder and an
    // error and does not compile the same code at each repaint.
    shader.setProgramHolder (std::move (program));
    shader.setCachedImage (nullptr);     // the picture of the old code
    shader.setCompileResult (error);
    shader.clearNeedsCompilation();
}

juce::Image ScriptShaderRenderer::readPixels (juce::Rectangle<int> framebufferArea)
{
    const auto w = framebufferArea.getWidth(), h = framebufferArea.getHeight();

    if (w <= 0 || h <= 0)
        return {};

    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::HeapBlock<juce::uint8> rows ((size_t) w * (size_t) h * 4);

    glFlush();
    // Rows of w * 4 bytes meet this alignment without padding, which the row offsets below count
    // on.
    glPixelStorei (GL_PACK_ALIGNMENT, 4);
    glReadPixels (framebufferArea.getX(), framebufferArea.getY(), w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.get());

    // OpenGL delivers the bottom row first.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    // With h = 3, image row 0 is read from buffer row 2 and image row 2 from buffer row 0.
    for (int y = 0; y < h; ++y)
        memcpy (data.getLinePointer (y), rows.get() + (size_t) (h - 1 - y) * (size_t) w * 4, (size_t) w * 4);

    return image;
}

bool ScriptShaderRenderer::draw (juce::Graphics& g, ScriptingObjects::ScriptShader& shader,
                                 const ScriptGraphicsBackend::ShaderFill& fill, juce::Image& capture)
{
    if (! isOpenGLContext (g))
        return false;

    if (shader.needsCompilation() || shader.getProgramHolder() == nullptr)
        compile (g, shader);

    auto* program = dynamic_cast<Program*> (shader.getProgramHolder());

    // Still true, although nothing is filled: the context was the right one, and capture stays as
    // it came in.
    if (program == nullptr || shader.getCompileResult().isNotEmpty())
        return true;

    const auto scale = fill.scale > 0.0f && std::isfinite (fill.scale) ? fill.scale : 1.0f;
    const auto panel = (fill.panelPosition.toFloat() * scale);

    // The panel's offset in the render target, negated: fragCoord counts from the area.
    shader.setDrawingInputs ({ -panel.x, -panel.y, 0.0f, 0.0f }, fill.area.toFloat(), scale);
    const auto snapshot = shader.getUniformSnapshot();

    juce::WeakReference<ConstScriptingObject> weakShader (&shader);
    // The callback stays in the program after this call, so it owns a copy of the uniforms and
    // checks that the shader is still there; each draw replaces it.
    program->shader.onShaderActivated = [weakShader, uniforms = snapshot.uniforms] (juce::OpenGLShaderProgram& p)
    {
        if (weakShader.get() != nullptr)
            setUniforms (p, uniforms);
    };

    if (snapshot.blendEnabled)
    {
        // Saved so that what is painted after this fill finds the blend state it had before.
        const auto wasEnabled = glIsEnabled (GL_BLEND) == GL_TRUE;
        GLint src = GL_ONE, dst = GL_ZERO;
        glGetIntegerv (GL_BLEND_SRC, &src);
        glGetIntegerv (GL_BLEND_DST, &dst);

        glEnable (GL_BLEND);
        glBlendFunc ((GLenum) snapshot.sourceFactor, (GLenum) snapshot.destinationFactor);
        program->shader.fillRect (g.getInternalContext(), fill.area);

        if (! wasEnabled)
            glDisable (GL_BLEND);

        glBlendFunc ((GLenum) src, (GLenum) dst);
    }
    else
    {
        program->shader.fillRect (g.getInternalContext(), fill.area);
    }

    if (shader.isCachedBufferEnabled() || shader.isScreenshotPending())
    {
        GLint viewport[4] = {};
        glGetIntegerv (GL_VIEWPORT, viewport);
        // Read after the fill, and only on demand; otherwise capture keeps what the caller passed.
        capture = readPixels (getReadBackArea (fill.area, scale, fill.panelPosition,
                                               { viewport[0], viewport[1], viewport[2], viewport[3] }));
    }

    return true;
}

} // namespace kobu
