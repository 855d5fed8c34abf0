#include "ui/css/Renderer.h"

#include "ui/css/CSSRootComponent.h"

namespace kobu::simple_css
{

namespace rendererHelpers
{
    /** The path mapped onto the rectangle without keeping its proportions; empty when the
        rectangle or the path has no width or height.
    */
    juce::Path fitInto (const juce::Path& p, juce::Rectangle<float> r)
    {
        const auto bounds = p.getBounds();

        if (r.getWidth() <= 0.0f || r.getHeight() <= 0.0f || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
            return {};

        auto copy = p;
        copy.scaleToFit (r.getX(), r.getY(), r.getWidth(), r.getHeight(), false);
        return copy;
    }

    bool hasSegments (const juce::Path& p)
    {
        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::quadraticTo
                || it.elementType == juce::Path::Iterator::cubicTo)
                return true;

        return false;
    }

    /** The colour with its alpha multiplied by the opacity (rounded, at most 255). */
    juce::Colour withOpacity (juce::Colour c, float opacity)
    {
        const auto alpha = juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * opacity));
        return c.withAlpha ((juce::uint8) alpha);
    }

    bool isPositive (juce::Rectangle<float> r) noexcept
    {
        return r.getWidth() > 0.0f && r.getHeight() > 0.0f;
    }

    constexpr PseudoElementType pseudoElementOrder[] = { PseudoElementType::Before, PseudoElementType::Before2,
                                                         PseudoElementType::After, PseudoElementType::After2 };
} // namespace rendererHelpers

Renderer::Renderer (juce::Component* c, StateWatcher* stateWatcherToUse, int subComponentIndex)
    : scopedSetter (Animator::RenderTarget (c, subComponentIndex)),
      target (c, subComponentIndex),
      stateWatcher (stateWatcherToUse)
{
}

Renderer::~Renderer() = default;

int Renderer::getPseudoClassState (juce::Component* c)
{
    if (c == nullptr)
        return 0;

    const auto& properties = c->getProperties();
    const auto manual = properties["manualPseudoState"];
    auto bits = (manual.isInt() || manual.isInt64() || manual.isDouble() || manual.isBool()) ? (int) manual : 0;

    if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->getToggleState())
        bits |= (int) PseudoClassType::Checked;

    if ((bool) properties["first-child"])
        bits |= (int) PseudoClassType::First;

    if ((bool) properties["last-child"])
        bits |= (int) PseudoClassType::Last;

    // isEnabled() asks the parents as well.
    if (! c->isEnabled())
        return bits | (int) PseudoClassType::Disabled;

    if (c->isMouseOver (true))
        bits |= (int) PseudoClassType::Hover;

    if (c->isMouseButtonDown (false))
        bits |= (int) PseudoClassType::Active;

    if (c->hasKeyboardFocus (false))
        bits |= (int) PseudoClassType::Focus;

    return bits;
}

void Renderer::setCurrentBrush (juce::Graphics& g, StyleSheet::Ptr ss, juce::Rectangle<float> area,
                                const PropertyKey& key, juce::Colour defaultColour)
{
    if (ss == nullptr)
        return;

    auto info = ss->getColourOrGradient (area, key, defaultColour);
    const auto opacity = ss->getOpacity (key.state.stateFlag);

    if (opacity != 1.0f)
    {
        const auto o = juce::jlimit (0.0f, 1.0f, opacity);
        info.colour = rendererHelpers::withOpacity (info.colour, o);

        for (int i = 0; i < info.gradient.getNumColours(); ++i)
            info.gradient.setColour (i, rendererHelpers::withOpacity (info.gradient.getColour (i), o));
    }

    if (info.gradient.getNumColours() == 0)
        g.setColour (info.colour);
    else
        g.setGradientFill (info.gradient);
}

int Renderer::getStateToPaint() const
{
    if (! forcePseudoClassState)
        if (auto* c = target.component.get())
            return getPseudoClassState (c);

    return pseudoClassState;
}

void Renderer::drawShadows (juce::Graphics& g, const juce::Path& outline, const std::vector<ShadowParameters>& shadows,
                            bool inset)
{
    if (stateWatcher != nullptr)
        stateWatcher->renderShadow (g, outline, target.component.get(), target.subComponentIndex, shadows, inset);
}

void Renderer::drawBackground (juce::Graphics& g, juce::Rectangle<float> area, StyleSheet::Ptr ss, PseudoElementType type)
{
    using namespace rendererHelpers;

    if (ss == nullptr)
        return;

    const auto bits = getStateToPaint();
    const PseudoState state (bits, type);

    if (ss->getPropertyValueString ({ "display", state }) == "none")
        return;

    const auto fullArea = area;

    if (applyMargin)
        area = ss->getArea (area, { "margin", state });

    if (const auto t = ss->getTransform (area, state); ! t.isIdentity())
        g.addTransform (t);

    const auto outline = ss->getBorderPath (area, state);
    const auto borderWidth = ss->getPixelValue (area, { "border-width", state }, 0.0f);
    const auto borderBox = ss->getPropertyValueString ({ "box-sizing", state }) == "border-box";

    const auto fillPath = borderBox ? fitInto (outline, area.reduced (borderWidth)) : outline;
    const auto strokePath = fitInto (outline, area.reduced (borderWidth * 0.5f));

    if (const auto url = ss->getURLFromProperty ({ "background-image", state }); url.isNotEmpty())
    {
        if (auto* root = CSSRootComponent::find (target.component.get()))
            if (auto provider = root->createDataProvider())
                drawImage (g, provider->loadImage (url), fullArea, ss, false);
    }
    else
    {
        drawShadows (g, fillPath, ss->getShadow (area, { "box-shadow", state }, false), false);

        setCurrentBrush (g, ss, area, { "background-color", state }, juce::Colour());
        g.fillPath (fillPath);

        drawShadows (g, outline, ss->getShadow (area, { "box-shadow", state }, true), true);

        if (const auto border = ss->getNonUniformBorder (area, state); border.active)
        {
            border.draw (g);
        }
        else if (borderWidth > 0.0f)
        {
            setCurrentBrush (g, ss, area, { "border-color", state }, juce::Colour());
            g.strokePath (strokePath, juce::PathStrokeType (borderWidth));
        }
    }

    if (type == PseudoElementType::None && drawPseudoElements)
    {
        auto working = area;

        for (auto p : pseudoElementOrder)
        {
            PropertyValue position;

            if (auto* property = ss->findProperty ({ "position", PseudoState (0, p) }))
                position = StyleSheet::getValueForState (property->values, 0);

            // The value itself, not its printed form: a transition that the rule gives its
            // properties is printed after the value and must not move the box.
            const auto absolute = position.valueAsString == "absolute";
            const auto pa = ss->getPseudoArea (absolute ? fullArea : working, bits, p);

            if (! isPositive (pa))
                continue;

            const auto previousElement = currentPseudoElement;
            currentPseudoElement = p;

            {
                const juce::Graphics::ScopedSaveState saved (g);
                drawBackground (g, pa, ss, p);

                if (drawPseudoElementText)
                    if (const auto content = ss->getPropertyValueString ({ "content", PseudoState (0, p) }); content.isNotEmpty())
                        renderText (g, pa, content, ss, p, 0, true);

                if (! absolute && (p == PseudoElementType::Before || p == PseudoElementType::After))
                {
                    if (pa.getX() == working.getX())
                        working.removeFromLeft (juce::jmin (pa.getWidth(), working.getWidth()));
                    else if (pa.getRight() == working.getRight())
                        working.removeFromRight (juce::jmin (pa.getWidth(), working.getWidth()));
                }
            }

            currentPseudoElement = previousElement;
        }
    }
}

void Renderer::renderText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, StyleSheet::Ptr ss,
                           PseudoElementType type, int justification, bool truncate)
{
    if (ss == nullptr)
        return;

    const auto bits = getStateToPaint();
    const PseudoState state (bits, type);
    const auto shown = ss->getText (text, state);

    if (shown.isEmpty())
        return;

    area = ss->getArea (area, { "margin", state });
    area = ss->getArea (area, { "padding", state });

    if (type == PseudoElementType::None && truncate)
        area = ss->truncateBeforeAndAfter (area, bits);

    const auto font = ss->getFont (state, area);
    g.setFont (font);

    const juce::Justification j (justification != 0 ? justification
                                                    : ss->getJustification (state, juce::Justification::horizontallyCentred).getFlags());

    if (stateWatcher != nullptr)
        stateWatcher->renderTextShadow (g, shown, font, j, area, target.component.get(), target.subComponentIndex,
                                        ss->getShadow (area, { "text-shadow", state }, false));

    setCurrentBrush (g, ss, area, { "color", state }, juce::Colours::black);
    g.drawText (shown, area, j, true);
}

juce::Rectangle<float> Renderer::getImageBounds (juce::Rectangle<float> area, int imageWidth, int imageHeight, int fit)
{
    if (imageWidth <= 0 || imageHeight <= 0 || fit <= 0 || fit > 4)
        return area;

    const auto iw = (float) imageWidth, ih = (float) imageHeight;
    const auto sw = area.getWidth() / iw, sh = area.getHeight() / ih;

    float s = 1.0f;

    switch (fit)
    {
        case 1:  s = juce::jmin (sw, sh); break;
        case 2:  s = juce::jmax (sw, sh); break;
        case 4:  s = juce::jmin (1.0f, sw, sh); break;
        case 3:
        default: s = 1.0f; break;
    }

    const auto w = iw * s, h = ih * s;
    return { area.getX() + (area.getWidth() - w) * 0.5f, area.getY() + (area.getHeight() - h) * 0.5f, w, h };
}

void Renderer::drawImage (juce::Graphics& g, const juce::Image& img, juce::Rectangle<float> area, StyleSheet::Ptr ss,
                          bool isContent)
{
    using namespace rendererHelpers;

    if (ss == nullptr)
        return;

    const auto fullArea = area;

    {
        const juce::Graphics::ScopedSaveState savedForAll (g);

        const auto bits = getStateToPaint();
        const PseudoState state (bits);

        area = ss->getArea (area, { "margin", state });

        if (isContent)
            area = ss->getArea (area, { "padding", state });

        if (currentPseudoElement == PseudoElementType::None)
            area = ss->truncateBeforeAndAfter (area, bits);

        const auto opacity = juce::jlimit (0.0f, 1.0f, ss->getOpacity (bits));
        g.setColour (juce::Colours::black.withAlpha (opacity));

        const auto fit = ss->getKeywordIndex ({ isContent ? "object-fit" : "background-size", state }, 0);
        const auto iw = img.isValid() ? img.getWidth() : 0;
        const auto ih = img.isValid() ? img.getHeight() : 0;
        const auto imageBounds = getImageBounds (area, iw, ih, fit);
        const auto frame = imageBounds.constrainedWithin (area);

        if (const auto t = ss->getTransform (frame, state); ! t.isIdentity())
            g.addTransform (t);

        const auto borderWidth = ss->getPixelValue (frame, { "border-width", state }, 0.0f);
        const auto outline = ss->getBorderPath (frame, state);
        const auto fitted = fitInto (outline, frame.reduced (borderWidth * 0.5f));

        drawShadows (g, fitted, ss->getShadow (frame, { "box-shadow", state }, false), false);

        {
            const juce::Graphics::ScopedSaveState savedForImage (g);

            if (hasSegments (outline))
                g.reduceClipRegion (fitted);

            if (img.isValid())
                g.drawImageTransformed (img, juce::AffineTransform::scale (imageBounds.getWidth() / (float) iw,
                                                                           imageBounds.getHeight() / (float) ih)
                                                 .translated (imageBounds.getX(), imageBounds.getY()));
        }

        drawShadows (g, fitted, ss->getShadow (frame, { "box-shadow", state }, true), true);

        if (const auto border = ss->getNonUniformBorder (frame, state); border.active)
        {
            border.draw (g);
        }
        else if (borderWidth > 0.0f)
        {
            setCurrentBrush (g, ss, frame, { "border-color", state }, juce::Colour());
            g.strokePath (fitted, juce::PathStrokeType (borderWidth));
        }
    }

    if (isContent)
    {
        const auto previous = applyMargin;
        applyMargin = false;
        const auto bits = getStateToPaint();
        const auto inner = ss->getArea (fullArea, { "margin", PseudoState (bits) });

        for (auto p : pseudoElementOrder)
        {
            const auto pa = ss->getPseudoArea (inner, bits, p);

            if (! isPositive (pa))
                continue;

            const auto previousElement = currentPseudoElement;
            currentPseudoElement = p;

            {
                const juce::Graphics::ScopedSaveState saved (g);
                drawBackground (g, pa, ss, p);

                if (drawPseudoElementText)
                    if (const auto content = ss->getPropertyValueString ({ "content", PseudoState (0, p) }); content.isNotEmpty())
                        renderText (g, pa, content, ss, p, 0, true);
            }

            currentPseudoElement = previousElement;
        }

        applyMargin = previous;
    }
}

} // namespace kobu::simple_css
