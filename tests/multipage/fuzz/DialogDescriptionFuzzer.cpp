// The fuzz target of dialog descriptions.
//
// runDialogDescriptionInput() reads the bytes as a JSON dialog description: text that is no
// JSON ends there; anything else makes a sandboxed state (with its assets) and a dialog, shows the first
// page, paints it, walks forward and back through the pages, exports the description and builds
// a dialog from the export again. The test run calls it over a corpus of damaged descriptions
// (tests/multipage/DialogDescriptionFuzzTest.cpp); compiled with
// KOBU_DIALOG_DESCRIPTION_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kobu::fuzz
{

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runDialogDescriptionInput (const std::uint8_t* data, std::size_t size)
{
    size = juce::jmin (size, (std::size_t) 65536);

    const auto* chars = reinterpret_cast<const char*> (data);

    if (! juce::CharPointer_UTF8::isValidString (chars, (int) size))
        return 0;

    juce::var description;

    if (juce::JSON::parse (juce::String::fromUTF8 (chars, (int) size), description).failed())
        return 0;

    using namespace kobu::multipage;

    State::Ptr state (new State (description));

    // A mutated description may name any folder or web address: checking it must not make
    // folders on this machine or download anything.
    state->setSandboxed (true);

    {
        auto dialog = std::make_unique<Dialog> (description, *state);
        dialog->setSize (juce::jlimit (1, 1200, dialog->getWidth()), juce::jlimit (1, 900, dialog->getHeight()));
        dialog->loadStyleFromLayoutData();
        dialog->refreshCurrentPage();

        {
            juce::Image image (juce::Image::ARGB, 320, 240, true);
            juce::Graphics g (image);
            dialog->paintEntireComponent (g, true);
        }

        for (int i = 0; i < 4; ++i)
            dialog->navigate (true);

        dialog->navigate (false);

        const auto exported = dialog->exportAsJSON();
        dialog.reset();

        Dialog again (exported, *state);
        again.refreshCurrentPage();
    }

    state->shutDown();
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_DIALOG_DESCRIPTION_FUZZER)
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Components, fonts and timers need JUCE's GUI side. It is never shut down: at exit JUCE's
    // own statics may already be gone (a static initialiser freed JUCE's shutdown list twice).
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runDialogDescriptionInput (data, size);
}
#endif
