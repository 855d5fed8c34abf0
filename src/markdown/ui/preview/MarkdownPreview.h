#pragma once

#include "markdown/ui/MarkdownContentProcessor.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/preview/PreviewContentComponent.h"
#include "markdown/ui/preview/PreviewSearchResults.h"
#include "markdown/ui/preview/PreviewTopbar.h"
#include "markdown/ui/preview/PreviewTreeview.h"
#include "markdown/ui/preview/PreviewViewport.h"
#include "ui/laf/PopupLookAndFeel.h"
#include "ui/widgets/MouseNavigationButtons.h"

namespace vesk
{
class FullEditor;
class MarkdownPreviewSyncer;
}

namespace kobu
{

/** The documentation browser: a top bar with navigation, theme, edit and search controls, a
    collapsible table of contents of the documentation database on the left and, on the
    right, a scrolling column in which the renderer draws the current page.

    It is a content processor of a documentation holder, which hands it the database, the
    link resolvers and the image providers. The panel that shows it chooses what is shown
    (viewOptions) and loads the start page; a subclass fills the three editing hooks. It is
    self-contained, so that any panel (a floating tile among them) can host it.

    @code
    MarkdownPreview preview (holder);
    preview.viewOptions = MarkdownPreview::TopbarPanel | MarkdownPreview::EditButtons;
    preview.renderer.gotoLink (MarkdownLink (holder.getSourceFolder(), "/guide/intro"));
    @endcode
*/
class MarkdownPreview : public juce::Component,
                        public MarkdownContentProcessor
{
public:
    using InternalComponent = PreviewContentComponent;
    using MarkdownDatabaseTreeview = PreviewTreeview;
    using Topbar = PreviewTopbar;
    using CustomViewport = PreviewViewport;

    /** The parts that viewOptions shows (bits 0x01 and 0x20 mean nothing). */
    enum ViewOption
    {
        BackForwardButtons = 0x02,
        SearchBar = 0x04,
        EditButtons = 0x08,
        ThemeButton = 0x10,
        TocPanel = 0x40,
        TopbarPanel = 0x80
    };

    /** The ids of the link menu's items. */
    enum LinkMenuItem
    {
        EditPage = 1000,
        CopyMarkdownLink = 1001,
        CopyLink = 1002,
        ShowFile = 1003,
        DebugContent = 1004
    };

    explicit MarkdownPreview (MarkdownDatabaseHolder& holderToUse);
    ~MarkdownPreview() override;

    void databaseWasRebuild() override;
    void resolversUpdated() override;

    /** Edits the link's page, or, with showCurrentContent, shows the current text. */
    virtual void editCurrentPage (const MarkdownLink& /*link*/, bool /*showCurrentContent*/) {}

    /** The top bar's rebuild button. */
    virtual void refreshFromDatabase() {}

    /** The top bar's edit button; subclasses decide whether to set editingEnabled. */
    virtual void enableEditing (bool /*shouldBeEnabled*/) {}

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    /** Adds the link menu's items: "Copy link", and the editing tools when editing is on. */
    void addLinkMenuItems (juce::PopupMenu& m) const;

    /** Does what the menu item asks for the link; 0 (dismissed) and unknown ids do nothing. */
    void performLinkMenuAction (int result, const MarkdownLink& link);

    /** Shows a menu (the link items appended) after the current event, drawn with the
        popup look-and-feel. Its result goes to first (when given), then to
        performLinkMenuAction(); nothing happens when the preview is gone by then.
    */
    void showLinkMenu (juce::PopupMenu menu, const MarkdownLink& link, std::function<void (int)> first = {});

    /** Closes the search popup. */
    void closeSearchResults()                               { currentSearchResults.reset(); }

    /** Keeps an editor of the page shown in step with the preview (replacing the editor
        kept before).
    */
    void syncWithEditor (vesk::FullEditor& editor);

    /** The text of the selected elements, one per line. */
    juce::String getSelectedText() const;

    juce::LookAndFeel_V3 laf;
    bool editingEnabled = false;
    MarkdownRenderer::LayoutCache layoutCache;
    MarkdownRenderer renderer;
    MarkdownDatabaseTreeview toc;
    CustomViewport viewport;
    InternalComponent internalComponent;
    Topbar topbar;
    juce::File rootDirectory;
    std::unique_ptr<Topbar::SearchResults> currentSearchResults;
    juce::uint8 viewOptions = 255;

    /** Draws the link menus. */
    PopupLookAndFeel menuLookAndFeel;

    /** Shows the text of the editor that edits the page, and scrolls with it. */
    std::unique_ptr<vesk::MarkdownPreviewSyncer> editorSyncer;

    /** The mouse's back and forward buttons (see MouseNavigationButtons). */
    static constexpr int backButtonModifier = MouseNavigationButtons::backButtonModifier;
    static constexpr int forwardButtonModifier = MouseNavigationButtons::forwardButtonModifier;

    static constexpr int topbarHeight = 46;
    static constexpr int defaultTocWidth = 300;

    JUCE_DECLARE_NON_COPYABLE (MarkdownPreview)
};

} // namespace kobu
