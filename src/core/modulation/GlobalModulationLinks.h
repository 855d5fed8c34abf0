#pragma once

namespace kobu
{

/** What the main controller asks of the modules of global modulation after a module-tree
    load and before a preset is cleared, without knowing their classes.

    A global modulator (the reader side) retries its pending connection; a global modulator
    container (the source side) lets go of every node-graph target it feeds and empties its
    matrix connections.
*/
class GlobalModulationLinks
{
public:
    virtual ~GlobalModulationLinks() = default;

    /** A reader: retries a connection that could not be made when it was restored. True when
        the module is connected afterwards (or has nothing to connect). A source: true.
    */
    virtual bool connectPendingGlobalModulation()       { return true; }

    /** A source: disconnects its runtime targets and empties its matrix data. */
    virtual void releaseGlobalModulationTargets()       {}
};

} // namespace kobu
