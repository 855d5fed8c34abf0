#pragma once

#include "markdown/ui/ViewportWithScrollCallback.h"
#include "ui/widgets/ScrollbarFader.h"

namespace kobu
{

class MarkdownPreview;

/** The scrolling column of a documentation preview.

    Its vertical scroll bar fades out when idle. On every scroll it finds the section being
    read (the last headline above the top of the view) and has the preview's table of contents
    select it, then tells its own scroll listeners.
*/
class PreviewViewport : public ViewportWithScrollCallback
{
public:
    explicit PreviewViewport (MarkdownPreview& owner);
    ~PreviewViewport() override;

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    /** The anchor of the section at that y of the preview's page; empty above the first
        headline and when the page starts with the headline found.
    */
    juce::String getAnchorForY (int y) const;

    ScrollbarFader fader;
    MarkdownPreview& parent;

    JUCE_DECLARE_NON_COPYABLE (PreviewViewport)
};

} // namespace kobu
