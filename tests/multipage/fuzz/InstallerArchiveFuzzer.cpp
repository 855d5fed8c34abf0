// The fuzz target of archives unpacked by a dialog's unzip task.
//
// runInstallerArchiveInput() takes the first byte as the task's switches ("SkipFirstFolder",
// "DecodeFlac", "Overwrite") and the rest as a zip archive, unpacks it into a fresh folder
// "box/target" and returns 1 when anything appeared outside the target (beside the archive in
// "box", or beside "box"), else 0. The test run calls it over a corpus of built and damaged
// archives (tests/multipage/InstallerArchiveFuzzTest.cpp); compiled with
// KOBU_INSTALLER_ARCHIVE_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "multipage/factory/ui/UnzipTask.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

/** Runs one input; 1 means that the task wrote outside its target. */
int runInstallerArchiveInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    size = juce::jmin (size, (std::size_t) (1 << 20));

    using namespace kobu::multipage;

    const juce::TemporaryFile root (juce::String(), juce::TemporaryFile::useHiddenFile);
    const auto box = root.getFile().getChildFile ("box");
    const auto target = box.getChildFile ("target");
    const auto archive = box.getChildFile ("in.zip");

    box.createDirectory();
    archive.replaceWithData (data + 1, size - 1);

    auto* info = new juce::DynamicObject();
    info->setProperty ("Source", archive.getFullPathName());
    info->setProperty ("Target", target.getFullPathName());
    info->setProperty ("SkipFirstFolder", (data[0] & 1) != 0);
    info->setProperty ("DecodeFlac", (data[0] & 2) != 0);
    info->setProperty ("Overwrite", (data[0] & 4) == 0);

    State::Ptr state (new State (juce::var (new juce::DynamicObject())));

    {
        multipage::factory::BackgroundTask::WaitJob job (*state, juce::var (info));

        try
        {
            multipage::factory::UnzipTask::performTaskStatic (job);
        }
        catch (const juce::Result&)
        {
        }
    }

    state->shutDown();

    auto outside = 0;

    for (auto& f : root.getFile().findChildFiles (juce::File::findFilesAndDirectories, false))
        if (f != box)
            outside = 1;

    for (auto& f : box.findChildFiles (juce::File::findFilesAndDirectories, false))
        if (f != archive && f != target)
            outside = 1;

    root.getFile().deleteRecursively();
    return outside;
}

} // namespace kobu::fuzz

#if defined (KOBU_INSTALLER_ARCHIVE_FUZZER)
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The state's log lines go through JUCE's message side.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (kobu::fuzz::runInstallerArchiveInput (data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
