#include "markdown/ui/preview/PreviewContentComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/preview/MarkdownPreview.h"

namespace kobu
{

PreviewContentComponent::PreviewContentComponent (MarkdownPreview& owner)
    : preview (&owner), renderer (&owner.renderer)
{
}

PreviewContentComponent::~PreviewContentComponent() = default;

void PreviewContentComponent::setNewText (const juce::String& text, bool scrollToTop)
{
    highlightArea = {};
    renderer->setStyleData (styleData);

    if (! registered)
    {
        renderer->addListener (this);
        registered = true;
    }

    renderer->setText (text);

    // Added to what the renderer holds: a kind it has already is refused.
    preview->copyResolversTo (*renderer, false);

    renderer->parse();

    if (getWidth() > 0)
        renderer->getHeightForWidth ((float) getWidth());

    errorMessage = renderer->getParseResult().getErrorMessage();

    if (scrollToTop)
        scrollPositionRequested (0.0f);

    repaint();
}

void PreviewContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (styleData.bgColour);

    juce::Rectangle<int> visibleArea;

    if (auto* v = findParentComponentOfClass<PreviewViewport>())
        visibleArea = v->getLastVisibleArea();

    if (errorMessage.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffffffff));
        g.setFont (StaticTypefaces::getDefaultFont (14.0f));
        g.drawText (errorMessage, visibleArea, juce::Justification::centred, true);
        return;
    }

    const auto h = renderer->getHeightForWidth ((float) getWidth());
    renderer->draw (g, visibleArea, { 0.0f, 0.0f, (float) getWidth(), h });

    if (selectionArea.getWidth() > 0 && selectionArea.getHeight() > 0)
    {
        g.setColour (styleData.textColour.withAlpha ((juce::uint8) 0x33));
        g.fillRect (selectionArea);
    }

    if (highlightArea.getWidth() > 0.0f && highlightArea.getHeight() > 0.0f)
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRoundedRectangle (highlightArea, 2.0f, 2.0f);
    }
}

void PreviewContentComponent::resized()
{
    renderer->updateCreatedComponents();
    renderer->updateHeight();
    renderer->jumpToCurrentAnchor();
}

void PreviewContentComponent::markdownParsed (const juce::Result& parseResult)
{
    const auto hide = preview->getHolder().contentFileMissing && renderer->getMarkdownCode().isEmpty();
    preview->viewport.setVisible (! hide);

    if (getWidth() == 0)
        return;

    if (parseResult.failed())
    {
        errorMessage = parseResult.getErrorMessage();
    }
    else
    {
        errorMessage = {};
        highlightArea = {};
        preview->toc.setCurrentLink (renderer->getLastLink());

        const auto h = renderer->getHeightForWidth ((float) getWidth());
        renderer->setTargetComponent (this);
        setSize (getWidth(), (int) h);
        renderer->updateCreatedComponents();

        if (renderer->getLastLink().toString (MarkdownLink::AnchorWithHash).isEmpty())
            scrollPositionRequested (0.0f);
    }

    repaint();
}

void PreviewContentComponent::scrollPositionRequested (float y)
{
    if (renderer->ignoreScrollRequests)
        return;

    if (auto* v = findParentComponentOfClass<juce::Viewport>())
        if (v->getViewedComponent() != nullptr)
            v->setViewPosition (0, (int) y);
}

void PreviewContentComponent::setZoomFactor (float newZoomFactor)
{
    const auto z = juce::jlimit (minZoom, maxZoom, newZoomFactor);

    if (z == zoomFactor)
        return;

    zoomFactor = z;

    auto& viewport = preview->viewport;
    const auto topLine = renderer->getLineNumberForY ((float) viewport.getViewArea().getY());

    const auto wasIgnoring = renderer->ignoreScrollRequests;
    renderer->ignoreScrollRequests = true;
    styleData.fontSize = 18.0f * zoomFactor;

    const auto width = juce::jmin (juce::roundToInt ((float) maxColumnWidth * zoomFactor),
                                   viewport.getWidth() - viewport.getScrollBarThickness());

    if (width != getWidth())
        setSize (width, getHeight());

    renderer->setStyleData (styleData);
    renderer->ignoreScrollRequests = wasIgnoring;

    renderer->scrollToY (renderer->getYForLineNumber (topLine));
}

juce::String PreviewContentComponent::getAnchorForY (int y) const
{
    const auto& elements = renderer->getElements();
    MarkdownParser::Headline* last = nullptr;
    int sum = 0;

    for (auto* e : elements)
    {
        sum += (int) e->getTopMargin();
        sum += (int) e->cachedHeight;

        if (auto* h = dynamic_cast<MarkdownParser::Headline*> (e))
            last = h;

        if (sum >= y)
            break;
    }

    if (last == nullptr || last == elements.getFirst())
        return {};

    return last->anchorURL;
}

void PreviewContentComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto h = renderer->getHyperLink (e, getLocalBounds().toFloat());

    if (! h.valid)
    {
        setTooltip ({});
        setMouseCursor (juce::MouseCursor::NormalCursor);
        return;
    }

    setTooltip (h.tooltip.isNotEmpty() ? h.tooltip : h.url.toString (MarkdownLink::UrlWithAnchor));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PreviewContentComponent::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (selectMode ? juce::MouseCursor::IBeamCursor : juce::MouseCursor::DraggingHandCursor);
}

void PreviewContentComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void PreviewContentComponent::mouseDown (const juce::MouseEvent& e)
{
    preview->closeSearchResults();

    if (e.mods.testFlags (MarkdownPreview::backButtonModifier))
    {
        renderer->getUndoManager().undo();
        return;
    }

    if (e.mods.testFlags (MarkdownPreview::forwardButtonModifier))
    {
        renderer->getUndoManager().redo();
        return;
    }

    if (selectMode)
    {
        selectionArea = { e.x, e.y, 0, 0 };

        for (auto* el : renderer->getElements())
            el->selected = false;

        repaint();
    }

    if (e.mods.isRightButtonDown())
    {
        auto& um = renderer->getUndoManager();
        juce::PopupMenu m;
        m.addItem (1, "Back", um.canUndo());
        m.addItem (2, "Forward", um.canRedo());

        const auto link = renderer->getLastLink().withAnchor (getAnchorForY (juce::roundToInt (e.position.y)));
        juce::Component::SafePointer<PreviewContentComponent> safeThis (this);

        preview->showLinkMenu (m, link, [safeThis] (int result)
        {
            if (safeThis == nullptr)
                return;

            if (result == 1)
                safeThis->renderer->getUndoManager().undo();

            if (result == 2)
                safeThis->renderer->getUndoManager().redo();

            if (result == 1 || result == 2)
                safeThis->repaint();
        });
    }
}

void PreviewContentComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! selectMode)
        return;

    selectionArea = juce::Rectangle<int>::leftTopRightBottom (juce::jmin (e.getMouseDownX(), e.x),
                                                              juce::jmin (e.getMouseDownY(), e.y),
                                                              juce::jmax (e.getMouseDownX(), e.x),
                                                              juce::jmax (e.getMouseDownY(), e.y));
    updateSelection();
    repaint();
}

void PreviewContentComponent::updateSelection()
{
    float y = 0.0f;

    for (auto* el : renderer->getElements())
    {
        const auto top = y;
        const auto bottom = top + el->getTopMargin() + el->cachedHeight;
        el->selected = (float) selectionArea.getY() < bottom && top < (float) selectionArea.getBottom();
        y = bottom;
    }
}

void PreviewContentComponent::mouseUp (const juce::MouseEvent& e)
{
    selectionArea = {};

    if (e.mods.isLeftButtonDown())
        renderer->navigateFromMouseEvent (e, getLocalBounds().toFloat(), preview->rootDirectory);

    repaint();
}

void PreviewContentComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCommandDown())
    {
        setZoomFactor (zoomFactor + 0.2f * wheel.deltaY);
        return;
    }

    juce::Component::mouseWheelMove (e, wheel);
}

void PreviewContentComponent::mouseMagnify (const juce::MouseEvent&, float scaleFactor)
{
    setZoomFactor (zoomFactor * scaleFactor);
}

} // namespace kobu
