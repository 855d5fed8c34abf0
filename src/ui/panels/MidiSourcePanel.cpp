/*
 * Ties a scrolling list of toggles to the MIDI inputs of the audio driver, which the main
 * controller may be as well. Two paths meet in the system's device list: the periodic check writes
 * names and enabled states into the rows, and a click turns its row index back into a device.
 * shownNames keeps the names the rows were last built from, so the rows are rebuilt only after a
 * change. The constructor runs one check itself before it starts the list's timer, and the
 * destructor stops that timer before it takes anything apart.
 */
#include "ui/panels/MidiSourcePanel.h"

#include "core/settings/GlobalSettingManager.h"
#include "frontend/controller/MainController.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"

namespace kobu
{

namespace midiSourcePanelHelpers
{
    AudioProcessorDriver* getDriver (MainController* mc)
    {
        // Null when the controller is no audio driver or is null itself; the callers then show no
        // devices and ignore clicks.
        return dynamic_cast<AudioProcessorDriver*> (mc);
    }

    juce::Array<juce::MidiDeviceInfo> getDevices (MainController* mc)
    {
        if (auto* driver = getDriver (mc))
            return driver->getAvailableMidiInputs();

        return {};
    }
}

MidiSourcePanel::MidiSourcePanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0xFF000000));
    setDefaultColour (ColourHolder::textColour, juce::Colour (0xFFFFFFFF));

    viewport = std::make_unique<juce::Viewport>();
    addAndMakeVisible (*viewport);

    deviceList = std::make_unique<ToggleButtonList> (juce::StringArray(), this);
    // The false leaves ownership with deviceList: the viewport must not delete the list as well.
    viewport->setViewedComponent (deviceList.get(), false);
    viewport->setScrollBarsShown (true, false, true, false);

    if (auto* mc = getMainController())
    {
        if (auto scripted = ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (mc))
        {
            scriptLookAndFeel = std::move (scripted);
            viewport->setLookAndFeel (scriptLookAndFeel.get());
            deviceList->setLookAndFeel (scriptLookAndFeel.get());
        }
    }

    // Without this first call the rows would stay empty until the timer's first tick.
    periodicCheck (deviceList.get());
    deviceList->startTimer (checkIntervalMs);
}

MidiSourcePanel::~MidiSourcePanel()
{
    deviceList->stopTimer();
    // Components do not own their look and feel, so both let go of it before scriptLookAndFeel is
    // destroyed.
    viewport->setLookAndFeel (nullptr);
    deviceList->setLookAndFeel (nullptr);
    viewport->setViewedComponent (nullptr, false);
    deviceList.reset();
    viewport.reset();
    scriptLookAndFeel.reset();
}

juce::Identifier MidiSourcePanel::getPanelId()
{
    static const juce::Identifier id ("MidiSources");
    return id;
}

void MidiSourcePanel::resized()
{
    // Inside the tile's content area: a title bar stays uncovered.
    const auto area = getContentArea();
    viewport->setBounds (area.reduced (5));
    deviceList->setSize (juce::jmax (0, area.getWidth() - 5 - viewport->getScrollBarThickness()), deviceList->getHeight());

    deviceList->setButtonTextColour (getColour (ColourHolder::textColour));
    deviceList->setButtonFont (getFont());
}

void MidiSourcePanel::toggleClicked (ToggleButtonList*, int index, bool value)
{
    auto* driver = midiSourcePanelHelpers::getDriver (getMainController());

    if (driver == nullptr)
        return;

    // The row stands for the device at the same place in the system's current list; a row
    // whose device has gone meanwhile does nothing.
    const auto devices = driver->getAvailableMidiInputs();

    if (juce::isPositiveAndBelow (index, devices.size()) && devices[index].name.isNotEmpty())
        driver->setMidiInputEnabled (devices[index], value);
}

void MidiSourcePanel::periodicCheck (ToggleButtonList*)
{
    auto* driver = midiSourcePanelHelpers::getDriver (getMainController());
    const auto devices = midiSourcePanelHelpers::getDevices (getMainController());

    juce::StringArray names;

    for (const auto& d : devices)
        names.add (d.name);

    // The comparison includes the order, so a reordered list is rebuilt too and row i keeps
    // standing for device i.
    if (names != shownNames)
    {
        shownNames = names;
        deviceList->rebuildList (names);
        // Gives the rebuilt rows their width, text colour and font.
        resized();
    }

    // Runs on unchanged names as well, so a device switched elsewhere shows its new state at the
    // next check.
    if (driver != nullptr)
        for (int i = 0; i < devices.size(); ++i)
            deviceList->setValue (i, driver->isMidiInputEnabled (devices[i]));
}

} // namespace kobu
