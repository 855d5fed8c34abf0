#pragma once

namespace vantra::parameter
{

/** An unconnected output: it drops every value. */
struct empty
{
    static constexpr bool isConnection = true;

    void call (double) const noexcept {}
};

} // namespace vantra::parameter
