// quillmere-codec encode IN OUT.mavo [--mode 0|2] | decode IN.mavo OUT.wav | info IN | verify IN
//                 (--help describes them)

#include "CodecCommands.h"

#include "../common/StandardStreams.h"

int main (int argc, char* argv[])
{
    return kobu::tool::runTool ("quillmere-codec", argc, argv, [] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
        return mavo::tool::CodecCommands::run (args, out, err);
    });
}
