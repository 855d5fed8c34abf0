#include "scripting/objects/ProcessLauncher.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace kobu
{

bool ProcessLauncher::start (const juce::StringArray& programAndArguments)
{
    if (programAndArguments.isEmpty() || programAndArguments[0].isEmpty())
        return false;

    std::vector<std::string> storage;

    for (const auto& a : programAndArguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;

    for (auto& s : storage)
        argv.push_back (s.data());

    argv.push_back (nullptr);

    pid_t pid = 0;
    return posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0;
}

bool ProcessLauncher::openFile (const juce::File& file, const juce::String& parameters)
{
    if (! file.exists())
        return false;

    const auto path = file.getFullPathName();
    struct stat info {};

    const auto isExecutable = ! file.isDirectory() && ::stat (path.toRawUTF8(), &info) == 0
                              && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;

    if (isExecutable)
    {
        juce::StringArray argv (path);
        auto parts = juce::StringArray::fromTokens (parameters, true);

        for (auto& p : parts)
            argv.add (p.unquoted());

        argv.removeEmptyStrings();
        return start (argv);
    }

    return start ({ "xdg-open", path });
}

bool ProcessLauncher::reveal (const juce::File& file)
{
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return folder.isDirectory() && start ({ "xdg-open", folder.getFullPathName() });
}

} // namespace kobu
