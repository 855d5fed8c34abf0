/*
 * Hosts a preset browser in a floating tile and translates its options between a dynamic object
 * and the options struct. A property index ties the parts together: getDefaultablePropertyId gives
 * its key and getDefaultProperty its default, and both pass the lower indexes to the base class.
 * fromDynamicObject fills the struct and hands it to the browser as a whole, while toDynamicObject
 * writes the struct back under the same keys. A new option therefore needs an entry in all four
 * methods. The struct is kept between calls, because resized applies it again.
 */
#include "ui/presetbrowser/PresetBrowserPanel.h"

#include "frontend/controller/MainController.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"
#include "ui/tiles/FloatingTile.h"

#include <mutex>

namespace kobu
{

namespace presetBrowserPanelHelpers
{
    // Builds a var array from plain numbers, for defaults that are lists.
    juce::var makeList (std::initializer_list<double> values)
    {
        juce::Array<juce::var> list;

        for (auto v : values)
            list.add (v);

        return juce::var (list);
    }

    juce::var toVar (const juce::Array<juce::var>& list)
    {
        return juce::var (list);
    }

    // Replaces the field only when the value is an array, at whatever length it has. An empty
    // array clears the field, while a number, a string or a void value leaves its present
    // contents: { 0, 0, 0, 0 } stays as it is when given 5, but becomes { 1, 2 } when given [1,
    // 2].
    void readList (const juce::var& value, juce::Array<juce::var>& field)
    {
        if (auto* a = value.getArray())
        {
            field.clearQuick();

            for (const auto& v : *a)
                field.add (v);
        }
    }
} // namespace presetBrowserPanelHelpers

PresetBrowserPanel::PresetBrowserPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    // Fully transparent until fromDynamicObject replaces them with the panel's colours.
    options.highlightColour = juce::Colour (0x00000000);
    options.backgroundColour = juce::Colour (0x00000000);
    options.textColour = juce::Colour (0x00000000);

    // Defaults in ARGB order for the three colour roles that fromDynamicObject reads back through
    // getColour.
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0xf7000000));
    setDefaultColour (ColourHolder::textColour, juce::Colour (0xffffffff));
    setDefaultColour (ColourHolder::itemColour1, juce::Colour (0xff90ffb1));

    auto* mc = getMainController();
    presetBrowser = std::make_unique<PresetBrowser> (mc);
    addAndMakeVisible (*presetBrowser);

    // Under an interface script's global look-and-feel the browser draws with it: its paint
    // functions draw what they define, and the options' colours and font land in it.
    if (auto scripted = ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (mc))
    {
        // The panel owns the look-and-feel and the browser only refers to it. When the factory
        // returns null, the browser keeps the look-and-feel it would use anyway.
        scriptLookAndFeel = std::move (scripted);
        presetBrowser->setLookAndFeel (scriptLookAndFeel.get());
    }
}

PresetBrowserPanel::~PresetBrowserPanel()
{
    // The browser goes first, because it still refers to scriptLookAndFeel, which must outlive it.
    presetBrowser.reset();
    scriptLookAndFeel.reset();
}

void PresetBrowserPanel::installCreator()
{
    // Makes repeated calls harmless: the content type is registered by the first call, and later
    // ones do nothing.
    static std::once_flag installed;

    std::call_once (installed, []
    {
        FloatingTileContent::Factory::registerContentType (getPanelId(), [] (FloatingTile* tile)
        {
            return std::unique_ptr<juce::Component> (std::make_unique<PresetBrowserPanel> (tile));
        });
    });
}

juce::Identifier PresetBrowserPanel::getDefaultablePropertyId (int index) const
{
    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultablePropertyId (index);

    // The order must match the property enum, as the position is the index less numPropertyIds:
    // numPropertyIds + 6 gives "NumColumns". The strings are the keys of the stored object, so a
    // changed one no longer finds values saved under the old name.
    static const char* ids[] = { "ShowFolderButton", "ShowSaveButton", "ShowNotes", "ShowEditButtons", "ShowFavoriteIcon",
                                 "ShowExpansionsAsColumn", "NumColumns", "ColumnWidthRatio", "EditButtonOffset",
                                 "ListAreaOffset", "ShowAddButton", "ShowRenameButton", "ShowDeleteButton",
                                 "ShowSearchBar", "ButtonsInsideBorder", "ColumnRowPadding", "SearchBarBounds",
                                 "SaveButtonBounds", "MoreButtonBounds", "FavoriteButtonBounds", "FullPathFavorites",
                                 "FavoriteIconOffset" };

    const int i = index - FloatingTileContent::numPropertyIds;
    // An index past the end of the list gives a null identifier instead of reading beyond it.
    return juce::isPositiveAndBelow (i, (int) std::size (ids)) ? juce::Identifier (ids[i]) : juce::Identifier();
}

juce::var PresetBrowserPanel::getDefaultProperty (int index) const
{
    using namespace presetBrowserPanelHelpers;

    if (index < FloatingTileContent::numPropertyIds)
        return FloatingTileContent::getDefaultProperty (index);

    switch (index)
    {
        case ShowFolderButton:
        case ShowSaveButton:
        case ShowNotes:
        case ShowEditButtons:
        case ShowFavoriteIcon:
        case ShowAddButton:
        case ShowRenameButton:
        case ShowDeleteButton:
        case ShowSearchBar:             return true;
        case ShowExpansionsAsColumn:
        case ButtonsInsideBorder:
        case FullPathFavorites:         return false;
        case NumColumns:                return 3;
        // One share for each of the three default columns, adding up to the full width; keep it in
        // step with NumColumns.
        case ColumnWidthRatio:          return makeList ({ 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0 });
        case EditButtonOffset:          return 10;
        case ListAreaOffset:
        case ColumnRowPadding:          return juce::var (juce::Array<juce::var> { 0, 0, 0, 0 });
        case SearchBarBounds:
        case SaveButtonBounds:
        case MoreButtonBounds:
        // An empty list and not a void value: readList takes an empty array over and so clears
        // earlier bounds, but would ignore void.
        case FavoriteButtonBounds:      return juce::var (juce::Array<juce::var>());
        case FavoriteIconOffset:        return 0;
        default:                        return {};
    }
}

juce::var PresetBrowserPanel::toDynamicObject() const
{
    using namespace presetBrowserPanelHelpers;

    auto obj = FloatingTileContent::toDynamicObject();

    // Every key is written, also at its default (a forced write: no comparison default).
    auto store = [&] (int index, const juce::var& v)
    {
        // The var refers to a shared object, so setting the property here changes the obj that is
        // returned. If the base class gave no object, nothing is stored.
        if (auto* d = obj.getDynamicObject())
            d->setProperty (getDefaultablePropertyId (index), v);
    };

    store (ShowSaveButton, options.showSaveButton);
    store (ShowExpansionsAsColumn, options.showExpansionsAsColumn);
    // Key and field differ in name here, as they do for ShowFavoriteIcon and showFavoritesButton;
    // fromDynamicObject has to use the same pairs.
    store (ShowFolderButton, options.showMoreButton);
    store (ShowNotes, options.showNotesLabel);
    store (ShowEditButtons, options.showEditButtons);
    store (EditButtonOffset, options.editButtonOffset);
    store (ShowAddButton, options.showAddButton);
    store (ShowRenameButton, options.showRenameButton);
    store (ShowDeleteButton, options.showDeleteButton);
    store (ShowSearchBar, options.showSearchBar);
    store (FavoriteIconOffset, options.favoriteIconOffset);
    store (ShowFavoriteIcon, options.showFavoritesButton);
    store (FullPathFavorites, options.fullPathFavorites);
    store (ButtonsInsideBorder, options.buttonsInsideBorder);
    store (NumColumns, options.numColumns);
    store (ColumnWidthRatio, toVar (options.columnWidthRatios));
    store (ListAreaOffset, toVar (options.listAreaOffset));
    store (ColumnRowPadding, toVar (options.rowPaddings));
    store (SearchBarBounds, toVar (options.searchBarBounds));
    store (MoreButtonBounds, toVar (options.moreButtonBounds));
    store (SaveButtonBounds, toVar (options.saveButtonBounds));
    store (FavoriteButtonBounds, toVar (options.favoriteButtonBounds));

    return obj;
}

void PresetBrowserPanel::fromDynamicObject (const juce::var& object)
{
    using namespace presetBrowserPanelHelpers;

    // The base class takes its part of the object first, before getColour and getFont are asked
    // further down.
    FloatingTileContent::fromDynamicObject (object);

    auto get = [&] (int index) { return getPropertyWithDefault (object, index); };

    options.showSaveButton = (bool) get (ShowSaveButton);
    options.showMoreButton = (bool) get (ShowFolderButton);
    options.showNotesLabel = (bool) get (ShowNotes);
    options.showEditButtons = (bool) get (ShowEditButtons);
    options.showAddButton = (bool) get (ShowAddButton);
    options.showRenameButton = (bool) get (ShowRenameButton);
    options.showDeleteButton = (bool) get (ShowDeleteButton);
    options.showSearchBar = (bool) get (ShowSearchBar);
    options.favoriteIconOffset = (int) get (FavoriteIconOffset);
    options.fullPathFavorites = (bool) get (FullPathFavorites);
    options.buttonsInsideBorder = (bool) get (ButtonsInsideBorder);
    options.editButtonOffset = (int) get (EditButtonOffset);
    options.showExpansionsAsColumn = (bool) get (ShowExpansionsAsColumn);
    options.numColumns = (int) get (NumColumns);
    // Unlike the plain values above, which are overwritten on each call, a list keeps its former
    // contents when the value is not an array.
    readList (get (ColumnWidthRatio), options.columnWidthRatios);
    readList (get (ListAreaOffset), options.listAreaOffset);
    readList (get (ColumnRowPadding), options.rowPaddings);
    readList (get (SearchBarBounds), options.searchBarBounds);
    readList (get (FavoriteButtonBounds), options.favoriteButtonBounds);
    readList (get (MoreButtonBounds), options.moreButtonBounds);
    readList (get (SaveButtonBounds), options.saveButtonBounds);
    options.showFavoritesButton = (bool) get (ShowFavoriteIcon);

    // Colours and font come from the base class getters and not from keys of this panel, which is
    // why toDynamicObject does not store them itself.
    options.highlightColour = getColour (ColourHolder::itemColour1);
    options.backgroundColour = getColour (ColourHolder::bgColour);
    options.textColour = getColour (ColourHolder::textColour);
    options.font = getFont();

    // Handed over once, after the last field is set, so the browser never gets a half-read set of
    // options.
    presetBrowser->setOptions (options);
}

void PresetBrowserPanel::resized()
{
    presetBrowser->setBounds (getLocalBounds());
    // Applied after setBounds, so the browser handles the options at its new size. A resize before
    // the first fromDynamicObject passes on the options as the constructor left them.
    presetBrowser->setOptions (options);
}

} // namespace kobu
