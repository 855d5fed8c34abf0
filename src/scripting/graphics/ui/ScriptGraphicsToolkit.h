#pragma once

#include "scripting/graphics/ScriptGraphicsBackend.h"

namespace kobu
{

//==============================================================================
/**
    The interface toolkit's side of script graphics: SVG drawings through JUCE's SVG reader,
    markdown text through MarkdownRenderer and shaders through JUCE's OpenGL graphics
    contexts (ScriptShaderRenderer).

    install() puts it in place for the whole process (the plug-in does that when it creates
    an instance); script objects made before then catch up at their first use.
*/
class ScriptGraphicsToolkit : public ScriptGraphicsBackend
{
public:
    std::unique_ptr<VectorDrawing> createDrawingFromSVG (const juce::String& svgText) const override;
    std::unique_ptr<MarkdownText> createMarkdownText (const StringWidthFunction& stringWidth) const override;

    /** Through ScriptShaderRenderer. */
    bool drawShader (juce::Graphics& g, ScriptingObjects::ScriptShader& shader,
                     const ShaderFill& fill, juce::Image& capture) const override;

    /** Installs the toolkit as the process's ScriptGraphicsBackend unless it is installed
        already. Any thread.
    */
    static void install();
};

} // namespace kobu
