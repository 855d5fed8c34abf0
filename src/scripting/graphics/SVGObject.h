#pragma once

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/graphics/ScriptGraphicsBackend.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace kobu::ScriptingObjects
{

//==============================================================================
/**
    A vector drawing that a script embeds as text (Content.createSVG()) and draws with the
    graphics object's drawSVG().

    The stored form is JUCE's MemoryBlock Base64 text of a zstd frame (no dictionary) holding
    the SVG document. The text is decoded at once; the document is parsed on the message
    thread by a posted call that holds only a weak reference, so an object that the script
    drops first is never touched. Text that does not decode, or a document that is no SVG,
    leaves the object without a drawing: drawing it does nothing.

    When the process has no interface toolkit yet (ScriptGraphicsBackend), the decoded text is
    kept and parsed at the first draw after the toolkit has arrived.
*/
class SVGObject : public ConstScriptingObject
{
public:
    SVGObject (ProcessorWithScriptingContent* processor, const juce::String& encodedData);
    ~SVGObject() override;

    juce::Identifier getObjectName() const override;
    juce::String getDisplayName() const override            { return "SVG"; }

    /** The SVG text of the stored form; empty for text that is not Base64, not a zstd frame
        or claims more than 16 MB.
    */
    static juce::String decodeSVGText (const juce::String& encodedData);

    /** The stored form of an SVG text (what decodeSVGText() reads). */
    static juce::String encodeSVGText (const juce::String& svgText);

    /** Parses the decoded text when it has not been parsed yet and a toolkit is installed.
        Message thread.
    */
    void parseIfNeeded();

    /** True once a document has been parsed into a drawing. Message thread. */
    bool hasDrawing() const noexcept                        { return drawing != nullptr; }

    /** Draws the drawing fitted into the area (proportional, centred) with the opacity. The
        fit is computed again only when the area changes; an area without width or height
        draws nothing. Message thread.
    */
    void draw (juce::Graphics& g, juce::Rectangle<float> area, float opacity);

    /** How many times the drawing was fitted to a new area. */
    int getNumFits() const noexcept                         { return numFits; }

private:
    juce::String svgText;
    bool parsed = false;
    std::unique_ptr<ScriptGraphicsBackend::VectorDrawing> drawing;

    juce::Rectangle<float> fittedArea;
    juce::AffineTransform fitTransform;
    int numFits = 0;

    JUCE_DECLARE_NON_COPYABLE (SVGObject)
};

} // namespace kobu::ScriptingObjects
