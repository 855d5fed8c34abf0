#pragma once

#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthSound.h"
#include "modules/generators/ExtraModulationChains.h"
#include "networks/hosts/HardcodedSwappableEffect.h"

namespace kobu
{

/** "HardcodedSynth": a sound generator whose voices produce their sound with one compiled
    network in its polyphonic form.

    A single network object renders every voice: a voice enters the network (which is reset
    for it and receives its note-on) at its first rendered block, later events reach it through
    the voice event stack (a NoteOff by its event id), and it ends when the network reports so
    through the voice-resetter interface, or when the generator ends it as any generator does
    (voice limit, kill, all notes off, its gain envelopes finishing). The voice buffers have as
    many channels as the network; the network must have as many as the routing matrix routes.

    Its attributes are the four of every sound generator, then the network's parameters; its
    two extra chains ("Extra1", "Extra2", children 4 and 5) drive the parameters that the
    network maps to its extra-modulation slots.

    Threads: rendering and events run on the audio thread and take the read side of the network
    lock unless another thread writes it: a span that meets a network change renders silence,
    an event is dropped and a pending voice start waits for the next span.
*/
class HardcodedSynthesiser : public HardcodedModuleHost<ModulatorSynth>,
                             public brel::Types::VoiceResetter
{
public:
    /** A voice of the generator: renders its span through the network. */
    class Voice : public ModulatorSynthVoice
    {
    public:
        explicit Voice (HardcodedSynthesiser& ownerSynth);

        /** Renders the span through the network (entering the network first when the voice
            has just started), then the gain modulation and the voice effects.
        */
        void calculateBlock (int startSample, int numSamples) KOBU_NONBLOCKING override;

        /** Grows the buffer to the block size and gives it the network's channel count. */
        void prepareToPlay (double sampleRate, int samplesPerBlock) override;

        /** The base's reset; then the voice leaves the voice event stack. */
        void resetVoice() override;

        /** Set when the generator starts the voice; cleared when it enters the network. */
        void setPendingStart (bool shouldStart) noexcept    { pendingStart = shouldStart; }
        bool isPendingStart() const noexcept                { return pendingStart; }

    private:
        HardcodedSynthesiser& synth;
        bool pendingStart = false;
    };

    /** The sound: every note, channel and velocity. */
    class Sound : public SimpleSound {};

    HardcodedSynthesiser (MainController* mc, const juce::String& id, int numVoices);
    ~HardcodedSynthesiser() override;

    juce::Identifier getType() const override                   { return "HardcodedSynth"; }
    juce::String getName() const override                       { return "Hardcoded Synthesiser"; }
    juce::String getDescription() const override                { return "A polyphonic synthesiser that uses a compiled network as sound generator."; }

    //==============================================================================
    Processor* getChildProcessor (int index) override;
    const Processor* getChildProcessor (int index) const override;
    int getNumChildProcessors() const override                  { return ExtraModulationChains::numChildren; }
    int getNumInternalChains() const override                   { return ExtraModulationChains::numChildren; }

    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int index) const override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The generator's preparation (which prepares the voices), then the network's. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The generator's event handling, then every event but NoteOns to the network's voices. */
    void preKobuEventCallback (const KobuEvent& e) override;

    /** The generator's voice start; the voice enters the network at its next span. */
    void prepareVoiceStart (int voiceIndex, const KobuEvent& e) override;

    /** The channel list again; a prepared generator prepares the network and its voices again. */
    void connectionChanged() override;

    //==============================================================================
    ModulatorChainList* getModulationChains() override          { return &modChains; }
    int getModulationChainIndex (int slot) const override       { return slot + 2; }
    int getNumFixedAttributes() const override                  { return numModulatorSynthParameters; }
    juce::StringArray getReservedParameterIds() const override;
    bool checkHardcodedChannelCount() override                  { return updateRenderedChannels (getMatrix()); }

    /** All voices: the main controller's all-notes-off request; one voice: that voice resets. */
    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override                     { return voiceStack.getNumActiveVoices(); }
    bool usesVoiceResets() const override                       { return true; }

    const brel::Types::VoiceEventStack& getVoiceEventStack() const noexcept { return voiceStack; }
    ModulatorChain::ExtraModulatorRuntimeTargetSource& getRuntimeTargetSource() noexcept { return runtimeTargets; }
    ModulatorChain::ExtraModulatorRuntimeTargetSource* getExtraModulationSource() override { return &runtimeTargets; }

protected:
    void networkLoaded() override                               { updateExtraModulation (runtimeTargets); }

private:
    friend class Voice;

    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
    brel::Types::VoiceEventStack voiceStack;

    JUCE_DECLARE_NON_COPYABLE (HardcodedSynthesiser)
};

} // namespace kobu
