#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "update/events/KobuEvent.h"
#include "core/modulation/Modulation.h"
#include "core/modulation/ModulationDisplayValue.h"
#include "core/modules/Processor.h"

#include <bitset>
#include <vector>

namespace kobu
{

//==============================================================================
/** The base of every modulator: a module that produces a modulation signal and lives in a
    modulator chain. It has no children unless a subclass adds internal chains, sees every
    event that reaches its chain, and has a colour that its internal chains inherit with 80 %
    of its alpha.
*/
class Modulator : public Processor
{
public:
    Modulator (MainController* mc, const juce::String& id, int numVoices);
    ~Modulator() override;

    int getNumChildProcessors() const override                      { return 0; }
    Processor* getChildProcessor (int) override                     { return nullptr; }
    const Processor* getChildProcessor (int) const override         { return nullptr; }

    juce::Colour getColour() const override                         { return colour; }

    /** Stores the colour and gives every child (its internal chains) the same colour with
        80 % of its alpha.
    */
    virtual void setColour (juce::Colour newColour);

    /** Sees every event that reaches the chain. */
    virtual void handleKobuEvent (const KobuEvent& e) = 0;

    /** The modulation part of this modulator. */
    virtual Modulation& getModulation() = 0;

    /** What a control bound to an attribute asks for the modulation that one of the
        modulator's internal chains applies to it: a new query function of that chain for an
        attribute that a chain modulates, null for every other attribute (and in this base,
        for every attribute). Each call makes a new object that holds no reference to the
        modulator. Message thread.
    */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override
    {
        juce::ignoreUnused (attributeIndex);
        return nullptr;
    }

    /** Changes the bypass state; the chain that holds the modulator follows at once, on this
        thread, whatever the dispatch type: a bypassed modulator is never computed again, also
        not while the dispatch system queues or suspends the notification.
    */
    void setBypassed (bool shouldBeBypassed, dispatch::DispatchType type = dispatch::dispatchAsync) override;

private:
    juce::Colour colour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE (Modulator)
};

//==============================================================================
/** A modulator with one value per voice, fixed when the voice starts (velocity, key number,
    random, ...).

    A note-on computes the pending value (computeStartValue()); a voice start hands the pending
    value to the voice. With "consume once" set, a pending value serves one voice start only.
*/
class VoiceStartModulator : public Modulator,
                            public VoiceModulation
{
public:
    VoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~VoiceStartModulator() override;

    /** The value of a new note; the pending value of the next voice starts. */
    virtual float computeStartValue (const KobuEvent& noteOn) = 0;

    /** On a note-on the pending value becomes computeStartValue(); other events are ignored. */
    void handleKobuEvent (const KobuEvent& e) override;

    /** The voice takes the pending value, which becomes the display value. */
    float startVoice (int voiceIndex) override;

    /** The voice's value becomes -1. */
    void reset (int voiceIndex) override;

    /** The start value of a voice (1 for a voice that was never started). */
    float getVoiceValue (int voiceIndex) const noexcept;

    float getPendingValue() const noexcept                          { return pendingValue; }

    void setConsumeOnce (bool shouldConsumeOnce) noexcept           { consumeOnce = shouldConsumeOnce; }
    bool isConsumingOnce() const noexcept                           { return consumeOnce; }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    Processor* getOwnerModule() override                            { return this; }
    Modulation& getModulation() override                            { return *this; }

    /** The processor icon of its kind (ProcessorIcons, "voice-start-modulator"). */
    juce::Path getIconPath() const override;

protected:
    /** Sets the value that the next voice start hands to its voice. */
    void setPendingValue (float newValue) noexcept                  { pendingValue = newValue; }

private:
    bool consumeOnce = false;
    float pendingValue = 1.0f;
    std::vector<float> voiceValues;

    JUCE_DECLARE_NON_COPYABLE (VoiceStartModulator)
};

//==============================================================================
/** A modulator with one monophonic run of control-rate values per block, shared by all voices
    (LFOs, controllers). It always serves one voice.
*/
class TimeVariantModulator : public Modulator,
                             public TimeModulation
{
public:
    TimeVariantModulator (MainController* mc, const juce::String& id);
    ~TimeVariantModulator() override;

    /** Stores both values and prepares the control rate and the 50 ms intensity ramp. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The combined value at the first control-rate index of the last block. */
    float getLastBlockStartValue() const noexcept                   { return lastBlockStartValue.load (std::memory_order_relaxed); }
    void setLastBlockStartValue (float v) noexcept                  { lastBlockStartValue.store (v, std::memory_order_relaxed); }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    Processor* getOwnerModule() override                            { return this; }
    Modulation& getModulation() override                            { return *this; }

    /** The processor icon of its kind (ProcessorIcons, "time-variant-modulator"). */
    juce::Path getIconPath() const override;

private:
    std::atomic<float> lastBlockStartValue;

    JUCE_DECLARE_NON_COPYABLE (TimeVariantModulator)
};

//==============================================================================
/** A modulator with a run of control-rate values per voice and block (envelopes). It can run
    monophonically: one run then serves all voices. An envelope built with one voice is always
    monophonic.

    Every envelope has the attributes "Monophonic" (0) and "Retrigger" (1) before its own.
*/
class EnvelopeModulator : public Modulator,
                          public VoiceModulation,
                          public TimeModulation
{
public:
    /** The attributes of every envelope. */
    enum EnvelopeAttributes
    {
        Monophonic = 0,
        Retrigger,
        numEnvelopeAttributes
    };

    /** The per-voice state of a concrete envelope; the monophonic state has voice index -1. */
    struct ModulatorState
    {
        explicit ModulatorState (int voice) : voiceIndex (voice) {}
        virtual ~ModulatorState() = default;

        const int voiceIndex;
    };

    EnvelopeModulator (MainController* mc, const juce::String& id, int numVoices);
    ~EnvelopeModulator() override;

    /** True while the voice still sounds. */
    virtual bool isPlaying (int voiceIndex) const = 0;

    /** Releases a voice. The base only clears the display when it is the displayed voice. */
    virtual void stopVoice (int voiceIndex);

    float startVoice (int voiceIndex) override                      { juce::ignoreUnused (voiceIndex); return 1.0f; }
    void reset (int voiceIndex) override                            { juce::ignoreUnused (voiceIndex); }

    /** A new per-voice state of the concrete envelope (the voice index is -1 for the
        monophonic state).
    */
    virtual ModulatorState* createVoiceState (int voiceIndex) const = 0;

    /** When the voice's next run of values is a single value that computing the run would not
        change (a held sustain, a voice at rest), gives that value and returns true. A chain
        may then combine the one value instead of computing the run. The base answers false;
        an envelope answers true only where calculateBlock() would write that value into every
        index and change nothing else. Never asked in monophonic mode.
    */
    virtual bool getSteadyValue (int voiceIndex, float& value) const noexcept
    {
        juce::ignoreUnused (voiceIndex, value);
        return false;
    }

    /** True when monophonic, else when the voice being computed is the last started one. */
    virtual bool isDisplayingCurrentVoice() const;
    bool shouldUpdateDisplay() const override                       { return isDisplayingCurrentVoice(); }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;

    /** 0: monophonic (always on with one voice; a change re-sorts the chain's lists in a job
        of the kill-state handler); 1: retrigger. Other indexes are left to subclasses.
    */
    void setInternalAttribute (int index, float newValue) override;

    /** Stores both values, prepares the control rate, sizes the monophonic values and
        switches the intensity ramp off.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** While monophonic, keeps the set of held notes; an all-notes-off resets every voice. */
    void handleKobuEvent (const KobuEvent& e) override;

    /** Without the reset flag, starts the voice again. */
    void resetVoice (bool resetAll, int voiceIndex) override;

    /** True when monophonic or built with one voice. */
    bool isInMonophonicMode() const noexcept                        { return monophonic.load() || getVoiceAmount() == 1; }

    bool shouldRetrigger() const noexcept                           { return retrigger.load(); }
    int getNumPressedKeys() const noexcept                          { return numPressedKeys; }

    /** The control-rate values of the current block in monophonic operation. */
    float* getMonophonicValues() noexcept                           { return monophonicValues.getWritePointer (0); }
    int getNumMonophonicValues() const noexcept                     { return monophonicValues.getNumSamples(); }

    ModulatorState* getVoiceState (int voiceIndex) const noexcept   { return voiceStates[voiceIndex]; }

    /** Starts loading a voice's state into the cache (see ModulatorSynthVoice::prefetchRenderState()). */
    void prefetchVoiceState (int voiceIndex) const noexcept
    {
       #if defined (__GNUC__)
        if (auto* s = voiceStates[voiceIndex])
            __builtin_prefetch (s);
       #else
        juce::ignoreUnused (voiceIndex);
       #endif
    }
    ModulatorState* getMonophonicState() const noexcept             { return monophonicState.get(); }

    /** Starts loading the envelope's own flags (monophonic, retrigger) into the cache: a span
        of a displayed voice asks for them (see ModulatorChain::prefetchSpanState()).
    */
    void prefetchFlags() const noexcept
    {
       #if defined (__GNUC__)
        __builtin_prefetch (&monophonic);
       #endif
    }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    Processor* getOwnerModule() override                            { return this; }
    Modulation& getModulation() override                            { return *this; }

    /** The processor icon of its kind (ProcessorIcons, "envelope"). */
    juce::Path getIconPath() const override;

protected:
    /** Asks the concrete envelope for a state per voice and a monophonic state. */
    void createVoiceStates (bool withMonophonicState = true);

    /** Sets the flag without re-sorting any list (used by chains and restores). */
    void setMonophonicFlag (bool shouldBeMonophonic) noexcept       { monophonic.store (shouldBeMonophonic); }

private:
    juce::OwnedArray<ModulatorState> voiceStates;
    std::unique_ptr<ModulatorState> monophonicState;
    std::atomic<bool> monophonic { false };
    std::atomic<bool> retrigger { true };
    std::bitset<128> heldNotes;
    uint8_t numPressedKeys = 0;
    juce::AudioBuffer<float> monophonicValues;

    JUCE_DECLARE_NON_COPYABLE (EnvelopeModulator)
};

} // namespace kobu
