#pragma once

namespace kobu::multipage
{

/** The kind of one line of a dialog's event log. The values are fixed numbers that consoles
    and log files filter by; MavoArchive (15) is a value of its own, not a set of flags.
*/
enum class MessageType
{
    Clear = 0,
    ValueChange = 1,
    Navigation = 2,
    ActionEvent = 4,
    Network = 8,
    MavoArchive = 15,
    ProgramStatus = 16,
    FileOperation = 32,
    Javascript = 64
};

} // namespace kobu::multipage
