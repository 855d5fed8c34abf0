#pragma once

namespace vantra::parameter
{

/** A connection that passes a value unchanged to parameter P of a target node.

    The network connects it to its target once, when it is built; a connection that was never
    connected drops the value.
*/
template <typename T, int P>
struct plain
{
    static constexpr bool isConnection = true;

    void connect (T& newTarget) noexcept    { target = &newTarget; }
    bool isConnected() const noexcept      { return target != nullptr; }

    void call (double value) const
    {
        if (target != nullptr)
            target->template setParameter<P> (value);
    }

    T* target = nullptr;
};

} // namespace vantra::parameter
