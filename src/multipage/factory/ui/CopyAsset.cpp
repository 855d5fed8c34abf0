#include "multipage/factory/ui/CopyAsset.h"

#include "multipage/factory/ui/TaskPaths.h"
#include "update/FileReplacement.h"

namespace kobu::multipage::factory
{

CopyAsset::CopyAsset (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (auto* waitJob = dynamic_cast<WaitJob*> (job.get()))
        waitJob->jobFunction = performTaskStatic;
}

Asset::Ptr CopyAsset::getAsset (const State& state, const juce::var& infoObject)
{
    const auto reference = infoObject["Source"].toString().trim();

    if (! reference.startsWith ("${") || ! reference.endsWithChar ('}'))
        return nullptr;

    const auto id = reference.substring (2, reference.length() - 1);

    for (auto* a : state.assets)
        if (a->id == id)
            return a;

    return nullptr;
}

juce::Result CopyAsset::performTaskStatic (WaitJob& job)
{
    auto& state = job.state;

    if (state.isSandboxed())
        return juce::Result::ok();

    auto asset = getAsset (state, job.infoObject);

    if (asset == nullptr)
        return juce::Result::fail ("Can't find asset");

    // An absolute name gives only its file name; a relative one keeps its folders below the
    // target (a name that would leave the target is refused below).
    const auto assetName = asset->filename.replaceCharacter ('\\', '/');
    const auto isAbsolute = assetName.startsWithChar ('~') || assetName.startsWithChar ('/');
    const auto fileName = isAbsolute ? juce::File::createLegalFileName (assetName.fromLastOccurrenceOf ("/", false, false))
                                     : assetName;

    juce::File folder;

    if (auto r = TaskPaths::getFileFromJob (state, job.infoObject, "Target", folder); r.failed())
        return r;

    if (folder == juce::File())
        return juce::Result::fail ("No target directory specified");

    const auto destination = TaskPaths::resolveInside (folder, fileName);

    if (destination == juce::File())
        return juce::Result::fail ("The asset file name " + asset->filename.quoted() + " is no file name");

    state.eventBroadcaster.sendMessage (juce::sendNotificationAsync, MessageType::FileOperation,
                                        "Trying to write asset " + asset->id + " to " + destination.getFullPathName());

    if (auto r = folder.createDirectory(); r.failed())
        return juce::Result::fail ("Can't create directory " + folder.getFullPathName());

    if (const auto parent = destination.getParentDirectory(); parent != folder && parent.createDirectory().failed())
        return juce::Result::fail ("Can't create directory " + parent.getFullPathName());

    const auto start = juce::Time::getMillisecondCounter();

    if (! asset->isIncludedInCurrentOS())
        return juce::Result::fail ("Trying to access an asset that isn't included in the current OS");

    // The new contents go to a file beside the destination and replace it only once they are
    // whole: a write that fails keeps the old file.
    FileReplacement temp (destination, FileReplacement::productOptions());

    if (auto r = temp.begin(); r.failed())
        return juce::Result::fail ("Error at writing file: " + r.getErrorMessage());

    {
        juce::FileOutputStream out (temp.getTemporary(), 16384);

        if (! out.openedOk())
            return juce::Result::fail ("Error at writing file: " + out.getStatus().getErrorMessage());

        const auto size = asset->data.getSize();
        const auto* bytes = static_cast<const char*> (asset->data.getData());
        constexpr size_t blockSize = 8192;

        for (size_t offset = 0; offset < size; offset += blockSize)
        {
            const auto n = juce::jmin (blockSize, size - offset);

            if (! out.write (bytes + offset, n) || state.threadShouldExit())
                return juce::Result::fail ("File write operation failed at " + juce::String ((juce::int64) (offset / 1024)) + "kb. Disk full?");

            job.progressSlot() = (double) offset / (double) size;
        }

        out.flush();

        if (out.getStatus().failed())
            return juce::Result::fail ("Write error: " + destination.getFullPathName());
    }

    if (auto r = temp.commit(); r.failed())
        return r;

    if (juce::Time::getMillisecondCounter() - start < 500)
    {
        job.progressSlot() = 0.0;

        for (int i = 0; i < 100; ++i)
        {
            state.wait (10);
            job.progressSlot() = i / 100.0;
        }
    }

    job.progressSlot() = 1.0;
    state.eventBroadcaster.sendMessage (juce::sendNotificationAsync, MessageType::FileOperation, "... Done");
    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
