/*
 * Turns a stack of pending questions into a dialog and carries out the confirmed ones on the
 * preset files. The public entry points push an action and end in refreshModalWindow, which
 * derives visibility, input field and focus from the top entry; title, message and painting read
 * that same entry. Answers by mouse or key arrive in buttonClicked, which pops the entry and hands
 * it to replace or perform. perform can push a Replace question itself, so one answer may raise
 * the next question. Typed text lives in the single input label, not in the stack entries.
 */
#include "ui/presetbrowser/PresetBrowserModalWindow.h"

#include "core/presets/PresetFileHelpers.h"
#include "core/presets/UserPresetHandler.h"
#include "ui/laf/AlertWindowLookAndFeel.h"
#include "ui/laf/PresetBrowserLookAndFeelMethods.h"

namespace kobu
{

// Starts hidden; refreshModalWindow shows the window once an action is on the stack. The browser
// may be null here, and the label then keeps its own font.
PresetBrowser::ModalWindow::ModalWindow (PresetBrowser* b)
    : PresetBrowserChildComponentBase (b)
{
    // The buttons draw as the buttons of the product's dialogs (a script's, when it has one).
    buttonLookAndFeel = AlertWindowLookAndFeel::createForDialog (b != nullptr ? b->getMainController() : nullptr);

    okButton = std::make_unique<juce::TextButton> ("OK");
    cancelButton = std::make_unique<juce::TextButton> ("Cancel");

    for (auto* button : { okButton.get(), cancelButton.get() })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
        button->setLookAndFeel (buttonLookAndFeel.get());
    }

    inputLabel = std::make_unique<BetterLabel> (b);
    // A single or double click opens the editor. The last flag, false, makes a loss of focus keep
    // the typed text instead of discarding it.
    inputLabel->setEditable (true, true, false);
    inputLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    inputLabel->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    inputLabel->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    inputLabel->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    inputLabel->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    inputLabel->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    inputLabel->setColour (juce::TextEditor::highlightColourId, juce::Colours::white);
    inputLabel->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    inputLabel->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);

    if (b != nullptr)
        inputLabel->setFont (b->getPresetBrowserLookAndFeel().font);

    addAndMakeVisible (*inputLabel);

    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);
    getProperties().set ("class", ".modal");
    setVisible (false);
}

PresetBrowser::ModalWindow::~ModalWindow()
{
    // The buttons only point at buttonLookAndFeel. Detaching them here keeps its destruction
    // independent of the order in which the members are declared.
    for (auto* button : { okButton.get(), cancelButton.get() })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
}

void PresetBrowser::ModalWindow::addActionToStack (Action type, const juce::String& preEnteredText, int columnIndex, int rowIndex)
{
    // Set before the refresh, because showEditor fills the editor with the label's text.
    inputLabel->setText (preEnteredText, juce::dontSendNotification);
    actions.add ({ type, {}, {}, {}, columnIndex, rowIndex });
    refreshModalWindow();
}

void PresetBrowser::ModalWindow::confirmDelete (int columnIndex, const juce::File& file)
{
    actions.add ({ Action::Delete, file, {}, {}, columnIndex, -1 });
    refreshModalWindow();
}

void PresetBrowser::ModalWindow::confirmReplacement (const juce::File& tempFile, const juce::File& target)
{
    // newPreset stays invalid, which is how replace tells a move from a write. With column -1 the
    // title names no kind of entry.
    actions.add ({ Action::Replace, target, tempFile, {}, -1, -1 });
    refreshModalWindow();
}

void PresetBrowser::ModalWindow::confirmReplacement (const juce::ValueTree& newPreset, const juce::File& target)
{
    // The tree must be valid: replace would take an invalid one for a move and use the empty
    // tempFile. perform checks this before it asks.
    actions.add ({ Action::Replace, target, {}, newPreset, -1, -1 });
    refreshModalWindow();
}

void PresetBrowser::ModalWindow::refreshModalWindow()
{
    const auto a = getCurrentAction();
    const bool needsInput = a.type == Action::Rename || a.type == Action::Add;

    inputLabel->setVisible (needsInput);
    setVisible (a.type != Action::None);
    repaint();

    // Runs after setVisible, since a component must be showing to take the keyboard focus. Without
    // an input field the window itself takes it, so that Return and Escape reach keyPressed.
    if (needsInput)
        inputLabel->showEditor();
    else if (isShowing())
        grabKeyboardFocus();
}

bool PresetBrowser::ModalWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // triggerClick posts the click rather than calling buttonClicked at once, so the action is
        // still on the stack when this method returns.
        cancelButton->triggerClick();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        okButton->triggerClick();
        return true;
    }

    return false;
}

// Everything hangs off the centred input field, even while it is hidden. In a 600 x 400 browser
// the field lies at (150, 185) and ends at y 215, so both buttons start at y 235, "OK" at x 150
// and "Cancel" at x 350.
void PresetBrowser::ModalWindow::resized()
{
    inputLabel->centreWithSize (300, 30);
    const auto field = inputLabel->getBounds();
    okButton->setBounds (field.getX(), field.getBottom() + 20, 100, 30);
    cancelButton->setBounds (field.getRight() - 100, field.getBottom() + 20, 100, 30);
}

juce::String PresetBrowser::ModalWindow::getTitleText() const
{
    const auto a = getCurrentAction();
    juce::String s;

    switch (a.type)
    {
        case Action::Rename:    s = "Rename "; break;
        case Action::Add:       s = "Add new "; break;
        case Action::Delete:    s = "Delete "; break;
        case Action::Replace:   s = "Replace "; break;
        case Action::None:      return {};
    }

    // The index is the browser column: Rename with column 2 gives "Rename User Preset".
    switch (a.columnIndex)
    {
        case 2:     s << "User Preset"; break;
        case 1:     s << "Category"; break;
        case 0:     s << "Bank"; break;
        default:    break;
    }

    return s;
}

juce::String PresetBrowser::ModalWindow::getMessageText() const
{
    const auto a = getCurrentAction();

    switch (a.type)
    {
        case Action::Rename:
        case Action::Add:       return "Enter the name";
        case Action::Delete:    return "Are you sure you want to delete the file " + a.file.getFileNameWithoutExtension() + "?";
        case Action::Replace:   return "Are you sure you want to replace the file " + a.file.getFileNameWithoutExtension() + "?";
        case Action::None:      break;
    }

    return {};
}

void PresetBrowser::ModalWindow::paint (juce::Graphics& g)
{
    auto* b = getPresetBrowser();

    if (b == nullptr)
        return;

    // The box reaches 50 pixels beyond the field on each side. Below, that is just the gap of 20
    // plus the button height of 30 from resized, so the buttons end on the box's lower edge;
    // change these numbers together.
    const auto field = inputLabel->getBounds();
    const auto area = juce::Rectangle<int> (field.getX() - 50, field.getY() - 50,
                                            juce::jmax (0, field.getWidth() + 100), juce::jmax (0, field.getHeight() + 100));

    b->getPresetBrowserLookAndFeel().drawPresetBrowserDialog (g, *this, area, inputLabel->isVisible() ? field : juce::Rectangle<int>(),
                                                          getTitleText(), getMessageText());
}

void PresetBrowser::ModalWindow::buttonClicked (juce::Button* button)
{
    // Key clicks arrive later, so a second Return can land here after the last action has been
    // answered.
    if (actions.isEmpty())
    {
        refreshModalWindow();
        return;
    }

    // Popped before it is carried out: perform may push a Replace question, which must stay on top
    // for the refresh below. The copy also stays valid while the array changes.
    const auto a = actions.removeAndReturn (actions.size() - 1);
    const bool ok = button == okButton.get();

    // Passing false commits the typed text to the label. getText reads the label, not the open
    // editor, so without this step perform would get the old text.
    if (inputLabel->isBeingEdited())
        inputLabel->hideEditor (false);

    if (ok)
    {
        if (a.type == Action::Replace)
            replace (a);
        else
            perform (a, inputLabel->getText());
    }

    refreshModalWindow();
}

void PresetBrowser::ModalWindow::replace (const PendingAction& a)
{
    auto* b = findParentComponentOfClass<PresetBrowser>();
    auto* mc = b != nullptr ? b->getMainController() : nullptr;

    if (a.newPreset.isValid())
    {
        // Written as the file's new contents as a whole, with the old preset's notes and
        // tags; the old file stays as it was when the write fails.
        if (mc != nullptr)
            UserPresetHelpers::writeUserPreset (mc->getUserPresetHandler(), a.newPreset, a.file, true);
    }
    else
    {
        // Read before the move, because afterwards a.file holds the renamed preset's contents.
        // Empty notes or tags are not written back, so the renamed preset then keeps its own.
        const auto notes = getNotesFromPreset (a.file);
        const auto tags = PresetFileHelpers::readTagsFromPresetFile (a.file);

        // The old preset is moved aside, not deleted, until the renamed one is in its place:
        // when the move fails both stay.
        if (PresetFileHelpers::replaceFileKeepingTarget (a.tempFile, a.file))
        {
            if (notes.isNotEmpty())
                writeNotesToPreset (a.file, notes);

            if (! tags.isEmpty())
                PresetFileHelpers::writeTagsToPresetFile (a.file, tags);

            if (mc != nullptr)
                mc->getUserPresetHandler().setCurrentlyLoadedFile (a.file);
        }
    }

    // Runs whether or not the replacement succeeded, so the lists follow what is on disk.
    if (b != nullptr)
        b->rebuildAllPresets();
}

void PresetBrowser::ModalWindow::perform (const PendingAction& a, const juce::String& text)
{
    auto* b = findParentComponentOfClass<PresetBrowser>();

    if (b == nullptr)
        return;

    if (a.type == Action::Rename)
    {
        // The text is passed on as typed; only the Add path below cleans it here.
        b->renameEntry (a.columnIndex, a.rowIndex, text);
        return;
    }

    if (a.type == Action::Delete)
    {
        b->deleteEntry (a.columnIndex, a.file);
        return;
    }

    if (a.type != Action::Add || a.columnIndex < 0 || a.columnIndex > 2)
        return;

    auto* column = b->getColumn (a.columnIndex);

    if (column == nullptr || ! column->getCurrentRoot().isDirectory())
        return;

    // A copy, so it still names the same folder after setNewRootDirectory. A new preset "Pad"
    // becomes "Pad.preset" in it; an empty name creates nothing.
    const auto folder = column->getCurrentRoot();

    // A typed name is a file name: separators and ".." never lead outside the folder.
    const auto name = UserPresetHelpers::sanitisePresetName (text);

    if (a.columnIndex == 2)
    {
        auto* mc = b->getMainController();

        if (name.isNotEmpty() && mc != nullptr)
        {
            const auto newFile = folder.getChildFile (name + ".preset");

            if (! newFile.existsAsFile())
            {
                UserPresetHelpers::saveUserPreset (mc->getMainSynthChain(), newFile, true);
                column->setNewRootDirectory (folder);
                b->rebuildAllPresets();
                b->showLoadedPreset();
            }
            else if (auto preset = UserPresetHelpers::createPresetTree (mc->getMainSynthChain()); preset.isValid())
            {
                // The state of this moment, written once the user confirmed the replacement.
                confirmReplacement (preset, newFile);
            }
        }
    }
    else if (name.isNotEmpty())
    {
        // An existing folder of that name is left as it is, since createDirectory then has nothing
        // to do.
        folder.getChildFile (name).createDirectory();
        column->setNewRootDirectory (folder);
    }

    column->updateButtonVisibility();
}

} // namespace kobu
