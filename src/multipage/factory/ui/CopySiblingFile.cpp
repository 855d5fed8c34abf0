#include "multipage/factory/ui/CopySiblingFile.h"

#include "multipage/factory/ui/TaskPaths.h"

namespace kobu::multipage::factory
{

CopySiblingFile::CopySiblingFile (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (auto* waitJob = dynamic_cast<WaitJob*> (job.get()))
        waitJob->jobFunction = performTaskStatic;
}

juce::Result CopySiblingFile::performTaskStatic (WaitJob& job)
{
    auto& state = job.state;

    if (state.isSandboxed())
        return juce::Result::ok();

    juce::File source, target;

    if (auto r = TaskPaths::getFileFromJob (state, job.infoObject, "Source", source); r.failed())
        return r;

    if (auto r = TaskPaths::getFileFromJob (state, job.infoObject, "Target", target); r.failed())
        return r;

    if (! target.isDirectory())
        return juce::Result::fail ("Target is not a directory");

    if (source == juce::File() || ! source.exists())
        return juce::Result::fail ("Can't find source file " + (source == juce::File() ? juce::String() : source.getFullPathName()));

    if (source.existsAsFile())
        return source.copyFileTo (target.getChildFile (source.getFileName())) ? juce::Result::ok()
                                                                              : juce::Result::fail ("Can't copy file to target");

    const auto files = source.findChildFiles (juce::File::findFiles, true, "*");
    const auto parent = source.getParentDirectory();
    target.getChildFile (source.getFileName()).createDirectory();

    for (int i = 0; i < files.size(); ++i)
    {
        if (state.threadShouldExit())
            return juce::Result::fail ("Aborted");

        const auto destination = target.getChildFile (files[i].getRelativePathFrom (parent));
        destination.getParentDirectory().createDirectory();

        if (! files[i].copyFileTo (destination))
            return juce::Result::fail ("Error at writing file " + destination.getFullPathName());

        job.progressSlot() = (double) (i + 1) / (double) files.size();
    }

    for (int step = 0; step < 30; ++step)
    {
        if (state.threadShouldExit())
            return juce::Result::fail ("Aborted");

        job.progressSlot() = step / 30.0;
        state.wait (30);
    }

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
