// quillmere-script FILE.js [--timeout-ms N] [--print NAME]...

#include "ScriptRunner.h"

#include "../common/StandardStreams.h"

// ScriptRunner::run() does the whole job; the exit code it returns goes back to runTool() through
// the lambda.
int main (int argc, char* argv[])
{
    return kobu::tool::runTool ("quillmere-script", argc, argv, [] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
        return kobu::tool::ScriptRunner::run (args, out, err);
    });
}
