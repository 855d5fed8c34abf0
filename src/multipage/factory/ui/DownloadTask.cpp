#include "multipage/factory/ui/DownloadTask.h"

#include "multipage/factory/ui/TaskPaths.h"

#include <memory>

namespace kobu::multipage::factory
{

DownloadTask::DownloadTask (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (auto* waitJob = dynamic_cast<WaitJob*> (job.get()))
        waitJob->jobFunction = performTaskStatic;
}

juce::String DownloadTask::getSizeText (juce::int64 n)
{
    n = juce::jmax ((juce::int64) 0, n);
    return n > 1048575 ? juce::String (n / 1048576) + "MB" : juce::String (n / 1024) + "kB";
}

juce::Result DownloadTask::performTaskStatic (WaitJob& job)
{
    auto& state = job.state;
    const auto& info = job.infoObject;

    if (state.isSandboxed())
        return juce::Result::ok();

    const auto network = [&job] (const juce::String& text) { job.logNetwork (text); };

    const auto id = info["ID"].toString();
    juce::File target;

    if (auto r = TaskPaths::getFileFromJob (state, info, "Target", target); r.failed())
        return r;

    if (target.isDirectory())
        throw juce::Result::fail ("Target must not be a directory");

    const auto source = expandStateVariables (info["Source"].toString(), &state);
    auto url = source.isNotEmpty() && juce::URL::isProbablyAWebsiteURL (source) ? juce::URL (source) : juce::URL();

    if (url.isEmpty())
    {
        return job.simulateProgress ("Empty download, simulating...");
    }

    // Without a target, the file itself is temporary: kept by the state after success.
    std::unique_ptr<juce::TemporaryFile> keptFile;

    if (target == juce::File())
    {
        keptFile = std::make_unique<juce::TemporaryFile> (juce::File::createLegalFileName (id.isEmpty() ? "download" : id));
        target = keptFile->getFile();
    }

    if (auto r = target.getParentDirectory().createDirectory(); r.failed())
        throw r;

    // The download goes to a fresh file beside the target (JUCE appends to an existing one).
    juce::TemporaryFile partial (target, juce::TemporaryFile::useHiddenFile);

    network ("Download " + url.toString (true));
    network ("Target file: " + target.getFullPathName());

    auto task = url.downloadToFile (partial.getFile(), juce::URL::DownloadTaskOptions()
                                                          .withExtraHeaders (info["ExtraHeaders"].toString())
                                                          .withUsePost ((bool) info["UsePost"]));

    if (task == nullptr)
        return job.abort ("Download failed");

    while (! task->isFinished())
    {
        if (state.threadShouldExit())
        {
            task.reset();
            return juce::Result::fail ("Aborted");
        }

        const auto total = task->getTotalLength();
        const auto done = task->getLengthDownloaded();

        if (total > 0)
            job.progressSlot() = (double) done / (double) total;

        job.setStatusMessage (getSizeText (done) + " / " + getSizeText (total));
        state.wait (100);
    }

    if (task->hadError() || task->statusCode() >= 400)
    {
        task.reset();
        return job.abort ("Download failed");
    }

    task.reset();

    if (! partial.overwriteTargetFileWithTemporary())
        return job.abort ("Download failed");

    job.progressSlot() = 1.0;
    network ("Download complete");

    if (id.isNotEmpty())
        state.setGlobalProperty (juce::Identifier (id), target.getFullPathName());

    if (keptFile != nullptr)
    {
        network ("Keep temporary file: " + target.getFullPathName());
        state.tempFiles.add (keptFile.release());
    }

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
