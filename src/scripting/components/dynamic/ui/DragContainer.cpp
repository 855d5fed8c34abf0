#include "scripting/components/dynamic/ui/DragContainer.h"

#include "identifiers/SharedIdentifiers.h"
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"
#include "scripting/components/dynamic/DragContainerHandler.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/DrawCssText.h"
#include "ui/css/Renderer.h"
#include "ui/css/StyleSheetLookAndFeel.h"

#include <algorithm>

namespace kobu::dyncomp
{

namespace C = ComponentIds;

DragContainer::Dragger::Dragger (DragContainer& p, Base* t)
    : parent (p),
      target (t)
{
    setMinimumSize (0, 0);
    setMaximumSize (0x3fffffff, 0x3fffffff);

    if (t != nullptr)
    {
        t->addMouseListener (this, false);

        if (t->getNumChildComponents() > 0)
        {
            innerTarget = t->getChildComponent (0);
            innerTarget->addMouseListener (this, false);
        }
    }
}

DragContainer::Dragger::~Dragger()
{
    if (auto* t = target.get())
        t->removeMouseListener (this);

    if (auto* i = innerTarget.getComponent())
        i->removeMouseListener (this);
}

void DragContainer::Dragger::mouseDown (const juce::MouseEvent& e)
{
    auto* t = target.get();

    if (t == nullptr)
        return;

    parent.currentlyDragged = t;
    t->toFront (false);
    componentDragger.startDraggingComponent (t, e.getEventRelativeTo (t));
    t->repaint();
}

void DragContainer::Dragger::mouseDrag (const juce::MouseEvent& e)
{
    auto* t = target.get();

    if (t == nullptr)
        return;

    componentDragger.dragComponent (t, e.getEventRelativeTo (t), this);
    parent.updateOrderFromPositions (false);
}

void DragContainer::Dragger::mouseUp (const juce::MouseEvent&)
{
    auto* t = target.get();
    parent.currentlyDragged = nullptr;
    parent.updateOrderFromPositions (true);
    parent.commitValue (Data::DragContainerHandler::createValueFromOrder (parent.order, parent.dataTree));

    if (t != nullptr)
        t->repaint();
}

void DragContainer::Dragger::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&,
                                          const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    const auto m = parent.dragMargin;
    const auto marginX = parent.isVertical ? m : 0;
    const auto marginY = parent.isVertical ? 0 : m;
    const auto availableWidth = juce::jmax (0, parent.getWidth() - 2 * marginX);
    const auto availableHeight = juce::jmax (0, parent.getHeight() - 2 * marginY);

    // The position is limited with the size the item had; the lower limit wins.
    const auto x = juce::jmax (marginX, juce::jmin (bounds.getX(), marginX + juce::jmax (0, availableWidth - bounds.getWidth())));
    const auto y = juce::jmax (marginY, juce::jmin (bounds.getY(), marginY + juce::jmax (0, availableHeight - bounds.getHeight())));

    bounds = { x, y, juce::jmin (bounds.getWidth(), availableWidth), juce::jmin (bounds.getHeight(), availableHeight) };
}

//==============================================================================
DragContainer::DragContainer (Data::Ptr d, const juce::ValueTree& node)
    : Base (std::move (d), node),
      isVertical ((bool) node.getProperty (C::isVertical, true)),
      animationSpeed (node[C::animationSpeed].isVoid() ? 150.0 : (double) node[C::animationSpeed]),
      dragMargin (node[C::dragMargin].isVoid() ? 3 : (int) node[C::dragMargin])
{
    getProperties().set ("id", "#" + node[C::id].toString());
}

DragContainer::~DragContainer()
{
    draggers.clear();
    children.clear();
}

void DragContainer::onChildChange (const juce::ValueTree& child, bool wasAdded)
{
    if (wasAdded)
    {
        const auto numBefore = children.size();
        Base::onChildChange (child, true);
        draggers.add (new Dragger (*this, children.size() > numBefore ? children.getLast().get() : nullptr));
    }
    else
    {
        for (int i = draggers.size(); --i >= 0;)
        {
            auto* t = draggers.getUnchecked (i)->target.get();

            if (t == nullptr || t->getNode() == child)
                draggers.remove (i);
        }

        Base::onChildChange (child, false);
    }

    const auto speed = animationSpeed;
    animationSpeed = 0.0;
    updateOrderFromPositions (true);
    animationSpeed = speed;
    repaint();
}

bool DragContainer::isBefore (juce::Component* a, juce::Component* b) const
{
    if (a == nullptr || b == nullptr)
        return false;

    const auto posA = isVertical ? a->getY() : a->getX();
    const auto posB = isVertical ? b->getY() : b->getX();
    const auto sizeA = isVertical ? a->getHeight() : a->getWidth();
    const auto sizeB = isVertical ? b->getHeight() : b->getWidth();
    const auto extent = isVertical ? getHeight() : getWidth();
    const auto centreA = posA + sizeA / 2, centreB = posB + sizeB / 2;
    const auto endA = posA + sizeA, endB = posB + sizeB;

    if (sizeA == sizeB)
        return posA < posB;

    if (sizeA < sizeB)
        return centreA < centreB;

    if (posA == 0 && posB != 0)
        return true;

    if (posA != 0 && posB == 0)
        return false;

    return centreA < centreB && (endA != extent || endB == extent);
}

void DragContainer::updateOrderFromPositions (bool force)
{
    std::vector<juce::Component*> targets;

    for (auto* d : draggers)
        targets.push_back (d->target.get());

    auto sorted = targets;

    // The comparison is no strict weak order for overlapping items; an insertion sort stays
    // inside the array whatever it answers.
    for (size_t i = 1; i < sorted.size(); ++i)
        for (size_t j = i; j > 0 && isBefore (sorted[j], sorted[j - 1]); --j)
            std::swap (sorted[j], sorted[j - 1]);

    std::vector<int> newOrder;

    for (auto* t : sorted)
        newOrder.push_back ((int) std::distance (targets.begin(), std::find (targets.begin(), targets.end(), t)));

    if (newOrder == order && ! force)
        return;

    order = std::move (newOrder);
    layoutItems (force);
}

void DragContainer::layoutItems (bool writeIntoNodes)
{
    if (order.empty())
        return;

    auto freeWidth = juce::jmax (0, getWidth() - 2 * dragMargin);
    auto freeHeight = juce::jmax (0, getHeight() - 2 * dragMargin);
    juce::Point<int> position (dragMargin, dragMargin);

    for (auto index : order)
    {
        if (! juce::isPositiveAndBelow (index, draggers.size()))
            continue;

        auto* t = draggers.getUnchecked (index)->target.get();

        if (t == nullptr)
            continue;

        juce::Rectangle<int> b;

        if (isVertical)
        {
            const auto h = juce::jmin (t->getHeight(), freeHeight);
            b = { position.x, position.y, freeWidth, h };
            position.y += h;
            freeHeight -= h;
        }
        else
        {
            const auto w = juce::jmin (t->getWidth(), freeWidth);
            b = { position.x, position.y, w, freeHeight };
            position.x += w;
            freeWidth -= w;
        }

        if (t == currentlyDragged)
            continue;

        if (writeIntoNodes)
        {
            auto n = t->getNode();
            n.setProperty (C::x, b.getX(), nullptr);
            n.setProperty (C::y, b.getY(), nullptr);
            n.setProperty (C::width, b.getWidth(), nullptr);
            n.setProperty (C::height, b.getHeight(), nullptr);
        }

        if (animationSpeed != 0.0)
            juce::Desktop::getInstance().getAnimator().animateComponent (t, b, 1.0f, 200, false, 1.0, 0.3);
        else
            t->setBounds (b);
    }
}

void DragContainer::resized()
{
    layoutItems (false);
}

void DragContainer::updateValue (const juce::var& newValue)
{
    auto* list = newValue.getArray();

    if (list == nullptr)
        return;

    const auto min = (int) dataTree[C::min];
    std::vector<int> newOrder;

    for (const auto& v : *list)
    {
        int found = -1;

        for (int i = 0; i < draggers.size() && found < 0; ++i)
            if (auto* t = draggers.getUnchecked (i)->target.get())
                if ((int) t->getNode().getProperty (C::index, dyncomp::getDefaultProperty (C::index)) == (int) v - min)
                    found = i;

        newOrder.push_back (found);
    }

    if ((int) newOrder.size() != getNumChildComponents())
        return;

    const auto speed = animationSpeed;
    animationSpeed = 0.0;
    order = std::move (newOrder);
    layoutItems (true);
    animationSpeed = speed;
}

void DragContainer::paint (juce::Graphics& g)
{
    auto* laf = dynamic_cast<simple_css::StyleSheetLookAndFeel*> (&getLookAndFeel());

    if (laf == nullptr)
        return;

    auto& root = laf->root;
    const auto isEmpty = draggers.isEmpty();

    // One state for the box and the text, the empty bit included, so that the state watcher
    // sees the same state from both and starts no transition between them.
    const auto state = simple_css::Renderer::getPseudoClassState (this)
                         | (isEmpty ? (int) simple_css::PseudoClassType::Empty : 0);

    if (auto sheet = root.css.getForComponent (this); sheet != nullptr && sheet->hasPaintProperties[0])
    {
        simple_css::Renderer r (this, &root.stateWatcher);
        r.forcePseudoClassState = true;
        r.pseudoClassState = state;
        root.stateWatcher.checkChanges ({ this }, sheet, state);
        r.drawBackground (g, getLocalBounds().toFloat(), sheet);
    }

    simple_css::drawCssText (g, {}, isEmpty, *this);
}

} // namespace kobu::dyncomp
