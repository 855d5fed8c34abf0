/*
 * Lets the user change audio, display, streaming and voice settings, and writes each choice to the
 * driver side of the main controller. The constructor makes the controls, optionally fills the
 * menus, picks a look-and-feel and then sets the size, which triggers the first layout. A user's
 * choice arrives in comboBoxChanged or buttonClicked and is applied at once, and a new driver type
 * or device refills the menus. Refilling is silent, so it does not come back as a user's choice.
 * Row flags decide which controls are shown; paint and resized step through the same rows with the
 * same spacing, so labels and controls stay side by side.
 */
#include "ui/panels/CustomSettingsWindow.h"

#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/settings/GlobalSettingManager.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "update/threading/RecursivePriorityMutex.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/widgets/SampleDataImporter.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"
#include "ui/laf/BlackTextButtonLookAndFeel.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "update/PresetHandler.h"

namespace kobu
{

namespace customSettingsWindowHelpers
{
    // The spacing is counted from top to top, so 10 pixels stay free between rows: the first row
    // covers 10 to 40 and the next one starts at 50.
    constexpr int rowHeight = 30;
    constexpr int rowSpacing = 40;
    constexpr int firstRowY = 10;

    /** The rows that are selectors, in the order they are laid out, with their labels. */
    struct SelectorRow
    {
        CustomSettingsWindow::Row row;
        const char* label;
    };

    // Both paint and resized walk this table, so a new selector row needs an entry here and a box
    // in getComboBox, which resized uses without a null check.
    constexpr SelectorRow selectorRows[] = {
        { CustomSettingsWindow::Driver, "Driver" },
        { CustomSettingsWindow::Device, "Audio Device" },
        { CustomSettingsWindow::Output, "Output" },
        { CustomSettingsWindow::BufferSize, "Buffer Size" },
        { CustomSettingsWindow::SampleRate, "Sample Rate" },
        { CustomSettingsWindow::GlobalBPM, "Global BPM" },
        { CustomSettingsWindow::ScaleFactor, "UI Zoom Factor" },
        { CustomSettingsWindow::UseOpenGL, "Use OpenGL" },
        { CustomSettingsWindow::StreamingMode, "Streaming Mode" },
        { CustomSettingsWindow::VoiceAmountMultiplier, "Max Voices" },
    };

    juce::Array<juce::var> getDefaultScaleFactors()
    {
        return { 0.5, 0.75, 1.0, 1.25, 1.5, 2.0 };
    }

    // These are the item ids of the voice menu. An empty selection has id 0 and is refused.
    bool isVoiceAmountMultiplier (int m) noexcept
    {
        return m == 1 || m == 2 || m == 4 || m == 8;
    }
} // namespace customSettingsWindowHelpers

//==============================================================================
CustomSettingsWindow::CustomSettingsWindow (MainController* mc, bool buildMenus)
    : mainController (mc),
      laf (std::make_unique<GlobalKobuLookAndFeel>()),
      buttonLaf (std::make_unique<BlackTextButtonLookAndFeel>()),
      font (StaticTypefaces::getDefaultFont (14.0f)),
      scaleFactorList (customSettingsWindowHelpers::getDefaultScaleFactors())
{
    // Rows are shown unless switched off; the OpenGL row is the one that has to be switched on
    // with setRowVisible.
    rowFlags.fill (true);
    rowFlags[(size_t) UseOpenGL] = false;

    setColour (labelColourId, juce::Colours::white);

    // The window is both parent and listener of each box, and the destructor relies on this when
    // it finds the controls through the child list.
    const auto makeBox = [this] (const juce::String& name)
    {
        auto box = std::make_unique<juce::ComboBox> (name);
        addAndMakeVisible (*box);
        box->addListener (this);
        return box;
    };

    driverList = makeBox ("Driver");
    deviceList = makeBox ("Device");
    outputList = makeBox ("Output");
    bufferSizeList = makeBox ("Buffer Sizes");
    sampleRateList = makeBox ("Sample Rate");
    globalBpmList = makeBox ("Global BPM");
    openGlList = makeBox ("Open GL");
    scaleFactorBox = makeBox ("Scale Factor");
    diskModeList = makeBox ("Hard Disk");
    voiceAmountList = makeBox ("Voice Amount");

    const auto makeButton = [this] (const juce::String& text)
    {
        auto b = std::make_unique<juce::TextButton> (text);
        addAndMakeVisible (*b);
        b->addListener (this);
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        return b;
    };

    clearMidiLearn = makeButton ("Clear MIDI CC");
    relocateButton = makeButton ("Change sample folder location");
    debugButton = makeButton ("Toggle Debug Mode");

    // The controls are reached as children, so the colours have to be set after the last box and
    // button is added.
    for (auto* c : getChildren())
    {
        c->setColour (0xff123532, juce::Colour (0x00000000));
        c->setColour (0xff123533, juce::Colour (0x66333333));
        c->setColour (0xff123534, juce::Colour (0xfb111111));
        c->setColour (0xff123535, juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        c->setColour (0xff123536, juce::Colours::white);
    }

    // This comes before any look-and-feel is set and before the first layout; neither needs filled
    // menus, so a caller can also leave them empty and call rebuildMenus later.
    if (buildMenus)
        rebuildMenus();

    // The interface script's look-and-feel draws the controls when it made one.
    scriptLaf = ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (mc);

    // One look-and-feel serves all the controls. The window keeps both objects alive, since the
    // controls hold no ownership.
    juce::LookAndFeel* look = scriptLaf != nullptr ? scriptLaf.get() : static_cast<juce::LookAndFeel*> (laf.get());

    for (auto* c : getChildren())
        c->setLookAndFeel (look);

    // Must stay last: the change from an empty size calls resized, which dereferences the boxes
    // and buttons made above.
    setSize (320, 400);
}

CustomSettingsWindow::~CustomSettingsWindow()
{
    // The controls drop their look-and-feel and their listener while everything still exists.
    // Boxes and buttons need separate casts because each has its own listener type.
    for (auto* c : getChildren())
    {
        c->setLookAndFeel (nullptr);

        if (auto* box = dynamic_cast<juce::ComboBox*> (c))
            box->removeListener (this);
        else if (auto* b = dynamic_cast<juce::Button*> (c))
            b->removeListener (this);
    }

    // The controls are deleted before the look-and-feels below, so that none can refer to a
    // deleted one.
    driverList = nullptr;
    deviceList = nullptr;
    outputList = nullptr;
    bufferSizeList = nullptr;
    sampleRateList = nullptr;
    globalBpmList = nullptr;
    openGlList = nullptr;
    scaleFactorBox = nullptr;
    diskModeList = nullptr;
    voiceAmountList = nullptr;
    clearMidiLearn = nullptr;
    relocateButton = nullptr;
    debugButton = nullptr;

    scriptLaf = nullptr;
    buttonLaf = nullptr;
    laf = nullptr;
}

//==============================================================================
const std::array<juce::Identifier, CustomSettingsWindow::numRows + 1>& CustomSettingsWindow::getPropertyIds()
{
    // The array has one entry more than there are rows: the last, "ScaleFactorList", names the
    // list of zoom factors and not a row that can be hidden.
    static const std::array<juce::Identifier, numRows + 1> ids { {
        "Driver", "Device", "Output", "BufferSize", "SampleRate", "GlobalBPM", "ScaleFactor", "UseOpenGL",
        "StreamingMode", "VoiceAmountMultiplier", "ClearMidiCC", "SampleLocation", "DebugMode", "ScaleFactorList"
    } };

    return ids;
}

void CustomSettingsWindow::setRowVisible (Row row, bool shouldBeVisible)
{
    // numRows and anything outside the enum would index past the flags, so such a row is ignored.
    if (row < 0 || row >= numRows)
        return;

    rowFlags[(size_t) row] = shouldBeVisible;
    // A hidden row closes its gap, so the rows below move up. The labels are painted by the window
    // itself, hence the repaint as well.
    resized();
    repaint();
}

// Returns null for the button rows; getButton is the counterpart that returns null for the
// selector rows.
juce::ComboBox* CustomSettingsWindow::getComboBox (Row row) const noexcept
{
    switch (row)
    {
        case Driver:                return driverList.get();
        case Device:                return deviceList.get();
        case Output:                return outputList.get();
        case BufferSize:            return bufferSizeList.get();
        case SampleRate:            return sampleRateList.get();
        case GlobalBPM:             return globalBpmList.get();
        case ScaleFactor:           return scaleFactorBox.get();
        case UseOpenGL:             return openGlList.get();
        case StreamingMode:         return diskModeList.get();
        case VoiceAmountMultiplier: return voiceAmountList.get();
        case ClearMidiCC:
        case SampleLocation:
        case DebugMode:
        case numRows:
        default:                    return nullptr;
    }
}

juce::TextButton* CustomSettingsWindow::getButton (Row row) const noexcept
{
    switch (row)
    {
        case ClearMidiCC:       return clearMidiLearn.get();
        case SampleLocation:    return relocateButton.get();
        case DebugMode:         return debugButton.get();
        case Driver:
        case Device:
        case Output:
        case BufferSize:
        case SampleRate:
        case GlobalBPM:
        case ScaleFactor:
        case UseOpenGL:
        case StreamingMode:
        case VoiceAmountMultiplier:
        case numRows:
        default:                return nullptr;
    }
}

AudioProcessorDriver* CustomSettingsWindow::getDriver() const noexcept
{
    // The controller may also be the audio driver, as a second base of the same object. The cast
    // gives null when it is not, and the callers check for that.
    return dynamic_cast<AudioProcessorDriver*> (mainController);
}

juce::var CustomSettingsWindow::getScaleFactorEntry (int index) const
{
    // An index of -1, which a box reports when nothing is selected, gives a void value that
    // comboBoxChanged takes as no choice.
    if (juce::isPositiveAndBelow (index, scaleFactorList.size()))
        return scaleFactorList.getReference (index);

    return {};
}

//==============================================================================
void CustomSettingsWindow::rebuildMenus()
{
    rebuildScaleFactorList();

    auto* driver = getDriver();

    // Clearing and selecting send no notification. comboBoxChanged itself calls this method, so a
    // notification here would be handled like a new choice by the user.
    diskModeList->clear (juce::dontSendNotification);
    diskModeList->addItem ("Fast - SSD", 1);
    diskModeList->addItem ("Slow - HDD", 2);

    voiceAmountList->clear (juce::dontSendNotification);
    // The id is the voice multiplier itself and not a position: 256 divided by the id gives the
    // voices in the text, for instance 256 / 4 = 64.
    voiceAmountList->addItem ("256 voices", 1);
    voiceAmountList->addItem ("128 voices", 2);
    voiceAmountList->addItem ("64 voices", 4);
    voiceAmountList->addItem ("32 voices", 8);

    openGlList->clear (juce::dontSendNotification);
    openGlList->addItem ("Yes", 1);
    openGlList->addItem ("No", 2);

    // Without a driver the fixed entries are still offered, but there are no current values to
    // select.
    if (driver == nullptr)
        return;

    // The disk mode is the item's position, 0 for SSD and 1 for HDD, while the voice menu selects
    // by id. Reordering the disk items would change what a stored mode means.
    diskModeList->setSelectedItemIndex (driver->diskMode, juce::dontSendNotification);
    voiceAmountList->setSelectedId (driver->voiceAmountMultiplier, juce::dontSendNotification);
    openGlList->setSelectedItemIndex (driver->useOpenGL ? 0 : 1, juce::dontSendNotification);
    // Id 1 stands for no fixed tempo. A positive tempo uses its whole part as the id, so 120.0
    // selects id 120.
    globalBpmList->setSelectedId (driver->globalBPM > 0.0 ? (int) driver->globalBPM : 1, juce::dontSendNotification);
}

void CustomSettingsWindow::rebuildScaleFactorList()
{
    scaleFactorBox->clear (juce::dontSendNotification);

    for (int i = 0; i < scaleFactorList.size(); ++i)
    {
        // Rounded: 1.15 * 100 is 114.99999999999999 in double precision.
        const auto factor = (double) scaleFactorList.getReference (i);
        // Ids start at 1 because JUCE's combo box reserves 0 for no selection. A factor of 1.25 in
        // fourth place becomes "125%" with id 4.
        scaleFactorBox->addItem (juce::String (juce::roundToInt (factor * 100.0)) + "%", i + 1);
    }

    auto* driver = getDriver();

    if (driver == nullptr)
        return;

    // The stored factor went through single precision ("DeviceSettings.xml" keeps a float):
    // an entry is the factor in use when the two agree as floats (0.8 is no float, and the
    // 0.8 that a float gives back is no longer the 0.8 of the list).
    const auto current = (float) driver->getGlobalScaleFactor();

    // When no entry equals the factor in use, the box stays without a selection and the factor
    // itself is left as it is.
    for (int i = 0; i < scaleFactorList.size(); ++i)
    {
        if ((float) (double) scaleFactorList.getReference (i) == current)
        {
            scaleFactorBox->setSelectedId (i + 1, juce::dontSendNotification);
            return;
        }
    }
}

void CustomSettingsWindow::setOutputChannelPair (juce::AudioDeviceManager& deviceManager, int pairIndex)
{
    // The box reports -1 when nothing is selected, and the device setup is then left alone.
    if (pairIndex < 0)
        return;

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputChannels.clear();
    // Outputs are used as stereo pairs: index 0 sets channels 0 and 1, index 1 sets channels 2 and
    // 3.
    setup.outputChannels.setBit (2 * pairIndex);
    setup.outputChannels.setBit (2 * pairIndex + 1);
    // JUCE ignores the channel bits as long as the default outputs are requested, so this flag has
    // to go off with them.
    setup.useDefaultOutputChannels = false;
    deviceManager.setAudioDeviceSetup (setup, true);
}

//==============================================================================
void CustomSettingsWindow::comboBoxChanged (juce::ComboBox* box)
{
    auto* driver = getDriver();

    if (driver == nullptr || mainController == nullptr)
        return;

    if (box == driverList.get())
    {
        // The device manager can be missing, in which case the menus are still rebuilt from the
        // driver's values.
        if (driver->deviceManager != nullptr)
            driver->deviceManager->setCurrentAudioDeviceType (box->getText(), true);

        rebuildMenus();
    }
    else if (box == deviceList.get())
    {
        driver->setOutputDevice (box->getText());
        rebuildMenus();
    }
    else if (box == outputList.get())
    {
        if (driver->deviceManager != nullptr)
            setOutputChannelPair (*driver->deviceManager, box->getSelectedItemIndex());
    }
    else if (box == bufferSizeList.get())
    {
        // The number is read from the start of the item's text, so "512 samples" gives 512. Text
        // without a leading number gives 0 and is ignored; the sample rate below is read the same
        // way.
        const auto size = box->getText().getIntValue();

        if (size > 0)
            driver->setCurrentBlockSize (size);
    }
    else if (box == sampleRateList.get())
    {
        const auto rate = box->getText().getIntValue();

        if (rate > 0)
            driver->setCurrentSampleRate ((double) rate);
    }
    else if (box == openGlList.get())
    {
        // "Yes" is the first item. The choice is only stored here, and the message tells the user
        // to reopen the window for it to apply.
        driver->useOpenGL = box->getSelectedItemIndex() == 0;
        PresetHandler::showMessageWindow ("Open GL Setting changed", "Close this window and reopen it in order to apply the changes",
                                          PresetHandler::Info);
    }
    else if (box == voiceAmountList.get())
    {
        const auto multiplier = box->getSelectedId();

        if (! customSettingsWindowHelpers::isVoiceAmountMultiplier (multiplier))
            return;

        // The new multiplier is stored and handed to the controller before the limits are set
        // again, because that last step scales them with it.
        driver->voiceAmountMultiplier = multiplier;
        mainController->setVoiceAmountMultiplier (multiplier);
        reapplyVoiceLimits();
    }
    else if (box == scaleFactorBox.get())
    {
        const auto entry = getScaleFactorEntry (box->getSelectedItemIndex());

        // The factor comes from the list and not from the text, so rounding to whole percents in
        // the menu does not alter it.
        if (! entry.isVoid())
            driver->setGlobalScaleFactor ((double) entry, juce::sendNotificationSync);
    }
    else if (box == globalBpmList.get())
    {
        const auto id = box->getSelectedId();

        // The reverse of the mapping in rebuildMenus: id 1 stores -1.0, which is read back as no
        // fixed tempo, and id 120 stores 120.0.
        if (id > 0)
            driver->globalBPM = id == 1 ? -1.0 : (double) id;
    }
    else if (box == diskModeList.get())
    {
        const auto mode = box->getSelectedItemIndex();

        // The mode is kept in the driver, from which the menu is refilled, and passed to the
        // sample manager, which does the streaming.
        if (mode >= 0)
        {
            driver->diskMode = mode;
            mainController->getSampleManager().setDiskMode (mode);
        }
    }
}

void CustomSettingsWindow::reapplyVoiceLimits()
{
    ProcessorHelpers::ProcessorList generators;
    ProcessorHelpers::collectAllOfType<ModulatorSynth> (generators, mainController->getMainSynthChain());

    // Setting each generator's own limit again scales it by the new multiplier.
    for (auto& p : generators)
        if (auto* synth = dynamic_cast<ModulatorSynth*> (p.get()))
            synth->setVoiceLimit ((int) synth->getAttribute (ModulatorSynth::VoiceLimit));
}

void CustomSettingsWindow::buttonClicked (juce::Button* b)
{
    if (mainController == nullptr)
        return;

    if (b == relocateButton.get())
    {
        // The folder is delivered through a callback, and the window may be closed by then. The
        // safe pointer turns null in that case and the choice is dropped.
        juce::Component::SafePointer<CustomSettingsWindow> safeThis (this);

        SampleDataImporter::getChoosers().chooseFolder ("Select new Sample folder", FrontendHandler::getSampleFolder(),
                                                        [safeThis] (const juce::File& chosen)
        {
            if (safeThis != nullptr)
                safeThis->relocateSampleFolder (chosen);
        });
    }
    else if (b == clearMidiLearn.get())
    {
        // The audio lock is held while the MIDI assignments are cleared, so code that takes the
        // same lock cannot meet a half-cleared list. It is released at the end of this branch.
        const RecursivePriorityMutex::ScopedLockType sl (mainController->getAudioLock());
        mainController->getMidiControllerAutomationHandler().clear();
    }
    else if (b == debugButton.get())
    {
        auto& logger = mainController->getDebugLogger();

        if (logger.isLogging())
            logger.stopLogging();
        else
            logger.startLogging();
    }
}

void CustomSettingsWindow::relocateSampleFolder (const juce::File& chosen)
{
    // An empty file, such as a chooser gives on cancel, or a path that is not an existing folder
    // leaves the current location unchanged.
    if (chosen == juce::File() || ! chosen.isDirectory())
        return;

    // The new folder is set before the references are checked. The repaint shows the new path,
    // which paint reads again from the FrontendHandler.
    FrontendHandler::setSampleFolder (chosen);
    repaint();

    auto* handler = mainController->getSampleManager().getProjectHandler();

    if (handler == nullptr)
        return;

    handler->checkAllSampleReferences();

    // The message appears only if the samples are found after the check; otherwise the new folder
    // stays set without a message.
    if (handler->areSamplesFound())
        PresetHandler::showMessageWindow ("Sample Folder relocated", "You need to close and reopen the plugin to complete this step",
                                          PresetHandler::Info);
}

//==============================================================================
void CustomSettingsWindow::paint (juce::Graphics& g)
{
    using namespace customSettingsWindowHelpers;

    g.setFont (font);
    g.setColour (findColour (labelColourId));

    // Follows the same steps as resized: a hidden row takes no space in either, and a change to
    // one has to be made in the other.
    auto y = firstRowY;

    for (const auto& r : selectorRows)
    {
        if (! isRowVisible (r.row))
            continue;

        g.drawText (r.label, 0, y, getWidth() / 2 - 30, rowHeight, juce::Justification::centredRight, true);
        y += rowSpacing;
    }

    if (isRowVisible (SampleLocation))
    {
        // Skips the row of the clear button and then that of the relocate button. With nine
        // selectors shown, y goes from 370 to 410 and 450, the row that resized keeps for the
        // path.
        if (isRowVisible (ClearMidiCC))
            y += rowSpacing;

        y += rowSpacing;

        g.drawText ("Sample Location:", 15, y, getWidth() - 30, rowHeight, juce::Justification::centredTop, true);
        // Caption and path share one row of 30 pixels, the caption at its top and the path at its
        // bottom.
        g.drawText (FrontendHandler::getSampleFolder().getFullPathName(), sampleFolderTextArea,
                    juce::Justification::centredBottom, true);
    }
}

void CustomSettingsWindow::resized()
{
    using namespace customSettingsWindowHelpers;

    const auto w = getWidth();
    auto y = firstRowY;

    for (const auto& r : selectorRows)
    {
        auto* box = getComboBox (r.row);

        if (! isRowVisible (r.row))
        {
            // The box is hidden without advancing y, so the next visible row takes its place.
            box->setVisible (false);
            continue;
        }

        box->setVisible (true);
        box->setBounds (w / 2 - 20, y, w / 2, rowHeight);
        y += rowSpacing;
    }

    // A hidden button keeps its old bounds; they are set again when it is next shown.
    const auto placeButton = [&] (juce::TextButton& b, bool shown, int top)
    {
        b.setVisible (shown);

        if (shown)
            b.setBounds (10, top, w - 20, rowHeight);
    };

    placeButton (*clearMidiLearn, isRowVisible (ClearMidiCC), y);

    if (isRowVisible (ClearMidiCC))
        y += rowSpacing;

    placeButton (*relocateButton, isRowVisible (SampleLocation), y);
    // Emptied first so that no old area remains when the sample location row is hidden.
    sampleFolderTextArea = {};

    if (isRowVisible (SampleLocation))
    {
        y += rowSpacing;

        // The path is written in the row below the button.
        sampleFolderTextArea = { 10, y, w - 20, rowHeight };
    }

    // With the location row shown, y is still at the path's row, so the button goes one row
    // further down. Without it, y is already the next free row.
    placeButton (*debugButton, isRowVisible (DebugMode), isRowVisible (SampleLocation) ? y + rowSpacing : y);
}

} // namespace kobu
