#pragma once

#include "core/modules/FactoryType.h"
#include "core/synth/HotswappableProcessor.h"
#include "modules/effects/BuiltInEffect.h"

#include <memory>

namespace kobu
{

/** "SlotFX": a slot that holds one whole-buffer effect, chosen at run time among the types
    that its constrainer allows. A fresh slot holds an EmptyFX.

    Loading another type into the slot and passing the audio through the held effect are not
    part of this build yet: the slot leaves the audio as it is, setEffect() only empties the
    slot (an empty name) or confirms the type it holds, and swap() refuses.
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
    juce::String getDescription() const override                { return "a slot for one effect that can be swapped"; }

    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    /** Replaces the held effect with a new EmptyFX. */
    void clearSlot();

    //==============================================================================
    /** An empty name empties the slot (true); the type it holds gives true; any other type
        gives false until loading comes.
    */
    bool setEffect (const juce::String& name, bool synchronously) override;

    /** Refused: exchanging held effects comes with loading. */
    bool swap (HotswappableProcessor*) override                 { return false; }

    /** The type ids that the slot may load, in factory order. */
    juce::StringArray getModuleList() const override            { return loadableTypes; }

    const Processor* asProcessor() const override               { return this; }
    Processor* asProcessor() override                           { return this; }

    /** The type id of the held effect. */
    juce::String getCurrentEffectId() const override;

    /** The held effect's attributes are not described yet: an empty list. */
    juce::var getParameterProperties() const override           { return juce::var (juce::Array<juce::var>()); }

    /** The held effect (an EmptyFX in a fresh slot). */
    MasterEffectProcessor* getCurrentEffect() const noexcept    { return wrappedEffect.get(); }

    /** The index of the loaded type in the module list, -1 for none. */
    int getCurrentEffectIndex() const noexcept                  { return currentIndex; }

private:
    int currentIndex = -1;
    juce::StringArray loadableTypes;
    std::unique_ptr<MasterEffectProcessor> wrappedEffect;
};

} // namespace kobu
