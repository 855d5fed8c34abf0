#include "resources/expansions/FullInstrumentExpansion.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"

#include <kobu_product_settings.h>

namespace kobu
{

bool FullInstrumentExpansion::isFullExpansionType()
{
    return isFullExpansionType (juce::String (KOBU_EXPANSION_TYPE));
}

Expansion* FullInstrumentExpansion::findActiveFullExpansion (MainController* mc)
{
    if (! isFullExpansionType() || mc == nullptr)
        return nullptr;

    auto* handler = mc->getExpansionHandler();
    return handler != nullptr ? handler->getCurrentExpansion() : nullptr;
}

} // namespace kobu
