// quillmere-network render --network <id> --input in.wav [options]
// quillmere-network render --file NETWORK.xml --input in.wav [options]
// quillmere-network check --file NETWORK.xml                        (--help lists the options)

#include "NetworkCommands.h"

#include "../common/StandardStreams.h"

int main (int argc, char* argv[])
{
    return kobu::tool::runTool ("quillmere-network", argc, argv, [] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
        return quillmere::network::NetworkCommands::run (args, out, err);
    });
}
