/*
 * Shows a round question mark beside another component and opens its help text in a call-out box
 * when clicked. The button listens to its owner and follows its position, visibility and deletion.
 * It is added to the owner's parent, so both share one coordinate space. setHelpText() has to come
 * before a click has any effect, since the renderer it creates supplies the popup's content.
 */
#include "markdown/ui/MarkdownHelpButton.h"

#include "ui/widgets/TopLevelWindowWithOptionalOpenGL.h"

namespace kobu
{

MarkdownHelpButton::MarkdownHelpButton (juce::Component* ownerToFollow, int placementToUse)
    : juce::ShapeButton ("?", juce::Colour (0xb2ffffff), juce::Colours::white, juce::Colours::white),
      owner (ownerToFollow),
      placement (placementToUse)
{
    styleData.fontSize = 15.0f;
    setShape (createQuestionMark(), false, true, true);
    setWantsKeyboardFocus (false);
    setSize (16, 16);
    // The button is its own listener, which is how a click reaches buttonClicked().
    addListener (this);

    if (auto* o = owner.getComponent())
    {
        o->addComponentListener (this);

        if (auto* parent = o->getParentComponent())
            parent->addChildComponent (this);

        // The listener reports later changes only, so position and visibility are taken over by
        // hand once.
        componentMovedOrResized (*o, true, true);
        setVisible (o->isVisible());
    }
}

MarkdownHelpButton::~MarkdownHelpButton()
{
    if (auto* o = owner.getComponent())
        o->removeComponentListener (this);

    // dismiss() closes the box asynchronously, so its content may outlast the renderer released
    // below; MarkdownHelp::paint() checks for that.
    if (auto* popup = dynamic_cast<juce::CallOutBox*> (currentPopup.getComponent()))
        popup->dismiss();

    renderer = nullptr;
}

juce::Path MarkdownHelpButton::createQuestionMark()
{
    // A ring (radii 23.8 and 19.8, the inner circle running the other way, so that the
    // non-zero rule leaves it open) around a question mark: a hook 21.6 wide and 20 high and,
    // 2 below it, a square dot of 8 by 7, both centred in the ring.
    constexpr float outer = 23.8f, inner = 19.8f, centre = outer;
    constexpr float hookWidth = 21.6f, hookHeight = 20.0f, gap = 2.0f, dotWidth = 8.0f, dotHeight = 7.0f;
    // Centres the whole mark of 20 + 2 + 7 = 29: it runs from 23.8 - 14.5 = 9.3 down to 38.3.
    constexpr float markTop = centre - (hookHeight + gap + dotHeight) * 0.5f;

    juce::Path p;
    p.setUsingNonZeroWinding (true);
    p.addEllipse (centre - outer, centre - outer, 2.0f * outer, 2.0f * outer);

    juce::Path hole;
    hole.addEllipse (centre - inner, centre - inner, 2.0f * inner, 2.0f * inner);
    // The flip about the centre line maps the circle onto itself and only reverses its direction.
    p.addPath (hole, juce::AffineTransform::verticalFlip (2.0f * centre));

    // The hook: an arc over the top that comes down into a short stem, stroked and then
    // fitted to its measures.
    juce::Path line;
    line.startNewSubPath (0.0f, 8.0f);
    line.cubicTo (0.0f, -2.6f, 20.0f, -2.6f, 20.0f, 8.0f);
    line.cubicTo (20.0f, 13.0f, 10.0f, 13.0f, 10.0f, 20.0f);

    juce::Path hook;
    juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt).createStrokedPath (hook, line);
    // Passing false gives up the proportions, so the stroked hook fills its 21.6 by 20 box
    // exactly.
    hook.applyTransform (hook.getTransformToScaleToFit ({ centre - hookWidth * 0.5f, markTop, hookWidth, hookHeight }, false));
    p.addPath (hook);

    p.addRectangle (centre - dotWidth * 0.5f, markTop + hookHeight + gap, dotWidth, dotHeight);
    return p;
}

std::unique_ptr<MarkdownHelpButton> MarkdownHelpButton::createAndAttachToComponent (juce::Component* c, const juce::String& markdownText)
{
    auto button = std::make_unique<MarkdownHelpButton> (c, TopRight);
    // The returned unique_ptr owns the button; if it also deleted itself with its owner, it would
    // be deleted twice.
    button->deletesItselfWithOwner = false;
    button->setHelpText (markdownText);
    return button;
}

void MarkdownHelpButton::setHelpText (const juce::String& markdownText)
{
    renderer = std::make_unique<MarkdownRenderer> (markdownText);
    renderer->setStyleData (styleData);
}

std::unique_ptr<juce::Component> MarkdownHelpButton::createPopupContent (MarkdownRenderer* r, int width)
{
    auto help = std::make_unique<MarkdownHelp> (r);
    // The extra 20 is the margin of 10 on each side that paint() leaves: a text 400 wide and 230
    // high gives 420 by 250.
    const auto height = 20 + (r != nullptr ? (int) r->getHeightForWidth ((float) width) : 0);
    help->setSize (width + 20, height);

    if (height <= maxPopupHeight)
        return help;

    auto viewport = std::make_unique<juce::Viewport>();
    viewport->setScrollBarsShown (true, false);
    // The scroll bar's thickness is added to the width, so the bar does not cover the text. The
    // viewport then takes ownership of the help component, hence the release().
    viewport->setSize (help->getWidth() + viewport->getScrollBarThickness(), maxPopupHeight);
    viewport->setViewedComponent (help.release(), true);
    return viewport;
}

void MarkdownHelpButton::buttonClicked (juce::Button*)
{
    if (renderer == nullptr)
        return;

    // A click while the box is open closes it instead of opening a second one.
    if (auto* open = dynamic_cast<juce::CallOutBox*> (currentPopup.getComponent()))
    {
        open->dismiss();
        return;
    }

    juce::Component* window = nullptr;

    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<TopLevelWindowWithOptionalOpenGL*> (c) != nullptr)
        {
            window = c;
            break;
        }

    // Without such a window among its parents, for instance when the button was never added to
    // one, a click does nothing.
    if (window == nullptr)
        return;

    auto content = createPopupContent (renderer.get(), popupWidth);
    // getBounds() is relative to the parent, so the area is converted from the parent's space to
    // the window's.
    const auto target = window->getLocalArea (getParentComponent(), getBounds());
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), target, window);
    box.setAlwaysOnTop (true);

    if (! ignoreKeyboardFocus)
        box.grabKeyboardFocus();

    currentPopup = &box;
}

void MarkdownHelpButton::componentMovedOrResized (juce::Component& c, bool, bool)
{
    const auto b = c.getBounds();
    // The edge placements centre the 16 wide button in a strip of at most 20. For an owner at x
    // 100 and 200 wide, RightEdge gives 100 + 200 - 20 + 2 = 282.
    const auto s = juce::jmin (b.getWidth(), 20);
    juce::Point<int> pos;

    switch (placement)
    {
        case Centred:   pos = { b.getX() + (b.getWidth() - 16) / 2, b.getY() + (b.getHeight() - 16) / 2 }; break;
        case LeftEdge:  pos = { b.getX() + (s - 16) / 2, b.getY() + (b.getHeight() - 16) / 2 }; break;
        case RightEdge: pos = { b.getX() + b.getWidth() - s + (s - 16) / 2, b.getY() + (b.getHeight() - 16) / 2 }; break;
        case Left:      pos = { b.getX() - 20, b.getY() + 2 }; break;
        case FromProperties:
            pos = { b.getX() + (int) c.getProperties().getWithDefault ("helpOffsetX", 0),
                    b.getY() + (int) c.getProperties().getWithDefault ("helpOffsetY", 0) };
            break;
        case TopRight:
        default:        pos = { b.getX() + b.getWidth() - 16, b.getY() - 16 }; break;
    }

    setTopLeftPosition (pos);
}

void MarkdownHelpButton::componentVisibilityChanged (juce::Component& c)
{
    setVisible (c.isVisible());
}

void MarkdownHelpButton::componentBeingDeleted (juce::Component& c)
{
    c.removeComponentListener (this);
    // Clearing the owner keeps the destructor from reaching into a component that is being
    // deleted.
    owner = nullptr;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    if (deletesItselfWithOwner)
    {
        // No member may be touched after this, hence the immediate return. Otherwise the button
        // lives on, hidden and without a parent, until whoever holds it lets go.
        delete this;
        return;
    }

    setVisible (false);
}

//==============================================================================
MarkdownHelpButton::MarkdownHelp::MarkdownHelp (MarkdownRenderer* r)
    : renderer (r)
{
    setWantsKeyboardFocus (false);
}

void MarkdownHelpButton::MarkdownHelp::mouseDown (const juce::MouseEvent&)
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void MarkdownHelpButton::MarkdownHelp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));

    // The renderer belongs to the button, not to this component; once it is gone, only the
    // background is painted.
    if (auto* r = renderer.get())
        r->draw (g, {}, getLocalBounds().reduced (10).toFloat());
}

} // namespace kobu
