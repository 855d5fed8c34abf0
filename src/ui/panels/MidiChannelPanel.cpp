/*
 * Builds a scrolling list of toggles over the main synth chain's MIDI channel filter and writes
 * clicks back to it. Row 0 stands for all channels and row i for channel i, and both directions
 * rely on that numbering. The filter is looked up anew for each use, so the panel keeps no pointer
 * to it and ignores clicks when there is none.
 */
#include "ui/panels/MidiChannelPanel.h"

#include "update/events/MidiChannelFilterData.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"

namespace kobu
{

namespace midiChannelPanelHelpers
{
    MidiChannelFilterData* getChannelFilter (MainController* mc)
    {
        if (mc == nullptr)
            return nullptr;

        // The cast gives null for a missing chain or one of another type, so callers must check
        // the result.
        if (auto* chain = dynamic_cast<ModulatorSynthChain*> (mc->getMainSynthChain()))
            return &chain->getChannelFilter();

        return nullptr;
    }
}

MidiChannelPanel::MidiChannelPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    setDefaultColour (ColourHolder::bgColour, juce::Colour (0xFF000000));
    setDefaultColour (ColourHolder::textColour, juce::Colour (0xFFFFFFFF));

    juce::StringArray names { "All Channels" };

    for (int i = 1; i <= MidiChannelFilterData::numChannels; ++i)
        names.add ("Channel " + juce::String (i));

    viewport = std::make_unique<juce::Viewport>();
    addAndMakeVisible (*viewport);

    channelList = std::make_unique<ToggleButtonList> (names, this);
    // The false keeps ownership with channelList; the viewport would otherwise delete the list
    // too.
    viewport->setViewedComponent (channelList.get(), false);
    viewport->setScrollBarsShown (true, false, true, false);

    if (auto* mc = getMainController())
    {
        if (auto scripted = ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (mc))
        {
            scriptLookAndFeel = std::move (scripted);
            viewport->setLookAndFeel (scriptLookAndFeel.get());
            channelList->setLookAndFeel (scriptLookAndFeel.get());
        }
    }

    if (auto* filter = midiChannelPanelHelpers::getChannelFilter (getMainController()))
    {
        channelList->setValue (0, filter->areAllChannelsEnabled());

        for (int i = 1; i <= MidiChannelFilterData::numChannels; ++i)
            channelList->setValue (i, filter->getChannelFlag (i));
    }
}

MidiChannelPanel::~MidiChannelPanel()
{
    // Components do not own their look-and-feel, so both must let go of it before it is destroyed.
    if (scriptLookAndFeel != nullptr)
    {
        viewport->setLookAndFeel (nullptr);
        channelList->setLookAndFeel (nullptr);
        scriptLookAndFeel.reset();
    }

    // The list is detached first, so the viewport holds no pointer to it when it is deleted.
    viewport->setViewedComponent (nullptr, false);
    channelList.reset();
    viewport.reset();
}

juce::Identifier MidiChannelPanel::getPanelId()
{
    static const juce::Identifier id ("MidiChannelList");
    return id;
}

void MidiChannelPanel::resized()
{
    // Inside the tile's content area: a title bar stays uncovered.
    const auto area = getContentArea();
    viewport->setBounds (area.reduced (5));
    // Only the width follows the tile; the list keeps its own height. The lower limit of 0 covers
    // a tile narrower than the scroll bar and margin.
    channelList->setSize (juce::jmax (0, area.getWidth() - 5 - viewport->getScrollBarThickness()), channelList->getHeight());

    channelList->setButtonTextColour (getColour (ColourHolder::textColour));
    channelList->setButtonFont (getFont());
}

void MidiChannelPanel::toggleClicked (ToggleButtonList*, int index, bool value)
{
    auto* filter = midiChannelPanelHelpers::getChannelFilter (getMainController());

    if (filter == nullptr)
        return;

    if (index == 0)
        filter->setEnableAllChannels (value);
    else if (index >= 1 && index <= MidiChannelFilterData::numChannels)
        filter->setEnableMidiChannel (index, value);
}

} // namespace kobu
