/*
 * Answers the browser's buttons, labels and tag filter, and moves preset collections between disk,
 * clipboard and archive files. Exports and imports run as chains of asynchronous questions and
 * file choosers: a step returns at once and the next one starts in its callback, so the callbacks
 * carry copies of the folders, and a safe pointer where they need the browser. The favourites
 * toggle, the search text and the tags feed one flag, showOnlyPresets, and the handlers that
 * change it call resized() afterwards. An import writes nothing before its second question is
 * answered.
 */
#include "ui/presetbrowser/PresetBrowser.h"

#include "core/presets/UserPresetHandler.h"
#include "ui/presetbrowser/PresetBrowserModalWindow.h"
#include "ui/presetbrowser/PresetCollection.h"
#include "update/PresetHandler.h"
#include "update/SystemOpener.h"
#include "update/FileReplacement.h"

/*  The preset browser's actions: its buttons, the export and import of preset collections, the
    "More" menu, the tag filter, the notes label, the favourites and the properties of a mouse
    event.
*/

namespace kobu
{

// Finds the action by comparing the pointer with the browser's own buttons; a button that matches
// none of them is ignored.
void PresetBrowser::buttonClicked (juce::Button* b)
{
    if (b == closeButton.get())
    {
        destroy();
        return;
    }

    if (b == saveButton.get())
    {
        auto* mc = getMainController();

        if (mc == nullptr)
            return;

        // Without a loaded preset that still exists on disk the click does nothing, because a
        // replacement needs a target file. An invalid tree from createPresetTree() is dropped in
        // the same way.
        const auto current = mc->getUserPresetHandler().getCurrentlyLoadedFile();

        // The state of this moment replaces the preset once the user confirmed it.
        if (current.existsAsFile())
            if (auto preset = UserPresetHelpers::createPresetTree (mc->getMainSynthChain()); preset.isValid())
                modalWindow->confirmReplacement (preset, current);

        return;
    }

    if (b == favoriteButton.get())
    {
        // The state is flipped by hand and without a notification, so this handler is not entered
        // again. updateFavoriteButton() reads the new state and therefore has to come second.
        favoriteButton->setToggleState (! favoriteButton->getToggleState(), juce::dontSendNotification);
        updateFavoriteButton();
        return;
    }

    if (b == moreButton.get())
    {
        // The selected category narrows the wording: with a folder "Lead" the item reads "Import
        // presets in Lead from Clipboard", without one "Import all presets from Clipboard".
        const auto name = currentCategoryFile.isDirectory() ? "presets in " + currentCategoryFile.getFileName()
                                                            : juce::String ("all presets");
        juce::PopupMenu m;
        m.setLookAndFeel (&getLookAndFeel());
        // performMoreMenuAction() switches on these ids. They do not follow the order of the
        // items, so an item can be moved but must keep its number.
        m.addItem (1, "Show Preset Folder");
        m.addSeparator();
        m.addItem (2, "Import " + name + " from Clipboard");
        m.addItem (4, "Export " + name + " to Clipboard");
        m.addSeparator();
        m.addItem (3, "Import " + name + " from Collection");
        m.addItem (5, "Export " + name + " as Collection");

        // The menu returns before the user chooses, and the browser may be deleted while it is
        // open. A dismissed menu reports 0, which performMoreMenuAction() ignores in its default
        // case.
        juce::Component::SafePointer<PresetBrowser> safeThis (this);

        m.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (moreButton.get()), [safeThis] (int result)
        {
            if (safeThis != nullptr)
                safeThis->performMoreMenuAction (result);
        });
    }
}

// Returns before the question is answered; the result arrives through onCreated. When the user
// declines, onCreated is not called, so a caller must not rely on it for cleaning up.
void PresetBrowser::createPresetCollection (const juce::File& root, const juce::File& category,
                                            std::function<void (const juce::ValueTree&)> onCreated)
{
    const bool oneCategory = category.isDirectory();
    const auto question = oneCategory ? "Export all presets from the Category " + category.getRelativePathFrom (root) + "?"
                                      : juce::String ("Export All Presets?");

    // The callback captures values and not the browser, so the export can finish after the browser
    // is gone. An onCreated that uses the browser has to guard itself.
    PresetHandler::showYesNoWindowAsync ("Export Presets", question, PresetHandler::Question,
                                         [root, searchFolder = oneCategory ? category : root, onCreated] (bool ok)
    {
        if (! ok)
            return;

        juce::String error;
        // The root is passed along with the folder to search, even when that folder is a single
        // category below it.
        auto collection = PresetCollection::create (root, searchFolder, error);

        // The message does not end the step: onCreated still runs with the invalid tree, so a
        // receiver has to test isValid() itself.
        if (! collection.isValid())
            PresetHandler::showMessageWindow ("Error", error, PresetHandler::Info);

        if (onCreated)
            onCreated (collection);
    });
}

// Asks two questions in a row, the second from within the callback of the first. The folders and
// the collection are captured by value, because the caller's references are gone when the answers
// come.
void PresetBrowser::importPresetCollection (const juce::File& root, const juce::File& category, const juce::ValueTree& collection)
{
    const auto question = category.isDirectory()
                              ? "Import all presets from the collection into " + category.getRelativePathFrom (root) + "?"
                              : juce::String ("Import All Presets from the collection?");

    PresetHandler::showYesNoWindowAsync ("Import Presets", question, PresetHandler::Question, [root, category, collection] (bool ok)
    {
        // An invalid collection ends the import here without a message, after the first question
        // has been answered.
        if (! ok || ! collection.isValid())
            return;

        // Cancel means something else here than in the first question: it does not stop the import
        // but passes false for replace.
        PresetHandler::showYesNoWindowAsync ("Replace existing presets",
                                             "Do you want to replace existing presets? Press Cancel to keep the old ones.",
                                             PresetHandler::Question, [root, category, collection] (bool replace)
        {
            const auto result = PresetCollection::import (root, category, collection, replace);
            // One failed preset or one refused entry is enough for the error title; the report is
            // shown in both cases.
            const bool anyProblem = result.failed != 0 || ! result.refused.isEmpty();
            PresetHandler::showMessageWindow (anyProblem ? "Imported with errors" : "Successful", result.getReport(),
                                              anyProblem ? PresetHandler::Error : PresetHandler::Info);
        });
    });
}

// An id without a case, such as the 0 of a dismissed menu, does nothing. The cases that need an
// answer from the user return before their work is done.
void PresetBrowser::performMoreMenuAction (int menuId)
{
    auto& board = clipboard != nullptr ? *clipboard : TextClipboard::getSystemClipboard();
    juce::Component::SafePointer<PresetBrowser> safeThis (this);
    // Root and category are copied when the item is chosen. If the user selects another category
    // while a question or file chooser is open, the action still applies to the one it was started
    // for.
    const auto root = rootFile;
    const auto category = currentCategoryFile;

    switch (menuId)
    {
        case 1:
            SystemOpener::revealFile (rootFile);
            break;

        case 4:
            createPresetCollection (root, category, [safeThis] (const juce::ValueTree& collection)
            {
                if (safeThis == nullptr || ! collection.isValid())
                    return;

                // The clipboard is looked up again instead of using the reference from above: this
                // runs after the question was answered, and setClipboard() may have been called by
                // then.
                auto& b = safeThis->clipboard != nullptr ? *safeThis->clipboard : TextClipboard::getSystemClipboard();
                b.copyText (PresetCollection::toClipboardText (collection));
                PresetHandler::showMessageWindow ("Success", juce::String (collection.getNumChildren())
                                                                 + " presets were compressed and stored to the clipboard",
                                                  PresetHandler::Info);
            });
            break;

        case 2:
        {
            juce::Result r = juce::Result::ok();
            const auto collection = PresetCollection::fromClipboardText (board.getText(), r);

            if (r.failed())
            {
                // The two failures are told apart by the text of the message, so this string has
                // to stay identical to the one that fromClipboardText() reports. Another text
                // selects the explanation about data that can't be parsed.
                const bool noData = r.getErrorMessage() == "No preset data found in clipboard";
                PresetHandler::showMessageWindow (r.getErrorMessage(),
                                                  noData ? "Make sure you've copied everything including the [START_PRESETS] and [END_PRESETS] tags"
                                                         : "The preset data can't be parsed from the clipboard data. Aborting...",
                                                  PresetHandler::Error);
                break;
            }

            importPresetCollection (root, category, collection);
            break;
        }

        case 5:
            createPresetCollection (root, category, [safeThis] (const juce::ValueTree& collection)
            {
                auto* self = safeThis.getComponent();

                if (self == nullptr || ! collection.isValid())
                    return;

                // launchAsync() returns at once and the chooser has to stay alive until the user
                // is done, hence the member instead of a local variable.
                self->chooser = std::make_unique<juce::FileChooser> ("Select Preset Archive Destination", juce::File(), "*.kpa");
                // Writing needs the collection but nothing of the browser, so only the collection
                // is captured.
                self->chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting,
                                                [collection] (const juce::FileChooser& fc)
                {
                    auto f = fc.getResult();

                    // A cancelled chooser gives a default File.
                    if (f == juce::File())
                        return;

                    // The extension is forced: "Pads" and "Pads.zip" both end up as "Pads.kpa".
                    f = f.withFileExtension (".kpa");
                    const auto data = PresetCollection::compress (collection);

                    if (FileReplacement::writeData (f, data.getData(), data.getSize(), FileReplacement::productOptions()).wasOk())
                        PresetHandler::showMessageWindow ("Success", juce::String (collection.getNumChildren())
                                                                         + " presets were compressed and stored to " + f.getFullPathName(),
                                                          PresetHandler::Info);
                    else
                        PresetHandler::showMessageWindow ("Error", "The collection could not be written to " + f.getFullPathName(),
                                                          PresetHandler::Error);
                });
            });
            break;

        case 3:
            chooser = std::make_unique<juce::FileChooser> ("Select Preset Collection to load", juce::File(), "*.kpa");
            chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [safeThis, root, category] (const juce::FileChooser& fc)
            {
                const auto f = fc.getResult();

                // Covers both a browser that has gone away and a cancelled chooser.
                if (safeThis == nullptr || f == juce::File())
                    return;

                juce::MemoryBlock mb;
                f.loadFileAsData (mb);
                safeThis->importPresetCollection (root, category, PresetCollection::decompress (mb.getData(), mb.getSize()));
            });
            break;

        default:
            break;
    }
}

// Selected tags or a search text force the view of presets only. With neither, the favourites
// toggle decides.
void PresetBrowser::tagFilterChanged (const juce::StringArray& selectedTags)
{
    // Kept as a member because labelTextChanged() has to know whether tags are selected when the
    // search text changes.
    currentTagSelection = selectedTags;

    if (selectedTags.isEmpty() && currentWildcard == "*")
        showOnlyPresets = favoriteButton->getToggleState();
    else
        showOnlyPresets = true;

    resized();
}

// Serves two labels, the notes and the search field, which are told apart by their address.
void PresetBrowser::labelTextChanged (juce::Label* l)
{
    if (l == noteLabel.get())
    {
        // With no current preset the index is -1, for which juce::Array gives a default File, and
        // writeNotesToPreset() then writes nothing.
        writeNotesToPreset (getCurrentPresetFromList(), l->getText());
        return;
    }

    if (l != &searchBar->getLabel())
        return;

    if (! currentTagSelection.isEmpty())
        showOnlyPresets = true;
    else
        showOnlyPresets = l->getText().isNotEmpty() || favoriteButton->getToggleState();

    // The text "pad" gives "*pad*".
    currentWildcard = showOnlyPresets ? "*" + l->getText() + "*" : juce::String ("*");
    resized();
}

// Brings the icon, the preset column's filter and the layout in line with the toggle state, which
// has to be set before the call.
void PresetBrowser::updateFavoriteButton()
{
    const bool fav = favoriteButton->getToggleState();
    showOnlyPresets = fav || currentWildcard != "*";

    // The first flag keeps the button from taking the size of the shape, so swapping the icon
    // leaves its bounds alone; the second keeps the icon's proportions.
    favoriteButton->setShape (getPresetBrowserLookAndFeel().createPresetBrowserIcons (fav ? "favorite_on" : "favorite_off"),
                              false, true, true);
    // The filter has to be set before updateContent(), which asks the model for its row count and
    // so makes it list the files again.
    presetColumn->getModel().showFavoritesOnly = fav;
    presetColumn->getListBox().updateContent();
    resized();
}

// Leaves the object untouched for components that are neither inside a list nor the favourites or
// save button, and does nothing when the var holds no object.
void PresetBrowser::attachAdditionalMouseProperties (const juce::MouseEvent& e, juce::var& object)
{
    auto* obj = object.getDynamicObject();

    if (obj == nullptr || e.eventComponent == nullptr)
        return;

    // The direct parent is tested on its own, because findParentComponentOfClass() starts one
    // level above the component it is called on and would skip it.
    if (auto* list = e.eventComponent->getParentComponent() != nullptr
                         ? (dynamic_cast<juce::ListBox*> (e.eventComponent->getParentComponent()) != nullptr
                                ? dynamic_cast<juce::ListBox*> (e.eventComponent->getParentComponent())
                                : e.eventComponent->getParentComponent()->findParentComponentOfClass<juce::ListBox>())
                         : nullptr)
    {
        // The list counts its row components; a click may land on what a row shows inside
        // it (the favourite star of a preset row).
        auto* rowComponent = e.eventComponent;
        // The row components are the direct children of the viewport's content. From a star the
        // loop climbs over the overlay to the row component; if it runs out of parents, the row
        // becomes -1.
        auto* rowParent = list->getViewport() != nullptr ? list->getViewport()->getViewedComponent() : nullptr;

        while (rowComponent != nullptr && rowComponent->getParentComponent() != rowParent)
            rowComponent = rowComponent->getParentComponent();

        const int row = rowComponent != nullptr ? list->getRowNumberOfComponent (rowComponent) : -1;

        if (auto* column = list->findParentComponentOfClass<PresetBrowserColumn>())
        {
            auto& model = column->getModel();
            obj->setProperty ("target", "listItem");
            obj->setProperty ("rowIndex", row);
            obj->setProperty ("columnIndex", model.getColumnIndex());
            // A row of -1 or past the last entry gives an empty path, so the property exists in
            // both cases.
            obj->setProperty ("file", juce::isPositiveAndBelow (row, model.getEntries().size())
                                          ? model.getFileForIndex (row).getFullPathName() : juce::String());
        }

        return;
    }

    if (e.eventComponent == favoriteButton.get())
    {
        obj->setProperty ("target", "favoriteButton");
        obj->setProperty ("buttonState", favoriteButton->getToggleState());
    }
    else if (e.eventComponent == saveButton.get())
    {
        obj->setProperty ("target", "saveButton");
    }
}

} // namespace kobu
