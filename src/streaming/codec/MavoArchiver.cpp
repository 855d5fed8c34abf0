/*
 * Unpacks a chain of archive parts into a target folder, steered by four-byte flags in the stream.
 * extractSampleData() reads strictly forward: metadata, an optional header file, extra files
 * copied byte for byte, then one entry per monolith, whose FLAC bytes are gathered from as many
 * parts as they span into a temporary file and then transcoded chunk by chunk through a
 * KobuLosslessAudioFormatWriter. nextFlag() stores the flag on which the loops branch, while
 * expectFlag() only tests for one that must follow. The lambdas in that method share the current
 * part and its index, so a step that reads out of turn misaligns the reads after it.
 */
#include "streaming/codec/MavoArchiver.h"

#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/codec/KobuLosslessAudioFormatWriter.h"
#include "streaming/codec/StreamFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace mavo
{

namespace
{
    // The writer takes a chunk that is no multiple of 4096 samples only as the last one, and
    // 0x40000 is 262144, or 64 times 4096. A monolith of 600000 samples is passed on as 262144,
    // 262144 and 75712. A new size must stay a multiple of 4096, or zeros would land inside the
    // audio.
    constexpr int archiveChunkSamples = 0x40000;
    constexpr juce::int64 copyBlockBytes = 1 << 16;
    constexpr int maxNameBytes = 4096;
    constexpr int maxMetadataBytes = 16 * 1024 * 1024;

    // Reads eight bytes, least significant first, and leaves value untouched on a short read. The
    // result may be negative; copyBytes() refuses such a length.
    bool readArchiveInt64 (juce::InputStream& in, juce::int64& value)
    {
        char bytes[8];

        if (in.read (bytes, 8) != 8)
            return false;

        value = (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes);
        return true;
    }

    /** The bytes left in a stream, or a large number when its length is unknown. */
    juce::int64 bytesLeftIn (juce::InputStream& in)
    {
        const auto total = in.getTotalLength();
        // The largest value lets the length test in copyBytes() pass when the length is unknown; a
        // short stream then shows up in the copy itself.
        return total < 0 ? std::numeric_limits<juce::int64>::max() : total - in.getPosition();
    }

    /** Deletes a file when the scope ends. */
    struct ScopedFileRemover
    {
        explicit ScopedFileRemover (juce::File f) : file (std::move (f)) {}
        ~ScopedFileRemover() { if (file != juce::File()) file.deleteFile(); }
        juce::File file;
    };

    /** The temporary file of a FLAC stream: "TmpFlac.flac" in the folder, or a free variant
        with a number in brackets, made atomically. Extractions and checks may run at once in
        one folder (the temporary folder of a check above all); a name picked by looking
        first could be taken by another one meanwhile and overwritten or removed under its
        reader. The null file when none can be made.
    */
    juce::File createTemporaryFlacFile (const juce::File& folder)
    {
        for (int n = 1; n <= 1000; ++n)
        {
            const auto name = n == 1 ? juce::String ("TmpFlac.flac") : "TmpFlac (" + juce::String (n) + ").flac";
            const auto file = folder.getChildFile (name);
            // O_CREAT with O_EXCL creates the file or fails if the name exists, in one step, so
            // two extractions can't get the same name. The empty file stays as the claim on that
            // name, open to its owner only.
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

            if (fd >= 0)
            {
                ::close (fd);
                return file;
            }

            // Only a taken name is worth another try: a missing folder or a lack of permission
            // would fail the same way for the next number.
            if (errno != EEXIST)
                break;
        }

        return {};
    }
} // namespace

MavoArchiver::MavoArchiver (juce::Thread* threadToPoll)
    : thread (threadToPoll)
{
}

juce::String MavoArchiver::getFlagName (int flag)
{
    static const char* const names[] = { "BeginMetadata", "EndMetadata", "BeginName", "EndName", "BeginTime", "EndTime",
                                         "BeginMonolithLength", "EndMonolithLength", "BeginMonolith", "EndMonolith",
                                         "SplitMonolith", "ResumeMonolith", "EndOfArchive" };

    // The names cover the flags 0 to EndOfArchive, so the range test keeps the index inside the
    // table. Later flags, such as HeaderFileStart, and the -1 of a short read are logged as
    // "Undefined".
    return (flag >= 0 && flag <= EndOfArchive) ? juce::String (names[flag]) : juce::String ("Undefined");
}

int MavoArchiver::nextFlag (juce::InputStream& input)
{
    char bytes[4];
    // Fewer than four bytes give -1, which the extraction takes as a read error. The value is kept
    // in currentFlag because the loops in extractSampleData() go on testing it after this call.
    currentFlag = input.read (bytes, 4) == 4 ? (int) juce::ByteOrder::littleEndianInt (bytes) : -1;
    detail ("    R " + getFlagName (currentFlag));
    return currentFlag;
}

bool MavoArchiver::expectFlag (juce::InputStream* input, int expected)
{
    if (input == nullptr)
        return false;

    // The log gets the flag that is expected, so after a mismatch it names what should have come
    // and not what was found. currentFlag is left alone and still holds the flag last read by
    // nextFlag().
    detail ("    R " + getFlagName (expected));
    char bytes[4];

    if (input->read (bytes, 4) != 4)
        return false;

    return (int) juce::ByteOrder::littleEndianInt (bytes) == expected;
}

bool MavoArchiver::readZeroTerminatedText (juce::InputStream& in, juce::String& result, int maxBytes)
{
    juce::MemoryOutputStream text;

    // One round more than maxBytes leaves room for the terminating zero. With maxBytes 4, "abcd"
    // and its zero pass in five rounds, while a fifth non-zero byte ends the loop and the text is
    // refused.
    for (int i = 0; i <= maxBytes; ++i)
    {
        char c = 0;

        if (in.read (&c, 1) != 1)
            return false;

        if (c == 0)
        {
            // The bytes are checked before a string is made from them, and result is set only once
            // they pass, so on failure the caller's text is unchanged.
            if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (text.getData()),
                                                         (int) text.getDataSize()))
                return false;

            result = text.toUTF8();
            return true;
        }

        text.writeByte (c);
    }

    return false;
}

juce::Array<juce::File> MavoArchiver::listPartFiles (const juce::File& firstPart)
{
    juce::Array<juce::File> parts;
    const auto base = firstPart.getFileNameWithoutExtension();

    for (const auto& f : firstPart.getParentDirectory().findChildFiles (juce::File::findFiles, false, base + ".kr*"))
    {
        // Only the archive's own parts: ".kr1", ".kr2", ... never "base.pdf" or "base.kr1.bak".
        const auto extension = f.getFileExtension();

        // The length test is needed because containsOnly() is true for an empty text: a bare ".kr"
        // would otherwise count as a part.
        if (f.getFileNameWithoutExtension() == base && extension.startsWith (".kr")
            && extension.length() > 3 && extension.substring (3).containsOnly ("0123456789"))
            parts.add (f);
    }

    parts.sort();
    return parts;
}

juce::File MavoArchiver::partFileFor (const juce::File& firstPart, int k)
{
    const auto name = firstPart.getFileNameWithoutExtension() + ".kr" + juce::String (k);
    detail ("New Part " + name);
    return firstPart.getSiblingFile (name);
}

juce::File MavoArchiver::resolveInside (const juce::File& folder, const juce::String& name)
{
    // Drive prefixes such as "C:" and leading backslashes are tested by hand, since
    // isAbsolutePath() on a POSIX system recognises neither.
    if (name.isEmpty() || juce::File::isAbsolutePath (name) || name.startsWithChar ('\\') || name.containsChar (0)
        || (name.length() > 1 && name[1] == ':'))
        return {};

    juce::StringArray components;
    // Splitting at both separators also finds a ".." between backslashes. Only a whole component
    // counts, so a name such as "take..2" stays allowed.
    components.addTokens (name, "/\\", {});

    for (const auto& c : components)
        if (c == "..")
            return {};

    const auto result = folder.getChildFile (name.replaceCharacter ('\\', '/'));
    return result.isAChildOf (folder) ? result : juce::File();
}

//==============================================================================
bool MavoArchiver::extractSampleData (const ExtractionOptions& options)
{
    const auto& target = options.targetFolder;

    if (! options.checkOnly && ! target.isDirectory() && ! target.createDirectory().wasOk())
        status ("Can't create target directory");

    const auto readError = [this]
    {
        error ("Read error");
        return false;
    };

    // Counted once, for the total progress only; parts are opened by number. The minimum of 1
    // keeps the division below defined when no file fits the pattern.
    const int numParts = juce::jmax (1, listPartFiles (options.sourceFile).size());
    int partIndex = 1;
    auto part = std::make_unique<juce::FileInputStream> (options.sourceFile);

    if (part->failedToOpen())
        return readError();

    juce::FlacAudioFormat flacFormat;
    KobuLosslessAudioFormat mavoFormat;

    const auto updatePartProgress = [&]
    {
        const auto length = part->getTotalLength();
        const double p = length > 0 ? (double) part->getPosition() / (double) length : 0.0;

        if (options.partProgress != nullptr)
            options.partProgress->store (p);

        // Parts count equally, whatever their size: halfway through part 2 of 4 the total is (2 -
        // 1 + 0.5) / 4 = 0.375.
        if (options.totalProgress != nullptr)
            options.totalProgress->store (((double) partIndex - 1.0 + p) / (double) numParts);
    };

    /** Copies n archive bytes into out (or skips them with a null out); false on a short archive.
        The bytes go block by block, so that the part and total progress follow the read
        position through a long monolith rather than jumping once it is done.
    */
    const auto copyBytes = [&] (juce::int64 n, juce::OutputStream* out, bool& writeFailed)
    {
        // The stated length is tested before a byte is copied, so one that is too long for the
        // part fails at once instead of leaving a partial copy.
        if (n < 0 || n > bytesLeftIn (*part))
            return false;

        for (juce::int64 left = n; left > 0;)
        {
            const auto block = juce::jmin (left, copyBlockBytes);

            if (out == nullptr)
            {
                const auto before = part->getPosition();
                // skipNextBytes() returns nothing, so the positions before and after tell whether
                // the whole block was there.
                part->skipNextBytes (block);

                if (part->getPosition() - before != block)
                    return false;
            }
            else if (out->writeFromInputStream (*part, block) != block)
            {
                // The length was tested above, so a short block is put down to the output. The
                // result is still true: false is kept for a short archive, and writeFailed carries
                // the other case.
                writeFailed = true;
                return true;
            }

            left -= block;
            updatePartProgress();
        }

        return true;
    };

    /** Writes n archive bytes to a file inside the target folder, replacing it when complete. */
    const auto extractFile = [&] (const juce::File& file, juce::int64 n)
    {
        bool writeFailed = false;

        if (options.checkOnly)
            return copyBytes (n, nullptr, writeFailed);

        file.getParentDirectory().createDirectory();
        juce::TemporaryFile temporary (file, juce::TemporaryFile::putNumbersInBrackets);
        bool ok = true;

        {
            // The inner scope closes the stream before the temporary file replaces the target. The
            // status is read after flush(), when the buffered bytes have been written too.
            juce::FileOutputStream out (temporary.getFile(), 16384);
            writeFailed = out.failedToOpen();

            if (! writeFailed)
                ok = copyBytes (n, &out, writeFailed);

            out.flush();
            writeFailed = writeFailed || out.getStatus().failed();
        }

        if (! ok)
            return false;

        if (writeFailed || ! temporary.overwriteTargetFileWithTemporary())
        {
            error ("File write error for " + file.getFullPathName());
            return false;
        }

        return true;
    };

    /** Moves to the next part file. */
    const auto openNextPart = [&]
    {
        // The lambdas hold part by reference, so they go on with the new stream. A part that can't
        // be opened isn't reported here: the expectFlag() after each call gets no bytes and fails.
        part.reset();
        ++partIndex;
        part = std::make_unique<juce::FileInputStream> (partFileFor (options.sourceFile, partIndex));

        if (! part->failedToOpen())
            updatePartProgress();
    };

    /** A complete extraction ends every progress at 1, whatever the last chunk or part was
        (a stray file that shares the archive's name counts as a part it never reads).
    */
    const auto finished = [&]
    {
        for (auto* p : { options.progress, options.partProgress, options.totalProgress })
            if (p != nullptr)
                p->store (1.0);

        return true;
    };

    // Metadata.
    juce::String metadata;

    if (! expectFlag (part.get(), BeginMetadata) || ! readZeroTerminatedText (*part, metadata, maxMetadataBytes)
        || ! expectFlag (part.get(), EndMetadata))
        return readError();

    detail (metadata);
    // The header file and the extra files may be absent, so from here on a flag is read first and
    // then decides what follows.
    nextFlag (*part);

    if (currentFlag == HeaderFileStart)
    {
        detail ("    Read Header file");
        juce::int64 n = 0;

        if (! readArchiveInt64 (*part, n))
            return readError();

        detail (juce::String (n) + " bytes");
        bool writeFailed = false;

        if (! (options.checkOnly ? copyBytes (n, nullptr, writeFailed) : extractFile (target.getChildFile ("header.dat"), n)))
            return writeFailed ? false : readError();

        if (! expectFlag (part.get(), HeaderFileEnd))
            return readError();

        nextFlag (*part);
    }

    while (currentFlag == ExtraFileStart)
    {
        detail ("    Read Additional file");
        juce::int64 n = 0;
        juce::String name;

        if (! readArchiveInt64 (*part, n))
            return readError();

        detail (juce::String (n) + " bytes");

        if (! readZeroTerminatedText (*part, name, maxNameBytes))
            return readError();

        const auto file = resolveInside (target, name);

        if (file == juce::File() || ! extractFile (file, n) || ! expectFlag (part.get(), ExtraFileEnd))
            return readError();

        nextFlag (*part);
    }

    if (currentFlag == -1)
        return readError();

    while (currentFlag == BeginName)
    {
        juce::String name, timeText;

        if (! readZeroTerminatedText (*part, name, maxNameBytes) || ! expectFlag (part.get(), EndName))
            return readError();

        detail ("  Reading Monolith " + name);
        status ("Extracting " + name);
        updatePartProgress();

        if (! expectFlag (part.get(), BeginTime) || ! readZeroTerminatedText (*part, timeText, maxNameBytes)
            || ! expectFlag (part.get(), EndTime))
            return readError();

        if (shouldExit())
            return false;

        const auto targetFile = resolveInside (target, name);

        if (targetFile == juce::File())
            return readError();

        const auto archiveTime = juce::Time::fromISO8601 (timeText).toMilliseconds();
        bool write = true;

        // A check ignores the overwrite mode and decodes the entry. With overwriteIfNewer, equal
        // times leave the existing file in place, since the comparison is strict.
        if (targetFile.exists() && ! options.checkOnly)
        {
            if (options.overwriteMode == ExtractionOptions::leaveExistingFiles)
                write = false;
            else if (options.overwriteMode == ExtractionOptions::overwriteIfNewer)
                write = archiveTime > targetFile.getLastModificationTime().toMilliseconds();
        }

        bool writeFailed = false;

        // The bytes of a skipped monolith still have to be passed over, through each part it
        // spans, because the next entry starts only after them.
        if (! write)
        {
            detail ("  Skipping File ");
            juce::int64 n = 0;

            if (! expectFlag (part.get(), BeginMonolithLength) || ! readArchiveInt64 (*part, n)
                || ! expectFlag (part.get(), EndMonolithLength) || ! expectFlag (part.get(), BeginMonolith)
                || ! copyBytes (n, nullptr, writeFailed))
                return readError();

            // Each piece but the last ends with SplitMonolith. The next part then opens with a new
            // length, for its own piece only, and has ResumeMonolith where the first piece has
            // BeginMonolith.
            while (nextFlag (*part) == SplitMonolith)
            {
                openNextPart();

                if (! expectFlag (part.get(), BeginMonolithLength) || ! readArchiveInt64 (*part, n)
                    || ! expectFlag (part.get(), EndMonolithLength))
                    return readError();

                if (shouldExit())
                    return false;

                if (! expectFlag (part.get(), ResumeMonolith) || ! copyBytes (n, nullptr, writeFailed))
                    return readError();
            }

            if (currentFlag == -1)
                return readError();

            // The loop above used up the flag that closes the monolith. One more is read because
            // the outer loop looks for the start of the next entry in currentFlag.
            nextFlag (*part);

            if (currentFlag == -1)
                return readError();

            continue;
        }

        detail ("  Overwriting File ");

        // The FLAC data passes through a temporary file, which is always removed. A check
        // writes it outside the target folder.
        const auto flacFolder = options.checkOnly ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                  : targetFile.getParentDirectory();
        flacFolder.createDirectory();
        // Declared before the streams and the reader that use the file, so they are destroyed
        // first and the file is removed on every way out of this round.
        const ScopedFileRemover temporaryFlac (createTemporaryFlacFile (flacFolder));

        {
            juce::FileOutputStream flacOut (temporaryFlac.file, 16384);
            juce::int64 n = 0;

            if (temporaryFlac.file == juce::File() || flacOut.failedToOpen())
            {
                error ("File write error for " + temporaryFlac.file.getFullPathName());
                return false;
            }

            if (! expectFlag (part.get(), BeginMonolithLength) || ! readArchiveInt64 (*part, n)
                || ! expectFlag (part.get(), EndMonolithLength))
                return readError();

            status ("Creating temp file");

            if (! expectFlag (part.get(), BeginMonolith) || ! copyBytes (n, &flacOut, writeFailed))
                return readError();

            while (nextFlag (*part) == SplitMonolith)
            {
                openNextPart();

                if (! expectFlag (part.get(), BeginMonolithLength) || ! readArchiveInt64 (*part, n)
                    || ! expectFlag (part.get(), EndMonolithLength) || ! expectFlag (part.get(), ResumeMonolith)
                    || ! copyBytes (n, &flacOut, writeFailed))
                    return readError();
            }

            if (currentFlag == -1)
                return readError();

            flacOut.flush();

            // Write errors of the copy are reported here, after flush() has pushed out the buffer,
            // since a full disk may show only then.
            if (writeFailed || flacOut.getStatus().failed())
            {
                error ("File write error for " + temporaryFlac.file.getFullPathName());
                return false;
            }
        }

        if (shouldExit())
            return false;

        // JUCE's FLAC reader must never be given a null stream.
        auto flacIn = temporaryFlac.file.createInputStream();

        if (flacIn == nullptr)
        {
            error ("File read error for " + temporaryFlac.file.getFullPathName());
            return false;
        }

        // The reader takes over the stream; the true has JUCE delete it also when no reader can be
        // made.
        std::unique_ptr<juce::AudioFormatReader> flacReader (flacFormat.createReaderFor (flacIn.release(), true));

        if (flacReader == nullptr)
            return false;

        const auto length = flacReader->lengthInSamples;
        const int channels = (int) flacReader->numChannels;
        detail ("    Samplerate: " + juce::String (flacReader->sampleRate, 1));
        detail ("    Channels: " + juce::String (channels));
        detail ("    Length: " + juce::String (length));

        // The order of these two matters: on an early return the writer is destroyed first and
        // lets go of its file before the TemporaryFile deletes it.
        std::unique_ptr<juce::TemporaryFile> temporaryTarget;
        std::unique_ptr<juce::AudioFormatWriter> writer;

        if (! options.checkOnly)
        {
            targetFile.getParentDirectory().createDirectory();
            temporaryTarget = std::make_unique<juce::TemporaryFile> (targetFile, juce::TemporaryFile::putNumbersInBrackets);
            auto out = std::make_unique<juce::FileOutputStream> (temporaryTarget->getFile(), 16384);

            if (! out->failedToOpen())
                writer.reset (mavoFormat.createWriterFor (out.get(), flacReader->sampleRate, (unsigned int) channels, 16, {}, 0));

            if (writer == nullptr)
            {
                // A rate the stream can't store is refused, not written under another rate's code.
                error ("File write error for " + targetFile.getFullPathName()
                       + (StreamFormat::isStoredRate (flacReader->sampleRate)
                              ? juce::String() : ": " + StreamFormat::describeUnstoredRate (flacReader->sampleRate)));
                return false;
            }

            // The writer owns the stream from here on. Until it existed, out kept the ownership,
            // so a refused format closes the file by itself.
            out.release();
            status ("Decompressing " + name);

            if (shouldExit())
                return false;

            // Both calls need the concrete writer and must come before the first chunk: the buffer
            // is to be sized by then, and new settings reach only the blocks that follow.
            auto& mavoWriter = dynamic_cast<KobuLosslessAudioFormatWriter&> (*writer);
            mavoWriter.preallocateMemory (length, channels);
            mavoWriter.setEncoderSettings (EncoderSettings::writerPreset (options.fullDynamics ? 2 : 0));
        }

        juce::AudioBuffer<float> chunk (juce::jmax (1, channels), archiveChunkSamples);

        if (options.progress != nullptr)
            options.progress->store (0.0);

        for (juce::int64 p = 0; p < length; p += archiveChunkSamples)
        {
            if (shouldExit())
                return false;

            const int n = (int) juce::jmin ((juce::int64) archiveChunkSamples, length - p);

            if (! flacReader->read (&chunk, 0, n, p, true, true))
            {
                error ("Read error");
                return false;
            }

            // A check has no writer, so there the decoding alone is the test.
            if (writer != nullptr && ! writer->writeFromAudioSampleBuffer (chunk, 0, n))
            {
                error ("File write error for " + targetFile.getFullPathName());
                return false;
            }

            if (options.progress != nullptr)
                options.progress->store ((double) (p + n) / (double) length);
        }

        if (writer != nullptr)
        {
            // The blocks have only been buffered so far. flush() writes the header and the data,
            // so its result decides whether the target may be replaced.
            if (! writer->flush())
            {
                error ("File write error: Flushing file " + targetFile.getFullPathName());
                return false;
            }

            if (shouldExit())
                return false;

            // Destroying the writer closes the output file before it is renamed over the target.
            writer.reset();

            if (! temporaryTarget->overwriteTargetFileWithTemporary())
            {
                error ("File write error for " + targetFile.getFullPathName());
                return false;
            }
        }

        flacReader.reset();
        nextFlag (*part);

        if (currentFlag == -1)
            return readError();
    }

    return finished();
}

} // namespace mavo
