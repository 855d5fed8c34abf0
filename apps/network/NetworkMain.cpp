// quillmere-network render --network <id> --input in.wav [--output out.wav] [--rate 48000]
//                          [--block 512 | --blocks a,b,c] [--tail 1.0] [--set Name=value]...
// quillmere-network render --file NETWORK.xml --input in.wav [the same options]
// quillmere-network check --file NETWORK.xml

#include "NetworkCommands.h"

#include "../common/StandardStreams.h"

int main (int argc, char* argv[])
{
    return kobu::tool::runWithStandardStreams (argc, argv, [] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
        return quillmere::network::NetworkCommands::run (args, out, err);
    });
}
