#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kobu
{

namespace ScriptingObjects { class ScriptShader; }

//==============================================================================
/**
    What script graphics need from the interface toolkit: vector drawings read from SVG text,
    laid-out markdown text and shaders filled through OpenGL.

    Both live in the GUI layer (JUCE's SVG reader makes components, the markdown renderer
    makes elements with components), so the script objects that hold them reach them through
    this interface. The GUI side installs its implementation once for the process
    (ScriptGraphicsToolkit::install()); until then get() gives null, SVG objects hold their text
    and draw nothing, and markdown objects keep their text and style and measure 0 high.
*/
class ScriptGraphicsBackend
{
public:
    virtual ~ScriptGraphicsBackend() = default;

    //==============================================================================
    /** A parsed vector drawing. Made and drawn on the message thread. */
    class VectorDrawing
    {
    public:
        virtual ~VectorDrawing() = default;

        /** The area the drawing covers in its own coordinates. */
        virtual juce::Rectangle<float> getDrawingBounds() const = 0;

        /** Draws the drawing through the transform with the opacity. */
        virtual void draw (juce::Graphics& g, float opacity, const juce::AffineTransform& transform) const = 0;
    };

    //==============================================================================
    /** One answer of a script's image provider for markdown images: the picture of a pool
        image, or a path filled with a colour, given for links equal to the url.
    */
    struct MarkdownImageEntry
    {
        juce::String url;
        bool isPath = false;
        juce::Image image;
        juce::Path path;
        juce::Colour colour { 0xff888888 };
    };

    /** Markdown text laid out for a width and drawn into an area. The caller serialises the
        calls (the markdown draw action's lock).
    */
    class MarkdownText
    {
    public:
        virtual ~MarkdownText() = default;

        /** Replaces the text and parses it. */
        virtual void setText (const juce::String& markdown) = 0;

        /** Reads the style's JSON form (a missing key keeps its value); fonts named in it come
            from the loader.
        */
        virtual void setStyleData (const juce::var& style, const std::function<juce::Font (const juce::String&)>& fontLoader) = 0;

        /** The style's JSON form. */
        virtual juce::var getStyleData() const = 0;

        /** Replaces every image provider and link resolver with one that answers from the
            entries (nothing else answers afterwards).
        */
        virtual void setImageEntries (const std::vector<MarkdownImageEntry>& entries) = 0;

        /** The height of the text laid out at the width; each element is measured again only
            when the width changed.
        */
        virtual float getHeightForWidth (float width) = 0;

        /** Draws the laid-out text into the area. Message thread. */
        virtual void draw (juce::Graphics& g, juce::Rectangle<float> area) = 0;
    };

    /** Measures a text in a font (the main controller's fonts when a script has one). */
    using StringWidthFunction = std::function<float (const juce::Font&, const juce::String&)>;

    //==============================================================================
    /** The drawing of an SVG document; null when the text is no SVG. Message thread. */
    virtual std::unique_ptr<VectorDrawing> createDrawingFromSVG (const juce::String& svgText) const = 0;

    /** An empty markdown text that measures strings with the function. */
    virtual std::unique_ptr<MarkdownText> createMarkdownText (const StringWidthFunction& stringWidth) const = 0;

    //==============================================================================
    /** Where and how a shader fills: the area in the panel's logical pixels, the physical
        pixels per logical pixel, and the panel's position in the component the context
        renders (DrawActions::Handler::getPanelPosition()).
    */
    struct ShaderFill
    {
        juce::Rectangle<int> area;
        float scale = 1.0f;
        juce::Point<int> panelPosition;
    };

    /** Fills the area of g with the shader when g renders through an OpenGL context:
        compiles the shader first when its code changed (statistics and compiler messages go
        to the shader), and reads the filled pixels back into the capture when the shader's
        cached buffer is on or a screenshot is pending. False, with nothing done, when g is
        no OpenGL context. Called where g paints, with the context current.
    */
    virtual bool drawShader (juce::Graphics& g, ScriptingObjects::ScriptShader& shader,
                             const ShaderFill& fill, juce::Image& capture) const
    {
        juce::ignoreUnused (g, shader, fill, capture);
        return false;
    }

    //==============================================================================
    /** Installs the implementation for the whole process (null removes it). Any thread. */
    static void install (std::shared_ptr<const ScriptGraphicsBackend> backend);

    /** The installed implementation, or null. Any thread. */
    static std::shared_ptr<const ScriptGraphicsBackend> get();
};

} // namespace kobu
