#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kobu
{

/** The host-facing audio processor base of the front end.

    It answers what does not depend on the engine: the name, the bus layouts it accepts (no
    input or a stereo input, and a stereo output), the names of its channels and the
    one-program answers. The host's offline switch is forwarded to the main controller that
    the subclass also is. Audio, editor and state are the subclass's.
*/
class PluginParameterAudioProcessor : public juce::AudioProcessor
{
public:
    PluginParameterAudioProcessor (const juce::String& name, const BusesProperties& buses);
    ~PluginParameterAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override                 { return processorName; }

    /** Stores the switch as the engine's offline request and in JUCE's own flag. The engine's
        modules learn it at once, or, when the host switches on an audio thread, at the start
        of the next block.
    */
    void setNonRealtime (bool isNonRealtime) noexcept override;

    int getNumPrograms() override                               { return 1; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return "Default"; }
    void changeProgramName (int, const juce::String&) override  {}

    /** True exactly for no input or a stereo input, together with a stereo output; later
        buses are not looked at.
    */
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==============================================================================
    /** "Right" for channel 1, "Left" for every other channel. */
    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;

    /** Every channel belongs to a stereo pair. */
    bool isInputChannelStereoPair (int) const override          { return true; }
    bool isOutputChannelStereoPair (int) const override         { return true; }

private:
    const juce::String processorName;

    JUCE_DECLARE_NON_COPYABLE (PluginParameterAudioProcessor)
};

} // namespace kobu
