#pragma once

#include "ui/css/ShadowParameters.h"

#include <vector>

namespace kobu::simple_css
{

/** Draws the shadows of a shape or of a text, and keeps each shadow's blurred mask so that the
    next paint of the same shape only has to fill it.

    A renderer holds a list of layers (ShadowParameters), set one by one under their indices;
    a layer whose geometry (radius, offset, spread, kind) does not change keeps its mask, and a
    new colour needs no new mask. Layers are painted from the last to the first, so that the
    first one lies on top, as in CSS.

    - A drop shadow is the shape grown by the spread, moved by the offset and blurred; it is
      cut away where the shape itself lies, so that a translucent box does not show its own
      shadow through it (text shadows are not cut).
    - An inset shadow lies inside the shape: everything but the shape moved by the offset and
      shrunk by the spread, blurred and limited to the shape.

    Masks are made at the resolution of the graphics context (its physical pixel scale), so a
    shadow painted at scale 2 is as sharp as the shape. The state watcher of a CSS root keeps
    one renderer per kind and render target. Message thread only.
*/
class ShadowRenderer
{
public:
    /** A renderer with one layer of opaque black without blur, offset or spread; inner makes
        it an inset shadow.
    */
    explicit ShadowRenderer (bool inner);

    /** Gives layer i the parameters; an index at the end adds a layer, one beyond it is
        ignored.
    */
    void setShadow (int index, const ShadowParameters& parameters);

    /** Keeps only the first layers. */
    void setNumShadows (int numShadows);

    /** setShadow() for every layer of the list, then setNumShadows() of its size. */
    void setShadows (const std::vector<ShadowParameters>& shadows);

    const std::vector<ShadowParameters>& getShadows() const noexcept   { return shadows; }

    /** Paints the layers for the outline of a shape. */
    void render (juce::Graphics& g, const juce::Path& shape);

    /** Paints the drop-shadow layers of a text laid out on one line in the area as
        Graphics::drawText() lays it out (with an ellipsis when it does not fit).
    */
    void renderText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                     juce::Justification justification, juce::Rectangle<float> area);

    /** How many blurred masks this renderer has made: a paint that could reuse them makes
        none.
    */
    int getNumMasksMade() const noexcept                               { return numMasksMade; }

    /** The blur radius at which the mask is blurred with the given physical scale. */
    static int getBlurRadius (int cssRadius, float scale) noexcept;

private:
    /** What a layer's mask was made from. */
    struct CacheKey
    {
        bool operator== (const CacheKey& other) const;

        juce::Path shape;
        juce::String text;
        juce::Font font;
        int justification = 0;
        juce::Rectangle<float> area;
        float scale = 0.0f;
        int radius = 0;
        int spread = 0;
        juce::Point<int> offset;
        bool inner = false;
    };

    struct Mask
    {
        CacheKey key;
        juce::Image image;
        juce::Point<int> origin;   // of the image, in physical pixels
        bool valid = false;
    };

    void paintLayer (juce::Graphics& g, size_t index, const CacheKey& key);
    Mask makeShapeMask (const CacheKey& key) const;
    Mask makeTextMask (const CacheKey& key) const;

    std::vector<ShadowParameters> shadows;
    std::vector<Mask> masks;
    int numMasksMade = 0;

    JUCE_LEAK_DETECTOR (ShadowRenderer)
};

} // namespace kobu::simple_css
