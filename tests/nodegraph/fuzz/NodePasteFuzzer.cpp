// The fuzz target of node texts pasted from the clipboard in the graph editor.
//
// runNodePasteInput() treats the bytes as the clipboard's text: it is read as a node tree (as
// the node browser reads it to list the clipboard entry) and pasted into the root chain of a
// small network (as choosing the clipboard entry does). Any program may have put the text
// there, so the paste must insert a node or refuse the text, never crash. The test run calls
// it over a corpus of damaged texts (NodePasteFuzzTest.cpp); compiled with
// KOBU_NODE_PASTE_FUZZER, this file also provides the entry point of a libFuzzer binary.

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeClipboard.h"
#include "nodegraph/ui/NodeInsertion.h"
#include "support/FuzzInputText.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

namespace
{
    /** A clipboard that holds one text. */
    struct NodePasteClipboard : public TextClipboard
    {
        void copyText (const juce::String& t) override  { text = t; }
        juce::String getText() const override           { return text; }

        juce::String text;
    };

} // namespace

/** Pastes the bytes as clipboard text into the network's root; returns 0 (a crash or a
    sanitizer report is the failure). The network is emptied again afterwards.
*/
int runNodePasteInput (vantra::DspNetwork& network, const std::uint8_t* data, std::size_t size)
{
    size = juce::jmin (size, (std::size_t) 65536);

    NodePasteClipboard clipboard;
    clipboard.text = kobu::test::fuzzInputAsText (data, size);

    // The marker is put in front as well, so that every input reaches the decoder.
    for (const auto& text : { clipboard.text, juce::String (vantra::NodeClipboard::marker) + clipboard.text })
    {
        clipboard.text = text;
        const auto tree = vantra::NodeClipboard::readTree (text);
        const auto result = vantra::NodeInsertion::pasteNode (network.getRootNode(), 0, clipboard);

        // A text whose tree cannot be read must not paste anything.
        if (! tree.isValid() && result.wasOk())
            __builtin_trap();
    }

    network.deselectAll();
    network.clear (true, true);
    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_NODE_PASTE_FUZZER)
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One network for the whole run, never destroyed.
    static auto* registry = new vantra::NodePropertyRegistry::ScopedReference();
    static auto* network = new vantra::DspNetwork (juce::ValueTree ("Network", { { "ID", "n" } },
                                                   { juce::ValueTree ("Node", { { "ID", "n" }, { "FactoryPath", "container.chain" } }) }),
                                                   nullptr);
    juce::ignoreUnused (registry);
    return kobu::fuzz::runNodePasteInput (*network, data, size);
}
#endif
