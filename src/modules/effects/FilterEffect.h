#pragma once

#include "core/modulation/ExternalDataOwners.h"

namespace kobu
{

/** The common part of effects with one filter-coefficients object that filter displays read. */
class FilterEffect : public ProcessorWithSingleStaticExternalData
{
public:
    explicit FilterEffect (MainController* mc);
    ~FilterEffect() override;
};

} // namespace kobu
