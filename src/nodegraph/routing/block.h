#pragma once

#include "nodegraph/routing/block_base.h"

namespace vantra::cable
{

/** The cable of a send/receive pair inside a compiled network: a ring of NC channels × the
    block size its send was prepared with, per voice (see block_base), and nothing else.

    The pair is connected once, when the network is built (send.getTypedCable().connect
    (receive)), so the cable keeps no connection list and no node to restore one from. Frames
    carry nothing: a send's frame is not stored and a receive adds nothing to its frame, so a
    loop closed through this cable only works in block processing.

    @code
    routing::send<1, cable::block<1, 2>> s;
    routing::receive<1, cable::block<1, 2>> r;
    s.getTypedCable().connect (r);
    @endcode
*/
template <int NV, int NC>
class block : public block_base<NV, NC>
{
public:
    block() = default;

    ~block() override
    {
        this->detachReceives();
    }

    template <typename FrameType>
    void writeFrame (const FrameType&) noexcept {}

    template <typename FrameType>
    void addToFrame (FrameType&, float) noexcept {}
};

} // namespace vantra::cable
