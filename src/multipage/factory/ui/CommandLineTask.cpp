#include "multipage/factory/ui/CommandLineTask.h"

#include <thread>

#include <unistd.h>

namespace kobu::multipage::factory
{

CommandLineTask::CommandLineTask (Dialog& d, int width, const juce::var& info)
    : BackgroundTask (d, width, info)
{
    if (! infoObject.hasProperty ("Code"))
        if (auto* o = infoObject.getDynamicObject())
            o->setProperty ("Code", juce::String());

    if (auto* waitJob = dynamic_cast<WaitJob*> (job.get()))
        waitJob->jobFunction = performTaskStatic;
}

bool CommandLineTask::programExists (const juce::String& program)
{
    const auto isExecutable = [] (const juce::File& f) { return f.existsAsFile() && access (f.getFullPathName().toRawUTF8(), X_OK) == 0; };

    if (program.containsChar ('/'))
        return program.startsWithChar ('/') ? isExecutable (juce::File (program))
                                            : isExecutable (juce::File::getCurrentWorkingDirectory().getChildFile (program));

    juce::StringArray folders;
    folders.addTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {});

    for (auto& folder : folders)
        if (folder.startsWithChar ('/') && isExecutable (juce::File (folder).getChildFile (program)))
            return true;

    return false;
}

juce::Result CommandLineTask::performTaskStatic (WaitJob& job)
{
    auto& state = job.state;
    if (state.isSandboxed())
        return juce::Result::ok();

    const auto command = job.infoObject["Code"].toString();

    if (command.trim().isEmpty())
        return juce::Result::fail ("Command is empty");

    juce::StringArray args;
    args.addTokens (command, " \n\r\t", "\"");
    args.removeEmptyStrings();

    // The double quotes only join words into one argument (--target="/My Folder" is one):
    // without a shell to take them away, the program would get them as part of its text.
    for (auto& a : args)
        a = a.removeCharacters ("\"");

    // JUCE forks before it looks for the program, so a missing one would only show as an exit
    // code: it is looked for first.
    if (! programExists (args[0]))
        return juce::Result::fail ("command wasn't found");

    juce::ChildProcess process;

    if (! process.start (args))
        return juce::Result::fail ("command wasn't found");

    // The output is read on a thread of its own: the read lasts until the program closes its
    // output, and a program whose pipe is full would never end while nobody reads it.
    juce::String output;
    std::thread reader ([&process, &output] { output = process.readAllProcessOutput(); });

    bool stopped = false;

    while (process.isRunning())
    {
        if (state.threadShouldExit())
        {
            stopped = true;
            process.kill();
            break;
        }

        state.wait (10);
    }

    reader.join();

    if (stopped)
        return juce::Result::fail ("Aborted");

    state.eventBroadcaster.sendMessage (juce::sendNotificationAsync, MessageType::ActionEvent, output);

    if (process.getExitCode() != 0)
        return juce::Result::fail (output.isEmpty() ? "The command failed with the exit code " + juce::String (process.getExitCode()) : output);

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
