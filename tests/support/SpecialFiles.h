#pragma once

// Places that hold no regular file, made by a test in its own folder: a character device (a
// null device of the test's own, never the machine's), a FIFO, a symbolic link to a file, a
// socket; whether a place still holds what it held; and a reader that takes what a program
// writes into a FIFO.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace kobu::test
{

/** The kinds of things that a place may hold instead of a regular file. */
enum class SpecialFile
{
    device,     ///< a character device with the null device's numbers: what is written vanishes
    fifo,       ///< a FIFO
    link,       ///< a symbolic link "linked/real-<name>" to a file that holds "there before"
    socket      ///< a bound Unix socket (nobody listens)
};

/** Every kind, for tables of cases. */
inline constexpr SpecialFile allSpecialFiles[] = { SpecialFile::device, SpecialFile::fifo, SpecialFile::link, SpecialFile::socket };

const char* describe (SpecialFile kind);

/** Makes the thing at the place (its folder must exist). False, with the reason, when the
    system does not let the test make it: a device node needs the right to make one (root).
*/
bool makeSpecialFile (SpecialFile kind, const juce::File& place, juce::String& reason);

/** The file that a link made by makeSpecialFile() leads to. */
juce::File getLinkedFile (const juce::File& link);

/** Whether the place still holds the kind it was given (a link with the same text, a device of
    the same numbers); a failure says what it became.
*/
::testing::AssertionResult stillHolds (SpecialFile kind, const juce::File& place);

/** What a program writes into a FIFO, read on a thread of its own while the program runs.

    The FIFO is opened at once without waiting for a writer, so that nothing waits for one that
    never comes (a program that replaced the FIFO with a file, say, or refused to write it).
    A writer that opens the FIFO finds this reader there and does not wait either. A reader
    made to stop after some bytes closes the FIFO once they have come: the writer then meets a
    FIFO whose reader has gone.
*/
class FifoReader
{
public:
    explicit FifoReader (const juce::File& fifo, size_t stopAfterBytes = 0);
    ~FifoReader();

    bool isOpen() const noexcept                        { return opened; }

    /** Once the writer has ended (its process, or its write): takes what is left in the FIFO and
        gives all that was read.
    */
    juce::MemoryBlock finish();

private:
    void read();

    int fd = -1;
    bool opened = false;
    const size_t stopAfter;
    std::atomic<bool> writerEnded { false };
    std::string bytes;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (FifoReader)
};

} // namespace kobu::test
