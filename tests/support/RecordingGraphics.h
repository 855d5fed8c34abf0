#pragma once

// Headless checks of drawing: a graphics context that paints into an image as usual and keeps
// a list of what was filled, with which colour or gradient, so that a test can ask which
// colours a look-and-feel used, where.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kobu::test
{

/** One fill: a rectangle, a path (strokes and ellipses arrive as paths) or an image. */
struct RecordedFill
{
    enum class Kind { rectangle, path, image, glyph };

    Kind kind;
    juce::FillType fill;
    juce::Rectangle<float> bounds;     ///< in the image's pixels
    juce::Path path;                   ///< a filled path, in the image's pixels

    /** A glyph: its number in its font, the font, and where its baseline starts (in the
        image's pixels, with the context's origin and transforms applied).
    */
    int glyph = -1;
    juce::Font font;
    juce::Point<float> origin;

    /** The colour of a plain fill, or the first colour of a gradient (times the fill's
        opacity, which JUCE keeps as the alpha of its colour).
    */
    juce::Colour getFirstColour() const
    {
        if (fill.isGradient() && fill.gradient != nullptr && fill.gradient->getNumColours() > 0)
            return fill.gradient->getColour (0).withMultipliedAlpha (fill.getOpacity());

        return fill.colour;
    }
};

/** Paints into an image through JUCE's software renderer and records the fills. */
class RecordingGraphics
{
public:
    RecordingGraphics (int width, int height)
        : image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true),
          context (std::make_unique<Context> (image, fills, fillsSet)),
          graphics (*context)
    {
    }

    juce::Graphics& get() noexcept                              { return graphics; }
    const std::vector<RecordedFill>& getFills() const noexcept  { return fills; }
    const juce::Image& getImage() const noexcept                { return image; }

    /** The first colours of the fills, in order. */
    std::vector<juce::Colour> getColours() const
    {
        std::vector<juce::Colour> colours;

        for (const auto& f : fills)
            colours.push_back (f.getFirstColour());

        return colours;
    }

    /** The colours (or gradients' first colours) set, in order, whether or not anything was
        filled with them: a zero-length arc sets its colour and fills nothing.
    */
    std::vector<juce::Colour> getSetColours() const
    {
        std::vector<juce::Colour> colours;

        for (const auto& f : fillsSet)
            colours.push_back (RecordedFill { RecordedFill::Kind::rectangle, f, {}, {} }.getFirstColour());

        return colours;
    }

    /** Whether any fill used the colour (as a plain colour or as a gradient's first). */
    bool usedColour (juce::Colour c) const
    {
        for (const auto& f : fills)
            if (f.getFirstColour() == c)
                return true;

        return false;
    }

private:
    class Context : public juce::LowLevelGraphicsContext
    {
    public:
        Context (juce::Image& target, std::vector<RecordedFill>& record, std::vector<juce::FillType>& set)
            : inner (target), fills (record), fillsSet (set)
        {
        }

        bool isVectorDevice() const override                                    { return false; }
        void setOrigin (juce::Point<int> o) override                            { inner.setOrigin (o); transform = juce::AffineTransform::translation (o).followedBy (transform); }
        void addTransform (const juce::AffineTransform& t) override             { inner.addTransform (t); transform = t.followedBy (transform); }
        float getPhysicalPixelScaleFactor() override                            { return inner.getPhysicalPixelScaleFactor(); }
        bool clipToRectangle (const juce::Rectangle<int>& r) override           { return inner.clipToRectangle (r); }
        bool clipToRectangleList (const juce::RectangleList<int>& r) override   { return inner.clipToRectangleList (r); }
        void excludeClipRectangle (const juce::Rectangle<int>& r) override      { inner.excludeClipRectangle (r); }
        void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath (p, t); }
        void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
        bool clipRegionIntersects (const juce::Rectangle<int>& r) override      { return inner.clipRegionIntersects (r); }
        juce::Rectangle<int> getClipBounds() const override                     { return inner.getClipBounds(); }
        bool isClipEmpty() const override                                       { return inner.isClipEmpty(); }
        void saveState() override                                               { inner.saveState(); stack.push_back (current); transforms.push_back (transform); }
        void restoreState() override
        {
            inner.restoreState();

            if (! stack.empty())
            {
                current = stack.back();
                stack.pop_back();
            }

            if (! transforms.empty())
            {
                transform = transforms.back();
                transforms.pop_back();
            }
        }
        void beginTransparencyLayer (float opacity) override                    { inner.beginTransparencyLayer (opacity); }
        void endTransparencyLayer() override                                    { inner.endTransparencyLayer(); }
        void setFill (const juce::FillType& f) override                         { inner.setFill (f); current = f; fillsSet.push_back (f); }
        void setOpacity (float o) override                                      { inner.setOpacity (o); current.setOpacity (o); }
        void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }

        void fillRect (const juce::Rectangle<int>& r, bool replace) override
        {
            record (RecordedFill::Kind::rectangle, r.toFloat());
            inner.fillRect (r, replace);
        }

        void fillRect (const juce::Rectangle<float>& r) override
        {
            record (RecordedFill::Kind::rectangle, r);
            inner.fillRect (r);
        }

        void fillRectList (const juce::RectangleList<float>& list) override
        {
            record (RecordedFill::Kind::rectangle, list.getBounds());
            inner.fillRectList (list);
        }

        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
        {
            record (RecordedFill::Kind::path, p.getBoundsTransformed (t));
            fills.back().path = p;
            fills.back().path.applyTransform (t);
            inner.fillPath (p, t);
        }

        void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
        {
            record (RecordedFill::Kind::image, i.getBounds().toFloat().transformedBy (t));
            inner.drawImage (i, t);
        }

        void drawLine (const juce::Line<float>& l) override
        {
            record (RecordedFill::Kind::rectangle, juce::Rectangle<float> (l.getStart(), l.getEnd()));
            inner.drawLine (l);
        }

        void setFont (const juce::Font& f) override                             { inner.setFont (f); }
        const juce::Font& getFont() override                                    { return inner.getFont(); }

        void drawGlyph (int glyph, const juce::AffineTransform& t) override
        {
            record (RecordedFill::Kind::glyph, {});
            fills.back().glyph = glyph;
            fills.back().font = inner.getFont();
            fills.back().origin = juce::Point<float>().transformedBy (t.followedBy (transform));
            inner.drawGlyph (glyph, t);
        }

    private:
        void record (RecordedFill::Kind kind, juce::Rectangle<float> bounds)
        {
            fills.push_back ({ kind, current, bounds, {} });
        }

        juce::LowLevelGraphicsSoftwareRenderer inner;
        std::vector<RecordedFill>& fills;
        std::vector<juce::FillType>& fillsSet;
        juce::FillType current;
        std::vector<juce::FillType> stack;
        juce::AffineTransform transform;
        std::vector<juce::AffineTransform> transforms;
    };

    juce::Image image;
    std::vector<RecordedFill> fills;
    std::vector<juce::FillType> fillsSet;
    std::unique_ptr<Context> context;
    juce::Graphics graphics;
};

} // namespace kobu::test
