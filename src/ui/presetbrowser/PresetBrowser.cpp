/*
 * Builds the preset browser's child components, connects their listeners, applies an Options
 * record and lays everything out by hand. The constructor settles the root folder first, because
 * the tag cache, the preset database and the columns are all set up from it. setOptions() mostly
 * stores values that resized() reads later, so it ends with a layout. Colours and fonts are
 * written into the look-and-feel in use and reach the children through updateLook(). The
 * destructor detaches the listeners from each child before deleting it.
 */
#include "ui/presetbrowser/PresetBrowser.h"

#include "core/presets/TagCache.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/OverlayMessageBroadcaster.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/laf/PresetBrowserLookAndFeelMethods.h"
#include "ui/presetbrowser/PresetBrowserModalWindow.h"
#include "update/PresetHandler.h"

/*  The preset browser's construction, its look and feel, its options and its layout. Its entries
    (the presets, the columns and what a selection does) are in PresetBrowserEntries.cpp, its
    buttons, menu and favourites in PresetBrowserActions.cpp.
*/

namespace kobu
{

namespace presetBrowserHelpers
{
    void setLabelColours (juce::Label& l)
    {
        // The TextEditor and CaretComponent ids are set on the label itself because JUCE's
        // standard Label hands its explicit colours to the editor it opens.
        l.setColour (juce::Label::textColourId, juce::Colours::white);
        l.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
        l.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
        l.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
        l.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
        l.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    }

    juce::File getUserPresetFolder (Expansion* e)
    {
        // No expansion gives an empty File, not the general user preset folder.
        return e != nullptr ? e->getSubDirectory (FileHandlerBase::UserPresets) : juce::File();
    }

    /** A rectangle from a list of exactly four numbers. */
    bool getBoundsFromList (const juce::Array<juce::var>& list, juce::Rectangle<int>& result)
    {
        // On failure the result is left untouched, so resized() can reuse one rectangle and fall
        // back to automatic placement. [10, 5, 200, 30] means x 10, y 5, width 200, height 30; an
        // empty list returns false.
        if (list.size() != 4)
            return false;

        result = { (int) list[0], (int) list[1], (int) list[2], (int) list[3] };
        return true;
    }
} // namespace presetBrowserHelpers

//==============================================================================
PresetBrowser::PresetBrowser (MainController* mc)
    : ControlledObject (mc)
{
    using namespace presetBrowserHelpers;

    // Stays null without a controller, so later uses have to test it.
    expansionHandler = mc != nullptr ? mc->getExpansionHandler() : nullptr;
    setName ("Preset Browser");

    rootFile = FrontendHandler::getUserPresetDirectory();

    // A user preset folder that is missing and cannot be made is reported on the overlay; the
    // browser is built all the same, over no folder.
    if (! rootFile.isDirectory() && ! rootFile.createDirectory().wasOk())
    {
        if (auto* overlay = dynamic_cast<OverlayMessageBroadcaster*> (mc))
            overlay->sendOverlayMessage (OverlayMessageBroadcaster::CriticalCustomErrorMessage,
                                         "The user preset folder " + rootFile.getFullPathName() + " could not be created");

        rootFile = juce::File();
    }

    // A full-instrument product keeps its presets, and so its tags, in the current expansion.
    if (auto* e = FullInstrumentExpansion::findActiveFullExpansion (mc))
        rootFile = getUserPresetFolder (e);

    if (mc != nullptr)
    {
        auto& cache = mc->getUserPresetHandler().getTagCache();

        // The cache belongs to the user preset handler, not to this browser. It is marked dirty
        // only when the folder differs, so a browser opened on the same folder leaves it as it is.
        if (cache.getRootFolder() != rootFile)
        {
            cache.setRootFolder (rootFile);
            cache.setDirty();
        }
    }

    loadPresetDatabase (rootFile);

    if (mc != nullptr)
        mc->getUserPresetHandler().addListener (this);

    bankColumn = std::make_unique<PresetBrowserColumn> (mc, this, 0, rootFile, this);
    categoryColumn = std::make_unique<PresetBrowserColumn> (mc, this, 1, rootFile, this);
    presetColumn = std::make_unique<PresetBrowserColumn> (mc, this, 2, rootFile, this);

    for (auto* c : { bankColumn.get(), categoryColumn.get(), presetColumn.get() })
        addAndMakeVisible (*c);

    searchBar = std::make_unique<PresetBrowserSearchBar> (this);
    addAndMakeVisible (*searchBar);

    closeButton = std::make_unique<juce::ShapeButton> ("Close", juce::Colours::white.withAlpha ((juce::uint8) 0x80),
                                                       juce::Colours::white.withAlpha ((juce::uint8) 0xcc), juce::Colours::white);
    addAndMakeVisible (*closeButton);

    noteLabel = std::make_unique<BetterLabel> (this);
    addAndMakeVisible (*noteLabel);
    noteLabel->addListener (this);
    // A single or double click starts editing; the final false keeps the typed text when the focus
    // is lost instead of discarding it.
    noteLabel->setEditable (true, true, false);
    setLabelColours (*noteLabel);
    noteLabel->setJustificationType (juce::Justification::centred);

    tagList = std::make_unique<TagList> (mc, this);
    addAndMakeVisible (*tagList);

    favoriteButton = std::make_unique<juce::ShapeButton> ("Show Favorites", juce::Colours::white, juce::Colours::white,
                                                          juce::Colours::white);
    addAndMakeVisible (*favoriteButton);
    favoriteButton->addListener (this);

    modalWindow = std::make_unique<ModalWindow> (this);
    // Added without being made visible; resized() still keeps it at the full size of the browser,
    // ready to be shown.
    addChildComponent (*modalWindow);

    // The class and id strings include the leading dot or hash of a CSS selector.
    getProperties().set ("class", ".preset-browser");
    bankColumn->getListBox().setComponentID ("#bank");
    categoryColumn->getListBox().setComponentID ("#category");
    presetColumn->getListBox().setComponentID ("#preset");

    for (auto* c : { bankColumn.get(), categoryColumn.get(), presetColumn.get() })
        c->getListBox().getProperties().set ("class", ".column");

    noteLabel->getProperties().set ("class", ".notes");

    closeButton->addListener (this);
    closeButton->setShape (PresetBrowserLookAndFeelMethods::createDeleteIcon(), true, true, true);

    // Both the browser and the preset column listen to the search label and to the tag list. Each
    // of these four registrations has its counterpart in the destructor.
    searchBar->getLabel().addListener (this);
    searchBar->getLabel().addListener (presetColumn.get());
    tagList->addListener (presetColumn.get());
    tagList->addListener (this);

    // Set before updateContent(), which makes the list box ask its model for its rows again.
    presetColumn->getModel().allowRecursiveSearch = true;
    presetColumn->getListBox().updateContent();

    saveButton = std::make_unique<juce::TextButton> ("Save Preset");
    moreButton = std::make_unique<juce::TextButton> ("More");

    for (auto* b : { saveButton.get(), moreButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    // This triggers resized(), which tests only modalWindow and presetColumn but also dereferences
    // the save, more and favourite buttons. The size is therefore set once all of them exist.
    setSize (810, 500);
    // Remembers the folder chosen so far, before the current expansion may replace rootFile.
    defaultRoot = rootFile;

    // The browser opens on the presets of the current expansion, so that loading one of them
    // keeps that expansion current.
    if (auto* e = expansionHandler != nullptr ? expansionHandler->getCurrentExpansion() : nullptr)
    {
        rootFile = getUserPresetFolder (e);
        currentExpansion = e;
        loadPresetDatabase (rootFile);
        // The column's model has its own database member, so it is given the one loaded for the
        // expansion's folder.
        presetColumn->getModel().database = presetDatabase;
    }

    // The columns were built on the earlier root; the bank column moves to the final one before
    // the preset list is rebuilt.
    bankColumn->setNewRootDirectory (rootFile);
    rebuildAllPresets();
    showLoadedPreset();
    updateFavoriteButton();
    setOpaque (false);
    setLookAndFeel (&laf);

    if (expansionHandler != nullptr && expansionHandler->isEnabled())
        expansionHandler->addListener (this);
}

PresetBrowser::~PresetBrowser()
{
    // Detached first, so that no preset notification reaches a browser whose children are being
    // deleted.
    if (auto* mc = getMainController())
        mc->getUserPresetHandler().removeListener (this);

    // The favourites are stored at every change; nothing is left to write here.

    searchBar->getLabel().removeListener (this);
    searchBar->getLabel().removeListener (presetColumn.get());
    tagList->removeListener (this);
    tagList->removeListener (presetColumn.get());
    tagList.reset();

    closeButton->removeListener (this);
    favoriteButton->removeListener (this);
    saveButton->removeListener (this);
    moreButton->removeListener (this);
    noteLabel->removeListener (this);

    modalWindow.reset();
    searchBar.reset();
    expansionColumn.reset();
    bankColumn.reset();
    categoryColumn.reset();
    presetColumn.reset();

    // JUCE requires a component to let go of its look-and-feel before that object is destroyed,
    // and laf is a member of this one.
    setLookAndFeel (nullptr);

    if (expansionHandler != nullptr)
        expansionHandler->removeListener (this);
}

//==============================================================================
PresetBrowserLookAndFeelMethods& PresetBrowser::getPresetBrowserLookAndFeel()
{
    // getLookAndFeel() may return one set on this component or inherited from a parent. It is used
    // only if it implements the browser's drawing methods; otherwise the browser's own laf serves,
    // so callers get a usable reference in either case.
    if (auto* m = dynamic_cast<PresetBrowserLookAndFeelMethods*> (&getLookAndFeel()))
        return *m;

    return laf;
}

PresetBrowserColumn* PresetBrowser::getColumn (int columnIndex) const noexcept
{
    // The expansion column is null unless the options asked for it, and an index outside -1 to 2
    // gives null too, so callers must test the result.
    switch (columnIndex)
    {
        case -1:    return expansionColumn.get();
        case 0:     return bankColumn.get();
        case 1:     return categoryColumn.get();
        case 2:     return presetColumn.get();
        default:    return nullptr;
    }
}

void PresetBrowser::paint (juce::Graphics& g)
{
    getPresetBrowserLookAndFeel().drawPresetBrowserBackground (g, *this);
}

void PresetBrowser::lookAndFeelChanged()
{
    // A look-and-feel that arrives after the options (a script's, which a floating tile hands
    // down to its panel) draws with the options' colours and font as well.
    if (lookOptionsSet)
    {
        auto& l = getPresetBrowserLookAndFeel();
        l.backgroundColour = lookOptions.backgroundColour;
        l.highlightColour = lookOptions.highlightColour;
        l.textColour = lookOptions.textColour;
        l.font = lookOptions.font;
    }

    // The destructor's setLookAndFeel (nullptr) arrives here when presetColumn is already gone;
    // the test keeps the button from being updated then.
    if (favoriteButton != nullptr && presetColumn != nullptr)
        updateFavoriteButton();
}

//==============================================================================
void PresetBrowser::setOptions (const Options& o)
{
    auto* mc = getMainController();

    // Handled before everything else because the loops below treat this column like the others and
    // skip it when it is null. With the option on, each call makes a new column and gives it the
    // model for expansions.
    if (o.showExpansionsAsColumn)
    {
        const auto folder = expansionHandler != nullptr ? expansionHandler->getExpansionFolder() : juce::File();
        expansionColumn = std::make_unique<PresetBrowserColumn> (mc, this, -1, folder, this);
        addAndMakeVisible (*expansionColumn);
        expansionColumn->setModel (std::make_unique<PresetBrowserColumn::ExpansionColumnModel> (this, mc, folder, this));
        expansionColumn->updateLook();
        showLoadedPreset();
    }
    else
    {
        expansionColumn.reset();
    }

    // Kept so that lookAndFeelChanged() can write the same colours and font into a look-and-feel
    // that is set later.
    lookOptions = o;
    lookOptionsSet = true;

    // This may be an inherited look-and-feel, in which case the writes also affect other
    // components that draw with it.
    auto& l = getPresetBrowserLookAndFeel();
    l.backgroundColour = o.backgroundColour;
    l.font = o.font;
    l.highlightColour = o.highlightColour;

    favoriteButton->setColours (o.highlightColour.withAlpha ((juce::uint8) 0xb2), o.highlightColour.withAlpha ((juce::uint8) 0x80),
                                o.highlightColour.withAlpha ((juce::uint8) 0x99));
    setOpaque (o.backgroundColour.isOpaque());
    getPresetBrowserLookAndFeel().textColour = o.textColour;

    // Limited to 1 to 3: 0 gives 1, 2 stays 2, 7 gives 3.
    const int n = o.numColumns > 3 ? 3 : (o.numColumns < 2 ? 1 : o.numColumns);

    // This layout still uses the previous ratios and bounds, which are replaced just below; the
    // call at the end of the method lays out again with the new ones.
    if (n != numColumns)
    {
        numColumns = n;
        resized();

        if (numColumns == 1)
            rebuildAllPresets();
    }

    // Only stored here. resized() checks the length of each list and places the parts
    // automatically when it does not fit.
    columnWidthRatios = o.columnWidthRatios;
    searchBarBounds = o.searchBarBounds;
    favoriteButtonBounds = o.favoriteButtonBounds;
    saveButtonBounds = o.saveButtonBounds;
    moreButtonBounds = o.moreButtonBounds;

    moreButton->setVisible (o.showMoreButton);
    saveButton->setVisible (o.showSaveButton);

    // resized() is called by hand because JUCE calls it only when the size changes, and setting a
    // flag does not change the size.
    auto forEachColumn = [this] (auto fn)
    {
        for (auto* c : { expansionColumn.get(), bankColumn.get(), categoryColumn.get(), presetColumn.get() })
            if (c != nullptr)
            {
                fn (*c);
                c->resized();
            }
    };

    forEachColumn ([&o] (PresetBrowserColumn& c) { c.showButtons = o.showEditButtons; });
    tagList->getEditButton().setVisible (o.showEditButtons);
    tagList->resized();

    forEachColumn ([&o] (PresetBrowserColumn& c) { c.showAddButton = o.showAddButton; });
    forEachColumn ([&o] (PresetBrowserColumn& c) { c.showRenameButton = o.showRenameButton; });
    forEachColumn ([&o] (PresetBrowserColumn& c) { c.showDeleteButton = o.showDeleteButton; });

    if (searchBar->isVisible() != o.showSearchBar)
        searchBar->setVisible (o.showSearchBar);

    forEachColumn ([&o] (PresetBrowserColumn& c) { c.buttonsInsideBorder = o.buttonsInsideBorder; });
    forEachColumn ([&o] (PresetBrowserColumn& c) { c.editButtonOffset = o.editButtonOffset; });
    forEachColumn ([&o] (PresetBrowserColumn& c) { c.listAreaOffset = o.listAreaOffset; });

    // The index also advances past a missing expansion column, so entry 0 stays reserved for it:
    // with [4, 6, 8, 10] the bank column gets 6 whether or not expansions are shown. Columns
    // beyond the end of the list get 0.
    int paddingIndex = 0;

    for (auto* c : { expansionColumn.get(), bankColumn.get(), categoryColumn.get(), presetColumn.get() })
    {
        const double padding = paddingIndex < o.rowPaddings.size() ? (double) o.rowPaddings[paddingIndex] : 0.0;
        ++paddingIndex;

        if (c != nullptr)
        {
            c->rowPadding = padding;
            c->resized();
        }
    }

    if (noteLabel->isVisible() != o.showNotesLabel)
        noteLabel->setVisible (o.showNotesLabel);

    showFavoritesButton = o.showFavoritesButton;
    presetColumn->favoriteIconOffset = o.favoriteIconOffset;
    fullPathFavorites = o.fullPathFavorites;

    if (expansionColumn != nullptr)
        expansionColumn->updateLook();

    // These calls must follow the writes to the look-and-feel: BetterLabel::updateLook(), for one,
    // copies the highlight colour and the font from it.
    searchBar->updateLook();
    bankColumn->updateLook();
    categoryColumn->updateLook();
    presetColumn->updateLook();
    noteLabel->updateLook();
    tagList->updateLook();
    modalWindow->updateLook();
    // Comes last because the visibility flags, ratios and bounds set above all feed the layout.
    resized();
}

// Works downwards: the button row, the note, the tags, then the columns side by side. top is where
// the next strip starts, rest the height still free and avail the width still free; each part
// subtracts what it takes.
void PresetBrowser::resized()
{
    using namespace presetBrowserHelpers;

    if (modalWindow == nullptr || presetColumn == nullptr)
        return;

    const int W = getWidth();
    const int H = getHeight();

    modalWindow->setBounds (0, 0, W, H);

    bool searchPlaced = false;
    juce::Rectangle<int> r;

    // Custom bounds apply in both branches below; searchPlaced stops the automatic placement from
    // overwriting them.
    if (searchBar->isVisible() && getBoundsFromList (searchBarBounds, r))
    {
        searchBar->setBounds (r);
        searchPlaced = true;
    }

    int top = 0;

    if (closeButton->isVisible() && isShownQuasiModal)
    {
        // Two rows: the close button at the top right, and from y 35 the more button, the search
        // bar and the save button. Custom button bounds are not read here. With W = 810, s and m
        // are 100 and rest is 704, so the search bar runs from x 103 to 707, where the save button
        // begins.
        closeButton->setBounds (W - 35, 5, 20, 20);
        const int s = juce::jmin (W - 6, 100);
        saveButton->setBounds (W - s - 3, 35, s, 30);
        const int rest = W - 6 - s;
        const int m = juce::jmin (rest, 100);
        moreButton->setBounds (3, 35, m, 30);

        if (searchBar->isVisible() && ! searchPlaced)
            searchBar->setBounds (m + 3, 35, rest - m, 30);

        top = 70;
    }
    else
    {
        // The save button sits at the right and the others follow from the left. A button with
        // custom bounds takes nothing from avail, which leaves more for the search bar. With W =
        // 810 and no custom bounds, avail falls from 804 to 704, 604 and 574, x reaches 133, and
        // the search bar gets x 143 and width 564 after its gap of 10.
        int avail = W - 6;
        int x = 3;

        if (getBoundsFromList (saveButtonBounds, r))
            saveButton->setBounds (r);
        else
        {
            const int s = juce::jmin (avail, 100);
            saveButton->setBounds (W - s - 3, 6, s, 30);
            avail -= s;
        }

        if (getBoundsFromList (moreButtonBounds, r))
            moreButton->setBounds (r);
        else
        {
            const int m = juce::jmin (avail, 100);
            moreButton->setBounds (3, 6, m, 30);
            avail -= m;
            x = m + 3;
        }

        favoriteButton->setVisible (showFavoritesButton);

        if (showFavoritesButton)
        {
            if (getBoundsFromList (favoriteButtonBounds, r))
                favoriteButton->setBounds (r);
            else
            {
                const int f = juce::jmin (avail, 30);
                favoriteButton->setBounds (x, 6, f, 30);
                avail -= f;
                x += f;
            }
        }

        if (searchBar->isVisible() && ! searchPlaced)
        {
            const int g = juce::jmin (avail, 10);
            searchBar->setBounds (x + g, 6, juce::jmax (0, avail - g), 30);
        }

        // The row takes its 40 pixels as soon as one of its controls shows, even one with custom
        // bounds; with none, the content starts at the top.
        top = (showFavoritesButton || saveButton->isVisible() || moreButton->isVisible()
               || (searchBar->isVisible() && searchBar->getHeight() > 0)) ? 40 : 0;
    }

    // The close button only shows while the browser is shown quasi-modally.
    closeButton->setVisible (isShownQuasiModal);

    // One column means presets only, two add the banks and three the categories as well.
    bankColumn->setVisible (! showOnlyPresets && numColumns >= 2);
    categoryColumn->setVisible (! showOnlyPresets && numColumns >= 3);
    presetColumn->showOnlyPresets = showOnlyPresets;
    presetColumn->updateButtonVisibility();

    // With H = 500 and top = 40, rest is 457. A visible note takes 40 and a tag row 30, which
    // leaves top at 110 and rest at 387; the lists then start at y 112 and are 383 high.
    int rest = H - top - 3;

    if (noteLabel->isVisible())
    {
        const int n = juce::jmin (rest, 40);
        noteLabel->setBounds (6, top + 5, juce::jmax (W - 12, 0), juce::jmax (n - 10, 0));
        top += n;
        rest -= n;
    }

    if (tagList->getNumTags() > 0)
    {
        const int t = juce::jmin (rest, 30);
        tagList->setBounds (3, top, W - 6, t);
        top += t;
        rest -= t;
    }

    int avail = W - 6;
    const int y = top + 2;
    const int listHeight = juce::jmax (rest - 4, 0);

    if (showOnlyPresets)
    {
        int x = 3;

        // The expansion column is not moved in this mode; its present width plus 4 is set aside
        // and the presets take the remainder.
        if (expansionColumn != nullptr)
        {
            const int e = juce::jmin (avail, expansionColumn->getWidth() + 4);
            x = e + 3;
            avail -= e;
        }

        presetColumn->setBounds (x + 2, y, juce::jmax (avail - 4, 0), listHeight);
        return;
    }

    // Counts the expansion column too, so n runs from 1 to 4 and is the number of ratios expected
    // below.
    int n = expansionColumn != nullptr ? numColumns + 1 : numColumns;
    n = n > 4 ? 4 : (n < 2 ? 1 : n);

    juce::Array<int> widths;

    // Ratios count only when there is exactly one per column. Each is a fraction of the full
    // width, limited to 0 to 1, and they are not scaled to add up to 1: [0.25, 0.25, 0.5] at W =
    // 800 gives 200, 200 and 400.
    if (columnWidthRatios.size() == n)
    {
        for (const auto& ratio : columnWidthRatios)
            widths.add (juce::roundToInt (juce::jlimit (0.0, 1.0, (double) ratio) * W));
    }
    else
    {
        for (int i = 0; i < n; ++i)
            widths.add (juce::roundToInt ((double) W / n));
    }

    int x = 3;

    if (expansionColumn != nullptr)
    {
        const int e = juce::jmin (avail, widths[0]);
        expansionColumn->setBounds (5, y, juce::jmax (e - 4, 0), listHeight);
        x = e + 3;
        avail -= e;
    }

    if (numColumns > 1)
    {
        // With an expansion column, widths[0] is already taken and the bank moves on to widths[1].
        // The category and preset widths are indexed from the end, n - 2 and n - 1, which holds in
        // both cases.
        const int b = juce::jmin (avail, expansionColumn != nullptr ? widths[1] : widths[0]);
        bankColumn->setBounds (x + 2, y, juce::jmax (b - 4, 0), listHeight);
        x += b;
        avail -= b;

        if (numColumns == 3)
        {
            const int c = juce::jmin (avail, widths[n - 2]);
            categoryColumn->setBounds (x + 2, y, juce::jmax (c - 4, 0), listHeight);
            x += c;
            avail -= c;
        }
    }

    // The last column is cut to what is left. With W = 810 and three equal widths of 270, avail
    // starts at 804, so the presets get 264, of which 2 pixels on each side stay free as a gap.
    const int p = juce::jmin (avail, widths[n - 1]);
    presetColumn->setBounds (x + 2, y, juce::jmax (p - 4, 0), listHeight);
}

} // namespace kobu
