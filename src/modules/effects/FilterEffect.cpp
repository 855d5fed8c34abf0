/*
 * Gives an effect its one external data object of type FilterCoefficients.
 */
#include "modules/effects/FilterEffect.h"

namespace kobu
{

FilterEffect::FilterEffect (MainController* mc)
    : ProcessorWithSingleStaticExternalData (mc, DataType::FilterCoefficients, 1)
{
}

FilterEffect::~FilterEffect() = default;

} // namespace kobu
