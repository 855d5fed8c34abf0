#pragma once

#include "scripting/graphics/DrawActions.h"
#include "scripting/graphics/StrokedPathCache.h"

namespace kobu
{

/**
    The draw actions that the script graphics object records: each keeps the arguments of
    one method call, converted when it was recorded, and makes the matching JUCE call when the
    list is replayed. Every class is named for the step it records.

    Actions change the context as they go (colour, opacity, font, fill, transform), so each
    sees the state that the ones before it left; a replay starts from a fresh state.
*/
namespace ScriptedDrawActions
{

#define KOBU_DRAW_ACTION_ID(name) \
    dispatch::HashedId getActionName() const override { return dispatch::HashedId::fromLiteral (#name); }

struct fillAll : public DrawActions::ActionBase
{
    explicit fillAll (juce::Colour c) : colour (c) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (fillAll)
    juce::Colour colour;
};

struct setColour : public DrawActions::ActionBase
{
    explicit setColour (juce::Colour c) : colour (c) {}
    void perform (juce::Graphics& g) override             { g.setColour (colour); }
    KOBU_DRAW_ACTION_ID (setColour)
    juce::Colour colour;
};

struct setOpacity : public DrawActions::ActionBase
{
    explicit setOpacity (float a) : alpha (a) {}
    void perform (juce::Graphics& g) override             { g.setOpacity (alpha); }
    KOBU_DRAW_ACTION_ID (setOpacity)
    float alpha;
};

struct drawRect : public DrawActions::ActionBase
{
    drawRect (juce::Rectangle<float> a, float b) : area (a), borderWidth (b) {}
    void perform (juce::Graphics& g) override             { g.drawRect (area, borderWidth); }
    KOBU_DRAW_ACTION_ID (drawRect)
    juce::Rectangle<float> area;
    float borderWidth;
};

struct fillRect : public DrawActions::ActionBase
{
    explicit fillRect (juce::Rectangle<float> a) : area (a) {}
    void perform (juce::Graphics& g) override             { g.fillRect (area); }
    KOBU_DRAW_ACTION_ID (fillRect)
    juce::Rectangle<float> area;
};

/** Which corners of a rounded rectangle are rounded. */
struct CornerFlags
{
    bool allRounded = true;
    bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;

    bool any() const noexcept                           { return topLeft || topRight || bottomLeft || bottomRight; }
};

struct drawRoundedRectangle : public DrawActions::ActionBase
{
    drawRoundedRectangle (juce::Rectangle<float> a, float c, float b, CornerFlags f)
        : area (a), cornerSize (c), borderWidth (b), corners (f) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawRoundedRectangle)
    juce::Rectangle<float> area;
    float cornerSize, borderWidth;
    CornerFlags corners;
};

struct fillRoundedRect : public DrawActions::ActionBase
{
    fillRoundedRect (juce::Rectangle<float> a, float c, CornerFlags f) : area (a), cornerSize (c), corners (f) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (fillRoundedRect)
    juce::Rectangle<float> area;
    float cornerSize;
    CornerFlags corners;
};

struct drawLine : public DrawActions::ActionBase
{
    drawLine (float x1_, float y1_, float x2_, float y2_, float t) : x1 (x1_), y1 (y1_), x2 (x2_), y2 (y2_), thickness (t) {}
    void perform (juce::Graphics& g) override             { g.drawLine (x1, y1, x2, y2, thickness); }
    KOBU_DRAW_ACTION_ID (drawLine)
    float x1, y1, x2, y2, thickness;
};

struct drawHorizontalLine : public DrawActions::ActionBase
{
    drawHorizontalLine (int y_, float l, float r) : y (y_), left (l), right (r) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawHorizontalLine)
    int y;
    float left, right;
};

struct drawVerticalLine : public DrawActions::ActionBase
{
    drawVerticalLine (int x_, float t, float b) : x (x_), top (t), bottom (b) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawVerticalLine)
    int x;
    float top, bottom;
};

struct setFont : public DrawActions::ActionBase
{
    explicit setFont (juce::Font f) : font (f) {}
    void perform (juce::Graphics& g) override             { g.setFont (font); }
    KOBU_DRAW_ACTION_ID (setFont)
    juce::Font font;
};

struct drawText : public DrawActions::ActionBase
{
    drawText (const juce::String& t, juce::Rectangle<float> a, juce::Justification j) : text (t), area (a), justification (j) {}
    void perform (juce::Graphics& g) override             { g.drawText (text, area, justification, true); }
    KOBU_DRAW_ACTION_ID (drawText)
    juce::String text;
    juce::Rectangle<float> area;
    juce::Justification justification;
};

/** The look of a drop or inner shadow. */
struct ShadowParameters
{
    juce::Colour colour { juce::Colours::black };
    int radius = 0;
    juce::Point<int> offset;
    int spread = 0;
    bool inner = false;

    /** Draws the shadow of the path: outside it for a drop shadow, inside it for an inner
        one. A spread above 0 grows a drop shadow's shape by that many pixels and one below 0
        shrinks it; for an inner shadow it shrinks (or grows) the hole, so that the shadow
        reaches further in. A path whose bounds have no width or no height has no shadow.
    */
    void render (juce::Graphics& g, const juce::Path& path) const;
};

struct drawTextShadow : public DrawActions::ActionBase
{
    drawTextShadow (const juce::String& t, juce::Rectangle<float> a, juce::Justification j, ShadowParameters s)
        : text (t), area (a), justification (j), shadow (s) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawTextShadow)
    juce::String text;
    juce::Rectangle<float> area;
    juce::Justification justification;
    ShadowParameters shadow;
};

struct drawFittedText : public DrawActions::ActionBase
{
    drawFittedText (const juce::String& t, juce::Rectangle<int> a, juce::Justification j, int lines, float scale)
        : text (t), area (a), justification (j), maxLines (lines), minScale (scale) {}
    void perform (juce::Graphics& g) override             { g.drawFittedText (text, area, justification, maxLines, minScale); }
    KOBU_DRAW_ACTION_ID (drawFittedText)
    juce::String text;
    juce::Rectangle<int> area;
    juce::Justification justification;
    int maxLines;
    float minScale;
};

struct drawMultiLineText : public DrawActions::ActionBase
{
    drawMultiLineText (const juce::String& t, int x, int y, int w, juce::Justification j, float l)
        : text (t), startX (x), baseLineY (y), maxLineWidth (w), justification (j), leading (l) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawMultiLineText)
    juce::String text;
    int startX, baseLineY, maxLineWidth;
    juce::Justification justification;
    float leading;
};

struct setGradientFill : public DrawActions::ActionBase
{
    explicit setGradientFill (const juce::ColourGradient& gr) : gradient (gr) {}
    void perform (juce::Graphics& g) override             { g.setGradientFill (gradient); }
    KOBU_DRAW_ACTION_ID (setGradientFill)
    juce::ColourGradient gradient;
};

struct drawEllipse : public DrawActions::ActionBase
{
    drawEllipse (juce::Rectangle<float> a, float t) : area (a), thickness (t) {}
    void perform (juce::Graphics& g) override             { g.drawEllipse (area, thickness); }
    KOBU_DRAW_ACTION_ID (drawEllipse)
    juce::Rectangle<float> area;
    float thickness;
};

struct fillEllipse : public DrawActions::ActionBase
{
    explicit fillEllipse (juce::Rectangle<float> a) : area (a) {}
    void perform (juce::Graphics& g) override             { g.fillEllipse (area); }
    KOBU_DRAW_ACTION_ID (fillEllipse)
    juce::Rectangle<float> area;
};

/** A strip of an image (a filmstrip frame at the y offset) drawn over the whole area. */
struct drawImage : public DrawActions::ActionBase
{
    drawImage (const juce::Image& i, juce::Rectangle<float> a, float s, int y) : image (i), area (a), scaleFactor (s), yOffset (y) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawImage)
    juce::Image image;
    juce::Rectangle<float> area;
    float scaleFactor;
    int yOffset;
};

/** An image fitted into the area, kept in proportion, placed by the juce::RectanglePlacement
    flags (a panel's fixed image: centred).
*/
struct drawImageWithin : public DrawActions::ActionBase
{
    drawImageWithin (const juce::Image& i, juce::Rectangle<float> a, int p) : image (i), area (a), placement (p) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawImageWithin)
    juce::Image image;
    juce::Rectangle<float> area;
    int placement;
};

struct drawDropShadow : public DrawActions::ActionBase
{
    drawDropShadow (const juce::Path& p, ShadowParameters s) : path (p), shadow (s) {}
    void perform (juce::Graphics& g) override             { shadow.render (g, path); }
    KOBU_DRAW_ACTION_ID (drawDropShadow)
    juce::Path path;
    ShadowParameters shadow;
};

/** The drop or the inner shadow of a path (both report the same name). */
struct drawDropShadowFromPath : public DrawActions::ActionBase
{
    drawDropShadowFromPath (ShadowParameters s, const juce::Path& p) : shadow (s), path (p) {}
    void perform (juce::Graphics& g) override             { shadow.render (g, path); }
    KOBU_DRAW_ACTION_ID (drawDropShadowFromPath)
    ShadowParameters shadow;
    juce::Path path;
};

/** The shadow of everything drawn before it (the alpha of the main image). */
struct addDropShadowFromAlpha : public DrawActions::ActionBase
{
    addDropShadowFromAlpha (juce::Colour c, int r) : colour (c), radius (r) {}
    void perform (juce::Graphics& g) override;
    bool wantsCachedImage() const override             { return true; }
    KOBU_DRAW_ACTION_ID (addDropShadowFromAlpha)
    juce::Colour colour;
    int radius;
};

struct drawPath : public DrawActions::ActionBase
{
    drawPath (const juce::Path& p, juce::PathStrokeType s) : path (p), stroke (s) {}
    void perform (juce::Graphics& g) override             { StrokedPathCache::strokePath (g, path, stroke); }
    KOBU_DRAW_ACTION_ID (drawPath)
    juce::Path path;
    juce::PathStrokeType stroke;
};

struct fillPath : public DrawActions::ActionBase
{
    explicit fillPath (const juce::Path& p) : path (p) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (fillPath)
    juce::Path path;
};

struct addTransform : public DrawActions::ActionBase
{
    explicit addTransform (juce::AffineTransform t) : transform (t) {}
    void perform (juce::Graphics& g) override             { g.addTransform (transform); }
    KOBU_DRAW_ACTION_ID (addTransform)
    juce::AffineTransform transform;
};

/** Fills the clip region with a translucent colour of a new random hue on every replay. */
struct drawRepaintMarker : public DrawActions::ActionBase
{
    explicit drawRepaintMarker (const juce::String& l) : label (l) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawRepaintMarker)
    juce::String label;
};

/** A script's SVG object drawn fitted into the area (see SVGObject::draw()). The action
    holds the object; one that holds none draws nothing.
*/
struct drawSVG : public DrawActions::ActionBase
{
    drawSVG (const juce::var& svg, juce::Rectangle<float> a, float o) : svgObject (svg), area (a), opacity (o) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawSVG)
    juce::var svgObject;
    juce::Rectangle<float> area;
    float opacity;
};

/** A spectrogram image (shared, as it was when recorded) drawn upright over the area rounded
    to whole pixels (drawSpectrumImage(): frames from left to right, bins from the bottom up),
    resampled with the quality of the spectrum's parameters (0 low, 1 medium, 2 high).
*/
struct drawFFTSpectrum : public DrawActions::ActionBase
{
    drawFFTSpectrum (int q, const juce::Image& i, juce::Rectangle<float> a) : quality (q), image (i), area (a) {}
    void perform (juce::Graphics& g) override;
    KOBU_DRAW_ACTION_ID (drawFFTSpectrum)
    int quality;
    juce::Image image;
    juce::Rectangle<float> area;
};

} // namespace ScriptedDrawActions
} // namespace kobu
