#pragma once

#include "nodegraph/core/NodeTraits.h"

namespace vantra::wrap
{

namespace detail
{
    template <typename T, bool HasTypedData>
    struct no_data_base : public T
    {
        void setExternalData (const void*, int) noexcept {}
    };

    /** A data node (display buffer, filter ...) keeps its own, virtual, typed operation
        visible beside the one that takes nothing; whoever forwards external data finds the
        untyped one first.
    */
    template <typename T>
    struct no_data_base<T, true> : public T
    {
        using T::setExternalData;
        void setExternalData (const void*, int) noexcept {}
    };
} // namespace detail

/** The wrapped node, taking no external data: its setExternalData does nothing. */
template <typename T>
struct no_data : public detail::no_data_base<T, NodeTraits::hasTypedExternalData<T>>
{
};

} // namespace vantra::wrap
