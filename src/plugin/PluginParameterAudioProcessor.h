#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace kobu
{

class KobuPluginParameterBase;

/** The host-facing audio processor base of the front end.

    It answers what does not depend on the engine: the name, the bus layouts it accepts (no
    input or a stereo input, and a stereo output), the names of its channels and the
    one-program answers. The host's offline switch is forwarded to the main controller that
    the subclass also is. Audio, editor and state are the subclass's.

    It also holds what the host parameters are built from: the comparator that orders them
    (by their index unless a script installs its own) and the parameter sources, objects that
    may add parameters of their own to the parameter tree once it is grouped.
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

    //==============================================================================
    /** Orders two host parameters: below 0 when the first comes first. */
    using ParameterComparator = std::function<int (const KobuPluginParameterBase*, const KobuPluginParameterBase*)>;

    /** -1, 0 or 1 as the first parameter's index is below, equal to or above the second's. */
    static int compareParametersByIndex (const KobuPluginParameterBase* a, const KobuPluginParameterBase* b);

    /** Replaces the comparator; an empty function puts compareParametersByIndex back. It
        orders the parameters when they are built next.
    */
    void setParameterComparator (ParameterComparator newComparator);
    const ParameterComparator& getParameterComparator() const noexcept { return parameterComparator; }

    /** An object that adds host parameters to the root group while the parameters are built. */
    class ParameterSource
    {
    public:
        virtual ~ParameterSource()                                { masterReference.clear(); }

        /** May add parameters or groups to the root group. */
        virtual void addHostParameters (juce::AudioProcessorParameterGroup& rootGroup) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterSource)
    };

    /** Held weakly; a source that is gone by the time the parameters are built is skipped. */
    void addParameterSource (ParameterSource* source);
    void removeParameterSource (ParameterSource* source);

protected:
    /** Orders the parameters with the comparator and numbers them by their new position. */
    void sortHostParameters (std::vector<KobuPluginParameterBase*>& parameters) const;

    /** Hands the root group to every live source, renumbering the host parameters by their
        depth-first position after each.
    */
    void addParametersFromSources (juce::AudioProcessorParameterGroup& rootGroup);

private:
    const juce::String processorName;
    ParameterComparator parameterComparator { compareParametersByIndex };
    juce::Array<juce::WeakReference<ParameterSource>> parameterSources;

    JUCE_DECLARE_NON_COPYABLE (PluginParameterAudioProcessor)
};

} // namespace kobu
