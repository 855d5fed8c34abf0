#pragma once

#include "nodegraph/data/DynamicT.h"
#include "nodegraph/filters/FilterNodeBase.h"
#include "nodegraph/filters/FilterSubTypes.h"
#include "nodegraph/wrap/data.h"

namespace vantra::filters
{

/** The node class of a filter type: the filter node with its filter data slot. */
template <class SubType, int NumVoices>
using FilterNode = wrap::data<FilterNodeBase<kobu::MultiChannelFilter<SubType>, NumVoices>,
                              data::pimpl::dynamicT<kobu::FilterDataObject>>;

} // namespace vantra::filters
