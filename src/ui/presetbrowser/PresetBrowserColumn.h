#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "frontend/controller/ControlledObject.h"
#include "ui/presetbrowser/PresetBrowserChildComponentBase.h"
#include "ui/presetbrowser/TagList.h"
#include "ui/widgets/TouchAndHoldComponent.h"

#include <memory>

namespace kobu
{

class MainController;

/** One column of the preset browser: the expansion column (index -1), the bank column (0),
    the category column (1) or the preset column (2).

    Banks and categories are folders, presets ".preset" files. The column owns a list box, the
    model that lists its folder and three edit buttons "Add", "Rename" and "Delete", which go
    through the browser's modal window. While a search text or active tags are set, or only
    favourites are shown, the preset column lists the matching presets of the whole root
    instead, sorted by path. A visible column lists its folder again every four seconds.
*/
class PresetBrowserColumn : public juce::Component,
                            public PresetBrowserChildComponentBase,
                            public TouchAndHoldComponent,
                            public juce::Button::Listener,
                            public juce::Label::Listener,
                            public TagList::Listener,
                            public juce::Timer
{
public:
    /** The model of a folder column. */
    class ColumnListModel : public juce::ListBoxModel,
                            public PresetBrowserChildComponentBase
    {
    public:
        /** Implemented by the browser. */
        class Listener
        {
        public:
            virtual ~Listener() = default;

            virtual void columnSelectionChanged (int columnIndex, int rowIndex, const juce::File& file, bool doubleClick) = 0;
            virtual void deleteEntry (int columnIndex, const juce::File& file) = 0;
            virtual void renameEntry (int columnIndex, int rowIndex, const juce::String& newName) = 0;
        };

        class FavoriteOverlay;

        ColumnListModel (PresetBrowser* browser, int columnIndex, const juce::File& root, Listener* listener);
        ~ColumnListModel() override = default;

        /** Lists the rows (see the class comment) and returns their number. */
        int getNumRows() override;
        void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void returnKeyPressed (int lastRowSelected) override;

        void updateLook() override                                  {}

        /** Marks the tag cache entries that carry every one of the tags. */
        void setActiveTags (const juce::StringArray& tags);

        /** True when the mouse pointer is over this row of this model's column. */
        bool isMouseOverRow (int row) const;

        /** The file of a row, or an empty file. */
        juce::File getFileForIndex (int row) const                  { return entries[row]; }

        /** The row of a file (paths compared ignoring case), -1 when none. */
        int getIndexForFile (const juce::File& f) const;

        int getColumnIndex() const noexcept                         { return index; }
        const juce::Array<juce::File>& getEntries() const noexcept  { return entries; }

        juce::String searchText;
        juce::var database;
        juce::Array<juce::Identifier> activeTags;
        bool allowRecursiveSearch = false;
        bool deleteMode = false;
        bool isEmpty = false;
        bool showFavoritesOnly = false;
        Listener* listener = nullptr;
        bool listsDirectories = true;
        juce::Array<juce::File> entries;
        juce::File currentRoot;

    protected:
        void listEntries();
        void drawRow (int rowNumber, juce::Graphics& g, int width, int height, const juce::String& text, bool selected);

        int index;

    public:
        juce::File root;
    };

    /** The model of the expansion column: the root folders of the loaded expansions. */
    class ExpansionColumnModel : public ColumnListModel,
                                 public ControlledObject
    {
    public:
        ExpansionColumnModel (PresetBrowser* browser, MainController* mc, const juce::File& expansionFolder, Listener* listener);

        int getNumRows() override;
        void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

        int selectedIndex = -1;
    };

    PresetBrowserColumn (MainController* mc, PresetBrowser* browser, int columnIndex, const juce::File& root,
                         ColumnListModel::Listener* listener);
    ~PresetBrowserColumn() override;

    /** Lists another folder: deselects, refreshes and updates the buttons. */
    void setNewRootDirectory (const juce::File& newRoot);

    /** Selects the row of the file (none when it is not listed); with notification the
        listener hears of it.
    */
    void setSelectedFile (const juce::File& file, juce::NotificationType notification);

    void updateButtonVisibility();
    void updateLook() override;

    /** Replaces the model (the old one is deleted). */
    void setModel (std::unique_ptr<ColumnListModel> newModel);

    ColumnListModel& getModel() noexcept                            { return *listModel; }
    juce::ListBox& getListBox() noexcept                            { return *listBox; }
    juce::TextButton& getAddButton() noexcept                       { return addButton; }
    juce::TextButton& getRenameButton() noexcept                    { return renameButton; }
    juce::TextButton& getDeleteButton() noexcept                    { return deleteButton; }
    int getColumnIndex() const noexcept                             { return index; }
    const juce::File& getCurrentRoot() const noexcept               { return currentRoot; }
    const juce::File& getSelectedFile() const noexcept              { return selectedFile; }

    /** The hint that the column shows: "Select a ...", "No results", "Add a ..." or none. */
    juce::String getEmptyText() const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;

    void touchAndHold (juce::Point<int> downPosition) override;
    void buttonClicked (juce::Button* b) override;
    void tagFilterChanged (const juce::StringArray& selectedTags) override;
    void tagCacheRebuilt() override                                 {}
    void labelTextChanged (juce::Label* l) override;
    void timerCallback() override;

    /** Refreshes the list from disk and repaints it. */
    void refreshList();

    bool showButtons = true;
    bool showAddButton = true;
    bool showRenameButton = true;
    bool showDeleteButton = true;
    bool buttonsInsideBorder = false;
    int editButtonOffset = 10;
    int favoriteIconOffset = 0;
    double rowPadding = 0.0;
    juce::Array<juce::var> listAreaOffset;
    bool showOnlyPresets = false;

private:
    int index;
    juce::File currentRoot;
    juce::File selectedFile;
    juce::Rectangle<int> listArea;

    juce::TextButton addButton { "Add" }, renameButton { "Rename" }, deleteButton { "Delete" };
    std::unique_ptr<ColumnListModel> listModel;
    std::unique_ptr<juce::ListBox> listBox;

    JUCE_DECLARE_NON_COPYABLE (PresetBrowserColumn)
};

//==============================================================================
/** The star on a row of the preset column: shows and toggles whether the preset is a
    favourite.
*/
class PresetBrowserColumn::ColumnListModel::FavoriteOverlay : public juce::Component,
                                                              public juce::Button::Listener
{
public:
    FavoriteOverlay (ColumnListModel& model, int row);
    ~FavoriteOverlay() override;

    void refreshShape();
    void resized() override;
    void buttonClicked (juce::Button* b) override;

    juce::ShapeButton& getStar() noexcept                           { return *star; }
    int getRow() const noexcept                                     { return row; }

private:
    std::unique_ptr<juce::ShapeButton> star;
    ColumnListModel& model;
    int row;

    JUCE_DECLARE_NON_COPYABLE (FavoriteOverlay)
};

} // namespace kobu
