#pragma once

#include "streaming/codec/ExtractionOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace mavo
{

/** Installs a sample archive: a chain of part files (base.kr1, base.kr2, ...) holding a metadata
    text, an optional "header.dat", extra files and the library's monoliths as FLAC. The extra
    files are written as they are; each monolith is transcoded from FLAC into a mavo channel
    file, part file after part file, with messages and progress for a listener.

    Every file name read from an archive must resolve inside the target folder: an absolute
    name or one that climbs out is refused ("Read error") and nothing is written for it.
    Targets are written under a temporary name and renamed when complete, so a failed or
    cancelled transcode never leaves a partial file under the target's name; the temporary
    FLAC file is always removed. A check (checkOnly) decodes every monolith and writes or
    deletes nothing in the target folder.

    Runs on the caller's worker thread and stops (returning false) when that thread is asked to
    exit. One extraction at a time per archiver.
*/
class MavoArchiver
{
public:
    /** Receives the messages of an extraction, on the extracting thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A major step. */
        virtual void statusMessage (const juce::String& message) = 0;

        /** A log line. */
        virtual void detailMessage (const juce::String& message) = 0;

        /** The failure that ends the extraction. */
        virtual void errorMessage (const juce::String& message) = 0;
    };

    enum Flag
    {
        BeginMetadata = 0,
        EndMetadata,
        BeginName,
        EndName,
        BeginTime,
        EndTime,
        BeginMonolithLength,
        EndMonolithLength,
        BeginMonolith,
        EndMonolith,
        SplitMonolith,
        ResumeMonolith,
        EndOfArchive,
        HeaderFileStart,
        HeaderFileEnd,
        ExtraFileStart,
        ExtraFileEnd,
        NoFlagRead = 17
    };

    /** The thread whose exit requests the extraction polls (may be null: never stops early). */
    explicit MavoArchiver (juce::Thread* threadToPoll = nullptr);

    void setListener (Listener* newListener) noexcept           { listener = newListener; }

    /** Reads the archive to its end and installs it; see the class description. */
    bool extractSampleData (const ExtractionOptions& options);

    /** The part files of an archive: the first part and every "base.kr<k>" beside it. */
    static juce::Array<juce::File> listPartFiles (const juce::File& firstPart);

    /** Part k of the archive whose first part is given; sends "New Part " + its name. */
    juce::File partFileFor (const juce::File& firstPart, int k);

    /** Reads a flag, logs it and returns it (-1 when the stream ends). */
    int nextFlag (juce::InputStream& input);

    /** Logs the expected flag, reads one and tells whether they match. */
    bool expectFlag (juce::InputStream* input, int expected);

    static juce::String getFlagName (int flag);

    int getCurrentFlag() const noexcept                          { return currentFlag; }

    /** The file for a name read from the archive, or an invalid file when the name does not
        stay inside the folder.
    */
    static juce::File resolveInside (const juce::File& folder, const juce::String& name);

    /** Reads a zero-terminated UTF-8 text of at most maxBytes, as archives and packages store
        their names and metadata; false when the stream ends first, the text is longer or it
        is no valid UTF-8 (JUCE's strings must never be built from such bytes).
    */
    static bool readZeroTerminatedText (juce::InputStream& in, juce::String& result, int maxBytes);

private:
    void status (const juce::String& m)     { if (listener != nullptr) listener->statusMessage (m); }
    void detail (const juce::String& m)     { if (listener != nullptr) listener->detailMessage (m); }
    void error (const juce::String& m)      { if (listener != nullptr) listener->errorMessage (m); }
    bool shouldExit() const                 { return thread != nullptr && thread->threadShouldExit(); }

    Listener* listener = nullptr;
    int currentFlag = NoFlagRead;
    juce::Thread* thread = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MavoArchiver)
};

} // namespace mavo
