#include "multipage/factory/ui/MavoDecoder.h"

#include "multipage/factory/ui/TaskPaths.h"
#include "streaming/codec/MavoArchiver.h"

namespace kobu::multipage::factory
{

namespace mavoDecoderHelpers
{
    /** Logs the archiver's messages on the state and copies the progress it writes (on the
        job thread) into the job's progress, which the dialogs read.
    */
    struct Reporter : public mavo::MavoArchiver::Listener
    {
        Reporter (BackgroundTask::WaitJob& j, bool total) : job (j), useTotal (total) {}

        void statusMessage (const juce::String& m) override    { update(); job.state.log (MessageType::MavoArchive, m); }
        void detailMessage (const juce::String& m) override    { update(); job.state.log (MessageType::MavoArchive, m); }
        void errorMessage (const juce::String& m) override     { update(); job.state.log (MessageType::MavoArchive, m); }

        void update()                                          { job.progressSlot() = useTotal ? totalProgress.load() : partProgress.load(); }

        BackgroundTask::WaitJob& job;
        const bool useTotal;
        std::atomic<double> totalProgress { 0.0 }, partProgress { 0.0 };
    };
}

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

    mavoDecoderHelpers::Reporter reporter (job, (bool) info["UseTotalProgress"]);
    mavo::MavoArchiver archiver (&state);
    archiver.setListener (&reporter);

    mavo::ExtractionOptions options;
    options.sourceFile = source;
    options.targetFolder = target;
    options.fullDynamics = (bool) info["SupportFullDynamics"];
    options.totalProgress = &reporter.totalProgress;
    options.partProgress = &reporter.partProgress;

    if (! archiver.extractSampleData (options))
        return juce::Result::fail ("MAVO extraction failed");

    reporter.update();

    if ((bool) info["Cleanup"])
    {
        const auto name = source.getFileNameWithoutExtension();

        for (auto& f : source.getParentDirectory().findChildFiles (juce::File::findFiles, false))
            if (f.getFileNameWithoutExtension() == name)
                f.deleteFile();
    }

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
