#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/** The modifier bits that scripts give and read: shift 1, ctrl 2, alt 4, cmd 8, with the
    mouse buttons as the toolkit numbers them (left 16, right 32, middle 64).

    The cmd bit is the platform's command key: the cmd key on macOS, the control key
    elsewhere (the toolkit's command modifier), so that a setting that asks for cmd also
    answers ctrl on Linux and Windows, where a control press sets both 2 and 8.
*/
struct ModifierBits
{
    enum Bits
    {
        shift = 1,
        ctrl  = 2,
        alt   = 4,
        cmd   = 8
    };

    /** The toolkit's modifier flags as script bits. */
    static int fromKeys (const juce::ModifierKeys& mods) noexcept;

    /** Script bits as the toolkit's modifier flags: cmd (8) also sets the platform's command
        flag, for a toolkit call that tests flags (a slider's velocity-mode modifier, say).
    */
    static int toKeyFlags (int bits) noexcept;

    /** True when the platform's command key is held. */
    static bool isCmdDown (const juce::ModifierKeys& mods) noexcept { return (fromKeys (mods) & cmd) != 0; }
};

} // namespace kobu
