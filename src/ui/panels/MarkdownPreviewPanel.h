#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "markdown/MarkdownLayout.h"
#include "ui/panels/KobuMarkdownPreview.h"
#include "ui/tiles/FloatingTileContent.h"

#include <memory>

namespace kobu
{

class DocUpdater;
class MarkdownDatabaseHolder;

/** The panel "MarkdownPanel": a documentation preview over the whole content area, showing
    either the project's documentation from a start page or a fixed markdown text.

    Properties after the base seven: "ShowToc", "ShowSearch", "ShowBack", "BoldFontName",
    "FixTocWidth", "StartURL", "ServerUpdateURL" and "CustomContent". The preview is built by
    the first read of the properties and lives as long as the panel; later reads are stored
    and written back, but do not reach it. The documentation holder belongs to the main
    controller (one per instance, made by the first panel that needs it) and outlives the
    panel; without a main controller the panel shows nothing but its background.

    A "ServerUpdateURL" that is a web address refreshes the documentation from that server
    (once per address) when the panel becomes visible. Message thread only.
*/
class MarkdownPreviewPanel : public FloatingTileContent,
                             public juce::Component
{
public:
    enum PropertyId
    {
        ShowToc = FloatingTileContent::numPropertyIds,
        ShowSearch,
        ShowBack,
        BoldFontName,
        FixTocWidth,
        StartURL,
        ServerUpdateURL,
        CustomContent,
        numMarkdownPanelPropertyIds
    };

    explicit MarkdownPreviewPanel (FloatingTile* parentTile);
    ~MarkdownPreviewPanel() override;

    static juce::Identifier getPanelId();

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                { return numMarkdownPanelPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    juce::Identifier getTypeId() const override                     { return getPanelId(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    /** The preview, or null before the first read (or without a main controller). */
    KobuMarkdownPreview* getPreview() const noexcept                { return preview.get(); }

    /** The bits of the preview's view options that the properties chose. */
    int getViewOptions() const noexcept                             { return viewOptions; }

    const MarkdownLayout::StyleData& getStyle() const noexcept      { return style; }

    /** The documentation holder of a main controller, made (and rebuilt) on the first call. */
    static MarkdownDatabaseHolder& getDocumentationHolder (MainController& mc);

    /** The preview that a panel of that controller built last, or null. */
    static KobuMarkdownPreview* getCurrentPreview (MainController& mc);

    /** Whether the panel started an update from a server (the same address starts one once). */
    int getNumServerUpdatesStarted() const noexcept                 { return numServerUpdates; }

private:
    void initPanel();

    bool showSearch = true, showBack = true, showToc = true;
    int fixTocWidth = -1;
    juce::String boldFontName;
    MarkdownLayout::StyleData style;
    juce::String startURL, serverUpdateURL, customContent;
    std::unique_ptr<KobuMarkdownPreview> preview;
    int viewOptions = 0;
    int numServerUpdates = 0;
    KobuMarkdownPreview::OwnedUpdater serverUpdater;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownPreviewPanel)
};

} // namespace kobu
