// The fuzz target of archives unpacked by a dialog's unzip task.
//
// runInstallerArchiveInput() takes the first byte as switches and the rest as the input. With
// bit 3 clear the input is a zip archive: the unzip task ("SkipFirstFolder", "DecodeFlac",
// "Overwrite" from bits 0 to 2) unpacks it into a fresh folder "box/target", and the result is
// 1 when anything appeared outside the target (beside the archive in "box", or beside "box").
// With bit 3 set the input is a saved settings file (JSON with bit 0, else XML; child elements
// with bit 1) that a settings element of a dialog reads and writes back. The test run calls it over a corpus of built and damaged
// archives (tests/multipage/InstallerArchiveFuzzTest.cpp); compiled with
// KOBU_INSTALLER_ARCHIVE_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "multipage/factory/ui/PersistentSettings.h"
#include "multipage/factory/ui/UnzipTask.h"
#include "multipage/ui/Dialog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kobu::fuzz
{

namespace installerFuzz
{
    /** A settings element reads the file and writes it back; returns 0 (a crash is the failure). */
    int runSettingsInput (std::uint8_t switches, const std::uint8_t* data, std::size_t size)
    {
        using namespace kobu::multipage;

        const auto json = (switches & 1) != 0;
        const auto description = juce::JSON::parse (juce::String (R"({"Properties": {"Company": "FuzzedSettingsCompany", "ProjectName": "P"},
            "Children": [{"Type": "List", "Children": [{"Type": "PersistentSettings", "ID": "prefs", "Filename": "fuzz", "UseProject": true,
            "Items": "a: 1\nb: \"text\"", "ParseJSON": )") + (json ? "true" : "false") + R"(, "UseChildState": )"
            + ((switches & 2) != 0 ? "true" : "false") + "}]}]}");

        const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("FuzzedSettingsCompany");
        folder.getChildFile ("P").createDirectory();
        folder.getChildFile ("P").getChildFile (json ? "fuzz.json" : "fuzz.xml").replaceWithData (data, size);

        State::Ptr state (new State (description));

        {
            Dialog dialog (description, *state);
            dialog.refreshCurrentPage();

            if (auto* settings = dialog.findPageBaseForID ("prefs"))
                (void) settings->checkGlobalState ({});
        }

        state->shutDown();
        folder.deleteRecursively();
        return 0;
    }
}

/** Runs one input; 1 means that the task wrote outside its target. */
int runInstallerArchiveInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    size = juce::jmin (size, (std::size_t) (1 << 20));

    if ((data[0] & 8) != 0)
        return installerFuzz::runSettingsInput (data[0], data + 1, size - 1);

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
    // Settings files are written below the home folder: a temporary one, not the user's.
    char pattern[] = "/tmp/kobu-installer-fuzz-XXXXXX";

    if (mkdtemp (pattern) != nullptr)
        setenv ("HOME", pattern, 1);

    // The state's log lines and the dialog go through JUCE's message and GUI side.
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
