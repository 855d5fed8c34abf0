#pragma once

#include "core/modulation/ModulationDisplayValue.h"

namespace kobu
{

/** The interface of a module whose chains drive root parameters of its active network (the
    parameters that take external modulation): the display of that modulation, asked by the
    parameter's position among the root parameters, which is what the knob of a root parameter
    in the graph editor knows. The module's attribute numbers need not follow those positions
    (a sound generator's own attributes come first; an interface control stands for a parameter
    that the network does not forward), so the module's own query by attribute does not serve.

    The interface is mixed into a module class and is never destroyed through itself.
*/
class NetworkModulationDisplaySource
{
public:
    /** The query function of the chain that drives the active network's root parameter at
        this position, or null for a parameter that no chain of the module drives.
    */
    virtual ModulationDisplayValue::QueryFunction::Ptr createNetworkModulationQueryFunction (int parameterIndex) const = 0;

protected:
    NetworkModulationDisplaySource() = default;
    ~NetworkModulationDisplaySource() = default;
};

} // namespace kobu
