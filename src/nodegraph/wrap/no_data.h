#pragma once

#include "nodegraph/core/NodeTraits.h"

namespace vantra::wrap
{

/** The wrapped node, taking no external data: both forms of setExternalData do nothing, so a
    data base inside (a display buffer, a filter object source) never gets a data object.
*/
template <typename T>
struct no_data : public T
{
    void setExternalData (const void*, int) noexcept {}
    void setExternalData (const brel::ExternalData&, int) noexcept {}
};

} // namespace vantra::wrap
