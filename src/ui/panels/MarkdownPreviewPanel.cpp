/*
 * Maps eight stored properties onto a documentation preview that is built once.
 * fromDynamicObject() reads them into the fields and the style, then initPanel() copies these into
 * a new preview, loads its text and calls visibilityChanged() and resized() for events that came
 * before it existed. The property enum and the table of keys and defaults must keep the same
 * order. Panels of one main controller share the documentation holder, which remembers the last
 * server address, and a weak pointer to the preview built last.
 */
#include "ui/panels/MarkdownPreviewPanel.h"
#include "ui/widgets/ScreenCheck.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/PerControllerObjects.h"
#include "markdown/ui/DocUpdater.h"
#include "markdown/ui/ProjectDocDatabaseHolder.h"
#include "ui/tiles/FloatingTile.h"

#include <vector>

namespace kobu
{

namespace markdownPreviewPanelHelpers
{
    struct PanelProperty
    {
        const char* key;
        juce::var defaultValue;
    };

    // The rows stand in the order of the PropertyId enum, since they are found by index minus
    // numPropertyIds: StartURL is numPropertyIds + 5 and so reads row 5, the sixth. A property
    // added to the enum needs its row at the same place.
    const PanelProperty* getPanelProperties()
    {
        static const PanelProperty properties[] = {
            { "ShowToc", true },
            { "ShowSearch", true },
            { "ShowBack", true },
            { "BoldFontName", "" },
            { "FixTocWidth", -1 },
            { "StartURL", "/" },
            { "ServerUpdateURL", "" },
            { "CustomContent", "" },
        };

        return properties;
    }

    // Keeps the table lookup within the eight rows; for an index past the end the callers return
    // an empty value or identifier.
    bool isOwnProperty (int index)
    {
        return index >= FloatingTileContent::numPropertyIds && index < MarkdownPreviewPanel::numMarkdownPanelPropertyIds;
    }

    /** The preview that a panel of a main controller built last. */
    struct CurrentPreview
    {
        // Turns null when that preview is deleted, even if an older panel of the same controller
        // still shows one.
        juce::Component::SafePointer<KobuMarkdownPreview> preview;
    };

    CurrentPreview& getCurrentPreviewOf (MainController& mc)
    {
        return PerControllerObjects<CurrentPreview>::getFor (mc, [] { return std::make_unique<CurrentPreview>(); });
    }
} // namespace markdownPreviewPanelHelpers

//==============================================================================
MarkdownPreviewPanel::MarkdownPreviewPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    setDefaultColour (ColourHolder::itemColour1, juce::Colour (0xff90ffb1));
    setDefaultColour (ColourHolder::itemColour3, juce::Colour (0xff222222));
}

MarkdownPreviewPanel::~MarkdownPreviewPanel()
{
    serverUpdater.reset();
    preview.reset();
}

juce::Identifier MarkdownPreviewPanel::getPanelId()
{
    static const juce::Identifier id ("MarkdownPanel");
    return id;
}

MarkdownDatabaseHolder& MarkdownPreviewPanel::getDocumentationHolder (MainController& mc)
{
    return ProjectDocDatabaseHolder::getFor (mc);
}

KobuMarkdownPreview* MarkdownPreviewPanel::getCurrentPreview (MainController& mc)
{
    return markdownPreviewPanelHelpers::getCurrentPreviewOf (mc).preview.getComponent();
}

//==============================================================================
juce::var MarkdownPreviewPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    // Every key is written, whatever its value.
    storePropertyInObject (object, ShowBack, showBack, juce::var::undefined());
    storePropertyInObject (object, ShowSearch, showSearch, juce::var::undefined());
    storePropertyInObject (object, ShowToc, showToc, juce::var::undefined());
    storePropertyInObject (object, BoldFontName, boldFontName, juce::var::undefined());
    storePropertyInObject (object, FixTocWidth, fixTocWidth, juce::var::undefined());
    storePropertyInObject (object, StartURL, startURL, juce::var::undefined());
    storePropertyInObject (object, ServerUpdateURL, serverUpdateURL, juce::var::undefined());
    storePropertyInObject (object, CustomContent, customContent, juce::var::undefined());

    return object;
}

void MarkdownPreviewPanel::fromDynamicObject (const juce::var& object)
{
    // The style below is taken from the base class's font and colours, so that class reads its
    // part first.
    FloatingTileContent::fromDynamicObject (object);

    auto get = [&] (int index) { return getPropertyWithDefault (object, index); };

    serverUpdateURL = get (ServerUpdateURL).toString();
    showSearch = (bool) get (ShowSearch);
    showBack = (bool) get (ShowBack);
    showToc = (bool) get (ShowToc);
    startURL = get (StartURL).toString();
    customContent = get (CustomContent).toString();
    boldFontName = get (BoldFontName).toString();

    style.font = getFont();
    // Set before the bold font, which is requested at this size.
    style.fontSize = style.font.getHeight();

    if (boldFontName.isNotEmpty())
    {
        style.useSpecialBoldFont = true;

        if (auto* mc = getMainController())
            style.boldFont = mc->getFontFromString (boldFontName, style.fontSize);
        else
            style.boldFont = style.font.boldened();
    }

    style.textColour = getColour (ColourHolder::textColour);
    style.linkColour = getColour (ColourHolder::itemColour2);
    style.headlineColour = getColour (ColourHolder::itemColour1);
    style.bgColour = getColour (ColourHolder::bgColour);

    fixTocWidth = (int) get (FixTocWidth);

    // Must stay last: the first call copies the fields and the style set above into the preview,
    // and later calls return at once.
    initPanel();
}

juce::var MarkdownPreviewPanel::getDefaultProperty (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultProperty (index);

    if (markdownPreviewPanelHelpers::isOwnProperty (index))
        return markdownPreviewPanelHelpers::getPanelProperties()[index - FloatingTileContent::numPropertyIds].defaultValue;

    return {};
}

juce::Identifier MarkdownPreviewPanel::getDefaultablePropertyId (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultablePropertyId (index);

    if (markdownPreviewPanelHelpers::isOwnProperty (index))
        return markdownPreviewPanelHelpers::getPanelProperties()[index - FloatingTileContent::numPropertyIds].key;

    return {};
}

//==============================================================================
void MarkdownPreviewPanel::initPanel()
{
    if (preview != nullptr)
        return;

    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    auto& holder = ProjectDocDatabaseHolder::getFor (*mc);

    preview = std::make_unique<KobuMarkdownPreview> (holder);
    addAndMakeVisible (*preview);

    // The edit buttons are always on. Search and back buttons each bring the top bar along, so it
    // is hidden only when both are off.
    viewOptions = MarkdownPreview::EditButtons;

    if (showSearch)
        viewOptions |= MarkdownPreview::SearchBar | MarkdownPreview::TopbarPanel;

    if (showBack)
        viewOptions |= MarkdownPreview::BackForwardButtons | MarkdownPreview::TopbarPanel;

    if (showToc)
        viewOptions |= MarkdownPreview::TocPanel;

    // The cast keeps the low eight bits, so a view option above 128 would not reach the preview.
    preview->viewOptions = (juce::uint8) viewOptions;
    preview->toc.fixedWidth = fixTocWidth;
    preview->toc.setVisible ((viewOptions & MarkdownPreview::TocPanel) != 0);
    preview->topbar.setVisible ((viewOptions & MarkdownPreview::TopbarPanel) != 0);

    const auto tocColour = getColour (ColourHolder::itemColour3);
    preview->toc.backgroundColour = tocColour;
    preview->toc.tree.setColour (juce::TreeView::backgroundColourId, tocColour);

    // The renderer and the component that displays the text each hold a style of their own, so
    // both are set, and before any text is loaded.
    preview->renderer.setStyleData (style);
    preview->internalComponent.styleData = style;

    // Registered before the text is loaded, so code that runs during the loading can already find
    // this preview through getCurrentPreview().
    markdownPreviewPanelHelpers::getCurrentPreviewOf (*mc).preview = preview.get();

    // A fixed text needs no database: the rebuild is skipped and the start page is ignored.
    if (customContent.isNotEmpty())
    {
        preview->internalComponent.setNewText (customContent, true);
    }
    else
    {
        // The database is rebuilt before the link is followed, so the start page is looked up in
        // current content.
        holder.rebuildDatabase();
        preview->renderer.gotoLink (MarkdownLink (holder.getSourceFolder(), startURL));
    }

    // The panel may have been shown and sized before the preview existed, when both methods
    // returned early. Calling them here makes up for that; otherwise the preview would stay
    // without bounds until the next resize.
    visibilityChanged();
    resized();
}

void MarkdownPreviewPanel::visibilityChanged()
{
    if (preview == nullptr || ! isVisible())
        return;

    auto* holder = dynamic_cast<ProjectDocDatabaseHolder*> (&preview->getHolder());

    if (holder == nullptr || ! juce::URL::isProbablyAWebsiteURL (serverUpdateURL))
        return;

    const juce::URL url (serverUpdateURL);

    // The address is compared on the shared holder, so a second panel with the same address starts
    // no update. Only the last address is remembered: going from one to another and back starts an
    // update each time.
    if (url == holder->serverURL)
        return;

    // Stored before the window check, so an address that was turned down there is not tried again
    // at each change of visibility.
    holder->serverURL = url;
    // An updater still kept for an earlier address goes first; the panel holds one at most.
    serverUpdater.reset();

    // The updater is a dialog, even when it runs silently.
    if (! ScreenCheck::canShowWindow (getMainController(), "The documentation update from " + url.toString (false)))
        return;

    serverUpdater = KobuMarkdownPreview::keepOutsideWindow (
        std::make_unique<DocUpdater> (*holder, true, false, juce::Array<juce::URL>(), getMainController()));
    ++numServerUpdates;
}

void MarkdownPreviewPanel::resized()
{
    if (preview == nullptr)
        return;

    if (auto* tile = getParentTile())
        preview->setBounds (tile->getContentBounds());
    else
        preview->setBounds (getLocalBounds());
}

void MarkdownPreviewPanel::paint (juce::Graphics& g)
{
    g.fillAll (getColour (ColourHolder::bgColour));
}

} // namespace kobu
