#include "nodegraph/network/RuntimeTarget.h"

namespace kobu::runtime_target
{

void target_base::handleConnectionMessage (bool connect, const connection& c)
{
    if (c.source == nullptr || c.source->getType() != type)
        return;

    const int n = c.source->getRuntimeHash();
    const int m = current.source != nullptr ? current.source->getRuntimeHash() : -1;

    if (n != index || (connect && n == m))
        return;

    if (connect)
    {
        // The old source is left first: a refused connect leaves the target disconnected.
        if (current.source != nullptr && current.disconnectFunction != nullptr)
            current.disconnectFunction (current.source, this);

        const bool accepted = c.connectFunction == nullptr || c.connectFunction (c.source, this);

        if (accepted)
            current = c;
        else
            current = {};
    }
    else
    {
        const bool accepted = c.disconnectFunction == nullptr || c.disconnectFunction (c.source, this);

        // Only the source the target follows disconnects it: another source of the same kind
        // and index that leaves (one whose connect was ignored) takes nothing with it.
        if (accepted && c.source == current.source)
            current = {};
    }

    connectionChanged();
}

} // namespace kobu::runtime_target
