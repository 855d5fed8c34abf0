#pragma once

#include "scripting/graphics/ScriptGraphicsBackend.h"
#include "scripting/graphics/ScriptShader.h"

#include <juce_opengl/juce_opengl.h>

namespace kobu
{

//==============================================================================
/**
    The OpenGL side of script shaders: compiles a shader's source through the custom-shader
    facility of JUCE's OpenGL graphics contexts, fills areas with it, sets its uniforms,
    restores the blend state it changed and reads the filled pixels back.

    Everything runs where the panel paints through the OpenGL context (the context's render
    thread, holding the message-manager lock), with the context current.
*/
class ScriptShaderRenderer
{
public:
    /** True when g renders through an OpenGL context that is current on this thread. */
    static bool isOpenGLContext (juce::Graphics& g);

    /** Compiles when needed, fills and captures (ScriptGraphicsBackend::drawShader()). */
    static bool draw (juce::Graphics& g, ScriptingObjects::ScriptShader& shader,
                      const ScriptGraphicsBackend::ShaderFill& fill, juce::Image& capture);

    /** The statistics of the current context ("VersionString", "Major", "Minor", "Vendor",
        "Renderer", "GLSL Version"), or those of no context when none is current.
    */
    static juce::var collectStatistics();

    /** Major and minor version read from a version string ("4.5 (Compatibility Profile)
        Mesa 24.2.8" gives 4 and 5).
    */
    static std::pair<int, int> parseVersionString (const juce::String& version);

    /** The rectangle of the framebuffer (OpenGL's rows, counted from the bottom) that holds
        the physical pixels of an area of a panel at the position in a render target of the
        viewport's size.
    */
    static juce::Rectangle<int> getReadBackArea (juce::Rectangle<int> area, float scale,
                                                 juce::Point<int> panelPosition, juce::Rectangle<int> viewport);

    /** The uniforms of a snapshot set on a program: arrays of 2, 3 or 4 numbers as vectors,
        floating numbers as floats, integers as ints, float buffers as float arrays; names the
        program does not have, and other values, set nothing.
    */
    static void setUniforms (juce::OpenGLShaderProgram& program, const juce::NamedValueSet& uniforms);

    /** The pixels of a rectangle of the bound framebuffer (OpenGL's rows, counted from the
        bottom) as an ARGB image whose first row is the rectangle's top row.
    */
    static juce::Image readPixels (juce::Rectangle<int> framebufferArea);

private:
    /** The compiled source of one shader. */
    struct Program : public ScriptingObjects::ScriptShader::ProgramHolder
    {
        explicit Program (const juce::String& code) : shader (code) {}

        juce::OpenGLGraphicsContextCustomShader shader;
    };

    static void compile (juce::Graphics& g, ScriptingObjects::ScriptShader& shader);
};

} // namespace kobu
