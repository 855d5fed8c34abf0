/*
 * Drives a one-line readout of the engine's load. A timer started in the constructor gathers the
 * CPU figure, the sample memory and the voice count from the main controller, and a static
 * function turns them into the label's text. Sample memory is summed afresh on each tick from the
 * sound pools of the project handler and the expansions, so no figure is cached between refreshes.
 */
#include "modules/sampler/ui/PerformanceLabelPanel.h"

#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "identifiers/StaticTypefaces.h"
#include "modules/sampler/ModulatorSamplerSoundPool.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/handlers/FrontendHandler.h"

namespace kobu
{

namespace performanceLabelHelpers
{
    // A null handler or one without a sound pool adds 0, so getSampleMemory() can sum without
    // checks of its own.
    juce::uint64 getPoolMemory (const FileHandlerBase* handler)
    {
        if (handler == nullptr)
            return 0;

        // A negative total is raised to 0 before the cast, since -1 as an unsigned 64-bit number
        // would show as an enormous amount of memory.
        if (auto* pool = ModulatorSamplerSoundPool::getFrom (handler->getPoolCollection()))
            return (juce::uint64) juce::jmax ((juce::int64) 0, pool->getTotalMemoryUsage());

        return 0;
    }
} // namespace performanceLabelHelpers

PerformanceLabelPanel::PerformanceLabelPanel (FloatingTile* parentTile)
    : FloatingTileContent (parentTile),
      statisticsLabel (std::make_unique<juce::Label>())
{
    addAndMakeVisible (*statisticsLabel);
    statisticsLabel->setEditable (false);
    statisticsLabel->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));

    setDefaultColour (ColourHolder::bgColour, juce::Colour (0x00000000));
    setDefaultColour (ColourHolder::textColour, juce::Colour (0xFFFFFFFF));

    statisticsLabel->setFont (StaticTypefaces::getDefaultFont (14.0f));
    // The label stays empty until the first tick, 200 ms later.
    startTimer (refreshIntervalMs);
}

PerformanceLabelPanel::~PerformanceLabelPanel()
{
    // The timer stops first because timerCallback() dereferences the label.
    stopTimer();
    statisticsLabel.reset();
}

juce::Identifier PerformanceLabelPanel::getPanelId()
{
    static const juce::Identifier id ("PerformanceLabel");
    return id;
}

juce::String PerformanceLabelPanel::createStatisticsText (float cpuUsage, juce::uint64 sampleBytes, int numVoices)
{
    // Binary megabytes: 1572864 bytes give 1.5. The CPU value below is cut, not rounded, so 3.9
    // shows as 3%.
    const auto megabytes = (double) sampleBytes / 1024.0 / 1024.0;

    juce::String s;
    s << "CPU: " << juce::String ((int) cpuUsage) << "%, RAM: " << juce::String (megabytes, 1)
      << "MB , Voices: " << juce::String (numVoices);
    return s;
}

juce::uint64 PerformanceLabelPanel::getSampleMemory (MainController& mc)
{
    using performanceLabelHelpers::getPoolMemory;

    auto bytes = getPoolMemory (mc.getSampleManager().getProjectHandler());

    if (auto* expansions = mc.getExpansionHandler())
        for (int i = 0; i < expansions->getNumExpansions(); ++i)
            bytes += getPoolMemory (expansions->getExpansion (i));

    return bytes;
}

void PerformanceLabelPanel::timerCallback()
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    int voices = 0;

    if (auto* chain = dynamic_cast<const ModulatorSynth*> (mc->getMainSynthChain()))
        voices = chain->getNumActiveVoices();

    statisticsLabel->setText (createStatisticsText (mc->getCpuUsage(), getSampleMemory (*mc), voices),
                              juce::dontSendNotification);
}

void PerformanceLabelPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    // The label holds its own colour and font, so values restored by the base class reach it only
    // when they are set again here.
    statisticsLabel->setColour (juce::Label::textColourId, getColour (ColourHolder::textColour));
    statisticsLabel->setFont (getFont());
}

void PerformanceLabelPanel::paint (juce::Graphics& g)
{
    g.fillAll (getColour (ColourHolder::bgColour));
}

void PerformanceLabelPanel::resized()
{
    statisticsLabel->setBounds (getLocalBounds());
}

} // namespace kobu
