#include "frontend/FrontendProcessor.h"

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
    : AudioProcessor (createBusesProperties()),
      presetTree (preset.createCopy())
{
    poolStreams[0].reset (imagePool);
    poolStreams[1].reset (audioFilePool);
    poolStreams[2].reset (sampleMapPool);
    poolStreams[3].reset (midiFilePool);

    if (externalFiles != nullptr)
        externalFilesTree = externalFiles->createCopy();
}

FrontendProcessor::~FrontendProcessor() = default;

const juce::String FrontendProcessor::getName() const
{
    return KOBU_PRODUCT_NAME;
}

void FrontendProcessor::prepareToPlay (double, int)
{
}

void FrontendProcessor::releaseResources()
{
}

void FrontendProcessor::processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();
    midiMessages.clear();
}

bool FrontendProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void FrontendProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void FrontendProcessor::setStateInformation (const void*, int)
{
}

} // namespace kobu
