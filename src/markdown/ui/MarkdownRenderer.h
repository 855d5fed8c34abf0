#pragma once

#include "markdown/ui/MarkdownParser.h"
#include "markdown/ui/ViewportWithScrollCallback.h"

namespace kobu
{

/** A markdown parser that shows its document.

    It stacks the elements vertically, caches their heights for a width, draws them into a
    juce::Graphics (after the first draw following a layout only those that meet the visible
    area), places the components that some elements create into a target component, finds the
    link under the mouse and keeps the followed links as an undoable history: an undo of the
    undo manager is "Back", a redo "Forward".

    @code
    MarkdownRenderer r ("# Title\n\nText");
    r.parse();
    const auto h = r.getHeightForWidth (600.0f);
    r.draw (g, visibleArea, { 0.0f, 0.0f, 600.0f, h });
    @endcode
*/
class MarkdownRenderer : public MarkdownParser,
                         public ViewportWithScrollCallback::Listener
{
public:
    /** Told after every parse and when the renderer wants its view scrolled. */
    class Listener
    {
    public:
        virtual ~Listener() { masterReference.clear(); }

        virtual void markdownParsed (const juce::Result& parseResult) = 0;
        virtual void scrollPositionRequested (float /*y*/) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Layout data that the owner of a renderer keeps beside it (the preview does); the
        renderer only carries it, by a weak reference, and never reads it.
    */
    class LayoutCache
    {
    public:
        virtual ~LayoutCache()                              { masterReference.clear(); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (LayoutCache)
    };

    /** One followed link of the history. */
    struct NavigationAction : public juce::UndoableAction
    {
        NavigationAction (MarkdownRenderer& r, const MarkdownLink& newLinkToUse);

        bool perform() override;
        bool undo() override;

        float scrollY = 0.0f;
        MarkdownLink lastLink, newLink;
        juce::WeakReference<MarkdownRenderer> renderer;
    };

    explicit MarkdownRenderer (const juce::String& text, const MarkdownLayout::StringWidthFunction& f = {},
                               LayoutCache* cacheToCarry = nullptr);
    ~MarkdownRenderer() override;

    void parse() override;
    void jumpToCurrentAnchor() override;
    bool gotoLink (const MarkdownLink& link) override;

    /** Lays the document out again at its last width and tells the listeners. */
    void imageArrived (const MarkdownLink& url) override;

    /** Stores the top of the visible area as the scroll position. */
    void viewportScrolled (juce::Rectangle<int> visibleArea) override { currentScrollY = (float) visibleArea.getY(); }

    /** Asks the listeners (after the current event) to show y at the top. */
    void scrollToY (float y);

    /** The height of the document at the width, from the caches unless forced. */
    float getHeightForWidth (float width, bool forceUpdate = false);

    /** Lays out again at the last width and tells the listeners. */
    void updateHeight();

    /** Draws the elements into the total area; after the first draw following a layout,
        elements that miss the visible area are skipped.
    */
    void draw (juce::Graphics& g, juce::Rectangle<int> visibleArea, juce::Rectangle<float> totalArea);

    /** The number of elements the last draw() painted. */
    int getNumElementsDrawnLastTime() const noexcept    { return numDrawnLastTime; }

    void setTargetComponent (juce::Component* newTarget);
    void updateCreatedComponents();

    /** The link under the mouse (area: the drawing component's bounds at 0, 0); of links whose
        areas overlap there, the smallest.
    */
    HyperLink getHyperLink (const juce::MouseEvent& e, juce::Rectangle<float> area);
    HyperLink getHyperLink (juce::Point<float> position, juce::Rectangle<float> area);
    MarkdownLink getLinkForPosition (juce::Point<float> position, juce::Rectangle<float> area);
    MarkdownLink getLinkForMouseEvent (const juce::MouseEvent& e, juce::Rectangle<float> area);

    /** Follows the link under the mouse, made again against the root folder (one step of the
        history); nothing happens where there is no link.
    */
    void navigateFromMouseEvent (const juce::MouseEvent& e, juce::Rectangle<float> area, const juce::File& root);

    float getYForLineNumber (int line) const;
    int getLineNumberForY (float y) const;

    void addListener (Listener* l);

    juce::UndoManager& getUndoManager() noexcept        { return undoManager; }

    /** The layout cache given to the constructor; null without one, or once it is gone. */
    LayoutCache* getLayoutCache() const noexcept        { return layoutCache.get(); }

    bool ignoreScrollRequests = false;
    float currentScrollY = 0.0f;

private:
    float heightOf (Element& e, float width, bool force);

    juce::UndoManager undoManager;
    juce::WeakReference<LayoutCache> layoutCache;
    juce::WeakReference<juce::Component> targetComponent;
    juce::Array<juce::WeakReference<Listener>> listeners;
    bool firstDraw = true;
    float lastHeight = -1.0f;
    float lastWidth = -1.0f;
    int numDrawnLastTime = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownRenderer)
};

} // namespace kobu
