// The fuzz target of the MPE panel's clipboard texts.
//
// runMPEClipboardInput() treats the bytes as a clipboard text: it is read as curve data and as
// MPE values as the row menu reads it, a curve text is pasted into an MPE modulator's curve and
// a values text into the modulator's state (as "Paste values from clipboard" does, here
// directly: no audio runs), and the modulator is then copied back and reset. The test run calls it over a corpus of damaged texts
// (tests/ui/mpe/MPEClipboardFuzzTest.cpp); compiled with KOBU_MPE_CLIPBOARD_FUZZER, this file
// also provides the entry point of a libFuzzer binary.

#include "complexdata/Table.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/MPEModulator.h"
#include "modules/modulators/ui/mpe/MPEPanelModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kobu::fuzz
{

/** Runs one input on the modulator; always returns 0 (a crash or a sanitizer report is the
    failure).
*/
int runMPEClipboardInput (MPEModulator& m, const std::uint8_t* data, std::size_t size)
{
    size = juce::jmin (size, (std::size_t) 65536);

    const auto* chars = reinterpret_cast<const char*> (data);
    const auto text = juce::CharPointer_UTF8::isValidString (chars, (int) size) ? juce::String::fromUTF8 (chars, (int) size)
                                                                                : juce::String (juce::CharPointer_ASCII ("0."));

    const auto content = MPEPanelModel::readClipboardText (text);

    if (content.isCurve)
        if (auto* t = m.getTable (0))
            t->restoreData (text);

    if (MPEPanelModel::isValidValues (content.xml.get()))
    {
        juce::XmlElement copy (*content.xml);
        copy.setAttribute ("ID", m.getId());
        m.restoreFromValueTree (juce::ValueTree::fromXml (copy));
    }

    // What was pasted is copied back and read again.
    const auto written = MPEPanelModel::createValuesText (m.storeAsValueTree());
    const auto again = MPEPanelModel::readClipboardText (written);
    juce::ignoreUnused (again);

    m.resetToDefaults();
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_MPE_CLIPBOARD_FUZZER)
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The main controller needs JUCE's GUI side. It is never shut down (see the layout fuzzer).
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One engine for the whole run, never destroyed.
    static auto* mc = new kobu::MainController();
    static auto* modulator = new kobu::MPEModulator (mc, "FuzzMPE", 4, kobu::Modulation::Pitch);
    return kobu::fuzz::runMPEClipboardInput (*modulator, data, size);
}
#endif
