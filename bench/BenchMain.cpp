// The main function of the benchmarks: HOME points to a fresh temporary folder for the whole
// run (instances of the product write their settings there, and nothing reaches the user's
// own folders), with the product's demo sample set installed in its sample folder, so that
// the product plays as it does for a user.

#include "DemoSet.h"

#include "resources/handlers/FrontendHandler.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("kobu-bench-home-XXXXXX").getFullPathName().toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return 1;
    }

    const juce::File home { juce::String (pattern) };
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");

    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;

        const auto sampleFolder = kobu::FrontendHandler::getSampleFolder();
        sampleFolder.createDirectory();
        const auto written = quillmere::demo::DemoSet::writeMonolith (sampleFolder.getChildFile (quillmere::demo::DemoSet::monolithFileName));

        if (written.failed())
        {
            std::fprintf (stderr, "%s\n", written.getErrorMessage().toRawUTF8());
            result = 1;
        }
        else
        {
            benchmark::Initialize (&argc, argv);

            if (benchmark::ReportUnrecognizedArguments (argc, argv))
                result = 1;
            else
                benchmark::RunSpecifiedBenchmarks();

            benchmark::Shutdown();
        }
    }

    home.deleteRecursively();
    return result;
}
