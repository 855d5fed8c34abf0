#pragma once

#include "core/effects/EffectProcessor.h"
#include "core/effects/ProcessorWithCustomFilterStatistics.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationQuery.h"
#include "networks/hosts/HardcodedSwappableEffect.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ScriptNetworkHolder.h"
#include "scripting/processors/ScriptNetworkVoices.h"
#include "scripting/processors/VariantBuffer.h"

/*  The script effects: whole-buffer and per-voice effects whose audio a script's network, or
    (for the whole-buffer effect) the script's own "processBlock" callback, computes.
*/

namespace kobu
{

/** "ScriptFX": a whole-buffer effect whose audio comes, block by block, from the active node
    network of the module when the script made one, otherwise from the script's
    "processBlock" callback, which gets the routed channels as buffers and changes them in
    place.

    The callbacks, by index: "onInit", "prepareToPlay" (sampleRate, blockSize), "processBlock"
    (channels) and "onControl" (number, value). The routing matrix connects up to 16 channels
    freely; the effect processes exactly the connected ones, in source-channel order. With two
    of them the master-effect base renders the block (bypass ramp, suspension on silence,
    meters); with any other number the effect renders the whole buffer itself, and a bypassed
    effect then passes the audio unchanged.

    A failing callback stops nothing: its error becomes the module's last result, and while
    the last result holds an error "processBlock" and "prepareToPlay" are skipped, so the audio
    passes unchanged until a good compile (or another callback run) clears it. A network that
    is not prepared, holds errors or is being changed on another thread is skipped for the
    block. Audio thread: the channel buffers are made once and only pointed at the block's
    channels; a block whose script meets the engine busy on another thread passes unchanged.

    The module's attributes are the parameters of its network when it has one that forwards its
    controls, otherwise its interface controls.
*/
class JavascriptMasterEffect : public JavascriptProcessor,
                               public ProcessorWithScriptingContent,
                               public ProcessorWithDynamicExternalData,
                               public MasterEffectProcessor,
                               public ScriptNetworkHolder,
                               public ProcessorWithCustomFilterStatistics
{
public:
    /** For an attribute that stands for a root parameter of the active network, the query
        function of the chain that drives the parameter (the effect has none of its own); none
        for an interface control (the display that its script gave the control is the
        interface's, by the control's index).
    */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override
    {
        return createAttributeModulationQueryFunction (attributeIndex, 0);
    }

    // The network holder's look-up, not the data holder's (which is private there).
    using ScriptNetworkHolder::getOrCreate;

    /** The callbacks, by index. */
    enum Callback
    {
        onInit = 0,
        prepareToPlayCallback,
        processBlockCallback,
        onControl,
        numCallbacks
    };

    /** The most channels that "processBlock" receives. */
    static constexpr int numChannelBuffers = 16;

    JavascriptMasterEffect (MainController* mc, const juce::String& id);
    ~JavascriptMasterEffect() override;

    juce::Identifier getType() const override                   { return "ScriptFX"; }
    juce::String getName() const override                       { return "Script FX"; }
    juce::String getDescription() const override                { return "A scriptable audio effect."; }

    //==============================================================================
    /** The module state with its routing matrix and content, then the script and its networks. */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    int getNumAttributes() const override                       { return getNumParameters(); }
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    /** The network's parameters (when it forwards its controls) or the interface controls. */
    int getNumParameters() const;
    int getParameterIndex (const juce::String& name) const;
    juce::Identifier getParameterName (int index) const;

    /** The attributes are named like the parameters (see getParameterName()). */
    juce::Identifier getAttributeId (int index) const override  { return getParameterName (index); }
    int getAttributeIndex (const juce::Identifier& id) const override { return getParameterIndex (id.toString()); }

    //==============================================================================
    /** The base's bypass; switching on (or staying on) resets the network's root node. */
    void setBypassed (bool shouldBeBypassed, dispatch::DispatchType type = dispatch::dispatchAsync) override;

    /** The base preparation, the channel list, the network, then "prepareToPlay". */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Resets the active network's root node (after a bypass fade, or when the voices are
        killed).
    */
    void resetTail() override;

    bool hasTail() const override;
    bool canBeSuspended() const override;

    void renderWholeBuffer (juce::AudioBuffer<float>& buffer) KOBU_NONBLOCKING override;
    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    //==============================================================================
    void afterCompile() override;
    int getOnControlCallbackIndex() const override              { return onControl; }

    /** The routing matrix changed: the channel list follows it. */
    void connectionChanged() override                           { rebuildChannelData(); }
    void numSourceChannelsChanged() override                    { rebuildChannelData(); }

    /** The channel list from the routing matrix: one entry per connected source channel, in
        source order; every network whose channel count differs is prepared again.
    */
    void rebuildChannelData();

    /** The chain-buffer channel of each entry of the channel list. */
    juce::Array<int> getChannelIndexes() const;

    /** The channel buffers handed to "processBlock". */
    const juce::ReferenceCountedArray<juce::VariantBuffer>& getChannelBuffers() const noexcept { return channelBuffers; }

    //==============================================================================
    MainController* getMainController() const override;


    /** The active network when it forwards its controls to its parameters, else null. */
    vantra::DspNetwork* getParameterNetwork() const;

private:
    /** Runs "processBlock" over the channels (the channel list's entries point at them); a
        render that starts inside the host's buffer (startSample above 0) is reported to the
        debug logger.
    */
    void runProcessBlock (float* const* channels, int numChannels, int numSamples, int startSample) noexcept;

    /** Runs the channels through the network with the module's modulation (in slices of the
        modulation block size when it has one): nothing while the network is not prepared,
        holds errors, or cannot take the block or the channels. The caller holds the read
        side of the network lock.
    */
    void processThroughNetwork (vantra::DspNetwork& network, float* const* channels, int numChannels,
                                int numSamples, int startSample) noexcept;

    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
    juce::ReferenceCountedArray<juce::VariantBuffer> channelBuffers;

    /** The "processBlock" argument: a script array whose entries are channel buffers. */
    juce::var channelListValue;
    juce::Array<int> channelIndexes;

    /** Guards the channel list: rebuilt off the audio thread, which passes a block unchanged
        while a rebuild runs.
    */
    juce::SpinLock channelLock;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptMasterEffect)
    JUCE_DECLARE_NON_COPYABLE (JavascriptMasterEffect)
};

//==============================================================================
/** "PolyScriptFX": a per-voice effect whose audio is the active polyphonic network that its
    script made or loaded; the script itself has "onInit" and "onControl" only.

    The sound generator runs the effect on each voice's buffer. A voice start stores the voice
    (ScriptNetworkVoices) and starts it in the network; later events reach the voices they
    concern; the voice's blocks run the network's root through the modulated processing. The
    network ends a voice through onVoiceReset(); a voice the network never ends leaves with the
    generator's own reset (a kill), so none outlives its generator. While the network's "HasTail"
    is on, a stored voice keeps its generator voice playing.

    Without a network, with network errors, or while another thread changes the network, the
    voice buffers pass unchanged. More than 255 voice starts at once are refused, counted and
    reported once (the module's last result and the console).

    Audio thread: voice starts never wait for the network lock (a start that meets a writer
    runs at the voice's first block), and nothing allocates.
*/
class JavascriptPolyphonicEffect : public JavascriptProcessor,
                                   public ProcessorWithScriptingContent,
                                   public ProcessorWithDynamicExternalData,
                                   public VoiceEffectProcessor,
                                   public ScriptNetworkHolder,
                                   public brel::Types::VoiceResetter
{
public:
    /** For an attribute that stands for a root parameter of the active network, the query
        function of the chain that drives the parameter (the effect has none of its own); none
        for an interface control (the display that its script gave the control is the
        interface's, by the control's index).
    */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override
    {
        return createAttributeModulationQueryFunction (attributeIndex, 0);
    }

    // The network holder's look-up, not the data holder's (which is private there).
    using ScriptNetworkHolder::getOrCreate;

    /** The callbacks, by index. */
    enum Callback
    {
        onInit = 0,
        onControl,
        numCallbacks
    };

    JavascriptPolyphonicEffect (MainController* mc, const juce::String& id, int numVoices);
    ~JavascriptPolyphonicEffect() override;

    juce::Identifier getType() const override                   { return "PolyScriptFX"; }
    juce::String getName() const override                       { return "Polyphonic Script FX"; }
    juce::String getDescription() const override                { return "A polyphonic scriptable audio effect."; }

    //==============================================================================
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    int getNumAttributes() const override                       { return getNumParameters(); }
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    int getNumParameters() const;
    int getParameterIndex (const juce::String& name) const;
    juce::Identifier getParameterName (int index) const;

    /** The attributes are named like the parameters (see getParameterName()). */
    juce::Identifier getAttributeId (int index) const override  { return getParameterName (index); }
    int getAttributeIndex (const juce::Identifier& id) const override { return getParameterIndex (id.toString()); }

    //==============================================================================
    /** The base preparation; then the network gets the channel count of the enclosing sound
        generator and is prepared.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The network's "HasTail"; false without a network. */
    bool hasTail() const override;

    /** The network's "SuspendOnSilence"; true without a network. */
    bool isSuspendedOnSilence() const;
    bool canBeSuspended() const override                        { return isSuspendedOnSilence(); }

    /** Every event but a NoteOn reaches the stored voices it concerns. */
    void handleKobuEvent (const KobuEvent& e) override;

    void startVoice (int voiceIndex, const KobuEvent& e) override;

    /** The generator ends the voice (also when it kills it): it leaves the network's voices. */
    void resetVoice (int voiceIndex) override;
    using VoiceEffectProcessor::resetVoice;

    void renderVoice (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;
    void applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}

    //==============================================================================
    /** All voices: the stored voices are forgotten; one voice: it leaves them. */
    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override                     { return voices.getNumActiveVoices(); }
    bool usesVoiceResets() const override                       { return hasTail(); }

    const ScriptNetworkVoices& getNetworkVoices() const noexcept { return voices; }
    brel::Types::PolyHandler& getPolyHandler() noexcept         { return voices.getPolyHandler(); }

    //==============================================================================
    void afterCompile() override;
    int getOnControlCallbackIndex() const override              { return onControl; }

    bool isPolyphonic() const override                          { return true; }
    MainController* getMainController() const override;


private:
    vantra::DspNetwork* getParameterNetwork() const;

    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
    ScriptNetworkVoices voices;

    JUCE_DECLARE_NON_COPYABLE (JavascriptPolyphonicEffect)
};

} // namespace kobu
