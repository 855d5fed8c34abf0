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
#include "../common/StandardStreams.h"

#include "resources/handlers/FrontendHandler.h"

namespace
{

bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock existing;

    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == data)
        return true;

    return file.replaceWithData (data.getData(), data.getSize());
}

int write (const juce::File& folder, juce::OutputStream& out, juce::OutputStream& err)
{
    using quillmere::demo::DemoSet;

    if (auto r = folder.createDirectory(); r.failed())
    {
        err << "Can't create " << folder.getFullPathName() << ": " << r.getErrorMessage() << "\n";
        return 1;
    }

    // The monolith is rewritten only when its bytes would change, so that an unchanged set
    // rebuilds nothing that depends on it.
    const auto monolith = folder.getChildFile (DemoSet::monolithFileName);
    const auto fresh = folder.getChildFile (juce::String (DemoSet::monolithFileName) + ".new");

    if (auto r = DemoSet::writeMonolith (fresh); r.failed())
    {
        err << r.getErrorMessage() << "\n";
        return 1;
    }

    if (monolith.existsAsFile() && monolith.hasIdenticalContentTo (fresh))
        fresh.deleteFile();
    else if (! fresh.moveFileTo (monolith))
    {
        err << "Can't write " << monolith.getFullPathName() << "\n";
        return 1;
    }

    juce::MemoryBlock pool;

    if (auto r = DemoSet::createSampleMapPool (pool); r.failed())
    {
        err << r.getErrorMessage() << "\n";
        return 1;
    }

    const auto xml = DemoSet::createSampleMap().toXmlString();

    if (! writeIfChanged (folder.getChildFile ("samplemaps.dat"), pool)
        || ! writeIfChanged (folder.getChildFile (juce::String (DemoSet::mapId) + ".xml"), juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8())))
    {
        err << "Can't write into " << folder.getFullPathName() << "\n";
        return 1;
    }

    out << "Wrote " << DemoSet::numSamples << " samples to " << monolith.getFullPathName() << "\n";
    return 0;
}

int install (const juce::File& monolith, juce::OutputStream& out, juce::OutputStream& err)
{
    const auto folder = kobu::FrontendHandler::getSampleFolder();

    if (auto r = quillmere::demo::DemoSet::installMonolith (monolith, folder); r.failed())
    {
        err << r.getErrorMessage() << "\n";
        return 1;
    }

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
    return kobu::tool::runWithStandardStreams (argc, argv, [] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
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
        {
            err << "quillmere-demoset: " << r.getErrorMessage() << "\n";
            return 1;
        }

        const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (line.getPositional()[0]);
        return args[0] == "write" ? write (path, out, err) : install (path, out, err);
    });
}
