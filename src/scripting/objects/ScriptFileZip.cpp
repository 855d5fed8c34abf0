// Zip archives: the number of their entries and their extraction on a background thread.

#include "scripting/objects/ScriptFile.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/objects/PartUpdater.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingObjects
{

// Zip archives

int ScriptFile::getNumZippedItems (const juce::File& file)
{
    // A missing file counts as an archive without entries, the same answer as for a file whose
    // contents are no zip directory.
    if (! file.existsAsFile())
        return 0;

    juce::ZipFile zip (file);
    return zip.getNumEntries();
}


namespace
{
    /** Entries above this size are copied in blocks that report their progress. */
    constexpr juce::int64 largeZipEntryBytes = 209715200;

    // Every report to the script is a fresh object, so one that the script keeps does not change
    // under it when the next is filled. The copy is one level deep, which is enough for the plain
    // values used here; a source that is no object gives an empty one.
    juce::var copyProgressObject (const juce::var& source)
    {
        auto* o = new juce::DynamicObject();

        if (auto* s = source.getDynamicObject())
            for (const auto& p : s->getProperties())
                o->setProperty (p.name, p.value);

        return juce::var (o);
    }

    /** Whether a folder between the target folder and the file's folder is a symbolic link
        (a link inside the archive's own folders could point anywhere).
    */
    bool leadsThroughSymbolicLink (const juce::File& targetFolder, const juce::File& folder)
    {
        // Climbs from the file's folder up to the target, which itself is not tested. With the
        // target /a and the folder /a/b/c it looks at c, then b, and stops at /a.
        for (auto f = folder; f != targetFolder && f.isAChildOf (targetFolder); f = f.getParentDirectory())
            if (f.isSymbolicLink())
                return true;

        return false;
    }

    /** Extracts one large entry as JUCE's uncompressEntry() does (the same refusals of entries
        outside the target and of folders behind symbolic links, the same error texts), copying
        it in blocks of 32,768 bytes read 8,192 at a time and writing the share copied so far.
    */
    juce::Result extractLargeZipEntry (juce::ZipFile& zip, int index, const juce::File& targetFolder,
                                       bool overwrite, std::atomic<double>& partProgress)
    {
        const auto* entry = zip.getEntry (index);
        // Archives may carry backslashes as separators; one form is needed for the path and for
        // the folder test on the trailing slash.
        const auto entryPath = entry->filename.replaceCharacter ('\\', '/');

        if (entryPath.isEmpty())
            return juce::Result::ok();

        const auto targetFile = targetFolder.getChildFile (entryPath);

        // getChildFile resolves ".." and takes an absolute path as it is, so an entry such as
        // "../x" ends outside the target and is refused here, before anything is created or
        // deleted.
        if (! targetFile.isAChildOf (targetFolder))
            return juce::Result::fail ("Entry " + entryPath + " is outside the target directory");

        // Folders and links have no long contents to report on, so JUCE handles them itself.
        if (entryPath.endsWithChar ('/') || entry->isSymbolicLink)
            return zip.uncompressEntry (index, targetFolder, overwrite);

        // Opened before the old file is deleted: an entry that cannot be opened leaves the
        // existing file in place.
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

        if (in == nullptr)
            return juce::Result::fail ("Failed to open the zip file for reading");

        if (targetFile.exists())
        {
            // An existing file that may not be replaced counts as success, so the extraction goes
            // on with the next entry.
            if (! overwrite)
                return juce::Result::ok();

            // A FileOutputStream on an existing file writes at its end, so the old contents have
            // to go first.
            if (! targetFile.deleteFile())
                return juce::Result::fail ("Failed to write to target file: " + targetFile.getFullPathName());
        }

        if (leadsThroughSymbolicLink (targetFolder, targetFile.getParentDirectory()))
            return juce::Result::fail ("Parent directory leads through symlink for target file: " + targetFile.getFullPathName());

        if (! targetFile.getParentDirectory().createDirectory())
            return juce::Result::fail ("Failed to create target folder: " + targetFile.getParentDirectory().getFullPathName());

        {
            // The inner scope closes the stream before the file times are set below; a later flush
            // would change the modification time again.
            juce::FileOutputStream out (targetFile);

            if (out.failedToOpen())
                return juce::Result::fail ("Failed to write to target file: " + targetFile.getFullPathName());

            // At least 2, so that an entry with no usable size cannot cause a division by zero.
            const auto length = (double) juce::jmax ((juce::int64) 2, entry->uncompressedSize);
            juce::HeapBlock<char> block (32768);
            juce::int64 copied = 0;

            for (;;)
            {
                // Read by the updater's function in runZipExtraction while this loop runs, hence
                // the atomic. The cap at 1.0 covers an entry that yields more bytes than its
                // header states.
                partProgress.store (juce::jmin (1.0, (double) copied / length));
                int inBlock = 0;

                // A read may deliver less than asked for, so the block is filled in several steps,
                // four when each gives 8,192 bytes. A shorter last block is still written; the
                // round after it finds nothing and ends the copy.
                while (inBlock < 32768)
                {
                    const auto n = in->read (block.get() + inBlock, juce::jmin (8192, 32768 - inBlock));

                    if (n <= 0)
                        break;

                    inBlock += n;
                }

                if (inBlock == 0)
                    break;

                if (! out.write (block.get(), (size_t) inBlock))
                    return juce::Result::fail ("Failed to write to target file: " + targetFile.getFullPathName());

                copied += inBlock;
            }
        }

        targetFile.setCreationTime (entry->fileTime);
        targetFile.setLastModificationTime (entry->fileTime);
        targetFile.setLastAccessTime (entry->fileTime);
        return juce::Result::ok();
    }
} // namespace

void ScriptFile::extractZipFile (const juce::var& targetArgument, bool overwrite, const juce::var& callback)
{
    juce::File target;

    if (targetArgument.isString())
    {
        const auto text = targetArgument.toString();

        if (text.startsWithChar ('~') || text.startsWithChar ('/'))
            target = juce::File (text);
    }
    else if (auto* other = fromVar (targetArgument))
    {
        target = other->getFile();
    }

    // Holds a reference to this script object, so it still exists when the task runs, even if the
    // script has dropped it. The other captures are copies for the same reason.
    juce::var self (this);
    auto task = [self, target, overwrite, callback] (Processor*)
    {
        if (auto* file = fromVar (self))
            file->runZipExtraction (target, overwrite, callback);

        return SafeFunctionCall::succeeded;
    };

    auto* mc = getMainController();
    auto* module = dynamic_cast<Processor*> (getScriptProcessor());

    // Without a controller or a module there is nothing to defer to: the extraction then runs
    // right here and the call returns when it is done.
    if (mc != nullptr && module != nullptr)
        mc->getKillStateHandler().deferToThread (module, task, TargetThread::SampleLoadingThread);
    else
        task (nullptr);
}

void ScriptFile::runZipExtraction (const juce::File& target, bool overwrite, const juce::var& callback)
{
    juce::ZipFile zip (f);
    auto* mc = getMainController();

    auto* initial = new juce::DynamicObject();
    // Owns the object behind the raw pointer. A failure or an abort replaces the state, so the
    // pointer must not be used after the loop has begun.
    juce::var state (initial);
    initial->setProperty ("Status", 0);
    initial->setProperty ("Progress", 0.0);
    initial->setProperty ("TotalBytesWritten", 0);
    initial->setProperty ("Cancel", false);
    initial->setProperty ("Target", target.getFullPathName());
    initial->setProperty ("CurrentFile", "");
    initial->setProperty ("Error", "");

    WeakCallbackHolder holder (getScriptProcessor(), nullptr, callback, 1);

    // Objects handed to the script are read back under the script lock: the script may
    // change them (its "Cancel") on its own thread meanwhile.
    const auto underScriptLock = [mc] (const std::function<void()>& f)
    {
        if (mc == nullptr)
        {
            f();
            return;
        }

        // Polls with a try lock instead of waiting, so a thread that is told to exit does not hang
        // on a busy script. In that case the function is not run at all.
        while (! juce::Thread::currentThreadShouldExit())
        {
            const LockHelpers::ScopedTryLock sl (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

            if (sl.isLocked())
            {
                f();
                return;
            }

            juce::Thread::sleep (1);
        }
    };

    const auto send = [&holder] (const juce::var& object)
    {
        if (holder.isValid())
            holder.call (&object, 1);
    };

    const auto setPreloadProgress = [mc] (double p)
    {
        if (mc != nullptr)
            mc->getSampleManager().setPreloadProgress (p);
    };

    // The first report still has status 0; the state moves to 1 after it, so the copies made in
    // the loop carry 1.
    send (copyProgressObject (state));
    initial->setProperty ("Status", 1);

    const int n = zip.getNumEntries();
    juce::int64 total = 0, done = 0;

    // Negative sizes count as zero here and in the loop, so the running sum and the total agree.
    for (int i = 0; i < n; ++i)
        total += juce::jmax ((juce::int64) 0, zip.getEntry (i)->uncompressedSize);

    for (int i = 0; i < n; ++i)
    {
        // A thread that is shutting down leaves at once, without the closing report of status 2.
        if (juce::Thread::currentThreadShouldExit())
            return;

        const auto* entry = zip.getEntry (i);
        const auto size = juce::jmax ((juce::int64) 0, entry->uncompressedSize);

        setPreloadProgress ((double) i / (double) n);

        auto copy = copyProgressObject (state);
        auto* c = copy.getDynamicObject();
        c->setProperty ("Progress", (double) i / (double) n);
        c->setProperty ("TotalBytesWritten", done);
        c->setProperty ("CurrentFile", entry->filename);

        juce::Result result = juce::Result::ok();

        if (size <= largeZipEntryBytes)
        {
            // With 500 entries or more the small ones send no report of their own; the preload
            // progress above still advances.
            if (n <= 499)
                send (copy);

            result = zip.uncompressEntry (i, target, overwrite);
        }
        else
        {
            std::atomic<double> partProgress { 0.0 };
            const juce::var entryCopy = copyProgressObject (copy);

            {
                // The function reads the part progress by reference but has its own copies of the
                // size and of the bytes done before this entry. The inner scope ends the updater
                // before the result is handled.
                PartUpdater updater ([&, size, done, entryCopy]
                {
                    // Weighted by bytes: with 100 of 400 MB done, an entry of 300 MB that is half
                    // copied gives (300 * 0.5 + 100) / 400 = 0.625.
                    const auto progress = total > 0 ? ((double) size * partProgress.load() + (double) done) / (double) total : 0.0;
                    setPreloadProgress (progress);

                    auto report = copyProgressObject (entryCopy);
                    report.getDynamicObject()->setProperty ("Progress", progress);
                    send (report);
                }, 200);

                result = extractLargeZipEntry (zip, i, target, overwrite, partProgress);
            }
        }

        // The full declared size is added, also for an entry that was skipped because its file
        // existed.
        done += size;

        if (result.failed())
        {
            // The state takes over the error, so the closing report, which is copied from the
            // state, carries it too.
            underScriptLock ([&] { c->setProperty ("Error", result.getErrorMessage()); state = copyProgressObject (copy); });
            send (copy);
            break;
        }

        bool cancelled = false;
        underScriptLock ([&] { cancelled = (bool) c->getProperty ("Cancel"); });

        if (cancelled)
        {
            underScriptLock ([&] { c->setProperty ("Error", "User abort"); state = copyProgressObject (copy); });
            send (copy);
            break;
        }
    }

    // Sent after success, failure and abort alike, with the progress at 1.0 each time; the script
    // tells them apart by "Error".
    auto last = copyProgressObject (state);
    auto* l = last.getDynamicObject();
    l->setProperty ("Status", 2);
    l->setProperty ("Progress", 1.0);
    l->setProperty ("TotalBytesWritten", done);
    l->setProperty ("CurrentFile", "");
    send (last);
}

} // namespace kobu::ScriptingObjects
