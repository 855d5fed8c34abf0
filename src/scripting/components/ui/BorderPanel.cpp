#include "scripting/components/ui/BorderPanel.h"

#include "ui/laf/ScriptedLookAndFeelFactory.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/Renderer.h"
#include "ui/css/StyleSheetLookAndFeel.h"

#include <juce_opengl/juce_opengl.h>

#include <typeinfo>

namespace kobu
{

BorderPanel::BorderPanel (DrawActions::Handler* handler)
{
    // The close button gets its image when the panel first becomes a pop-up: most panels
    // never show it.
    addChildComponent (closeButton);

    if (handler != nullptr)
    {
        drawHandler = handler;
        handler->addDrawActionListener (this);
    }

    closeButton.addListener (this);
}

BorderPanel::~BorderPanel()
{
    closeButton.removeListener (this);

    if (auto* h = drawHandler.get())
        h->removeDrawActionListener (this);
}

juce::Image BorderPanel::createCloseButtonImage()
{
    juce::Image image (juce::Image::ARGB, 48, 48, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.drawEllipse (4.0f, 4.0f, 40.0f, 40.0f, 3.0f);

    juce::Path cross;
    cross.startNewSubPath (16.0f, 16.0f);
    cross.lineTo (32.0f, 32.0f);
    cross.startNewSubPath (32.0f, 16.0f);
    cross.lineTo (16.0f, 32.0f);
    g.strokePath (cross, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return image;
}

void BorderPanel::setColours (juce::Colour first, juce::Colour second, juce::Colour border)
{
    colour1 = first;
    colour2 = second;
    borderColour = border;
    repaint();
}

void BorderPanel::setBorder (float newBorderSize, float newBorderRadius)
{
    borderSize = juce::jmax (0.0f, newBorderSize);
    borderRadius = juce::jmax (0.0f, newBorderRadius);
    repaint();
}

void BorderPanel::setIsPopupPanel (bool shouldBePopup)
{
    if (shouldBePopup && closeButton.getNormalImage().isNull())
    {
        const auto image = createCloseButtonImage();
        // A faint white overlay, a little stronger under the mouse (and while pressed).
        closeButton.setImages (false, true, true,
                               image, 1.0f, juce::Colour (0x0dffffff),
                               image, 1.0f, juce::Colour (0x1affffff),
                               image, 1.0f, juce::Colour (0x1affffff), 0.0f);
    }

    popupPanel = shouldBePopup;
    closeButton.setVisible (shouldBePopup);
    resized();
}

void BorderPanel::setUsesPaintRoutine (bool shouldUsePaintRoutine)
{
    if (usesPaintRoutine == shouldUsePaintRoutine)
        return;

    usesPaintRoutine = shouldUsePaintRoutine;
    preparedSnapshot.reset();
    repaint();
}

void BorderPanel::setAnimation (RLottieAnimation::Ptr newAnimation)
{
    if (newAnimation == animation)
        return;

    animation = std::move (newAnimation);
    repaint();
}

juce::Rectangle<float> BorderPanel::getBorderArea() const
{
    auto area = getLocalBounds().toFloat().reduced (borderSize * 0.5f);
    return popupPanel ? area.reduced (12.0f) : area;
}

bool BorderPanel::usesStyleSheet()
{
    auto* laf = &getLookAndFeel();

    // A scripted look-and-feel that styles with CSS hands over its style-sheet part.
    if (auto* css = ScriptedLookAndFeelFactory::getStyleSheetPart (*laf))
        laf = css;

    return dynamic_cast<simple_css::StyleSheetLookAndFeel*> (laf) != nullptr;
}

bool BorderPanel::paintStyleSheet (juce::Graphics& g)
{
    if (! usesStyleSheet())
        return false;

    auto* root = simple_css::CSSRootComponent::find (this);
    auto sheet = root != nullptr ? root->css.getForComponent (this) : nullptr;

    if (sheet == nullptr)
        return false;

    const auto area = getLocalBounds().toFloat();
    const auto state = simple_css::Renderer::getPseudoClassState (this);

    simple_css::Renderer r (this, &root->stateWatcher);
    root->stateWatcher.checkChanges ({ this }, sheet, state);
    r.drawBackground (g, area, sheet);

    if (const auto text = sheet->getText ({}, simple_css::PseudoState (state)); text.isNotEmpty())
        r.renderText (g, area, text, sheet);

    return true;
}

void BorderPanel::paint (juce::Graphics& g)
{
    if (animation != nullptr)
    {
        preparedSnapshot.reset();
        animation->setSize (getWidth(), getHeight());
        animation->render (g);
        return;
    }

    if (usesPaintRoutine)
    {
        paintDrawActions (g);
        return;
    }

    preparedSnapshot.reset();

    if (! paintStyleSheet (g))
        paintPlainBackground (g);
}

void BorderPanel::paintDrawActions (juce::Graphics& g)
{
    if (picturingParent)
        return;

    // What the routine leaves is black, not whatever the parent left below an opaque panel.
    if (isOpaque())
        g.fillAll (juce::Colours::black);

    if (auto* h = drawHandler.get())
    {
        // Shaders fill and read back in the coordinates of the component the OpenGL context
        // renders, which is this panel's top-level window or one of its parents.
        juce::Component* target = getTopLevelComponent();

        for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        {
            if (juce::OpenGLContext::getContextAttachedTo (*p) != nullptr)
            {
                target = p;
                break;
            }
        }

        h->setPanelPosition (target != nullptr ? target->getLocalPoint (this, juce::Point<int>()) : juce::Point<int>());
    }

    // The list a parent looked at before it painted below this panel, else the current one.
    auto it = preparedSnapshot.has_value() ? std::move (*preparedSnapshot) : DrawActions::Handler::Iterator (drawHandler.get());
    preparedSnapshot.reset();

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    juce::Image background;

    // A layer that draws on the parent works on what lies below the panel: the parent's area,
    // painted with this panel left out.
    if (auto* parent = getParentComponent(); parent != nullptr && ! isOpaque() && it.wantsToDrawOnParent())
    {
        const juce::ScopedValueSetter<bool> svs (picturingParent, true);
        background = parent->createComponentSnapshot (getBoundsInParent(), true, juce::jmin (scale, 4.0f));
    }

    it.render (g, getWidth(), getHeight(), scale, background);
}

juce::RectangleList<int> BorderPanel::prepareOpaquelyPaintedArea()
{
    // An animation's frames may leave any pixel transparent; without a routine nothing is
    // replayed.
    if (animation != nullptr || ! usesPaintRoutine)
        return {};

    preparedSnapshot.emplace (drawHandler.get());

    if (isOpaque())
        return juce::RectangleList<int> (getLocalBounds());

    return preparedSnapshot->getOpaquelyFilledArea (getWidth(), getHeight());
}

namespace
{
    /** True when the context maps the component's whole pixels onto whole pixels of its target
        (no scale, no transform of the component or a parent).
    */
    bool paintsOnWholePixels (const juce::Component& c, juce::Graphics& g)
    {
        if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
            return false;

        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
            if (p->isTransformed())
                return false;

        return true;
    }

    /** The children that are panels of this very class (whose paint is only their
        background and a replay of their draw actions), painted as they are: no transform,
        cached image, effect or transparency of their own.
    */
    template <typename Function>
    void forEachPlainPanel (juce::Component& parent, Function&& f)
    {
        for (auto* child : parent.getChildren())
            if (child->isVisible() && typeid (*child) == typeid (BorderPanel) && ! child->isTransformed()
                && child->getAlpha() == 1.0f && child->getCachedComponentImage() == nullptr && child->getComponentEffect() == nullptr)
                f (*static_cast<BorderPanel*> (child));
    }
} // namespace

void BorderPanel::excludeOpaquelyPaintedAreas (juce::Graphics& g, juce::Component& parent)
{
    if (! paintsOnWholePixels (parent, g))
        return;

    forEachPlainPanel (parent, [&g] (BorderPanel& panel)
    {
        auto covered = panel.prepareOpaquelyPaintedArea();
        covered.offsetAll (panel.getPosition());

        for (const auto& r : covered)
            g.excludeClipRegion (r);
    });
}

void BorderPanel::dropPreparedSnapshots (juce::Component& parent)
{
    forEachPlainPanel (parent, [] (BorderPanel& panel) { panel.dropPreparedSnapshot(); });
}

void BorderPanel::paintPlainBackground (juce::Graphics& g)
{
    const auto area = getBorderArea();

    // A fill in two transparent colours leaves every pixel as it was: it is not drawn at all.
    if (! area.isEmpty() && ! (colour1.isTransparent() && colour2.isTransparent()))
    {
        if (colour1 == colour2)
            g.setColour (colour1);
        else
            g.setGradientFill (juce::ColourGradient (colour1, 0.0f, 0.0f, colour2, 0.0f, (float) getHeight(), false));

        if (borderRadius > 0.0f)
            g.fillRoundedRectangle (area, borderRadius);
        else
            g.fillRect (area);
    }

    if (borderSize > 0.0f)
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (area, borderRadius, borderSize);
    }
}

void BorderPanel::resized()
{
    closeButton.setBounds (getWidth() - 24, 0, 24, 24);
    getNumberTag().setBounds (getLocalBounds());
}

void BorderPanel::buttonClicked (juce::Button* b)
{
    if (b != &closeButton)
        return;

    if (onClose)
        onClose();
    else
        setVisible (false);
}

} // namespace kobu
