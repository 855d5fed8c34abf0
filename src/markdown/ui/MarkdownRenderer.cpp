/*
 * Stacks the parsed elements from top to bottom and answers from that stack how high it is, what
 * to draw, where components sit, which link is under a point and which source line belongs to a y.
 * getHeightForWidth measures the elements and stores the headline positions; the other walks add
 * up the same margins and heights, and some read the cached heights without measuring, so a layout
 * has to come first. Followed links run as undoable actions that call the base parser. Scroll
 * requests reach the listeners later, through the message queue.
 */
#include "markdown/ui/MarkdownRenderer.h"

#include "markdown/ui/MarkdownElements.h"

namespace kobu
{

// Reads the scroll position and link that are about to be left, so it has to be constructed before
// the navigation happens.
MarkdownRenderer::NavigationAction::NavigationAction (MarkdownRenderer& r, const MarkdownLink& newLinkToUse)
    : scrollY (r.currentScrollY), lastLink (r.getLastLink()), newLink (newLinkToUse), renderer (&r)
{
}

bool MarkdownRenderer::NavigationAction::perform()
{
    if (auto* r = renderer.get())
    {
        // The qualified call goes past MarkdownRenderer::gotoLink, which would start another
        // transaction and action from inside this one.
        r->MarkdownParser::gotoLink (newLink);
        return true;
    }

    return false;
}

bool MarkdownRenderer::NavigationAction::undo()
{
    if (auto* r = renderer.get())
    {
        // The page comes back first, since the stored scroll position is a position within that
        // page.
        r->MarkdownParser::gotoLink (lastLink);
        r->scrollToY (scrollY);
        return true;
    }

    return false;
}

//==============================================================================
MarkdownRenderer::MarkdownRenderer (const juce::String& text, const MarkdownLayout::StringWidthFunction& f,
                                    LayoutCache* cacheToCarry)
    : MarkdownParser (text, f),
      layoutCache (cacheToCarry)
{
}

MarkdownRenderer::~MarkdownRenderer()
{
    // Done while the elements still exist, because they are asked for the components to take out
    // of the target. Clearing the master reference then makes pending scroll callbacks find null.
    setTargetComponent (nullptr);
    masterReference.clear();
}

void MarkdownRenderer::parse()
{
    // The value -1 means "not laid out". Without it, a new text at the old width would be given
    // the old height.
    lastWidth = -1.0f;
    firstDraw = true;
    MarkdownParser::parse();

    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->markdownParsed (currentParseResult);
}

void MarkdownRenderer::imageArrived (const MarkdownLink& url)
{
    MarkdownParser::imageArrived (url);

    // Before the first layout there is no width to measure at; the first getHeightForWidth will do
    // it.
    if (lastWidth >= 0.0f)
        updateHeight();
}

void MarkdownRenderer::scrollToY (float y)
{
    if (ignoreScrollRequests)
        return;

    // The position is stored at once, though listeners hear of it later. While requests are
    // ignored, neither happens.
    currentScrollY = y;
    juce::WeakReference<MarkdownRenderer> safeThis (this);

    // The renderer may be deleted before the message is handled, hence the weak reference; y is
    // copied, so each request delivers its own value.
    juce::MessageManager::callAsync ([safeThis, y]
    {
        if (auto* r = safeThis.get())
            for (auto& l : r->listeners)
                if (auto* listener = l.get())
                    listener->scrollPositionRequested (y);
    });
}

float MarkdownRenderer::heightOf (Element& e, float width, bool force)
{
    if (force || e.lastWidth != width)
    {
        e.cachedHeight = e.getHeightForWidth (width);
        e.lastWidth = width;
    }

    return e.cachedHeight;
}

float MarkdownRenderer::getHeightForWidth (float width, bool forceUpdate)
{
    // Width 0 keeps the last known height, even when an update is forced, so a view that has no
    // size for a moment does not spoil the cached layout.
    if (width == 0.0f && lastHeight > 0.0f)
        return lastHeight;

    if (! forceUpdate && width == lastWidth)
        return lastHeight;

    float y = 0.0f;

    for (auto* e : elements)
    {
        // Taken before the margin is added, so a jump shows the headline with its space above.
        // After one element with margin 10 and height 30, the next headline gets anchorY 40.
        if (auto* h = dynamic_cast<Headline*> (e))
            h->anchorY = y;

        y += e->getTopMargin();
        y += heightOf (*e, width, forceUpdate);
    }

    lastWidth = width;
    lastHeight = y;
    // Makes the next draw paint the elements without testing them against the visible area.
    firstDraw = true;
    return y;
}

void MarkdownRenderer::updateHeight()
{
    getHeightForWidth (lastWidth, true);

    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->markdownParsed (currentParseResult);

    // Asked for after the listeners know the new layout, so that the same y is applied to the new
    // height.
    scrollToY (currentScrollY);
}

void MarkdownRenderer::jumpToCurrentAnchor()
{
    if (lastWidth == -1.0f)
        return;

    const auto anchor = lastLink.toString (MarkdownLink::AnchorWithHash);

    if (anchor.isEmpty())
    {
        scrollToY (0.0f);
        return;
    }

    // anchorY is only as fresh as the last layout, so it is measured again before it is used. An
    // anchor that no headline has leaves the view where it is.
    getHeightForWidth (lastWidth, true);

    for (auto* e : elements)
        if (auto* h = dynamic_cast<Headline*> (e))
            if (h->anchorURL == anchor)
                scrollToY (h->anchorY);
}

void MarkdownRenderer::draw (juce::Graphics& g, juce::Rectangle<int> visibleArea, juce::Rectangle<float> totalArea)
{
    numDrawnLastTime = 0;

    if (elements.isEmpty())
    {
        firstDraw = false;
        return;
    }

    // Nothing is drawn outside the target area, also by elements that reach beyond their own.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (totalArea.getSmallestIntegerContainer());

    auto working = totalArea;
    // An empty visible area also switches the test off, and everything is painted.
    const bool testVisibility = ! firstDraw && visibleArea.getWidth() > 0 && visibleArea.getHeight() > 0;

    for (auto* e : elements)
    {
        const auto h = heightOf (*e, working.getWidth(), false);
        // Margin and height are cut to the room left. With 50 left, a margin of 10 and a height of
        // 100 give an area 40 high, and the elements after it get none.
        const auto m = juce::jmin (e->getTopMargin(), working.getHeight());
        const juce::Rectangle<float> area (working.getX(), working.getY() + m, working.getWidth(),
                                           juce::jmin (working.getHeight() - m, h));

        const auto rounded = area.toNearestInt();
        const bool skip = testVisibility && (! rounded.intersects (visibleArea) || rounded.getWidth() < 1 || rounded.getHeight() < 1);

        if (! skip)
        {
            e->draw (g, area);
            ++numDrawnLastTime;
        }

        const auto used = m + area.getHeight();
        working.setY (working.getY() + used);
        working.setHeight (juce::jmax (0.0f, working.getHeight() - used + 0.0f));
    }

    firstDraw = false;
}

bool MarkdownRenderer::gotoLink (const MarkdownLink& link)
{
    // A transaction of its own makes each followed link a single step back. The undo manager takes
    // ownership of the action.
    undoManager.beginNewTransaction ("New Link");
    return undoManager.perform (new NavigationAction (*this, link));
}

void MarkdownRenderer::setTargetComponent (juce::Component* newTarget)
{
    if (targetComponent.get() == newTarget)
        return;

    // Relies on createComponent returning the component that was added earlier. The new target
    // receives its components at the next updateCreatedComponents, not here.
    if (auto* old = targetComponent.get())
        for (auto* e : elements)
            if (auto* c = e->createComponent (old->getWidth()))
                old->removeChildComponent (c);

    targetComponent = newTarget;
}

// Positions come from the cached heights, so getHeightForWidth should have run for the target's
// width before this.
void MarkdownRenderer::updateCreatedComponents()
{
    auto* target = targetComponent.get();

    if (target == nullptr || target->getWidth() == 0)
        return;

    float y = 0.0f;

    for (auto* e : elements)
    {
        y += e->getTopMargin();

        if (auto* c = e->createComponent (target->getWidth()))
        {
            // Only a component without a parent is added; repeated calls just move those already
            // placed.
            if (c->getParentComponent() == nullptr)
            {
                c->setVisible (true);
                target->addChildComponent (c);
            }

            c->setBounds (0, (int) y, c->getWidth(), c->getHeight());
        }

        y += e->cachedHeight;
    }
}

MarkdownParser::HyperLink MarkdownRenderer::getHyperLink (juce::Point<float> position, juce::Rectangle<float> area)
{
    if (! hasLinks)
        return {};

    float y = 0.0f;

    for (auto* e : elements)
    {
        const auto bottom = y + e->getTopMargin() + heightOf (*e, area.getWidth(), false);

        // The lower edge is exclusive: a point exactly on a border belongs to the next element, so
        // no point matches two.
        if (position.x >= 0.0f && position.x < area.getWidth() && position.y >= y && position.y < bottom)
        {
            // Link areas count from the top of the element's margin, not from its content.
            const juce::Point<float> local (position.x, position.y - y);
            const HyperLink* hit = nullptr;

            // Where link areas overlap, the smallest one under the position is meant (the
            // first of equal ones).
            for (const auto& h : e->hyperLinks)
                if (h.valid && h.area.contains (local))
                    if (hit == nullptr || h.area.getWidth() * h.area.getHeight() < hit->area.getWidth() * hit->area.getHeight())
                        hit = &h;

            return hit != nullptr ? *hit : HyperLink();
        }

        y = bottom;
    }

    return {};
}

MarkdownParser::HyperLink MarkdownRenderer::getHyperLink (const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    return getHyperLink (e.position, area);
}

MarkdownLink MarkdownRenderer::getLinkForPosition (juce::Point<float> position, juce::Rectangle<float> area)
{
    return getHyperLink (position, area).url;
}

MarkdownLink MarkdownRenderer::getLinkForMouseEvent (const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    return getHyperLink (e, area).url;
}

void MarkdownRenderer::navigateFromMouseEvent (const juce::MouseEvent& e, juce::Rectangle<float> area, const juce::File& root)
{
    const auto link = getLinkForMouseEvent (e, area);

    if (link.getType() != MarkdownLink::Invalid)
        gotoLink (link.withRoot (root));
}

int MarkdownRenderer::getLineNumberForY (float y) const
{
    float sum = 0.0f;

    for (int i = 0; i < elements.size(); ++i)
    {
        auto* e = elements.getUnchecked (i);
        const auto gap = e->getTopMargin() + e->cachedHeight;
        sum += gap;

        if (sum > y)
        {
            const auto l = e->lineNumber;
            const auto n = i + 1 < elements.size() ? elements.getUnchecked (i + 1)->lineNumber : l;
            return l + juce::roundToInt ((1.0f - (sum - y) / juce::jmax (1.0f, gap)) * (float) (n - l));
        }
    }

    return 0;
}

float MarkdownRenderer::getYForLineNumber (int line) const
{
    float y = 0.0f;

    for (int i = 0; i < elements.size(); ++i)
    {
        auto* e = elements.getUnchecked (i);
        const auto gap = e->getTopMargin() + e->cachedHeight;
        const auto l = e->lineNumber;
        const auto n = i + 1 < elements.size() ? elements.getUnchecked (i + 1)->lineNumber : l;

        if (l <= line && line < juce::jmax (n, l))
            return y + gap * (float) (line - l) / (float) (n - l);

        y += gap;
    }

    return 0.0f;
}

void MarkdownRenderer::addListener (Listener* l)
{
    // A listener entered twice would be called twice for each event.
    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

} // namespace kobu
