// The fuzz target of the data files of script multi-page dialogs.
//
// runDialogDataFileInput() reads the bytes as such a file: input that fails a check ends
// there with its message; a description that passes is shown as the script's dialog shows
// it (a sandboxed state, a dialog with the first page built and painted). The test run calls
// it over a corpus of damaged files (DialogDataFileFuzzTest.cpp); compiled with
// KOBU_DIALOG_DATA_FILE_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "multipage/ui/Dialog.h"
#include "scripting/components/MultipageDialogDataFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kobu::fuzz
{

/** Runs one input; returns 0 (a crash or a sanitizer report is the failure). */
int runDialogDataFileInput (const std::uint8_t* data, std::size_t size)
{
    juce::var description;

    if (MultipageDialogDataFile::readFromMemory (data, size, description).failed())
        return 0;

    using namespace kobu::multipage;

    State::Ptr state (new State (description));
    state->setSandboxed (true);

    {
        auto dialog = std::make_unique<Dialog> (description, *state);
        dialog->setSize (320, 240);
        dialog->loadStyleFromLayoutData();
        dialog->refreshCurrentPage();

        juce::Image image (juce::Image::ARGB, 320, 240, true);
        juce::Graphics g (image);
        dialog->paintEntireComponent (g, false);
    }

    state->shutDown();
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_DIALOG_DATA_FILE_FUZZER)
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runDialogDataFileInput (data, size);
}
#endif
