/*
 * Parses the arguments, hands the file to NetworkFileRender::check() and prints the report as
 * JSON. Usage and load failures go to err, while errors found in the network go to out with the
 * report. Both give exit code 1.
 */
#include "NetworkFileCommands.h"

#include "NetworkFileRender.h"

namespace quillmere::network
{

int NetworkFileCommands::check (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    auto fail = [&err] (const juce::String& message)
    {
        err << "quillmere-network: " << message.replaceCharacters ("\r\n", "  ") << "\n";
        return 1;
    };

    juce::String fileName;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] != "--file")
            return fail ("unknown option '" + args[i] + "' (valid: --file)");

        if (i + 1 >= args.size())
            return fail ("--file needs a value (a network file, XML or binary)");

        if (fileName.isNotEmpty())
            return fail ("give --file once");

        // Steps over the value as well, so the loop next sees an option.
        fileName = args[++i];
    }

    if (fileName.isEmpty())
        return fail ("check needs --file (a network file, XML or binary)");

    NetworkFileRender::CheckReport report;

    // A relative name is resolved against the working directory; an absolute path is used as it
    // is.
    if (auto r = NetworkFileRender::check (juce::File::getCurrentWorkingDirectory().getChildFile (fileName), report); r.failed())
        return fail (r.getErrorMessage());

    out << report.toJson() << "\n";
    return report.errors.isEmpty() ? 0 : 1;
}

} // namespace quillmere::network
