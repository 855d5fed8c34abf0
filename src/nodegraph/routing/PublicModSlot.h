#pragma once

namespace vantra::routing
{

/** The modulation value that a "public_mod" node offers to the node or network around it.

    The node writes value and raises changed when the value is new; the reader (the enclosing
    network or the module hosting a compiled network) takes the value and clears changed.
*/
struct PublicModSlot
{
    int changed = 0;
    float value = 0.0f;
};

} // namespace vantra::routing
