#include "multipage/factory/ui/BetterFileSelector.h"
#include "ui/widgets/ScreenCheck.h"

#include "multipage/ui/Dialog.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

BetterFileSelector::BetterFileSelector (const juce::String& name, bool isDirectory, bool isSave, const juce::String& w)
    : simple_css::FlexboxComponent (simple_css::Selector (".fileselector")),
      directory (isDirectory),
      save (isSave),
      wildcard (w)
{
    setName (name);
    simple_css::setInlineStyle (this, "display: flex; gap: 10px; height: auto; flex-grow: 1;");

    addFlexItem (pathEditor);
    addFlexItem (browseButton);
    simple_css::setInlineStyle (&pathEditor, "flex-grow: 1; height: 100%;");

    pathEditor.setTextToShowWhenEmpty (directory ? "No folder selected" : "No file selected",
                                       juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
    pathEditor.setSelectAllWhenFocused (true);
    pathEditor.setEscapeAndReturnKeysConsumed (true);
    pathEditor.setTabKeyUsedAsCharacter (false);
    pathEditor.addListener (this);
    pathEditor.onFocusLost = [this] { applyTypedPath(); };

    browseButton.onClick = [this] { browse(); };
}

BetterFileSelector::~BetterFileSelector()
{
    pathEditor.removeListener (this);
    removeFlexItem (pathEditor);
    removeFlexItem (browseButton);
    masterReference.clear();
}

void BetterFileSelector::setCurrentFile (const juce::File& f, juce::NotificationType notification)
{
    if (f == currentFile)
        return;

    currentFile = f;
    pathEditor.setText (f.getFullPathName(), false);

    fileBroadcaster.sendMessage (notification == juce::dontSendNotification ? juce::dontSendNotification
                                 : notification == juce::sendNotificationAsync ? juce::sendNotificationAsync
                                                                               : juce::sendNotificationSync,
                                 f);
}

void BetterFileSelector::browse()
{
    if (directory)
    {
        chooseFolder (false);
        return;
    }

    if (! ScreenCheck::canShowWindow (nullptr, save ? "The file chooser \"Select file to save\"" : "The file chooser \"Select file to open\""))
        return;

    holdFocusInDialog();
    chooser = std::make_unique<juce::FileChooser> (save ? "Select file to save" : "Select file to open", currentFile, wildcard);

    const auto flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting
                            : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (flags, [ref = juce::WeakReference<BetterFileSelector> (this)] (const juce::FileChooser& fc)
    {
        auto* s = ref.get();

        if (s == nullptr)
            return;

        if (fc.getResult() != juce::File())
            s->setCurrentFile (fc.getResult(), juce::sendNotificationAsync);

        s->giveFocusToDialog (true);
    });
}

void BetterFileSelector::chooseFolder (bool reopened)
{
    if (! ScreenCheck::canShowWindow (nullptr, "The folder chooser \"Select directory\""))
        return;

    holdFocusInDialog();
    chooser = std::make_unique<juce::FileChooser> ("Select directory", currentFile, wildcard);

    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;

    chooser->launchAsync (flags, [ref = juce::WeakReference<BetterFileSelector> (this), reopened] (const juce::FileChooser& fc)
    {
        auto* s = ref.get();
        const auto folder = fc.getResult();

        if (s == nullptr)
            return;

        if (folder == juce::File())
        {
            if (! reopened)
                s->giveFocusToDialog (true);

            return;
        }

        const auto isEmpty = folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles) == 0
                             && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0;

        if (! s->save || isEmpty)
        {
            s->setCurrentFile (folder, juce::sendNotificationAsync);
            s->giveFocusToDialog (true);
            return;
        }

        s->holdFocusInDialog();

        // The OK/Cancel box answers 1 for OK on every platform; a box built from options
        // answers with the index of the button, which differs between them.
        juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "Use existing directory",
                                                 "The directory you've selected is not empty. Press OK to continue anyway or cancel to choose an empty directory",
                                                 nullptr, juce::ModalCallbackFunction::create ([ref, folder] (int result)
        {
            if (auto* selector = ref.get())
            {
                if (result == 1)
                {
                    selector->setCurrentFile (folder, juce::sendNotificationAsync);
                    selector->giveFocusToDialog (true);
                }
                else
                {
                    selector->chooseFolder (true);
                }
            }
        }));
    });
}

void BetterFileSelector::applyTypedPath()
{
    const auto text = pathEditor.getText();

    if (text.startsWith ("~") || text.startsWith ("/"))
        setCurrentFile (juce::File (text), juce::sendNotificationAsync);
    else if (text.isEmpty())
        setCurrentFile ({}, juce::sendNotificationAsync);

    giveFocusToDialog (false);
}

void BetterFileSelector::giveFocusToDialog (bool backFromOwnWindow)
{
    auto* dialog = findParentComponentOfClass<Dialog>();

    if (dialog == nullptr)
        return;

    // The chooser or message box that just closed was this program's own window, and the
    // user's answer there the last thing they did: the window takes the keyboard back from it,
    // where no window manager gives it back (the dialog itself never asks for the keyboard,
    // since a window without it may have lost it to another program).
    if (backFromOwnWindow)
        if (auto* peer = getPeer(); peer != nullptr && ! peer->isFocused())
            peer->grabFocus();

    dialog->grabKeyboardFocusAsync (this);
}

void BetterFileSelector::holdFocusInDialog()
{
    auto* dialog = findParentComponentOfClass<Dialog>();
    auto* peer = getPeer();

    if (dialog == nullptr || peer == nullptr)
        return;

    // A focus inside this selector (the button a click focused, the path editor) is handed
    // over to the dialog afterwards all the same.
    if (! hasKeyboardFocus (true))
        dialog->grabKeyboardFocus();

    // The window gives the focus up now, as it will to the other window, so that it is this
    // component it gives the focus back to: the other window takes the keyboard before the
    // window hears of its loss, and the window would keep whatever component had the focus at
    // an earlier loss (another program took the keyboard for a moment, say) for its next gain.
    if (dialog->hasKeyboardFocus (true))
        peer->handleFocusLoss();
}

} // namespace kobu::multipage::factory
