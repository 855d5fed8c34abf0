#pragma once

#include "update/FileReplacement.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace kobu::tool
{

/** The files that one run of a command-line tool writes, which exist only once the run has
    succeeded.

    Each file is written to a temporary file of its own beside it ("out.wav.k3x9qa.part",
    made anew, never one that exists), and commit() moves them all into place when the run
    has done everything it was asked. A run that fails, or ends in any other way before
    commit() (an error, an exception), removes its temporary files when the OutputFiles goes:
    a file that was there before the run is left as it was, and no file of a failed run is
    left that looks like a result. A fatal signal removes them too, once the tool's signal
    handler calls removeUnfinishedFilesAfterFatalSignal().

    What is already at a target's place decides how it is written (kobu::FileReplacement): a
    regular file is replaced as above; a symbolic link is followed to the file it leads to,
    which is replaced, and stays a link; a character device or a FIFO (--output /dev/stdout, a
    pipe to a player) is written through, as `cat > target` would, once every file of the run
    is in place, and stays what it was (a FIFO waits for its reader); a folder, a socket or a
    block device is refused, naming it, before anything is written.

    A file may be marked to stay untouched when the run would write the same bytes it holds
    already (a build step's output, which must not look newer when it did not change).

    @code
    OutputFiles outputs;
    juce::File part;

    if (auto r = outputs.begin (cwd.getChildFile ("out.wav"), part); r.failed())
        return messages.fail (r.getErrorMessage());

    ...write the WAV file into part; return messages.fail (...) on an error...

    if (auto r = outputs.commit(); r.failed())
        return messages.fail (r.getErrorMessage());
    @endcode
*/
class OutputFiles
{
public:
    /** Whether commit() replaces a file that already holds what the run wrote. */
    enum class WhenUnchanged
    {
        replace,        ///< the file is written again
        leaveAlone      ///< the file keeps its time stamp; the temporary file is removed
    };

    /** Whether a target that is a FIFO waits for the program that reads it, as a shell
        user's output would, or fails at once when none does (a window that saves must not
        hang).
    */
    enum class FifoReader
    {
        waitForIt,
        requireOne
    };

    explicit OutputFiles (FifoReader fifoReader = FifoReader::waitForIt) : fifoReaderPolicy (fifoReader) {}

    /** Removes every temporary file that commit() did not move into place. */
    ~OutputFiles();

    /** Makes the temporary file that stands for the target until commit(), empty, and gives
        it. Fails, naming the target, when the folder of the target does not exist or can't be
        written, when the target is of a kind that is refused (see the class), or when the
        target was begun already.
    */
    juce::Result begin (const juce::File& target, juce::File& temporary,
                        WhenUnchanged whenUnchanged = WhenUnchanged::replace);

    /** Begins the target and writes the data into its temporary file. */
    juce::Result write (const juce::File& target, const void* data, size_t numBytes,
                        WhenUnchanged whenUnchanged = WhenUnchanged::replace);

    juce::Result write (const juce::File& target, const juce::MemoryBlock& data,
                        WhenUnchanged whenUnchanged = WhenUnchanged::replace)
    {
        return write (target, data.getData(), data.getSize(), whenUnchanged);
    }

    /** Moves every temporary file into place, in the order they were begun, then writes
        through the devices and FIFOs among the targets. When a file can't be moved or a write
        through fails, the files moved before are removed again, with the rest, and the result
        names the target (what was written through before it can't be taken back).
    */
    juce::Result commit();

    /** Removes every temporary file not moved into place yet. */
    void discard();

    /** The targets begun so far (and not discarded), in order. */
    juce::Array<juce::File> getTargets() const;

    /** Removes the temporary files of every OutputFiles of the process. Only what a signal
        handler may call: for a tool's handler of fatal signals, before the process ends.
    */
    static void removeUnfinishedFilesAfterFatalSignal() noexcept;

private:
    struct Entry
    {
        std::unique_ptr<kobu::FileReplacement> replacement;
        WhenUnchanged whenUnchanged = WhenUnchanged::replace;
        int signalSlot = -1;
    };

    static void forget (Entry& entry);

    const FifoReader fifoReaderPolicy;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (OutputFiles)
};

} // namespace kobu::tool
