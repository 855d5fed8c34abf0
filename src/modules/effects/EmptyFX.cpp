/*
 * Builds the empty slot's effect by creating its chains with nothing declared.
 */
#include "modules/effects/EmptyFX.h"

namespace kobu
{

EmptyFX::EmptyFX (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();
}

EmptyFX::~EmptyFX() = default;

} // namespace kobu
