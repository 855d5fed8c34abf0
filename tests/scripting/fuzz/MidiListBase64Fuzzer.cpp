// The fuzz target of the Base64 texts that a MIDI list restores its values from (a text a
// script stored in a preset or a file).
//
// runMidiListBase64Input() reads the bytes as a text (as a file's text is read) into a list
// whose values are all 7, then checks what the list holds: a text that is no Base64 leaves
// every value at 7; any other changes at most the 512 bytes of the values, and the count of set
// values matches them. A non-zero result is a broken rule (the libFuzzer binary stops on it);
// AddressSanitizer stops a read or write outside the list. The test run calls it over a corpus
// (MidiListBase64FuzzTest.cpp); compiled with KOBU_MIDI_LIST_BASE64_FUZZER, this file also
// provides the entry point of a libFuzzer binary.

#include "scripting/objects/MidiList.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

int runMidiListBase64Input (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::createStringFromData (data, (int) size);

    const juce::ReferenceCountedObjectPtr<ScriptingObjects::MidiList> list (new ScriptingObjects::MidiList (nullptr));
    list->fill (7);

    const auto restored = list->restoreFromBase64String (text);
    int numSet = 0, numUnchanged = 0;

    for (int i = 0; i < ScriptingObjects::MidiList::numValues; ++i)
    {
        numSet += list->getValue (i) != -1 ? 1 : 0;
        numUnchanged += list->getValue (i) == 7 ? 1 : 0;
    }

    if (numSet != list->getNumSetValues())
        return 1;

    if (! restored && numUnchanged != ScriptingObjects::MidiList::numValues)
        return 2;

    // What a list writes, it reads back.
    const auto written = list->getBase64String();
    const juce::ReferenceCountedObjectPtr<ScriptingObjects::MidiList> copy (new ScriptingObjects::MidiList (nullptr));

    if (written.length() != 684 || ! copy->restoreFromBase64String (written) || copy->getBase64String() != written)
        return 3;

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_MIDI_LIST_BASE64_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A broken rule is a finding as much as a crash.
    if (kobu::fuzz::runMidiListBase64Input (data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
