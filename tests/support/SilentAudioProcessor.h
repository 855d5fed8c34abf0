#pragma once

// A plug-in processor that does nothing, for test controllers that must be a
// juce::AudioProcessor as the product's controller is (host parameters, suspension).

#include <juce_audio_processors/juce_audio_processors.h>

namespace kobu::test
{

/** Every pure method of juce::AudioProcessor answered with nothing: no editor, one program,
    no state, silent processing. The name and whether it takes MIDI are the test's.
*/
class SilentAudioProcessor : public juce::AudioProcessor
{
public:
    explicit SilentAudioProcessor (juce::String processorName, bool takesMidi = false)
        : name (std::move (processorName)), midiIn (takesMidi)
    {
    }

    const juce::String getName() const override                            { return name; }
    void prepareToPlay (double, int) override                               {}
    void releaseResources() override                                        {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                            { return 0.0; }
    bool acceptsMidi() const override                                       { return midiIn; }
    bool producesMidi() const override                                      { return false; }
    juce::AudioProcessorEditor* createEditor() override                     { return nullptr; }
    bool hasEditor() const override                                         { return false; }
    int getNumPrograms() override                                           { return 1; }
    int getCurrentProgram() override                                        { return 0; }
    void setCurrentProgram (int) override                                   {}
    const juce::String getProgramName (int) override                        { return {}; }
    void changeProgramName (int, const juce::String&) override              {}
    void getStateInformation (juce::MemoryBlock&) override                  {}
    void setStateInformation (const void*, int) override                    {}

private:
    const juce::String name;
    const bool midiIn;
};

} // namespace kobu::test
