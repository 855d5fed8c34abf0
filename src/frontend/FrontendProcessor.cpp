#include "frontend/FrontendProcessor.h"

#include "core/presets/UserPresetHandler.h"
#include "core/settings/KobuSettingsData.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/FrontendProcessorEditor.h"

#include <kobu_product_settings.h>

namespace kobu
{

FrontendProcessor::BusesProperties FrontendProcessor::createBusesProperties()
{
    BusesProperties buses;

    if (juce::PluginHostType::getPluginLoadedAs() == wrapperType_Standalone)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Channel " + juce::String (1) + "+" + juce::String (2),
                             juce::AudioChannelSet::stereo(), true);
}

FrontendProcessor::FrontendProcessor (const juce::ValueTree& preset,
                                      juce::InputStream* imagePool,
                                      juce::InputStream* audioFilePool,
                                      juce::InputStream* sampleMapPool,
                                      juce::InputStream* midiFilePool,
                                      const juce::ValueTree* externalFiles)
    : PluginParameterAudioProcessor (KOBU_PRODUCT_NAME, createBusesProperties()),
      presetTree (preset.createCopy())
{
    // The processor owns the pool streams from here on.
    poolStreams[0].reset (imagePool);
    poolStreams[1].reset (audioFilePool);
    poolStreams[2].reset (sampleMapPool);
    poolStreams[3].reset (midiFilePool);

    if (externalFiles != nullptr)
        externalFilesTree = externalFiles->createCopy();

    rootChain = std::make_unique<ModulatorSynthChain> (this, "Master Chain", 256);
    setMainSynthChain (rootChain.get());

    // The settings: the data of the settings categories, then "GeneralSettings.xml" (the
    // sample references are settled once the instance is complete).
    setSettingsData (std::make_unique<KobuSettings::Data> (this));
    GlobalSettingManager::restoreGlobalSettings (this, false);

    // The settings files, the pools from their streams, the expansion type and the external
    // files are restored here, before the module tree, by the start-up restore.

    rootChain->setId (presetTree.getProperty ("ID").toString());

    if (presetTree.isValid())
        rootChain->restoreFromValueTree (presetTree);

    getUserPresetHandler().getDefaultPresetManager().resetToDefault (externalFilesTree.getChildWithName ("DefaultPreset"));

    // The interface's size until the interface script sets its own.
    interfaceSizeBroadcaster.sendMessage (juce::dontSendNotification, 600, 50);

    // Without an editor the interface timers are suspended half a second from now.
    timersSuspended = true;
    suspendUpdater.start();
}

FrontendProcessor::~FrontendProcessor()
{
    getRootDispatcher().setState (dispatch::HashedPath::all(), dispatch::shutdown);

    // Tells the controlled objects, lets the voices die out, stops the threads.
    shutdown();

    setMainSynthChain (nullptr);
    rootChain.reset();
}

//==============================================================================
void FrontendProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto raster = BlockRasterAdapter::raster;
    const auto rounded = (samplesPerBlock + raster - 1) / raster * raster;

    MainController::prepareToPlay (sampleRate, juce::jmin (rounded, getMaximumBlockSize()));
}

void FrontendProcessor::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages)
{
    getBlockRasterAdapter().processHostBlock (buffer, midiMessages);
}

void FrontendProcessor::processBlockBypassed (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages)
{
    if (! buffer.hasBeenCleared())
        buffer.clear();

    midiMessages.clear();
    requestAllNotesOff();
}

//==============================================================================
void FrontendProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void FrontendProcessor::setStateInformation (const void*, int)
{
}

//==============================================================================
juce::AudioProcessorEditor* FrontendProcessor::createEditor()
{
    return new FrontendProcessorEditor (*this);
}

void FrontendProcessor::updateSuspendedState()
{
    auto* updater = getGlobalUIUpdater();

    if (updater->isSuspended() == timersSuspended)
        return;

    updater->suspendTimer (timersSuspended);
}

void FrontendProcessor::editorWasCreated()
{
    if (editorCount <= 0)
    {
        timersSuspended = false;
        updateSuspendedState();
    }

    ++editorCount;
}

void FrontendProcessor::editorWasDestroyed()
{
    editorCount = juce::jmax (editorCount, 1) - 1;

    if (editorCount == 0)
    {
        timersSuspended = true;
        suspendUpdater.start();
    }
}

void FrontendProcessor::SuspendUpdater::timerCallback()
{
    stopTimer();
    processor.updateSuspendedState();
}

} // namespace kobu
