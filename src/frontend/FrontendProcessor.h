#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kobu
{

/**
    The audio processor that the host sees for one instance of the product.

    It is constructed from the data that instance creation expands from the embedded items
    (see createPluginFromEmbeddedData()): the module tree, the four pool streams and the tree
    of external files. The host declares one stereo output bus and no input (the standalone
    application adds a stereo input), accepts MIDI and produces none.

    At this stage the processor keeps the data it was given and renders silence; the main
    controller and the module tree render through it once they exist.
*/
class FrontendProcessor : public juce::AudioProcessor
{
public:
    FrontendProcessor (const juce::ValueTree& presetTree,
                       juce::InputStream* imagePool,
                       juce::InputStream* audioFilePool,
                       juce::InputStream* sampleMapPool,
                       juce::InputStream* midiFilePool,
                       const juce::ValueTree* externalFiles);

    ~FrontendProcessor() override;

    /** The module tree this instance was created with. */
    const juce::ValueTree& getPresetTree() const noexcept { return presetTree; }

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override        { return 0.0; }
    bool acceptsMidi() const override                   { return true; }
    bool producesMidi() const override                  { return false; }
    bool isMidiEffect() const override                  { return false; }

    bool hasEditor() const override                     { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    int getNumPrograms() override                       { return 1; }
    int getCurrentProgram() override                    { return 0; }
    void setCurrentProgram (int) override               {}
    const juce::String getProgramName (int) override    { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    static BusesProperties createBusesProperties();

    juce::ValueTree presetTree;
    juce::ValueTree externalFilesTree;
    std::unique_ptr<juce::InputStream> poolStreams[4];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontendProcessor)
};

/** Creates the plug-in instance from the product's embedded data.

    This is the creation hook of the plug-in formats: the product's createPluginFilter()
    forwards to it. The caller owns the returned processor.
*/
juce::AudioProcessor* createPluginFromEmbeddedData();

} // namespace kobu
