#pragma once

#include "core/modules/FactoryType.h"
#include "modules/effects/BuiltInEffect.h"

#include <memory>

namespace kobu
{

/** "SlotFX": a slot that holds one whole-buffer effect, chosen at run time among the types
    that its constrainer allows. A fresh slot holds an EmptyFX.

    Loading another type into the slot and passing the audio through the held effect are not
    part of this build yet: the slot leaves the audio as it is.
*/
class SlotFX : public BuiltInEffect<MasterEffectProcessor>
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

    /** The type ids that the slot may load, in factory order. */
    const juce::StringArray& getModuleList() const noexcept     { return loadableTypes; }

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
