#include "nodegraph/parameter/dynamic_base.h"

#include "nodegraph/ranges/RangeHelpers.h"

namespace vantra::parameter
{

void dynamic_base::updateRange (const juce::ValueTree& parameterTree)
{
    range = RangeHelpers::getDoubleRange (parameterTree);
}

} // namespace vantra::parameter
