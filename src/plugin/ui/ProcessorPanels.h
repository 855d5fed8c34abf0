#pragma once

namespace kobu
{

/** Installs the creators of the panels bound to modules (the data editors, the MIDI player
    overlays) and of the front-end panels made with their tile alone (the keyboard, the tooltip
    bar, the performance label, the about page, the macro and MIDI learn tables, the MIDI
    channel and source lists, the MIDI activity lamp) in the floating tiles' panel registry.
    Safe to call more than once.
*/
struct ProcessorPanels
{
    static void installInterfaceCreators();
};

} // namespace kobu
