// The effect slot through the interface of swappable modules: what it answers until loading
// other types into it comes.

#include "EffectModuleTestHelpers.h"

#include "modules/effects/SlotFX.h"

namespace kobu::test
{

TEST_F (BuiltInEffectTest, SlotFXAnswersAsASwappableModule)
{
    auto slot = create<SlotFX> ("SlotFX");
    HotswappableProcessor& swappable = *slot;

    EXPECT_EQ (swappable.asProcessor(), static_cast<Processor*> (slot.get()));
    EXPECT_EQ (swappable.getCurrentEffectId(), "EmptyFX");
    EXPECT_TRUE (swappable.getModuleList().contains ("SimpleGain"));
    EXPECT_FALSE (swappable.getModuleList().contains ("SlotFX")) << "no slot inside a slot";
    EXPECT_EQ (swappable.getParameterProperties().size(), 0);

    // The held type and the empty name succeed; any other type waits for loading.
    auto* held = slot->getCurrentEffect();
    EXPECT_TRUE (swappable.setEffect ("EmptyFX", false));
    EXPECT_EQ (slot->getCurrentEffect(), held);
    EXPECT_FALSE (swappable.setEffect ("SimpleGain", false));

    swappable.clearEffect();
    EXPECT_EQ (swappable.getCurrentEffectId(), "EmptyFX");

    auto other = create<SlotFX> ("SlotFX", "Other");
    EXPECT_FALSE (swappable.swap (other.get()));
    EXPECT_FALSE (swappable.swap (nullptr));
}

} // namespace kobu::test
