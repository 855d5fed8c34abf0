#pragma once

#include "nodegraph/core/NodeTraits.h"
#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/parameter/list.h"

#include <tuple>
#include <utility>

namespace vantra::container
{

/** What the compile-time containers share: their children (held by value, in declaration
    order), their parameter list, and the calls that reach every child in order.

    P is the container's parameter connection: a parameter::list, or a single connection that
    counts as a list of one.
*/
template <typename P, typename... Ts>
struct ContainerBase
{
    static_assert (sizeof... (Ts) > 0, "a container needs at least one child");

    using ParameterList = parameter::list_of<P>;
    using FirstChild = std::tuple_element_t<0, std::tuple<Ts...>>;

    static constexpr int NumChildren = (int) sizeof... (Ts);
    static constexpr int NumParameters = ParameterList::size;

    /** A container takes the fixed channel count of its first child (-1: none). */
    static constexpr int NumChannels = NodeTraits::getFixedChannelAmount<FirstChild>();

    static constexpr bool isPolyphonic()            { return (NodeTraits::isPolyphonic<Ts>() || ...); }
    static constexpr bool isProcessingKobuEvent()   { return (NodeTraits::isProcessingKobuEvent<Ts>() || ...); }
    static constexpr bool hasTail()                 { return (NodeTraits::hasTail<Ts>() || ...); }

    template <int I> auto& get() noexcept                   { return std::get<I> (children); }
    template <int I> const auto& get() const noexcept       { return std::get<I> (children); }

    /** The connection of parameter I, to connect it to its targets. */
    template <int I> auto& getParameter() noexcept          { return parameters.template getParameter<I>(); }

    /** Applies a value through the connection of parameter I. */
    template <int I>
    void setParameter (double value)
    {
        parameters.template call<I> (value);
    }

    void reset()
    {
        forEachChild ([] (auto& c) { c.reset(); });
    }

    void handleKobuEvent (kobu::KobuEvent& e)
    {
        forEachChild ([&e] (auto& c) { NodeTraits::forwardEvent (c, e); });
    }

    void initialise (void* ownerNode)
    {
        forEachChild ([ownerNode] (auto& c) { NodeTraits::forwardInitialise (c, ownerNode); });
    }

    /** A runtime source's message reaches every child that is, or holds, a runtime target. */
    void connectToRuntimeTarget (bool shouldAdd, const kobu::runtime_target::connection& c)
        requires (NodeTraits::hasRuntimeTargets<Ts>() || ...)
    {
        forEachChild ([shouldAdd, &c] (auto& child) { NodeTraits::forwardRuntimeConnection (child, shouldAdd, c); });
    }

    void setExternalData (const void* data, int index)
    {
        forEachChild ([data, index] (auto& c) { NodeTraits::forwardExternalData (c, data, index); });
    }

    template <typename F>
    void forEachChild (F&& f)
    {
        std::apply ([&f] (auto&... c) { (f (c), ...); }, children);
    }

protected:
    std::tuple<Ts...> children;
    ParameterList parameters;
};

} // namespace vantra::container
