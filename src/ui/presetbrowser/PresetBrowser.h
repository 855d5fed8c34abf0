#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "complexdata/ui/TextClipboard.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/ControlledObject.h"
#include "resources/expansions/ExpansionHandler.h"
#include "ui/presetbrowser/BetterLabel.h"
#include "ui/presetbrowser/DefaultPresetBrowserLookAndFeel.h"
#include "ui/presetbrowser/PresetBrowserColumn.h"
#include "ui/presetbrowser/PresetBrowserSearchBar.h"
#include "ui/presetbrowser/TagList.h"
#include "ui/widgets/ComponentWithAdditionalMouseProperties.h"
#include "ui/widgets/QuasiModalComponent.h"

#include <functional>
#include <memory>

namespace kobu
{

/** The browser of the user presets.

    Up to four columns side by side (an optional expansion column, banks, categories and
    presets) show the ".preset" files below the root folder: "<root>/<bank>/<category>/
    <name>.preset" with three columns, "<root>/<bank>/<name>.preset" with two and
    "<root>/<name>.preset" with one. Above them lie the tool row ("Save Preset", "More", the
    favourites toggle and the search field), the notes of the loaded preset and the tag row;
    the modal window asks for names and confirmations over the whole browser.

    A click on a preset loads it through the user preset handler; loads made elsewhere show
    up in the columns. Saving over a preset asks first and writes nothing until the user
    confirmed (the new state waits in the question, see ModalWindow); a replacement or rename
    never deletes a file before the new one is in place.

    Favourites are stored per root in "db.json", written at every change. Message thread only.
*/
class PresetBrowser : public juce::Component,
                      public ControlledObject,
                      public QuasiModalComponent,
                      public juce::Button::Listener,
                      public ComponentWithAdditionalMouseProperties,
                      public PresetBrowserColumn::ColumnListModel::Listener,
                      public juce::Label::Listener,
                      public MainController::UserPresetHandler::Listener,
                      public TagList::Listener,
                      public ExpansionHandler::Listener
{
public:
    class ModalWindow;

    /** The settings that the panel hands to setOptions(). */
    struct Options
    {
        juce::Colour highlightColour, backgroundColour, textColour;
        juce::Font font;
        int numColumns = 3;
        juce::Array<juce::var> columnWidthRatios;
        bool showNotesLabel = true;
        bool showEditButtons = true;
        bool showAddButton = true;
        bool showRenameButton = true;
        bool showDeleteButton = true;
        bool showSearchBar = true;
        bool buttonsInsideBorder = false;
        int editButtonOffset = 10;
        int favoriteIconOffset = 0;
        juce::Array<juce::var> listAreaOffset;
        juce::Array<juce::var> rowPaddings;
        juce::Array<juce::var> searchBarBounds;
        juce::Array<juce::var> favoriteButtonBounds;
        juce::Array<juce::var> moreButtonBounds;
        juce::Array<juce::var> saveButtonBounds;
        bool showSaveButton = true;
        bool showMoreButton = true;
        bool showFavoritesButton = true;
        bool fullPathFavorites = false;
        bool showExpansionsAsColumn = false;
    };

    explicit PresetBrowser (MainController* mc);
    ~PresetBrowser() override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    void userPresetLoaded (const juce::File& presetFile) override;
    void userPresetListChanged() override                           { rebuildAllPresets(); }

    void buttonClicked (juce::Button* b) override;
    void columnSelectionChanged (int columnIndex, int rowIndex, const juce::File& file, bool doubleClick) override;
    void renameEntry (int columnIndex, int rowIndex, const juce::String& newName) override;
    void deleteEntry (int columnIndex, const juce::File& file) override;
    void tagCacheRebuilt() override                                 {}
    void tagFilterChanged (const juce::StringArray& selectedTags) override;
    void labelTextChanged (juce::Label* l) override;
    void expansionPackLoaded (Expansion* e) override;
    void expansionListChanged (Expansion* current) override;

    //==============================================================================
    /** Lists every visible preset below the root and finds the loaded one among them. */
    void rebuildAllPresets();

    /** Selects the loaded preset's bank, category and row. */
    void showLoadedPreset();

    void updateFavoriteButton();
    void setOptions (const Options& newOptions);

    /** Makes the database of the root the one in memory. */
    void loadPresetDatabase (const juce::File& root);

    /** Adds the properties that describe the mouse target to the object (a list row, the
        favourites button or the save button).
    */
    void attachAdditionalMouseProperties (const juce::MouseEvent& e, juce::var& object) override;

    //==============================================================================
    /** Asks whether to export the presets of the category (an existing folder) or of the
        whole root, and hands the collection to the callback when the user agreed (an invalid
        tree, after an "Error" message, when a preset does not parse).
    */
    void createPresetCollection (const juce::File& root, const juce::File& category,
                                 std::function<void (const juce::ValueTree&)> onCreated);

    /** Asks whether to import the collection and whether to replace existing presets, writes
        the presets and reports what happened ("Successful").
    */
    void importPresetCollection (const juce::File& root, const juce::File& category, const juce::ValueTree& collection);

    /** Runs an item of the "More" menu: 1 shows the folder, 2 and 4 import from and export to
        the clipboard, 3 and 5 import from and export to a ".kpa" file.
    */
    void performMoreMenuAction (int menuId);

    /** The clipboard of the collections (the desktop's by default). */
    void setClipboard (TextClipboard* newClipboard)                 { clipboard = newClipboard; }

    /** Replaces the target with the source after the user confirmed it in the modal window. */
    void confirmReplacement (const juce::File& source, const juce::File& target);

    //==============================================================================
    /** The browser's preset-browser look-and-feel: the current one when it implements the
        drawing methods, else the browser's own default.
    */
    PresetBrowserLookAndFeelMethods& getPresetBrowserLookAndFeel();
    DefaultPresetBrowserLookAndFeel& getDefaultLookAndFeel() noexcept { return laf; }

    /** The column of an index (-1 expansion, 0 bank, 1 category, 2 preset); may be null. */
    PresetBrowserColumn* getColumn (int columnIndex) const noexcept;

    ModalWindow& getModalWindow() noexcept                          { return *modalWindow; }
    TagList& getTagList() noexcept                                  { return *tagList; }
    PresetBrowserSearchBar& getSearchBar() noexcept                 { return *searchBar; }
    BetterLabel& getNoteLabel() noexcept                            { return *noteLabel; }
    juce::TextButton& getSaveButton() noexcept                      { return *saveButton; }
    juce::TextButton& getMoreButton() noexcept                      { return *moreButton; }
    juce::ShapeButton& getFavoriteButton() noexcept                 { return *favoriteButton; }
    juce::ShapeButton& getCloseButton() noexcept                    { return *closeButton; }

    const juce::File& getRootFile() const noexcept                  { return rootFile; }
    const juce::File& getCurrentBankFile() const noexcept           { return currentBankFile; }
    const juce::File& getCurrentCategoryFile() const noexcept       { return currentCategoryFile; }
    const juce::Array<juce::File>& getAllPresets() const noexcept   { return allPresets; }
    int getCurrentIndex() const noexcept                            { return currentIndex; }
    int getNumColumns() const noexcept                              { return numColumns; }
    bool isShowingOnlyPresets() const noexcept                      { return showOnlyPresets; }
    const juce::String& getCurrentWildcard() const noexcept         { return currentWildcard; }
    juce::var& getPresetDatabase() noexcept                         { return presetDatabase; }
    bool shouldShowFavoriteIcons() const noexcept                   { return showFavoritesButton; }
    bool isUsingFullPathFavorites() const noexcept                  { return fullPathFavorites; }

    /** The notes of a preset file (the root attribute "Notes"). */
    static juce::String getNotesFromPreset (const juce::File& presetFile);

    /** Writes the notes into an existing preset file; nothing for a missing file. */
    static void writeNotesToPreset (const juce::File& presetFile, const juce::String& notes);

private:
    juce::File getCurrentPresetFromList() const                     { return allPresets[currentIndex]; }
    void createColumnModels();

    ExpansionHandler* expansionHandler = nullptr;
    DefaultPresetBrowserLookAndFeel laf;

    int numColumns = 3;
    juce::Array<juce::var> columnWidthRatios, searchBarBounds, favoriteButtonBounds, saveButtonBounds, moreButtonBounds;

    // The options' colours and font, for a look-and-feel that is set after them.
    Options lookOptions;
    bool lookOptionsSet = false;

    juce::File defaultRoot, rootFile, currentBankFile, currentCategoryFile;
    bool expansionJustChanged = false;

    std::unique_ptr<PresetBrowserSearchBar> searchBar;
    std::unique_ptr<PresetBrowserColumn> expansionColumn, bankColumn, categoryColumn, presetColumn;
    std::unique_ptr<BetterLabel> noteLabel;
    std::unique_ptr<TagList> tagList;
    std::unique_ptr<juce::ShapeButton> closeButton, favoriteButton;
    std::unique_ptr<ModalWindow> modalWindow;
    std::unique_ptr<juce::TextButton> saveButton, moreButton;

    juce::Array<juce::File> allPresets;
    int currentIndex = -1;
    bool showFavoritesButton = true;
    bool fullPathFavorites = false;
    bool showOnlyPresets = false;
    juce::String currentWildcard { "*" };
    juce::StringArray currentTagSelection;
    juce::WeakReference<Expansion> currentExpansion;
    juce::var presetDatabase;
    TextClipboard* clipboard = nullptr;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBrowser)
    JUCE_DECLARE_NON_COPYABLE (PresetBrowser)
};

} // namespace kobu
