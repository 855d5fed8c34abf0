/*
 * Runs the life of a popup from its listeners: a resize of the content sets the popup's size, a
 * move of the attached component sets its place, and the end of that component closes it.
 * updatePosition() does both jobs, placing while the attached component exists and asking the tile
 * to close once the pointer is null. Closing deletes the popup, so code that may reach that branch
 * touches no member afterwards.
 */
#include "ui/tiles/FloatingTilePopup.h"

#include "ui/tiles/FloatingTile.h"

namespace kobu
{

//==============================================================================
FloatingTilePopup::CloseButton::CloseButton()
    : juce::Button ("Close")
{
}

void FloatingTilePopup::CloseButton::resized()
{
    // applyTransform() changes the path in place, so the unit cross is built afresh on each
    // resize. A 24-pixel button gives a 10 x 10 cross.
    crossPath.clear();
    crossPath.startNewSubPath (0.0f, 0.0f);
    crossPath.lineTo (1.0f, 1.0f);
    crossPath.startNewSubPath (0.0f, 1.0f);
    crossPath.lineTo (1.0f, 0.0f);

    const juce::Rectangle<float> area (7.0f, 7.0f, (float) juce::jmax (0, getWidth() - 14), (float) juce::jmax (0, getHeight() - 14));

    if (! area.isEmpty())
        crossPath.applyTransform (crossPath.getTransformToScaleToFit (area, true));
}

void FloatingTilePopup::CloseButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    auto alpha = 0.5f;

    if (isHighlighted || isDown)
        alpha = 0.7f;

    if (isDown)
        alpha += 0.2f;

    const auto bounds = getLocalBounds().toFloat();

    g.setColour (juce::Colour (0xff212121));
    g.fillEllipse (bounds);

    g.setColour (juce::Colour (0xff6a6a6a));
    g.drawEllipse (bounds.reduced (2.0f), 1.0f);

    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.strokePath (crossPath, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
juce::Path FloatingTilePopup::Factory::createPath (const juce::String&) const
{
    // Four arrows pointing out of a centre: the move icon.
    juce::Path p;

    const auto arrow = [&p] (float angle)
    {
        juce::Path a;
        // The negative height runs the shaft up from -0.1 to -0.65, so it overlaps the head's base
        // at -0.6 and leaves no gap.
        a.addRectangle (-0.08f, -0.1f, 0.16f, -0.55f);
        a.addTriangle (-0.25f, -0.6f, 0.25f, -0.6f, 0.0f, -1.0f);
        a.applyTransform (juce::AffineTransform::rotation (angle));
        p.addPath (a);
    };

    for (int i = 0; i < 4; ++i)
        arrow ((float) i * juce::MathConstants<float>::halfPi);

    p.addEllipse (-0.15f, -0.15f, 0.3f, 0.3f);
    return p;
}

//==============================================================================
FloatingTilePopup::FloatingTilePopup (std::unique_ptr<juce::Component> contentToShow, juce::Component* attached,
                                      juce::Point<int> point)
    : attachedComponent (attached),
      attachPoint (point),
      content (std::move (contentToShow)),
      moveButton ("move", nullptr, iconFactory)
{
    addAndMakeVisible (moveButton);
    addAndMakeVisible (closeButton);

    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        content->addComponentListener (this);
    }

    moveButton.enableSelfToggle();

    if (auto* a = attachedComponent.getComponent())
        a->addComponentListener (this);

    moveButton.addListener (this);
    closeButton.addListener (this);
}

FloatingTilePopup::~FloatingTilePopup()
{
    moveButton.removeListener (this);
    closeButton.removeListener (this);

    if (content != nullptr)
        content->removeComponentListener (this);

    if (auto* a = attachedComponent.getComponent())
        a->removeComponentListener (this);

    // Destroyed by hand, after its listener is gone and while the buttons still exist; by member
    // order it would outlive them.
    content.reset();
}

int FloatingTilePopup::getTitleHeight() const
{
    if (content == nullptr)
        return 0;

    return content->getName().containsNonWhitespaceChars() ? 22 : 0;
}

juce::Point<int> FloatingTilePopup::getFullSize() const
{
    const auto cw = content != nullptr ? content->getWidth() : 0;
    const auto ch = content != nullptr ? content->getHeight() : 0;
    return { juce::jmax (0, cw + 40), juce::jmax (0, ch + getTitleHeight() + 40) };
}

void FloatingTilePopup::resized()
{
    const auto size = getFullSize();
    const auto w = size.x, h = size.y;
    const auto t = getTitleHeight();
    const auto cw = content != nullptr ? content->getWidth() : 0;
    const auto ch = content != nullptr ? content->getHeight() : 0;

    const auto s = juce::jmin (w, 24);
    closeButton.setBounds (w - s, 0, s, juce::jmin (h, 24));

    const juce::Rectangle<int> titleArea (12, 12, juce::jmax (0, cw + 16), juce::jmax (0, juce::jmin (ch + t + 16, t)));
    const auto tw = titleArea.getWidth(), th = titleArea.getHeight();
    // With a 22-pixel title and enough width this is an 18 x 18 button; without a title it has no
    // size and can't be clicked.
    moveButton.setBounds (14, 14, juce::jmax (juce::jmin (tw, th) - 4, 0), th >= 5 ? th - 4 : 0);

    if (content != nullptr)
        content->setTopLeftPosition (20, 20 + t);
}

void FloatingTilePopup::updatePosition()
{
    auto* tile = findParentComponentOfClass<FloatingTile>();

    if (tile == nullptr)
        return;

    if (auto* a = attachedComponent.getComponent())
    {
        const auto q = tile->getLocalPoint (a, attachPoint);
        const auto w = getWidth(), h = getHeight();
        const auto W = tile->getWidth(), H = tile->getHeight();

        // In a tile 800 wide, a popup 240 wide at q.x = 750 does not fit centred and gets x = 560;
        // at q.x = 50 it would get -70, which the next line lifts to 0.
        auto x = (w / 2 < W - q.x) ? q.x - w / 2 : W - w;
        x = juce::jmax (0, x);

        int y;

        // With h = 162 and H = 600, q.y = 300 places it below; at q.y = 500 it goes above, at 500
        // - 162 - 30 = 308.
        if (h < H - q.y)
            y = q.y;
        else
            y = (q.y - h > 30) ? q.y - h - 30 : 0;

        setTopLeftPosition (x, y);
        // A pure move does not trigger resized(), so the children are placed again here in case
        // the content's name, and with it the title height, has changed.
        resized();
        repaint();
        return;
    }

    // The attached component is gone: the tile closes (deletes) this popup.
    tile->closePopup (this);
}

void FloatingTilePopup::closeByUser()
{
    // Must come before the pointer is cleared: the destructor finds the component through it, and
    // would otherwise leave a deleted listener registered.
    if (auto* a = attachedComponent.getComponent())
        a->removeComponentListener (this);

    attachedComponent = nullptr;
    updatePosition();   // deletes this popup
}

void FloatingTilePopup::buttonClicked (juce::Button* b)
{
    if (b == &closeButton)
    {
        closeByUser();
        return;
    }

    if (b != &moveButton)
        return;

    repaint();

    auto* tile = findParentComponentOfClass<FloatingTile>();

    if (tile == nullptr)
        return;

    // A detached popup no longer follows the moves of its component (componentMovedOrResized()
    // ignores them), but still hears when it is deleted, and closes then.
    if (isDetached())
    {
        tile->detachPopup (this);
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
    else
    {
        tile->attachPopup (this);
        setMouseCursor (juce::MouseCursor::NormalCursor);
        // Brings a dragged popup back to its attach point. It stays last because it can delete the
        // popup.
        updatePosition();
    }
}

bool FloatingTilePopup::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey
        && ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown()))
    {
        closeByUser();
        return true;
    }

    return false;
}

void FloatingTilePopup::mouseDown (const juce::MouseEvent&)
{
    if (isDetached())
        toFront (true);
}

void FloatingTilePopup::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDetached() || ! e.mouseWasDraggedSinceMouseDown())
        return;

    if (! dragging)
    {
        // The dragger takes the mouse-down point from the event, so starting at the first real
        // drag loses no offset.
        dragger.startDraggingComponent (this, e);
        dragging = true;
        return;
    }

    dragger.dragComponent (this, e, &constrainer);
}

void FloatingTilePopup::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void FloatingTilePopup::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (&c == attachedComponent.getComponent())
    {
        if (! isDetached())
            updatePosition();

        return;
    }

    // resized() moves the content, which reports back here as a move without a resize; stopping
    // then prevents a loop.
    if (! wasResized)
        return;

    const auto size = getFullSize();
    setSize (size.x, size.y);

    if (isDetached())
    {
        // Full height and width as minimum amounts keep the whole popup inside its parent: 240
        // wide at x = 700 in a parent 800 wide goes back to x = 560.
        constrainer.setMinimumOnscreenAmounts (getHeight(), getWidth(), getHeight(), getWidth());

        if (auto* parent = getParentComponent())
        {
            auto bounds = getBounds();
            constrainer.checkBounds (bounds, getBounds(), parent->getLocalBounds(), false, false, false, false);
            setBounds (bounds);
        }
    }
    else
    {
        updatePosition();
    }
}

void FloatingTilePopup::componentBeingDeleted (juce::Component& c)
{
    if (&c != attachedComponent.getComponent())
        return;

    c.removeComponentListener (this);
    // The component still exists during this callback, so the safe pointer is not null yet and
    // updatePosition() would place the popup instead of closing it.
    attachedComponent = nullptr;
    updatePosition();   // deletes this popup
}

} // namespace kobu
