#pragma once

#include <tuple>
#include <type_traits>

namespace vantra::parameter
{

/** The parameters of a node made of other nodes: parameter I drives the I-th connection.

    A container whose parameter argument is a single connection treats it as a list of one
    (see list_of).
*/
template <typename... Connections>
struct list
{
    static constexpr bool isList = true;
    static constexpr int size = (int) sizeof... (Connections);

    template <int I>
    auto& getParameter() noexcept { return std::get<I> (connections); }

    template <int I>
    void call (double value) const
    {
        if constexpr (I >= 0 && I < size)
            std::get<I> (connections).call (value);
    }

    std::tuple<Connections...> connections;
};

namespace detail
{
    template <typename P, typename = void>
    struct is_list : std::false_type {};

    template <typename P>
    struct is_list<P, std::void_t<decltype (P::isList)>> : std::true_type {};
}

/** The list itself, or a list of the one connection. */
template <typename P>
using list_of = std::conditional_t<detail::is_list<P>::value, P, list<P>>;

} // namespace vantra::parameter
