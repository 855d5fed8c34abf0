#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationQuery.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthSound.h"
#include "core/synth/ModulatorSynthVoice.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ScriptNetworkHolder.h"
#include "scripting/processors/ScriptNetworkVoices.h"

namespace kobu
{

class VantraVoiceKiller;

/** "ScriptSynth": a sound generator whose voices are rendered by the active polyphonic network
    that its script made or loaded in "onInit"; the script has "onInit" and "onControl"
    (number, value) and makes no sound itself.

    A voice start only marks the voice; its first block stores it (ScriptNetworkVoices) and
    starts it in the network, whose voice handler then ends voices through the holder's voice
    resetter (the synthesiser itself, set when it is prepared; a voice killer of the gain chain
    after a restore, until the next preparation). So a voice that the generator refuses at its
    start (no gain envelope) never enters the network. Later events reach the voices they
    concern; each voice block clears the voice buffer, runs the network's root through the
    modulated processing (the chains Extra1 and Extra2, children 4 and 5, drive the network's
    modulated parameters), then the gain modulation and the voice effects. A voice ends when
    the network resets it (one voice or all of them) or when the generator ends it.

    Without a network a voice renders silence. With network errors (reported in the module's
    last result when the network is prepared) or while another thread changes the network,
    the network is skipped: the silent span still passes the gain modulation and the voice
    effects. Rendering never stops and never plays old samples.

    Attributes 0 to 3 are those of every sound generator; from 4 on the parameters of the
    network when it forwards its controls, else the interface controls.
*/
class JavascriptSynthesiser : public JavascriptProcessor,
                              public ProcessorWithScriptingContent,
                              public ProcessorWithDynamicExternalData,
                              public ModulatorSynth,
                              public ScriptNetworkHolder,
                              public brel::Types::VoiceResetter
{
public:
    /** For an attribute that stands for a root parameter of the active network (attribute
        4 + k for parameter k), the query function of the extra chain (Extra1 or Extra2) that
        drives the parameter; none for the generator's own attributes, for an interface control
        and for a parameter that no extra chain drives.
    */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override;

    // The network holder's look-up, not the data holder's (which is private there).
    using ScriptNetworkHolder::getOrCreate;

    enum Callback { onInit = 0, onControl, numCallbacks };

    /** A voice: renders its span through the network. */
    class Voice : public ModulatorSynthVoice
    {
    public:
        explicit Voice (JavascriptSynthesiser& ownerSynth);

        void calculateBlock (int startSample, int numSamples) KOBU_NONBLOCKING override;

        /** The base's reset; then the voice leaves the network's voices. */
        void resetVoice() override;

        /** The base's preparation; the buffer takes as many channels as the routing gives
            the synthesiser (its content is not kept then).
        */
        void prepareToPlay (double sampleRate, int samplesPerBlock) override;

        /** Set by the voice start: the voice's next block starts it in the network. */
        void setNetworkStartPending() noexcept                  { networkStartPending = true; }
        bool isNetworkStartPending() const noexcept             { return networkStartPending; }

    private:
        JavascriptSynthesiser& synth;
        bool networkStartPending = false;
    };

    /** The sound: every note, channel and velocity. */
    class Sound : public SimpleSound {};

    JavascriptSynthesiser (MainController* mc, const juce::String& id, int numVoices);
    ~JavascriptSynthesiser() override;

    juce::Identifier getType() const override                   { return "ScriptSynth"; }
    juce::String getName() const override                       { return "Vantra Synthesiser"; }
    juce::String getDescription() const override                { return "A polyphonic scriptable synthesiser."; }

    //==============================================================================
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override;
    int getNumInternalChains() const override                   { return getNumChildProcessors(); }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The generator's four, then the network's parameters when the network forwards its
        controls to them (its script's "setForwardControlsToParameters"), else the interface
        controls: the attributes that getAttribute() and setInternalAttribute() reach.
    */
    int getNumAttributes() const override;
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    /** "Gain", "Balance", "VoiceLimit", "KillFadeTime", then the network's parameters or the
        interface controls.
    */
    int getNumParameters() const;
    int getParameterIndex (const juce::String& name) const;
    juce::Identifier getParameterName (int index) const;

    /** The attributes are named like the parameters (see getParameterName()). */
    juce::Identifier getAttributeId (int index) const override  { return getParameterName (index); }
    int getAttributeIndex (const juce::Identifier& id) const override { return getParameterIndex (id.toString()); }

    //==============================================================================
    /** The generator's preparation, then the network's with the routed channel count. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The base's reaction to another channel count; once prepared, the voices and the
        network are prepared again for it.
    */
    void numSourceChannelsChanged() override;

    /** The generator's event handling, then every event but NoteOns to the network's voices. */
    void preKobuEventCallback (const KobuEvent& e) override;

    /** The generator's voice start; with a network the voice starts there in its first block. */
    void prepareVoiceStart (int voiceIndex, const KobuEvent& e) override;

    //==============================================================================
    /** Resets every voice, or the voice of that index (each leaves the network's voices). */
    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override                     { return voices.getNumActiveVoices(); }

    const ScriptNetworkVoices& getNetworkVoices() const noexcept { return voices; }
    brel::Types::PolyHandler& getPolyHandler() noexcept         { return voices.getPolyHandler(); }

    void afterCompile() override;
    int getOnControlCallbackIndex() const override              { return onControl; }

    bool isPolyphonic() const override                          { return true; }
    MainController* getMainController() const override;


private:
    friend class Voice;

    /** The first voice killer in the gain chain's tree, or null (under the iterator lock). */
    VantraVoiceKiller* findVoiceKiller() const;

    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
    ScriptNetworkVoices voices;

    JUCE_DECLARE_NON_COPYABLE (JavascriptSynthesiser)
};

} // namespace kobu
