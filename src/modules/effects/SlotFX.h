#pragma once

#include "core/modules/FactoryType.h"
#include "core/synth/HotswappableProcessor.h"
#include "modules/effects/BuiltInEffect.h"

#include <memory>

namespace kobu
{

/** "SlotFX": a slot that holds exactly one whole-buffer effect and renders through it. The
    held effect is loaded by type name at run time (setEffect(), also when a saved state is
    restored), exchanged with another slot's (swap()) or removed, which leaves an EmptyFX in
    the slot. The module tree sees the held effect as the slot's only child, so it is saved,
    restored, listed and edited like any child module; its id is the slot's id, "_" and its
    type ("FX1_Delay").

    The types that may be loaded are the effect factory's, less what the Constrainer refuses:
    the per-voice effects, the routing matrix and slots themselves.

    Bypassing the slot bypasses the held effect with the held effect's own ramp; an empty
    effect is not told. A slot routed from another pair than channels 0 and 1 hands the held
    effect those two channels of the buffer.

    Threads: setEffect(), clearEffect() and restoring run on the thread that asks (script,
    message or loading thread). The new effect is made and prepared outside the locks; only the
    exchange of the held pointer happens under the iterator lock and the audio lock (taken in
    that order while the slot is part of the live tree), so the audio thread, which renders
    under the audio lock, never sees a half-installed effect. The old effect goes to the main
    controller's asynchronous module removal, which deletes it later, never under the locks.
*/
class SlotFX : public BuiltInEffect<MasterEffectProcessor>,
               public HotswappableProcessor
{
public:
    /** Refuses the polyphonic effects, the routing matrix and slots inside slots. */
    class Constrainer : public FactoryType::Constrainer
    {
    public:
        bool allowType (const juce::Identifier& typeId) override;
        juce::String getDescription() const override            { return "No poly FX"; }
    };

    SlotFX (MainController* mc, const juce::String& id);
    ~SlotFX() override;

    juce::Identifier getType() const override                   { return "SlotFX"; }
    juce::String getName() const override                       { return "Effect Slot"; }
    juce::String getDescription() const override                { return "A placeholder for another effect that can be swapped dynamically."; }

    /** The slot has no attributes of its own: -1 for every index. */
    float getAttribute (int) const override                     { return -1.0f; }
    void setInternalAttribute (int, float) override             {}

    //==============================================================================
    /** The held effect is the one child. */
    int getNumInternalChains() const override                   { return 0; }
    int getNumChildProcessors() const override                  { return 1; }
    Processor* getChildProcessor (int) override                 { return wrappedEffect.get(); }
    const Processor* getChildProcessor (int) const override     { return wrappedEffect.get(); }

    /** Loads the type of the stored child ("ChildProcessors", its first child's "Type"; an
        empty slot without one) and lets it restore itself from that child.
    */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Under the audio lock: the slot's own preparation, then the held effect's. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The held effect's modulation for the block and its whole-buffer render; nothing while
        the slot is empty or the held effect is bypassed.
    */
    void renderWholeBuffer (juce::AudioBuffer<float>& buffer) KOBU_NONBLOCKING override;

    /** The slot renders in renderWholeBuffer(). */
    void applyEffect (juce::AudioBuffer<float>&, int, int) KOBU_NONBLOCKING override {}

    //==============================================================================
    // Passed on to the held effect.
    void resetTail() override;
    bool hasTail() const override;
    void handleKobuEvent (const KobuEvent& e) override;
    void setSoftBypass (bool shouldBeSoftBypassed, bool useRamp) override;
    bool isFadingOut() const noexcept override;
    void updateSoftBypass() override;
    void startMonophonicVoice() override;
    void stopMonophonicVoice() override;
    void resetMonophonicVoice() override;

    //==============================================================================
    /** Loads a listed type: the same type again keeps the effect; an unlisted or refused
        name empties the slot and returns false. The flag is not read.
    */
    bool setEffect (const juce::String& name, bool synchronously) override;

    /** Exchanges the held effects (with their loaded types) of two slots; false for another
        kind of module.
    */
    bool swap (HotswappableProcessor* other) override;

    /** Replaces the held effect with a new EmptyFX (id: the slot's id and "_Empty"). */
    void clearEffect() override;

    /** The type ids that the slot may load, in factory order. */
    juce::StringArray getModuleList() const override            { return loadableTypes; }

    const Processor* asProcessor() const override               { return this; }
    Processor* asProcessor() override                           { return this; }

    /** The held effect, whose attributes a load's start values set. */
    Processor* getUnitModule() override                         { return wrappedEffect.get(); }

    /** The loaded type, or "No Effect". */
    juce::String getCurrentEffectId() const override;

    /** Not described: an undefined value. */
    juce::var getParameterProperties() const override           { return {}; }

    /** The held effect (an EmptyFX in an empty slot); never null. */
    MasterEffectProcessor* getCurrentEffect() const noexcept    { return wrappedEffect.get(); }

    /** The index of the loaded type in the module list, -1 for none. */
    int getCurrentEffectIndex() const noexcept                  { return currentIndex; }

    /** True while the held effect is the empty effect. */
    bool isClear() const noexcept                               { return clearFlag.load(); }

    /** True once a script effect was loaded into the slot. */
    bool hasScriptEffect() const noexcept                       { return scriptFlag; }

private:
    /** True when a forwarded call should reach the held effect: the slot is not empty and
        the held effect is not fully bypassed.
    */
    bool shouldForward() const noexcept;

    /** Prepares a new effect as the slot is prepared, and makes it the slot's child. */
    void adopt (MasterEffectProcessor& effect, const juce::String& typeName);

    /** Takes the held effect out (under the locks while attached) and hands it to the
        asynchronous removal.
    */
    void removeHeldEffect();

    /** Installs a new held effect under the locks. */
    void install (std::unique_ptr<MasterEffectProcessor> effect);

    int currentIndex = -1;
    juce::StringArray loadableTypes;
    std::atomic<bool> clearFlag { true };
    bool scriptFlag = false;
    std::unique_ptr<MasterEffectProcessor> wrappedEffect;

    JUCE_DECLARE_NON_COPYABLE (SlotFX)
};

} // namespace kobu
