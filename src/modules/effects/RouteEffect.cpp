#include "modules/effects/RouteEffect.h"

namespace kobu
{

RouteEffect::RouteEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id)
{
    modChains.createChains();
}

RouteEffect::~RouteEffect() = default;

} // namespace kobu
