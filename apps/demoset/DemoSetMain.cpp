// quillmere-demoset: writes the product's demo sample set, or installs it where the product
// looks for its samples.
//
//   quillmere-demoset write <folder>         the monolith "DemoSet.ch1", the sample-map pool
//                                            data "samplemaps.dat" and the readable "DemoSet.xml"
//   quillmere-demoset install <monolith>     copies the monolith into the product's sample
//                                            folder (the one recorded in its application data,
//                                            else the default one)

#include "DemoSet.h"

#include "../common/CommandLine.h"
#include "../common/OutputFiles.h"
#include "../common/StandardStreams.h"
#include "../common/ToolMessages.h"

#include "resources/handlers/FrontendHandler.h"

namespace
{

using kobu::tool::OutputFiles;

/** Writes the three files into the folder: all of them, or none when any fails. A file whose
    bytes would not change is left alone.
*/
int write (const juce::File& folder, juce::OutputStream& out, const kobu::tool::ToolMessages& messages)
{
    using quillmere::demo::DemoSet;

    if (auto r = folder.createDirectory(); r.failed())
        return messages.fail ("can't create '" + folder.getFullPathName() + "': " + r.getErrorMessage());

    OutputFiles outputs;
    const auto monolith = folder.getChildFile (DemoSet::monolithFileName);
    juce::File part;

    if (auto r = outputs.begin (monolith, part, OutputFiles::WhenUnchanged::leaveAlone); r.failed())
        return messages.fail (r.getErrorMessage());

    if (auto r = DemoSet::writeMonolith (part); r.failed())
        return messages.fail (r.getErrorMessage());

    juce::MemoryBlock pool;

    if (auto r = DemoSet::createSampleMapPool (pool); r.failed())
        return messages.fail (r.getErrorMessage());

    const auto xml = DemoSet::createSampleMap().toXmlString();

    auto r = outputs.write (folder.getChildFile ("samplemaps.dat"), pool, OutputFiles::WhenUnchanged::leaveAlone);

    if (r.wasOk())
        r = outputs.write (folder.getChildFile (juce::String (DemoSet::mapId) + ".xml"), xml.toRawUTF8(), xml.getNumBytesAsUTF8(),
                           OutputFiles::WhenUnchanged::leaveAlone);

    if (r.wasOk())
        r = outputs.commit();

    if (r.failed())
        return messages.fail (r.getErrorMessage());

    out << "Wrote " << DemoSet::numSamples << " samples to " << monolith.getFullPathName() << "\n";
    return 0;
}

int install (const juce::File& monolith, juce::OutputStream& out, const kobu::tool::ToolMessages& messages)
{
    using quillmere::demo::DemoSet;

    // The monolith is checked before anything is written: finding the sample folder records
    // the default one in the product's application data when none is recorded yet.
    if (auto r = DemoSet::checkMonolith (monolith); r.failed())
        return messages.fail (r.getErrorMessage());

    const auto folder = kobu::FrontendHandler::getSampleFolder();

    if (auto r = DemoSet::installMonolith (monolith, folder); r.failed())
        return messages.fail (r.getErrorMessage());

    out << "Installed the demo set in " << folder.getFullPathName() << "\n";
    return 0;
}

constexpr const char* help =
    "usage: quillmere-demoset write <folder>\n"
    "       quillmere-demoset install <monolith>\n"
    "\n"
    "The product's demo sample set, synthesized: sixteen stereo samples of half a second at 48 kHz\n"
    "(four roots, two velocity layers, two round-robin groups).\n"
    "\n"
    "write: writes the monolith DemoSet.ch1, the sample-map pool data samplemaps.dat and the\n"
    "readable map DemoSet.xml into the folder (files that would not change are left alone).\n"
    "install: copies the monolith into the product's sample folder (the one its application data\n"
    "records, else ~/Music/Quillmere Audio/Quillmere/Samples); without it the plug-in plays silence.\n"
    "\n"
    "options:\n"
    "  -h, --help  shows this help\n";

} // namespace

int main (int argc, char* argv[])
{
    return kobu::tool::runTool ("quillmere-demoset", argc, argv, [] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
        const kobu::tool::ToolMessages messages ("quillmere-demoset", err);

        for (const auto& a : args)
        {
            if (kobu::tool::CommandLine::isHelpOption (a))
            {
                out << help;
                return 0;
            }
        }

        const juce::StringArray commands { "write", "install" };
        kobu::tool::CommandLine line ({});

        auto r = kobu::tool::findCommand (args, commands);

        if (r.wasOk())
            r = line.parse (juce::StringArray (args.begin() + 1, args.size() - 1), 1);

        if (r.wasOk() && line.getPositional().size() != 1)
            r = juce::Result::fail (args[0] + " takes " + (args[0] == "write" ? "<folder>" : "<monolith>"));

        if (r.failed())
            return messages.fail (r.getErrorMessage());

        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (line.getPositional()[0]);
        return args[0] == "write" ? write (path, out, messages) : install (path, out, messages);
    });
}
