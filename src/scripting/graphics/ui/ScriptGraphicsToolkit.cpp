/*
 * Builds SVG drawings and markdown texts as JUCE-backed objects and hands shader fills on to
 * ScriptShaderRenderer. The concrete classes stay private here; callers get them only through the
 * abstract VectorDrawing and MarkdownText interfaces. An SVG text passes parsing, a size check and
 * a finiteness check before it becomes a drawing, and null comes back when one of them fails.
 * install() registers this backend with ScriptGraphicsBackend.
 */
#include "scripting/graphics/ui/ScriptGraphicsToolkit.h"

#include "markdown/ui/MarkdownRenderer.h"
#include "scripting/graphics/ui/ScriptShaderRenderer.h"
#include "scripting/graphics/ui/ScriptedMarkdownImageProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <mutex>

namespace kobu
{

namespace
{
    /** An SVG document as a JUCE drawable. */
    class ToolkitSvgDrawing : public ScriptGraphicsBackend::VectorDrawing
    {
    public:
        explicit ToolkitSvgDrawing (std::unique_ptr<juce::Drawable> d) : drawable (std::move (d)) {}

        juce::Rectangle<float> getDrawingBounds() const override   { return drawable->getDrawableBounds(); }

        void draw (juce::Graphics& g, float opacity, const juce::AffineTransform& transform) const override
        {
            drawable->draw (g, opacity, transform);
        }

    private:
        std::unique_ptr<juce::Drawable> drawable;
    };

    /** Markdown text through the renderer. */
    class ToolkitMarkdownText : public ScriptGraphicsBackend::MarkdownText
    {
    public:
        explicit ToolkitMarkdownText (const ScriptGraphicsBackend::StringWidthFunction& f) : renderer ("", f) {}

        void setText (const juce::String& markdown) override
        {
            renderer.setText (markdown);
        }

        void setStyleData (const juce::var& style, const std::function<juce::Font (const juce::String&)>& fontLoader) override
        {
            // Works on a copy of the current style and writes it back, so the renderer gets the
            // change in one setStyleData() call.
            auto s = renderer.getStyleData();
            s.fromDynamicObject (style, fontLoader);
            renderer.setStyleData (s);
        }

        juce::var getStyleData() const override
        {
            return renderer.getStyleData().toDynamicObject (false);
        }

        void setImageEntries (const std::vector<ScriptGraphicsBackend::MarkdownImageEntry>& entries) override
        {
            renderer.clearResolvers();
            // The provider is created with this renderer as its parent and handed over as a raw
            // pointer; nothing here keeps or deletes it.
            renderer.setImageProvider (new ScriptedMarkdownImageProvider (&renderer, entries));

            // The images of the elements were looked up when the text was parsed.
            if (renderer.getMarkdownCode().isNotEmpty())
                renderer.setText (renderer.getMarkdownCode());
        }

        float getHeightForWidth (float width) override
        {
            return renderer.getHeightForWidth (width);
        }

        void draw (juce::Graphics& g, juce::Rectangle<float> area) override
        {
            renderer.draw (g, g.getClipBounds(), area);
        }

    private:
        MarkdownRenderer renderer;
    };
    /** True when the drawable and every part of it lie within coordinates that JUCE's integer
        component bounds can clip without overflowing: a damaged document can place a part at
        the integer limit, and painting it would overflow inside JUCE's clipping.
    */
    bool hasDrawableExtent (const juce::Component& c)
    {
        // 1 << 24 is 16777216. The sums below are made in 64 bits: a left edge of 2147483647 with
        // a width of 10 gives 2147483657, which fails the test, where an int would overflow.
        constexpr juce::int64 limit = 1 << 24;
        const auto b = c.getBounds();
        const auto left = (juce::int64) b.getX(), top = (juce::int64) b.getY();

        if (std::abs (left) > limit || std::abs (top) > limit
            || std::abs (left + b.getWidth()) > limit || std::abs (top + b.getHeight()) > limit)
            return false;

        // A child's bounds are relative to its parent, so each level is tested in its own
        // coordinates; one part out of range rejects the whole drawing.
        for (auto* child : c.getChildren())
            if (! hasDrawableExtent (*child))
                return false;

        return true;
    }
} // namespace

std::unique_ptr<ScriptGraphicsBackend::VectorDrawing> ScriptGraphicsToolkit::createDrawingFromSVG (const juce::String& svgText) const
{
    auto xml = juce::parseXML (svgText);

    // Text that is no XML gives null here, and the root may carry a namespace prefix, as in
    // svg:svg.
    if (xml == nullptr || ! xml->hasTagNameIgnoringNamespace ("svg"))
        return nullptr;

    auto drawable = juce::Drawable::createFromSVG (*xml);

    // Comes before getDrawableBounds(), so bounds are worked out only for a drawable whose parts
    // passed the integer check.
    if (drawable == nullptr || ! hasDrawableExtent (*drawable))
        return nullptr;

    const auto bounds = drawable->getDrawableBounds();

    if (! std::isfinite (bounds.getX()) || ! std::isfinite (bounds.getY())
        || ! std::isfinite (bounds.getWidth()) || ! std::isfinite (bounds.getHeight()))
        return nullptr;

    return std::make_unique<ToolkitSvgDrawing> (std::move (drawable));
}

std::unique_ptr<ScriptGraphicsBackend::MarkdownText> ScriptGraphicsToolkit::createMarkdownText (const StringWidthFunction& stringWidth) const
{
    return std::make_unique<ToolkitMarkdownText> (stringWidth);
}

bool ScriptGraphicsToolkit::drawShader (juce::Graphics& g, ScriptingObjects::ScriptShader& shader,
                                        const ShaderFill& fill, juce::Image& capture) const
{
    return ScriptShaderRenderer::draw (g, shader, fill, capture);
}

void ScriptGraphicsToolkit::install()
{
    static std::mutex installLock;
    const std::lock_guard<std::mutex> sl (installLock);

    // Check and installation happen under one lock, so two threads that call at once cannot both
    // install. A different backend, or none, is replaced.
    if (dynamic_cast<const ScriptGraphicsToolkit*> (ScriptGraphicsBackend::get().get()) == nullptr)
        ScriptGraphicsBackend::install (std::make_shared<ScriptGraphicsToolkit>());
}

} // namespace kobu
