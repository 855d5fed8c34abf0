#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Puts new contents in place of a file, whole or not at all, and leaves alone what is not a
    file of its own to replace: the one way in which our tools and the product's writers (the
    presets, the files that scripts and panels export) write to a path they were given.

    The contents go into a temporary file first (begin() makes it and getTemporary() names it);
    commit() then puts them in place, by what the target is:
    - nothing: the temporary file, made beside the target, is renamed to it;
    - a regular file: the same, so that a reader sees the old file or the new one, never part
      of either; the new file keeps the old one's permissions (and, where the process may set
      it, its owner);
    - a symbolic link: the link is followed, through further links (each relative to the folder
      of its link), to the file it leads to, which is then written as above: the link stays a
      link. Links that go round or lead through more than maxLinks links are refused;
    - a character device or a FIFO: it is written through, opened for writing and written as
      `cat > target` would, and stays what it was (the temporary file is made in the system's
      temporary folder then). A FIFO that no program reads fails at once, or is waited for when
      the options say so (a tool's output, as a shell user expects; never inside a host);
    - a folder, a socket, a block device (a disk or a partition) or anything else: refused.
    Every failure is a result whose message names the target ("can't write '<path>': ...").
    A replacement that is not committed removes its temporary file when it goes. A file is
    renamed into place only once its new contents are flushed to the disk (and its folder is
    flushed after the rename), as careful programs do: after a power loss the name leads to the
    old contents or to the new ones, never to an empty file.

    @code
    FileReplacement replacement (target);

    if (auto r = replacement.begin(); r.failed())
        return r;

    ...write the whole file into replacement.getTemporary()...

    return replacement.commit();
    @endcode

    Threads: one replacement is used by one thread at a time; a write through to a FIFO whose
    reader went away is an error, never a SIGPIPE (the signal is held back on the calling
    thread while it writes).
*/
class FileReplacement
{
public:
    /** What commit() does with the target. */
    enum class Kind
    {
        newFile,        ///< nothing is there: the file is made
        regularFile,    ///< a file: replaced as a whole
        writeThrough    ///< a character device or a FIFO: written through, kept as it is
    };

    struct Options
    {
        /** A temporary file beside the target with a hidden name (".out.xml.k3x9qa.part"),
            which folder listings do not show, instead of "out.xml.k3x9qa.part".
        */
        bool hiddenTemporary = false;

        /** Whether writing through to a FIFO waits for a program to read it, as `cat > fifo`
            does, rather than failing at once when none does.
        */
        bool waitForFifoReader = false;
    };

    /** The options of the product's own writers: a hidden temporary file, and a FIFO only
        while a program reads it (an instance inside a host never waits).
    */
    static Options productOptions() noexcept                    { return { true, false }; }

    explicit FileReplacement (const juce::File& target);
    FileReplacement (const juce::File& target, Options options);

    /** Removes the temporary file unless commit() put it in place. */
    ~FileReplacement();

    /** Finds out what the target is (following its links), refuses what can't be written as
        a file, and makes the temporary file, empty. Fails, naming the target, for a folder
        that does not exist or can't be written, a target of a kind that is refused, links that
        go round, or a device or FIFO that can't be written.
    */
    juce::Result begin();

    /** The temporary file that stands for the target until commit() (after begin()). */
    const juce::File& getTemporary() const noexcept             { return temporary; }

    /** Writes the data as the temporary file's whole contents (after begin()). A write that
        the disk cuts short (a full disk, a file size limit) fails, naming the target: a
        cut-off file is never taken for the whole one.
    */
    juce::Result writeTemporary (const void* data, size_t numBytes);

    /** Puts the temporary file's contents in place (see the class) and forgets the temporary
        file. A failure leaves the target as it was (a write through may have been cut off
        part way; the target was never replaced) and removes the temporary file.
    */
    juce::Result commit();

    /** Removes the temporary file, if any; the target stays as it was. */
    void discard();

    const juce::File& getTarget() const noexcept                { return target; }

    /** The file whose contents change: the target, or the file that its links lead to (after
        begin()).
    */
    const juce::File& getDestination() const noexcept           { return destination; }

    Kind getKind() const noexcept                               { return kind; }

    //==============================================================================
    /** Writes the data as the whole contents of the target, as a replacement does. */
    static juce::Result writeData (const juce::File& target, const void* data, size_t numBytes, Options options);

    /** Writes the text, as UTF-8 without a byte-order mark, as the whole contents of the target. */
    static juce::Result writeText (const juce::File& target, const juce::String& text, Options options);

    /** Whether the file is a regular file, through its symbolic links: what a reader of a
        file's old contents may open without waiting (a FIFO waits for its writer) or reading
        forever (a device).
    */
    static bool isRegularFile (const juce::File& file);

    /** The most symbolic links followed from a target to its file. */
    static constexpr int maxLinks = 40;

private:
    juce::Result fail (const juce::String& reason) const;
    juce::Result failWithError (int error) const;
    juce::Result findDestination();
    juce::Result createTemporary (const juce::File& folder);
    juce::Result writeThroughToDestination();

    const juce::File target;
    const Options options;
    juce::File destination, temporary;
    Kind kind = Kind::newFile;
    bool isFifo = false;

    JUCE_DECLARE_NON_COPYABLE (FileReplacement)
};

} // namespace kobu
