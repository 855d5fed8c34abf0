#pragma once

#include <tuple>

namespace vantra::parameter
{

/** A connection that converts a value with the range R (ranges::Identity leaves it as it is)
    and hands it to each of its connections in order.

    @code
    parameter::chain<ranges::Identity, parameter::plain<Env, 0>, parameter::plain<Env, 1>> p;
    p.getParameter<0>().connect (envelope);
    p.getParameter<1>().connect (envelope);
    p.call (36.6);   // attack, then release
    @endcode
*/
template <typename R, typename... Connections>
struct chain
{
    static constexpr bool isConnection = true;
    static constexpr int size = (int) sizeof... (Connections);

    template <int I>
    auto& getParameter() noexcept { return std::get<I> (connections); }

    void call (double value) const
    {
        const double v = R::from0To1 (value);
        std::apply ([v] (const auto&... c) { (c.call (v), ...); }, connections);
    }

    std::tuple<Connections...> connections;
};

} // namespace vantra::parameter
