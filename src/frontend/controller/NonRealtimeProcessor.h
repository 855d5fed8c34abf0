#pragma once

namespace kobu
{

/** A module that renders differently while the host renders offline (faster than real time),
    for example one that works in the background while playing live.

    The main controller tells every such module of its tree when the host's offline switch
    changes; the call comes under the AudioLock, so no block is rendered meanwhile.
*/
class NonRealtimeProcessor
{
public:
    virtual ~NonRealtimeProcessor() = default;

    /** The host switched offline rendering on (true) or off (false). */
    virtual void nonRealtimeModeChanged (bool isNonRealtime) = 0;
};

} // namespace kobu
