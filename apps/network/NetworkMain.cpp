// quillmere-network render --network <id> --input in.wav [options]
// quillmere-network render --file NETWORK.xml --input in.wav [options]
// quillmere-network check --file NETWORK.xml
// quillmere-network edit --file NETWORK.xml                         (--help lists the options)

#include "NetworkCommands.h"

#include "../common/StandardStreams.h"
#include "../common/WindowManagerAtoms.h"

#include <cstring>

int main (int argc, char* argv[])
{
    // The editor's window on a bare X server (see WindowManagerAtoms.h), made before JUCE
    // opens the display.
    if (argc > 1 && std::strcmp (argv[1], "edit") == 0)
        kobu::tool::internWindowManagerAtoms();

    return kobu::tool::runTool ("quillmere-network", argc, argv, [] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
        return quillmere::network::NetworkCommands::run (args, out, err);
    });
}
