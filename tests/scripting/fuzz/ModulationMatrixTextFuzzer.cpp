// The fuzz target of the stored texts of the modulation matrix (what a script keeps in a
// preset or a file and hands back to fromBase64()).
//
// runModulationMatrixTextInput() reads the bytes as a text and parses it as the matrix object
// does. A text it refuses must give an invalid tree; one it takes must be a "MatrixData" tree
// of "Connection" rows, which written again reads back the same. A non-zero result is a broken
// rule (the libFuzzer binary stops on it); AddressSanitizer stops a read outside the text.
// The test run calls it over a corpus (ScriptModulationMatrixTextFuzzTest.cpp); compiled with
// KOBU_MODULATION_MATRIX_TEXT_FUZZER, this file also provides the entry point of a libFuzzer
// binary.

#include "core/modulation/MatrixIds.h"
#include "scripting/objects/ScriptModulationMatrix.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

int runModulationMatrixTextInput (const std::uint8_t* data, std::size_t size)
{
    using Matrix = ScriptingObjects::ScriptModulationMatrix;

    const auto text = juce::String::createStringFromData (data, (int) size);
    const auto tree = Matrix::readStoredText (text);

    if (! tree.isValid())
        return 0;

    if (! tree.hasType (MatrixIds::MatrixData))
        return 1;

    for (const auto& c : tree)
        if (! c.hasType (MatrixIds::Connection))
            return 2;

    const auto written = Matrix::writeStoredText (tree);

    if (written.isEmpty() || ! Matrix::readStoredText (written).isEquivalentTo (tree))
        return 3;

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_MODULATION_MATRIX_TEXT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A broken rule is a finding as much as a crash.
    if (kobu::fuzz::runModulationMatrixTextInput (data, size) != 0)
        __builtin_trap();

    return 0;
}
#endif
