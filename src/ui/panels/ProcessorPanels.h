#pragma once

namespace kobu
{

/** Installs the creators of the panels bound to modules (the data editors, the MIDI player
    overlays) in the floating tiles' panel registry. Safe to call more than once.
*/
struct ProcessorPanels
{
    static void installInterfaceCreators();
};

} // namespace kobu
