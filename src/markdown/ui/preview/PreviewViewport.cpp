/*
 * Turns each change of the visible area into an anchor for the table of contents before the base
 * class handles it.
 */
#include "markdown/ui/preview/PreviewViewport.h"

#include "markdown/ui/preview/MarkdownPreview.h"

namespace kobu
{

PreviewViewport::PreviewViewport (MarkdownPreview& owner)
    : parent (owner)
{
}

PreviewViewport::~PreviewViewport()
{
    // The scroll bar belongs to the base class and so outlives the fader.
    getVerticalScrollBar().setLookAndFeel (nullptr);
}

juce::String PreviewViewport::getAnchorForY (int y) const
{
    return parent.internalComponent.getAnchorForY (y);
}

void PreviewViewport::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    parent.toc.scrollToAnchor (getAnchorForY (newVisibleArea.getY()));
    ViewportWithScrollCallback::visibleAreaChanged (newVisibleArea);
}

} // namespace kobu
