#include "multipage/factory/ui/UnzipTask.h"

#include "multipage/factory/ui/CopyAsset.h"
#include "multipage/factory/ui/TaskPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace kobu::multipage::factory
{

namespace unzipHelpers
{
    void broadcast (State& state, const juce::String& text)
    {
        state.eventBroadcaster.sendMessage (juce::sendNotificationAsync, MessageType::FileOperation, text);
    }

    /** Writes the entry's data to a temporary file beside the target and moves it into place. */
    juce::Result writeEntry (juce::ZipFile& zip, int index, const juce::File& file)
    {
        if (! file.getParentDirectory().createDirectory())
            return juce::Result::fail ("Can't create the folder " + file.getParentDirectory().getFullPathName());

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

        if (in == nullptr)
            return juce::Result::fail ("Can't read the archive entry " + zip.getEntry (index)->filename);

        juce::TemporaryFile temp (file);

        {
            // Unbuffered, so that every write reports its failure; flush() would also sync
            // each file to the disk, which makes a large archive many times slower.
            juce::FileOutputStream out (temp.getFile(), 0);

            if (! out.openedOk())
                return juce::Result::fail ("Can't write " + file.getFullPathName());

            const auto expected = zip.getEntry (index)->uncompressedSize;
            const auto written = out.writeFromInputStream (*in, -1);

            if (out.getStatus().failed() || written != expected)
                return juce::Result::fail ("Can't write " + file.getFullPathName());
        }

        if (! temp.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("Can't write " + file.getFullPathName());

        return juce::Result::ok();
    }

    /** Turns the FLAC file into a WAV file beside it; a file that does not decode stays. */
    void decodeFlac (const juce::File& flacFile)
    {
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (flacFile.createInputStream().release(), true));

        if (reader == nullptr)
            return;

        const auto wavFile = flacFile.withFileExtension ("wav");
        juce::TemporaryFile temp (wavFile);
        bool complete = false;

        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::OutputStream> out (temp.getFile().createOutputStream());

            if (out == nullptr)
                return;

            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), reader->sampleRate,
                                                                                  reader->getChannelLayout(),
                                                                                  (int) reader->bitsPerSample,
                                                                                  reader->metadataValues, 0));

            if (writer == nullptr)
                return;

            out.release();
            complete = writer->writeFromAudioReader (*reader, 0, -1);
        }

        reader.reset();

        if (complete && temp.overwriteTargetFileWithTemporary())
            flacFile.deleteFile();
    }

    bool isBundleExecutable (const juce::File& f)
    {
        const auto parent = f.getParentDirectory();
        return parent.getFileName() == "MacOS" && parent.getParentDirectory().getFileName() == "Contents";
    }
}

UnzipTask::UnzipTask (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (auto* waitJob = dynamic_cast<WaitJob*> (job.get()))
        waitJob->jobFunction = performTaskStatic;
}

juce::String UnzipTask::skipFirstFolder (const juce::String& entryName)
{
    const auto name = entryName.replaceCharacter ('\\', '/');
    return name.containsChar ('/') ? name.fromFirstOccurrenceOf ("/", false, false) : juce::String();
}

juce::Result UnzipTask::performTaskStatic (WaitJob& job)
{
    auto& state = job.state;
    const auto& info = job.infoObject;

    if (state.isSandboxed())
        return juce::Result::ok();

    const auto overwrite = info.hasProperty ("Overwrite") ? (bool) info["Overwrite"] : true;
    const auto skipIfNoSource = (bool) info["SkipIfNoSource"];

    juce::File target, source;

    if (auto r = TaskPaths::getFileFromJob (state, info, "Target", target); r.failed())
        return r;

    if (auto r = TaskPaths::getFileFromJob (state, info, "Source", source); r.failed())
        return r;

    if (target == juce::File())
        return juce::Result::fail ("No target directory specified");

    std::unique_ptr<juce::ZipFile> zip;
    Asset::Ptr asset;
    const auto fromFile = source.existsAsFile();

    if (fromFile)
    {
        unzipHelpers::broadcast (state, "Create directory " + target.getFullPathName());
        target.createDirectory();
        zip = std::make_unique<juce::ZipFile> (source);
        unzipHelpers::broadcast (state, "Open zip file from " + source.getFullPathName());
    }
    else
    {
        asset = CopyAsset::getAsset (state, info);

        if (asset == nullptr || asset->type != Asset::Type::Archive)
        {
            if (skipIfNoSource)
            {
                unzipHelpers::broadcast (state, "Skip extracting of nonexistent source " + source.getFullPathName());
                return juce::Result::ok();
            }

            return juce::Result::fail (asset == nullptr ? "No source archive specified" : "Asset type is not an archive");
        }

        unzipHelpers::broadcast (state, "Open zip file from asset with filename " + asset->filename);
        unzipHelpers::broadcast (state, "Create directory " + target.getFullPathName());
        target.createDirectory();
        zip = std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (asset->data, false), true);
    }

    const auto skipFirst = (bool) info["SkipFirstFolder"];
    const auto decodeFlac = (bool) info["DecodeFlac"];
    const auto n = zip->getNumEntries();

    // A damaged or truncated download reads as an archive without entries: that is no
    // extraction, and the source is kept for the user to look at (no cleanup).
    if (n == 0)
        return juce::Result::fail ("Can't read the archive "
                                   + (fromFile ? source.getFullPathName() : asset->filename).quoted()
                                   + ": it is damaged or holds no files");

    // Every name is checked before anything is written, so that a hostile archive leaves
    // the target as it was.
    juce::Array<juce::File> files;
    juce::Array<bool> isFolder;

    for (int i = 0; i < n; ++i)
    {
        const auto* entry = zip->getEntry (i);
        auto name = entry->filename.replaceCharacter ('\\', '/');

        if (skipFirst)
            name = skipFirstFolder (name);

        if (entry->isSymbolicLink)
            return juce::Result::fail ("The archive entry " + entry->filename.quoted() + " is a symbolic link");

        // Only the dropped top folder itself becomes empty; it has nothing to write.
        if (name.isEmpty() || name == "/")
        {
            files.add (juce::File());
            isFolder.add (false);
            continue;
        }

        auto file = TaskPaths::resolveInside (target, name);

        if (file == juce::File())
            return juce::Result::fail ("The archive entry " + entry->filename.quoted() + " would leave the target folder");

        files.add (file);
        isFolder.add (name.endsWithChar ('/'));
    }

    for (int i = 0; i < n; ++i)
    {
        if (state.threadShouldExit())
            return juce::Result::fail ("Aborted");

        job.progressSlot() = (double) i / (double) n;

        // The dropped top folder's entry stands for the target itself.
        const auto file = files[i] != juce::File() ? files[i] : target;

        if (isFolder[i])
        {
            if (! file.createDirectory())
                return juce::Result::fail ("Can't create the folder " + file.getFullPathName());
        }
        else if (files[i] != juce::File())
        {
            // An existing file is kept when "Overwrite" is off; it is still an entry of the
            // archive, made runnable and listed like the others.
            if (overwrite || ! file.exists())
            {
                if (auto r = unzipHelpers::writeEntry (*zip, i, file); r.failed())
                    return r;

                if (decodeFlac && file.hasFileExtension ("flac"))
                    unzipHelpers::decodeFlac (file);
            }

            if (unzipHelpers::isBundleExecutable (file))
            {
                file.setExecutePermission (true);
                unzipHelpers::broadcast (state, "  Setting execution permissions for  " + file.getFullPathName());
            }
        }

        // Every entry gets its line, folders and kept files included.
        if (state.numEventConsoles > 0)
            unzipHelpers::broadcast (state, "  Uncompressing " + file.getFullPathName()
                                                + " (" + juce::String (zip->getEntry (i)->uncompressedSize / 1024) + "kB)");

        if (state.threadShouldExit())
            return juce::Result::fail ("Aborted");

        if (n <= 9)
            state.wait (100);
    }

    job.progressSlot() = 1.0;
    unzipHelpers::broadcast (state, "Unzip operation complete (" + juce::String (n) + " files)");

    if (fromFile && (bool) info["Cleanup"] && ! source.deleteFile())
        throw juce::Result::fail ("Can't delete source archive");

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
