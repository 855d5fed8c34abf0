#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/presetbrowser/PresetBrowser.h"
#include "ui/tiles/FloatingTileContent.h"

#include <memory>

namespace kobu
{

/** The floating-tile panel "PresetBrowser": a preset browser that fills the panel, set up
    from the panel's properties (which parts show, where the optional controls sit, how the
    columns are sized). Every restore and every change of size hands the settings to the
    browser again.
*/
class PresetBrowserPanel : public juce::Component,
                           public FloatingTileContent
{
public:
    enum PropertyId
    {
        ShowFolderButton = FloatingTileContent::numPropertyIds,   ///< 7
        ShowSaveButton,
        ShowNotes,
        ShowEditButtons,
        ShowFavoriteIcon,
        ShowExpansionsAsColumn,
        NumColumns,
        ColumnWidthRatio,
        EditButtonOffset,
        ListAreaOffset,
        ShowAddButton,
        ShowRenameButton,
        ShowDeleteButton,
        ShowSearchBar,
        ButtonsInsideBorder,
        ColumnRowPadding,
        SearchBarBounds,
        SaveButtonBounds,
        MoreButtonBounds,
        FavoriteButtonBounds,
        FullPathFavorites,
        FavoriteIconOffset,
        numPresetBrowserPropertyIds                               ///< 29
    };

    explicit PresetBrowserPanel (FloatingTile* parentTile);
    ~PresetBrowserPanel() override;

    static juce::Identifier getPanelId()                            { static const juce::Identifier id ("PresetBrowser"); return id; }
    juce::Identifier getTypeId() const override                     { return getPanelId(); }
    bool wantsTitleBar() const override                             { return false; }

    /** The base keys, then all 22 keys of the panel, each written even at its default. */
    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override                { return numPresetBrowserPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    void resized() override;

    PresetBrowser& getPresetBrowser() noexcept                      { return *presetBrowser; }
    const PresetBrowser::Options& getOptions() const noexcept       { return options; }

    /** Installs the creator of the panel in the tile registry (once). */
    static void installCreator();

private:
    std::unique_ptr<PresetBrowser> presetBrowser;
    std::unique_ptr<juce::LookAndFeel> scriptLookAndFeel;
    PresetBrowser::Options options;

    JUCE_DECLARE_NON_COPYABLE (PresetBrowserPanel)
};

} // namespace kobu
