#pragma once

#include "markdown/ui/MarkdownRenderer.h"

namespace kobu
{

class MarkdownPreview;

/** The page of a documentation preview, inside its scrolling viewport.

    It draws the preview's renderer and listens to it, and its height always equals the
    document's height at its width, so that the viewport scrolls it as a whole. Mouse actions
    become link clicks (on release of the left button), history steps (the back and forward
    mouse buttons, or the context menu), an element selection (a drag in select mode) and
    zoom changes (command + wheel, pinch). A parse error is shown instead of the page.
*/
class PreviewContentComponent : public juce::Component,
                                public MarkdownRenderer::Listener,
                                public juce::SettableTooltipClient
{
public:
    explicit PreviewContentComponent (MarkdownPreview& owner);
    ~PreviewContentComponent() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMagnify (const juce::MouseEvent& e, float scaleFactor) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void markdownParsed (const juce::Result& parseResult) override;
    void scrollPositionRequested (float y) override;

    /** Shows a markdown text, optionally from its top. */
    void setNewText (const juce::String& text, bool scrollToTop);

    /** Zooms the text (0.5 to 3) keeping the source line at the top of the view. */
    void setZoomFactor (float newZoomFactor);

    /** The anchor of the headline that owns the y of the page: the last headline at or
        above it, none when that is the page's first element.
    */
    juce::String getAnchorForY (int y) const;

    static constexpr float minZoom = 0.5f, maxZoom = 3.0f;
    static constexpr int maxColumnWidth = 800;

    MarkdownPreview* preview;
    MarkdownRenderer* renderer;
    juce::String errorMessage;
    MarkdownLayout::StyleData styleData;
    juce::Rectangle<float> highlightArea;
    juce::Rectangle<int> selectionArea;
    bool selectMode = false;
    float zoomFactor = 1.0f;

private:
    void updateSelection();

    bool registered = false;

    JUCE_DECLARE_NON_COPYABLE (PreviewContentComponent)
};

} // namespace kobu
