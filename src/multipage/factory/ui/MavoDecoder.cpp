#include "multipage/factory/ui/MavoDecoder.h"

#include "multipage/factory/ui/TaskPaths.h"
#include "streaming/codec/MavoArchiver.h"

namespace kobu::multipage::factory
{

MavoDecoder::MavoDecoder (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (auto* waitJob = dynamic_cast<WaitJob*> (job.get()))
        waitJob->jobFunction = performTaskStatic;
}

juce::Result MavoDecoder::performTaskStatic (WaitJob& job)
{
    auto& state = job.state;
    const auto& info = job.infoObject;

    if (state.isSandboxed())
        return juce::Result::ok();

    juce::File source, target;

    if (auto r = TaskPaths::getFileFromJob (state, info, "Source", source); r.failed())
        return r;

    if (auto r = TaskPaths::getFileFromJob (state, info, "Target", target); r.failed())
        return r;

    if (target != juce::File() && ! target.isDirectory())
        target.createDirectory();

    if (source == juce::File())
        return juce::Result::fail ("No source archive specified");

    if (target == juce::File())
        return juce::Result::fail ("No target directory specified");

    // The state hears the archiver's notifications and logs them; the bar of the task shows
    // the progress of the whole extraction or that of the current part, the other goes to a
    // value that nothing shows.
    mavo::MavoArchiver archiver (&state);
    archiver.setListener (&state);

    std::atomic<double> unshownProgress { 0.0 };
    const auto useTotalProgress = (bool) info["UseTotalProgress"];

    mavo::ExtractionOptions options;
    options.sourceFile = source;
    options.targetFolder = target;
    options.fullDynamics = (bool) info["SupportFullDynamics"];
    options.totalProgress = useTotalProgress ? &job.progressSlot() : &unshownProgress;
    options.partProgress = useTotalProgress ? &unshownProgress : &job.progressSlot();

    if (! archiver.extractSampleData (options))
        return juce::Result::fail ("MAVO extraction failed");

    // The archive's own parts only: a manual or any other file that shares its name stays.
    if ((bool) info["Cleanup"])
        for (auto& f : mavo::MavoArchiver::listPartFiles (source))
            f.deleteFile();

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
