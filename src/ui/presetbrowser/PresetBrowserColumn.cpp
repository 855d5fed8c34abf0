/*
 * Lists folders or preset files for one column of the browser, draws the rows and turns clicks
 * into calls to the listener or the modal window. The model reads the disk whenever the list box
 * asks for its row count, so a new folder, search text or tag filter is first stored in the model
 * and then shown by refreshList(). A timer repeats that refresh to pick up files changed
 * elsewhere. Row numbers are indices into the entries of the latest listing and lose their meaning
 * with the next one. The expansion column swaps in a model that takes its rows from the expansion
 * handler.
 */
#include "ui/presetbrowser/PresetBrowserColumn.h"

#include "core/presets/PresetFileHelpers.h"
#include "core/presets/TagCache.h"
#include "core/presets/UserPresetHandler.h"
#include "resources/expansions/ExpansionHandler.h"
#include "ui/laf/PresetBrowserLookAndFeelMethods.h"
#include "ui/presetbrowser/PresetBrowser.h"
#include "ui/presetbrowser/PresetBrowserModalWindow.h"

namespace kobu
{

//==============================================================================
PresetBrowserColumn::ColumnListModel::ColumnListModel (PresetBrowser* b, int columnIndex, const juce::File& rootFolder,
                                                       Listener* l)
    : PresetBrowserChildComponentBase (b),
      listener (l),
      index (columnIndex),
      root (rootFolder)
{
    // Copying a juce::var that holds an object copies the reference, so the model and the browser
    // look at the same object until one of them is given another.
    if (b != nullptr)
        database = b->getPresetDatabase();
}

// Has two modes. With a search text or active tags it scans the whole root and ignores the
// selected folder; otherwise it lists the current folder, or the whole root when only favourites
// are wanted.
void PresetBrowserColumn::ColumnListModel::listEntries()
{
    auto* b = getPresetBrowser();
    auto* mc = b != nullptr ? b->getMainController() : nullptr;

    if (searchText.isNotEmpty() || ! activeTags.isEmpty())
    {
        entries = root.isDirectory() ? root.findChildFiles (juce::File::findFiles, true, "*") : juce::Array<juce::File>();

        const auto* cache = mc != nullptr ? &mc->getUserPresetHandler().getTagCache() : nullptr;

        // Runs backwards, because removing an entry shifts the ones behind it.
        for (int i = entries.size(); --i >= 0;)
        {
            const auto& f = entries.getReference (i);
            // The full path is searched, so "bass" also keeps a preset named "Growl" that lies in
            // a folder "Bass".
            bool keep = searchText.isEmpty() || f.getFullPathName().containsIgnoreCase (searchText);

            if (keep && ! activeTags.isEmpty())
            {
                const auto* entry = cache != nullptr ? cache->getEntryForFile (f) : nullptr;
                // The flag was set by setActiveTags(). A file that the tag cache does not know is
                // dropped while tags are active.
                keep = entry != nullptr && entry->shouldShow;
            }

            if (keep)
                keep = PresetFileHelpers::isVisiblePresetFile (f);

            // Only the preset column (index 2) filters by favourites.
            if (keep && showFavoritesOnly && index == 2)
                keep = PresetFileHelpers::isFavorite (database, f);

            if (! keep)
                entries.remove (i);
        }

        PresetFileHelpers::sortByPath (entries);
        isEmpty = entries.isEmpty();
        return;
    }

    // Favourites are collected from the whole root, regardless of the selected bank or category.
    const auto folder = showFavoritesOnly ? root : currentRoot;

    if (folder == juce::File() || ! folder.isDirectory())
    {
        entries.clearQuick();
        return;
    }

    // The favourites view has to search recursively, because it starts at the root while the
    // presets may lie in folders below it.
    entries = folder.findChildFiles (listsDirectories ? juce::File::findDirectories : juce::File::findFiles,
                                     allowRecursiveSearch || showFavoritesOnly, "*");

    PresetFileHelpers::removeUnavailablePresetFiles (mc, entries);

    if (showFavoritesOnly && index == 2)
        for (int i = entries.size(); --i >= 0;)
            if (! PresetFileHelpers::isFavorite (database, entries.getReference (i)))
                entries.remove (i);

    PresetFileHelpers::sortByPath (entries);
    isEmpty = entries.isEmpty();
}

// Has a deliberate side effect: it rebuilds the entries from disk. ListBox::updateContent() calls
// it, which makes that call the way to refresh the rows.
int PresetBrowserColumn::ColumnListModel::getNumRows()
{
    listEntries();
    return entries.size();
}

// Searches the latest listing without reading the disk, so the caller has to refresh first when
// files may have changed. Upper and lower case are treated as equal; -1 means not listed.
int PresetBrowserColumn::ColumnListModel::getIndexForFile (const juce::File& f) const
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries.getReference (i).getFullPathName().equalsIgnoreCase (f.getFullPathName()))
            return i;

    return -1;
}

void PresetBrowserColumn::ColumnListModel::drawRow (int rowNumber, juce::Graphics& g, int width, int height,
                                                    const juce::String& text, bool selected)
{
    auto* b = getPresetBrowser();

    if (b == nullptr)
        return;

    auto* column = b->getColumn (index);
    auto& laf = b->getPresetBrowserLookAndFeel();

    juce::Component* list = column != nullptr ? static_cast<juce::Component*> (&column->getListBox()) : b;
    // The row is drawn one pixel in from its top and bottom: a row of 36 pixels fills y from 1 to
    // 35, which leaves a gap of two pixels between neighbours.
    laf.drawPresetBrowserListItem (g, *list, index, rowNumber, text, { 0, 1, width, height - 2 }, selected, deleteMode,
                      isMouseOverRow (rowNumber));
}

void PresetBrowserColumn::ColumnListModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                                             bool rowIsSelected)
{
    // A list box may ask for rows beyond the last entry, to fill the space below it.
    if (! juce::isPositiveAndBelow (rowNumber, entries.size()))
        return;

    const auto& f = entries.getReference (rowNumber);
    auto text = f.getFileNameWithoutExtension();

    if (auto* b = getPresetBrowser())
        if (showFavoritesOnly && b->isUsingFullPathFavorites())
            text = f.getRelativePathFrom (root);

    drawRow (rowNumber, g, width, height, text, rowIsSelected);
}

juce::Component* PresetBrowserColumn::ColumnListModel::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    // The list box hands over the ownership of the existing component. An overlay is bound to one
    // row number, so it is replaced and never reused for another row.
    delete existing;

    auto* b = getPresetBrowser();

    if (index == 2 && b != nullptr && b->shouldShowFavoriteIcons())
        return new FavoriteOverlay (*this, rowNumber);

    return nullptr;
}

void PresetBrowserColumn::ColumnListModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (deleteMode)
    {
        const auto* rowComponent = e.eventComponent;
        const int rowWidth = rowComponent != nullptr ? rowComponent->getWidth() : 0;
        const int rowHeight = rowComponent != nullptr ? rowComponent->getHeight() : 0;

        // In delete mode a square at the right end of the row acts as the delete button: with a
        // row 200 wide and 36 high, a press beyond x = 164 asks for the deletion. The return keeps
        // that press from selecting the row as well.
        if (e.getMouseDownX() > rowWidth - rowHeight)
        {
            if (auto* b = getPresetBrowser())
                b->getModalWindow().confirmDelete (index, entries[row]);

            return;
        }
    }

    // The list scrolls by dragging, so a click that ended a drag must not select anything.
    if (listener != nullptr && ! e.mouseWasDraggedSinceMouseDown())
        listener->columnSelectionChanged (index, row, entries[row], false);
}

void PresetBrowserColumn::ColumnListModel::returnKeyPressed (int lastRowSelected)
{
    // Without a selected row the index is -1, for which juce::Array gives a default File.
    if (listener != nullptr)
        listener->columnSelectionChanged (index, lastRowSelected, entries[lastRowSelected], false);
}

// Stores the tags and marks the matching entries in the handler's tag cache. listEntries() reads
// these marks, so this has to run before the list is refreshed.
void PresetBrowserColumn::ColumnListModel::setActiveTags (const juce::StringArray& tags)
{
    activeTags.clearQuick();

    for (const auto& t : tags)
        if (t.isNotEmpty())
            activeTags.add (juce::Identifier (t));

    auto* b = getPresetBrowser();
    auto* mc = b != nullptr ? b->getMainController() : nullptr;

    if (mc == nullptr)
        return;

    for (auto& entry : mc->getUserPresetHandler().getTagCache().getEntries())
    {
        bool show = true;

        // A preset has to carry all active tags: with "Bass" and "Warm" active, one tagged only
        // "Bass" is hidden. With no active tags the flag stays true, which clears an earlier
        // filter.
        for (const auto& t : activeTags)
            show = show && entry.tags.contains (t);

        entry.shouldShow = show;
    }
}

// Works out the row under the pointer from the browser's mouse position at the time of painting,
// so no hover state has to be stored; mouseMove() triggers the repaint.
bool PresetBrowserColumn::ColumnListModel::isMouseOverRow (int row) const
{
    auto* b = getPresetBrowser();

    if (b == nullptr)
        return false;

    const auto pointer = b->getMouseXYRelative();

    for (int ci : { -1, 0, 1, 2 })
    {
        auto* c = b->getColumn (ci);

        if (c == nullptr || ! c->isVisible() || ! c->getBounds().contains (pointer))
            continue;

        // The first visible column under the pointer settles the question: if it is another one,
        // no row of this model is hovered.
        if (ci != index)
            return false;

        auto& list = c->getListBox();
        const auto inColumn = pointer - c->getPosition();
        const auto inList = inColumn - list.getPosition();

        if (inList.x < 0 || inList.x >= list.getWidth())
            return false;

        const int offsetY = c->listAreaOffset.size() > 1 ? (int) c->listAreaOffset[1] : 0;
        const int scrollY = list.getViewport() != nullptr ? list.getViewport()->getViewPositionY() : 0;
        const int viewportY = list.getViewport() != nullptr ? list.getViewport()->getY() : 0;
        const int rowHeight = juce::jmax (1, list.getRowHeight());
        // Turns the position into one within the scrolled content. With no offsets, a pointer at
        // 70 in the column, the list at 4, scrolled by 36 and rows of 36 pixels, y is 70 - 4 + 36
        // = 102, and 102 / 36 gives row 2.
        const int y = inColumn.y - list.getY() + scrollY - offsetY - viewportY;

        // Has to be tested before the division, which rounds towards zero: -5 / 36 would give row
        // 0.
        if (y < 0)
            return false;

        const int r = y / rowHeight;
        return r == row && r < entries.size();
    }

    return false;
}

//==============================================================================
PresetBrowserColumn::ExpansionColumnModel::ExpansionColumnModel (PresetBrowser* b, MainController* mc,
                                                                 const juce::File& expansionFolder, Listener* l)
    : ColumnListModel (b, -1, expansionFolder, l),
      ControlledObject (mc)
{
    currentRoot = expansionFolder;
}

// Replaces the folder listing altogether: the rows are the root folders of the expansions. Without
// a handler, or with a disabled one, the column is empty.
int PresetBrowserColumn::ExpansionColumnModel::getNumRows()
{
    entries.clearQuick();

    if (auto* mc = getMainController())
        if (auto* handler = mc->getExpansionHandler())
            if (handler->isEnabled())
                for (int i = 0; i < handler->getNumExpansions(); ++i)
                    if (auto* e = handler->getExpansion (i))
                        entries.add (e->getRootFolder());

    isEmpty = entries.isEmpty();
    return entries.size();
}

void PresetBrowserColumn::ExpansionColumnModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                                                  bool rowIsSelected)
{
    juce::String text;

    if (auto* mc = getMainController())
        if (auto* handler = mc->getExpansionHandler())
            if (auto* e = handler->getExpansion (rowNumber))
                text = e->getProperty ("Name").toString();

    // The list box keeps its row selected after a second click has cleared selectedIndex, so both
    // are needed to decide on the highlight.
    drawRow (rowNumber, g, width, height, text, rowIsSelected && selectedIndex != -1);
}

void PresetBrowserColumn::ExpansionColumnModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (listener == nullptr || e.mouseWasDraggedSinceMouseDown())
        return;

    // Clicking the selected row again clears the selection: two clicks on row 1 report 1 and then
    // -1 with a default File.
    selectedIndex = row == selectedIndex ? -1 : row;
    listener->columnSelectionChanged (-1, selectedIndex, selectedIndex == -1 ? juce::File() : entries[selectedIndex], false);
}

//==============================================================================
PresetBrowserColumn::ColumnListModel::FavoriteOverlay::FavoriteOverlay (ColumnListModel& m, int r)
    : model (m), row (r)
{
    // The cast selects the withAlpha() overload for bytes; the one for floating-point values
    // expects 0 to 1.
    star = std::make_unique<juce::ShapeButton> ("Favorite", juce::Colours::white.withAlpha ((juce::uint8) 0x33),
                                                juce::Colours::white.withAlpha ((juce::uint8) 0xcc), juce::Colours::white);
    addAndMakeVisible (*star);
    refreshShape();
    star->addListener (this);

    // The overlay lets clicks through to the row and only the star takes them, so the row can
    // still be selected beside the star.
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (false);
    star->setWantsKeyboardFocus (false);
}

PresetBrowserColumn::ColumnListModel::FavoriteOverlay::~FavoriteOverlay()
{
    star->removeListener (this);
}

// Takes the state from the database and not from the button, so the star shows what is stored.
void PresetBrowserColumn::ColumnListModel::FavoriteOverlay::refreshShape()
{
    auto* b = model.getPresetBrowser();

    if (b == nullptr)
        return;

    auto& laf = b->getPresetBrowserLookAndFeel();
    const bool fav = PresetFileHelpers::isFavorite (model.database, model.getFileForIndex (row));
    const auto text = laf.textColour;

    star->setColours (text.withAlpha ((juce::uint8) (fav ? 0x80 : 0x33)), text.withAlpha ((juce::uint8) 0xcc), text);
    star->setToggleState (fav, juce::dontSendNotification);
    star->setShape (laf.createPresetBrowserIcons (fav ? "favorite_on" : "favorite_off"), false, true, true);
}

void PresetBrowserColumn::ColumnListModel::FavoriteOverlay::resized()
{
    refreshShape();

    auto* b = model.getPresetBrowser();

    if (b == nullptr)
        return;

    const int h = (int) b->getPresetBrowserLookAndFeel().font.getHeight();
    // Leaves a margin of 4 pixels: with a font height of 16 the star measures 24, and in a row of
    // 32 it lies at y = 16 - 16 + 4 = 4 and ends at 28. Fonts below 4 pixels give a size of 0.
    const int s = juce::jmax (0, 2 * h - 8);
    const int offset = b->getColumn (2) != nullptr ? b->getColumn (2)->favoriteIconOffset : 0;
    star->setBounds (offset + 4, getHeight() / 2 - h + 4, s, s);
}

void PresetBrowserColumn::ColumnListModel::FavoriteOverlay::buttonClicked (juce::Button*)
{
    // The button does not toggle itself. refreshShape() below sets its state from the database, so
    // the star stays as it was when nothing was stored.
    const bool newState = ! star->getToggleState();
    auto* b = model.getPresetBrowser();
    const auto file = model.getFileForIndex (row);

    // The change is stored at once (merged with the file on disk), so that a browser that
    // goes away without being destroyed, or a second browser on the same root, loses nothing.
    if (b != nullptr && model.database.isObject() && PresetFileHelpers::getDatabaseId (file).isValid())
        PresetFileHelpers::storeFavorite (b->getRootFile(), model.database, file, newState);

    refreshShape();

    if (b != nullptr)
        if (auto* c = b->getColumn (model.getColumnIndex()))
            c->refreshList();
}

//==============================================================================
PresetBrowserColumn::PresetBrowserColumn (MainController* mc, PresetBrowser* b, int columnIndex, const juce::File& rootFolder,
                                          ColumnListModel::Listener* l)
    : PresetBrowserChildComponentBase (b),
      index (columnIndex)
{
    juce::ignoreUnused (mc);

    for (auto* button : { &addButton, &renameButton, &deleteButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    listModel = std::make_unique<ColumnListModel> (b, columnIndex, rootFolder, l);

    // Only the preset column shows files; the bank and category columns keep listing folders.
    if (columnIndex == 2)
        listModel->listsDirectories = false;

    // Lists the folder again every four seconds, see timerCallback().
    startTimer (4000);

    // The list reaches 15 pixels into the row of buttons (by the layout's sizes): it lies below
    // them, so that a click on a button's label reaches the button.
    listBox = std::make_unique<juce::ListBox> (juce::String(), listModel.get());
    addAndMakeVisible (*listBox, 0);
    listBox->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox->setWantsKeyboardFocus (true);

    if (auto* vp = listBox->getViewport())
        vp->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);

    // The rows cover the list, so the column has to listen to the nested components too, or
    // mouseMove() and mouseUp() would miss what happens over them.
    listBox->addMouseListener (this, true);

    setSize (150, 300);
}

PresetBrowserColumn::~PresetBrowserColumn()
{
    // The timer and the listeners are detached and the model is taken from the list box while the
    // members still exist, so that no callback reaches a half-destroyed column.
    stopTimer();
    listBox->removeMouseListener (this);
    listBox->setModel (nullptr);

    for (auto* button : { &addButton, &renameButton, &deleteButton })
        button->removeListener (this);
}

void PresetBrowserColumn::setModel (std::unique_ptr<ColumnListModel> newModel)
{
    // The list box gets the new model first, because the assignment below deletes the old one and
    // would leave it with a dangling pointer.
    listBox->setModel (newModel.get());
    listModel = std::move (newModel);
    listBox->updateContent();
    listBox->repaint();
}

void PresetBrowserColumn::refreshList()
{
    listBox->updateContent();
    listBox->repaint();
}

void PresetBrowserColumn::setNewRootDirectory (const juce::File& newRoot)
{
    // The folder is held twice: the column uses it for the buttons and the empty text, the model
    // for the listing.
    currentRoot = newRoot;
    listModel->currentRoot = newRoot;
    // Deselecting comes before the refresh, since the old row number would point to an unrelated
    // entry of the new folder. The buttons come last because they depend on the selection.
    listBox->deselectAllRows();
    refreshList();
    updateButtonVisibility();
}

// Selects the row of a file, or nothing when it is not listed; the listener then gets row -1 and a
// default File. Pass dontSendNotification to follow a change made elsewhere without reporting it
// back.
void PresetBrowserColumn::setSelectedFile (const juce::File& file, juce::NotificationType notification)
{
    // Lists the files again before the lookup, so that a preset just written is found.
    listBox->updateContent();
    const int row = listModel->getIndexForFile (file);

    // The expansion model keeps its own selection for toggling and highlighting, which has to
    // follow.
    if (auto* em = dynamic_cast<ExpansionColumnModel*> (listModel.get()))
        em->selectedIndex = row;

    selectedFile = file;

    if (row < 0)
        listBox->deselectAllRows();
    else
        listBox->selectRow (row, false, true);

    listBox->repaint();

    if (notification != juce::dontSendNotification && listModel->listener != nullptr)
        listModel->listener->columnSelectionChanged (index, row, row < 0 ? juce::File() : listModel->getFileForIndex (row), false);
}

void PresetBrowserColumn::updateButtonVisibility()
{
    // Without a valid folder there is nothing to edit, and in the presets-only view the rows may
    // come from many folders. Rename and delete also need a selected row.
    const bool base = showButtons && ! showOnlyPresets && currentRoot.isDirectory();
    addButton.setVisible (base && showAddButton);

    const bool anySelected = base && listBox->getNumSelectedRows() > 0;
    renameButton.setVisible (anySelected && showRenameButton);
    deleteButton.setVisible (anySelected && showDeleteButton);
}

void PresetBrowserColumn::updateLook()
{
    auto* laf = getPresetBrowserLookAndFeel();

    if (laf == nullptr)
        return;

    // The font height is cut to a whole number before it is doubled, as in
    // FavoriteOverlay::resized(): 16.8 counts as 16 and gives 36 with a padding of 4.
    const int rowHeight = juce::jmax (1, (int) (2.0 * (int) laf->font.getHeight() + rowPadding));
    listBox->setRowHeight (rowHeight);

    // The step sizes are set only when they differ; vertically one step is one row.
    if (auto* vp = listBox->getViewport())
        if (vp->getHorizontalScrollBar().getSingleStepSize() != 20.0
            || vp->getVerticalScrollBar().getSingleStepSize() != (double) rowHeight)
            vp->setSingleStepSizes (20, rowHeight);

    refreshList();

    auto& sb = listBox->getVerticalScrollBar();
    sb.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    sb.setColour (juce::ScrollBar::thumbColourId, laf->highlightColour.withAlpha ((juce::uint8) 0x1a));
}

juce::String PresetBrowserColumn::getEmptyText() const
{
    if (index == -1)
        return {};

    // With a search text or tags the model lists from the root, so the column does not wait for a
    // selection.
    if (currentRoot == juce::File() && listModel->searchText.isEmpty() && listModel->activeTags.isEmpty())
    {
        // The column names the one whose selection gives it its folder: the bank for the
        // categories, the category (or, with two columns, the bank) for the presets, and the
        // expansion when the browser has no root at all.
        const auto* browser = getPresetBrowser();
        const int numColumns = browser != nullptr ? browser->getNumColumns() : 3;
        // For the presets this gives 1 (category) with three columns, 0 (bank) with two and -1
        // (expansion) with one. The category column waits for 0 and the bank column for -1.
        const int waitsFor = index == 2 ? numColumns - 2 : index - 1;

        if (waitsFor == 1)
            return "Select a Category";

        if (waitsFor == 0)
            return "Select a Bank";

        return "Select an Expansion";
    }

    if (listModel->isEmpty)
    {
        if (showOnlyPresets)
            return "No results";

        return juce::String ("Add a ") + (index == 0 ? "Bank" : (index == 1 ? "Category" : "Preset"));
    }

    return {};
}

void PresetBrowserColumn::paint (juce::Graphics& g)
{
    if (auto* laf = getPresetBrowserLookAndFeel())
        laf->drawPresetBrowserColumnBackground (g, *listBox, index, buttonsInsideBorder ? getLocalBounds() : listArea, getEmptyText());
}

void PresetBrowserColumn::resized()
{
    // For a column of 150 x 300 this is 148 x 298 at (1, 1). With an edit button offset of 10 the
    // buttons are 24 high at y = 271 - 10 + 2 = 263 and start at x = 3, 51 and 99.
    listArea = { 1, 1, juce::jmax (0, getWidth() - 2), juce::jmax (0, getHeight() - 2) };
    updateButtonVisibility();

    if (showButtons)
    {
        const int b = juce::jmin (listArea.getHeight(), 28);
        listArea.removeFromBottom (b);

        const int buttonHeight = juce::jmax (0, b - 4);
        const int y = listArea.getBottom() - editButtonOffset + 2;
        const int w = juce::jmax (0, listArea.getWidth() - 4);
        const int t = w / 3;
        int x = listArea.getX() + 2;

        addButton.setBounds (x, y, t, buttonHeight);
        x += t;
        const int renameWidth = juce::jmin (w - t, t);
        renameButton.setBounds (x, y, renameWidth, buttonHeight);
        x += renameWidth;
        deleteButton.setBounds (x, y, juce::jmin (w - t - renameWidth, t), buttonHeight);

        // The offsets are x, y, width and height in this order; missing ones count as 0.
        auto offset = [this] (int i) { return i < listAreaOffset.size() ? (int) listAreaOffset[i] : 0; };

        listArea.setX (listArea.getX() + offset (0));
        listArea.setY (listArea.getY() + offset (1));
        listArea.setWidth (listArea.getWidth() + offset (2));
        // Starts again from the full column height, so the strip removed for the buttons no longer
        // counts. In the example above it is 300 - 10 = 290, and 280 after the next line.
        listArea.setHeight (getHeight() - editButtonOffset + offset (3));
        listArea.removeFromBottom (juce::jmin (listArea.getHeight(), 10));
    }

    auto inner = listArea.reduced (3);
    listBox->setBounds (inner.withWidth (juce::jmax (0, inner.getWidth())).withHeight (juce::jmax (0, inner.getHeight())));
}

void PresetBrowserColumn::mouseUp (const juce::MouseEvent&)
{
    abortTouch();
}

void PresetBrowserColumn::mouseMove (const juce::MouseEvent&)
{
    // The hover highlight is worked out while painting, so it only follows the pointer if a move
    // repaints the list.
    repaint();
    listBox->repaint();
}

void PresetBrowserColumn::touchAndHold (juce::Point<int>)
{
    // Holding toggles the delete mode only where the edit buttons are hidden; with buttons shown,
    // deleting goes through them.
    if (showButtons)
        return;

    if (auto* vp = listBox->getViewport())
        if (vp->isCurrentlyScrollingOnDrag())
            return;

    listModel->deleteMode = ! listModel->deleteMode;
    listBox->repaint();
}

// Changes no file itself: it passes the request to the browser's modal window, which asks for the
// name or the confirmation. Adding has no row yet and passes -1.
void PresetBrowserColumn::buttonClicked (juce::Button* b)
{
    auto* browserComponent = getPresetBrowser();

    if (browserComponent == nullptr)
        return;

    auto& modal = browserComponent->getModalWindow();

    if (b == &addButton)
    {
        modal.addActionToStack (PresetBrowser::ModalWindow::Action::Add, index == 2 ? "New Preset" : "New Directory", index, -1);
    }
    else if (b == &renameButton)
    {
        // Gives -1 when nothing is selected, and the click is then ignored.
        const int row = listBox->getSelectedRow (0);

        if (row >= 0)
            modal.addActionToStack (PresetBrowser::ModalWindow::Action::Rename,
                                    listModel->getFileForIndex (row).getFileNameWithoutExtension(), index, row);
    }
    else if (b == &deleteButton)
    {
        const int row = listBox->getSelectedRow (0);

        if (row >= 0)
            modal.confirmDelete (index, listModel->getFileForIndex (row));
    }
}

void PresetBrowserColumn::tagFilterChanged (const juce::StringArray& selectedTags)
{
    // Marks the cache entries first, as the refresh below filters by these marks. The selection is
    // dropped because the row numbers change.
    listModel->setActiveTags (selectedTags);
    listBox->deselectAllRows();
    refreshList();
}

void PresetBrowserColumn::labelTextChanged (juce::Label* l)
{
    listModel->searchText = l->getText();
    listBox->deselectAllRows();
    refreshList();
}

void PresetBrowserColumn::timerCallback()
{
    // A hidden column skips the refresh and so does not read the disk.
    if (isVisible())
        refreshList();
}

} // namespace kobu
