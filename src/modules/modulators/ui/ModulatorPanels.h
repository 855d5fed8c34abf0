#pragma once

namespace kobu
{

/** The interface side of the built-in modulators: their floating-tile panels ("AHDSRGraph",
    "FlexAHDSRGraph"), installed with the tile's content factory.
*/
struct ModulatorPanels
{
    /** Registers the panels. Message thread; later calls do nothing. */
    static void installInterfaceCreators();
};

} // namespace kobu
