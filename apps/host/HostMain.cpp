// quillmere-host: renders MIDI through a built plug-in and writes a WAV file.
//
//   quillmere-host --plugin <bundle.vst3|bundle.lv2> [options]      (--help lists them)
//
// Several rates or block sizes render once for each pair, each with a fresh instance. Prints
// one line of JSON for each render that describes the plug-in and what it rendered. With
// --editor it opens the plug-in's editor in a window instead, as a DAW does, while another
// thread renders (EditorSession).

#include "CrashReport.h"
#include "EditorSession.h"
#include "HostWorkWait.h"
#include "Lv2StateCheck.h"
#include "MissingSamplesReport.h"
#include "OfflineSession.h"
#include "ParameterTextMatch.h"
#include "PluginLoader.h"
#include "StateRestore.h"

#include "../common/CommandLine.h"
#include "../common/OutputFiles.h"
#include "../common/RenderFileNames.h"
#include "../common/StandardStreams.h"
#include "../common/ToolMessages.h"
#include "../common/WavOutput.h"
#include "../common/WindowManagerAtoms.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstring>

namespace quillmere::host
{

namespace
{
    /** The host's options: one table, which the command line is read against and the help
        lists.
    */
    const std::vector<kobu::tool::CommandLineOption> hostOptions {
        { "--plugin", "<bundle>", "the VST3 or LV2 bundle to load (required)" },
        { "--output", "<out.wav>", "writes the render as a 24-bit WAV file" },
        { "--midi", "<file.mid>", "the MIDI file to play (else a short phrase of the host's own)" },
        { "--rate", "<48000[,96000...]>", "the sample rate; a list renders once for each (default 48000)" },
        { "--block", "<512[,64...]>", "the block size; a list renders once for each (default 512)" },
        { "--blocks", "<100,441,7>", "cycles through these block sizes within one render" },
        { "--tail", "<seconds>", "seconds rendered after the last event, 0 to 3600 (default 1)" },
        { "--bypass", "<from-to>", "bypasses the blocks that start in this range of seconds" },
        { "--state-in", "<file>", "restores a saved state, checked first", true },
        { "--try-states", "", "goes on past a --state-in that fails (a warning each), as to try damaged states" },
        { "--state-out", "<file>", "saves the plug-in's state after the render" },
        { "--set", "<Name=value>", "sets a parameter after the states, before the render", true },
        { "--info", "", "describes the plug-in and its parameters without rendering" },
        { "--require-samples", "", "makes a render without the plug-in's samples an error" },
        { "--editor", "", "opens the plug-in's editor in a window, as a DAW does, instead of a render" },
        { "--editor-seconds", "<seconds>", "how long the editor stays open, 0 to 3600 (default 5)" },
        { "--screenshot", "<out.png>", "writes the editor's window as a PNG file before it closes" },
    };

    juce::String getHelp (const kobu::tool::CommandLine& line)
    {
        return "usage: quillmere-host --plugin <bundle.vst3|bundle.lv2> [options]\n"
               "\n"
               "Loads a VST3 or LV2 plug-in the way a DAW does, plays MIDI through it and writes what it\n"
               "renders to a WAV file. Prints one line of JSON for each render; a list of rates or block\n"
               "sizes renders once for each, with a fresh instance (out.wav becomes out-44100-64.wav ...).\n"
               "When the plug-in reports missing samples, says so on stderr. With --editor it opens the\n"
               "plug-in's editor in a window of its own instead, as a DAW does, while it renders.\n"
               "\n"
               "options:\n"
             + line.describeOptions();
    }

    /** The positive numbers of a comma-separated list; empty when any is not one. */
    juce::Array<double> parseList (const juce::String& text)
    {
        juce::Array<double> values;

        for (auto& token : juce::StringArray::fromTokens (text, ",", ""))
        {
            const auto value = token.trim().getDoubleValue();

            if (! (value > 0) || ! token.trim().containsOnly ("0123456789."))
                return {};

            values.add (value);
        }

        return values;
    }

    /** Block sizes: whole numbers from 1 up to the limit; empty when any is not one. */
    juce::Array<int> parseBlockSizes (const juce::String& text, int limit)
    {
        juce::Array<int> sizes;

        for (auto value : parseList (text))
        {
            if (value > limit || value != std::floor (value))
                return {};

            sizes.add ((int) value);
        }

        return sizes;
    }

    // What the host renders is held in memory and handed to the plug-in in one piece: limits
    // that keep every buffer one that can be made.
    constexpr double maxSampleRate = 1000000.0;
    constexpr int maxBlockSize = 65536;
    constexpr double maxTailSeconds = 3600.0;
    constexpr int maxRenderSamples = 1 << 28;

    juce::var describeBuses (juce::AudioProcessor& processor, bool isInput)
    {
        juce::Array<juce::var> buses;

        for (int i = 0; i < processor.getBusCount (isInput); ++i)
        {
            auto* bus = processor.getBus (isInput, i);
            auto* object = new juce::DynamicObject();
            object->setProperty ("name", bus->getName());
            object->setProperty ("channels", bus->getNumberOfChannels());
            object->setProperty ("enabled", bus->isEnabled());
            buses.add (juce::var (object));
        }

        return buses;
    }

    /** The samples of the render that are not finite numbers, and those that are subnormal:
        the WAV file's 24 bits show neither.
    */
    std::pair<int, int> countUnusualSamples (const juce::AudioBuffer<float>& audio)
    {
        int nonFinite = 0, subnormal = 0;

        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            const float* d = audio.getReadPointer (c);

            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                nonFinite += std::isfinite (d[i]) ? 0 : 1;
                subnormal += std::fpclassify (d[i]) == FP_SUBNORMAL ? 1 : 0;
            }
        }

        return { nonFinite, subnormal };
    }

    /** A parameter that JUCE's VST3 wrapper adds for each MIDI controller of each channel
        ("MIDI CC 0|7"), which hosts without MIDI controller input send instead.
    */
    bool isMidiControllerParameter (juce::AudioProcessorParameter& p)
    {
        const auto name = p.getName (64);
        const auto numbers = name.fromFirstOccurrenceOf ("MIDI CC ", false, false);

        return name.startsWith ("MIDI CC ") && numbers.containsChar ('|')
            && numbers.removeCharacters ("|").containsOnly ("0123456789");
    }

    /** The parameters that a user names: the plug-in's own, without the wrapper's bypass
        switch and MIDI controller parameters.
    */
    juce::Array<juce::AudioProcessorParameter*> getNamedParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> list;

        for (auto* p : plugin.getParameters())
            if (p != plugin.getBypassParameter() && ! isMidiControllerParameter (*p))
                list.add (p);

        return list;
    }

    /** The name of the group that holds the parameter itself (empty for the root). */
    juce::String findGroupName (const juce::AudioProcessorParameterGroup& root, const juce::AudioProcessorParameter* p)
    {
        for (auto* group : root.getSubgroups (true))
            for (auto* member : group->getParameters (false))
                if (member == p)
                    return group->getName();

        return {};
    }

    juce::String getParameterId (juce::AudioProcessorParameter& p)
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p))
            return hosted->getParameterID();

        return juce::String (p.getParameterIndex());
    }

    /** The choices of a parameter with a few steps, as its texts; empty for any other. */
    juce::StringArray getChoices (juce::AudioProcessorParameter& p)
    {
        const auto steps = p.getNumSteps();
        juce::StringArray choices;

        if (p.isDiscrete() && 2 <= steps && steps <= 1000)
            for (int i = 0; i < steps; ++i)
                choices.add (p.getText ((float) i / (float) (steps - 1), 1024));

        return choices;
    }

    /** Each parameter in the host's order: its id, name, group, default and steps, and its
        value now (normalised and as text).
    */
    juce::var describeParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::var> list;

        for (auto* p : getNamedParameters (plugin))
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("id", getParameterId (*p));
            object->setProperty ("name", p->getName (1024));
            object->setProperty ("group", findGroupName (plugin.getParameterTree(), p));
            object->setProperty ("default", p->getDefaultValue());
            object->setProperty ("steps", p->getNumSteps());
            object->setProperty ("value", p->getValue());
            object->setProperty ("text", p->getCurrentValueAsText());
            list.add (juce::var (object));
        }

        return list;
    }

    /** Sets one parameter from "Name=value": a choice by its text, any other parameter by a
        value as its texts show it, which the plug-in reads (a number with or without its unit,
        or a word such as a note value or "On"; see ParameterTextMatch). An unknown name or a
        value it does not take is an error that names the valid choices or the range.
    */
    juce::Result applySetting (juce::AudioPluginInstance& plugin, const juce::String& setting)
    {
        const auto name = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = setting.fromFirstOccurrenceOf ("=", false, false).trim();

        if (! setting.contains ("=") || name.isEmpty() || text.isEmpty())
            return juce::Result::fail ("--set takes Name=value, for example --set \"Slot 3 Effect=Reverb\"");

        const auto parameters = getNamedParameters (plugin);
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::StringArray names;

        for (auto* p : parameters)
        {
            names.add (p->getName (1024));

            if (parameter == nullptr && p->getName (1024) == name)
                parameter = p;
        }

        if (parameter == nullptr)
            return juce::Result::fail ("Unknown parameter \"" + name + "\"; the parameters are: " + names.joinIntoString (", "));

        if (const auto choices = getChoices (*parameter); ! choices.isEmpty())
        {
            const auto index = choices.indexOf (text, true);

            if (index < 0)
                return juce::Result::fail ("\"" + text + "\" is not a value of " + name + "; the choices are: " + choices.joinIntoString (", "));

            parameter->setValue ((float) index / (float) (choices.size() - 1));
            return juce::Result::ok();
        }

        const auto low = parameter->getText (0.0f, 1024).trim();
        const auto high = parameter->getText (1.0f, 1024).trim();

        // A parameter whose text is the same at both ends takes nothing (a knob that the
        // plug-in does not use now).
        if (low == high && low == parameter->getText (0.5f, 1024).trim())
            return juce::Result::fail (name + " takes no value now (it reads \"" + low + "\"), not \"" + text + "\"");

        // A value beyond the range (which a host may hand back unlimited) is refused too.
        const auto value = parameter->getValueForText (text);

        if (! (value >= 0.0f && value <= 1.0f) || ! ParameterTextMatch::accepts (text, parameter->getText (value, 1024), low, high))
            return juce::Result::fail (name + " takes a value from " + low + " to " + high + ", not \"" + text + "\"");

        parameter->setValue (value);
        return juce::Result::ok();
    }

    /** Renders one block of silence, without MIDI, through the instance. */
    void renderSilentBlock (juce::AudioPluginInstance& plugin, double rate, int blockSize)
    {
        plugin.enableAllBuses();
        plugin.setRateAndBufferSizeDetails (rate, blockSize);
        plugin.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> block (juce::jmax (1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        block.clear();
        plugin.processBlock (block, midi);
        plugin.releaseResources();
    }

    /** The options of the list that the command line gives, in the list's order. */
    juce::StringArray findGiven (const kobu::tool::CommandLine& a, std::initializer_list<const char*> options)
    {
        juce::StringArray given;

        for (const auto* option : options)
            if (a.has (option))
                given.add (option);

        return given;
    }

    /** The options of --editor: --editor-seconds (5) and --screenshot (the file it names, in
        screenshotFile). The editor renders silence through one instance while its window is
        open: the options of a render are refused beside it, and so are lists of rates or of
        block sizes that would each be a render of their own.
    */
    juce::Result parseEditorOptions (const kobu::tool::CommandLine& a, EditorSession::Options& options, juce::File& screenshotFile)
    {
        if (const auto renderOptions = findGiven (a, { "--output", "--midi", "--tail", "--bypass", "--state-out", "--info", "--require-samples" });
            ! renderOptions.isEmpty())
            return juce::Result::fail ("--editor renders silence while its window is open, not a render: it does not take "
                                       + renderOptions.joinIntoString (", "));

        if (a.get ("--rate").contains (",") || a.get ("--block").contains (","))
            return juce::Result::fail ("--editor opens one instance: it takes one --rate and one --block (or a list of sizes in turn, --blocks)");

        const auto secondsText = a.get ("--editor-seconds", "5").trim();
        options.seconds = secondsText.getDoubleValue();

        if (secondsText.isEmpty() || ! secondsText.containsOnly ("0123456789.") || ! (options.seconds <= maxTailSeconds))
            return juce::Result::fail ("--editor-seconds takes the seconds the editor stays open, from 0 to " + juce::String (maxTailSeconds));

        if (a.has ("--screenshot"))
        {
            if (a.get ("--screenshot").isEmpty())
                return juce::Result::fail ("--screenshot takes the PNG file to write");

            screenshotFile = juce::File::getCurrentWorkingDirectory().getChildFile (a.get ("--screenshot"));
        }

        return juce::Result::ok();
    }

    /** --editor: opens the instance's editor in a window, renders meanwhile and writes the
        screenshot, if asked (to the run's outputs); adds what it did to the summary.
    */
    juce::Result openEditor (juce::AudioPluginInstance& plugin, EditorSession::Options options, double rate, const juce::Array<int>& blockSizes,
                             const juce::File& screenshotFile, kobu::tool::OutputFiles& outputs, juce::DynamicObject& summary)
    {
        options.sampleRate = rate;
        options.blockSizes = blockSizes;
        options.takeScreenshot = screenshotFile != juce::File();
        EditorSession::Report report;

        if (auto r = EditorSession (plugin, options).run (report); r.failed())
            return r;

        auto* editor = new juce::DynamicObject();
        editor->setProperty ("width", report.editorWidth);
        editor->setProperty ("height", report.editorHeight);
        editor->setProperty ("closedByUser", report.closedByUser);
        summary.setProperty ("editor", juce::var (editor));
        summary.setProperty ("sampleRate", rate);
        summary.setProperty ("blockSizes", juce::var (juce::Array<juce::var> (blockSizes.begin(), blockSizes.size())));
        summary.setProperty ("blocksRendered", report.blocksRendered);

        if (options.takeScreenshot)
        {
            juce::MemoryOutputStream png;

            if (! juce::PNGImageFormat().writeImageToStream (report.screenshot, png))
                return juce::Result::fail ("can't make the PNG image of the screenshot");

            if (auto r = outputs.write (screenshotFile, png.getData(), png.getDataSize()); r.failed())
                return r;

            summary.setProperty ("screenshot", screenshotFile.getFullPathName());
            summary.setProperty ("screenshotSettled", report.screenshotSettled);
        }

        return juce::Result::ok();
    }

    /** A run of the host: every render it was asked for, or the editor. The files it writes
        and the lines of JSON it prints come out only when the whole run succeeded.
    */
    int run (const kobu::tool::CommandLine& a, juce::OutputStream& out, const kobu::tool::ToolMessages& messages)
    {
        const auto fail = [&messages] (const juce::String& message) { return messages.fail (message); };
        auto cwd = juce::File::getCurrentWorkingDirectory();

        if (a.get ("--plugin").isEmpty())
            return fail ("--plugin <bundle.vst3|bundle.lv2> is needed (--help lists the options)");

        if (a.has ("--block") && a.has ("--blocks"))
            return fail ("give either --block or --blocks");

        OfflineSession::Options options;
        const auto tailText = a.get ("--tail", "1.0").trim();
        options.tailSeconds = tailText.getDoubleValue();

        if (tailText.isEmpty() || ! tailText.containsOnly ("0123456789.") || ! (options.tailSeconds <= maxTailSeconds))
            return fail ("--tail takes the seconds rendered after the last event, from 0 to " + juce::String (maxTailSeconds));

        const auto rates = parseList (a.get ("--rate", "48000"));

        // "--blocks" cycles through its sizes in one render; each size of "--block" is a render.
        juce::Array<juce::Array<int>> blockPlans;

        if (a.has ("--blocks"))
        {
            blockPlans.add (parseBlockSizes (a.get ("--blocks"), maxBlockSize));
        }
        else
        {
            for (auto b : parseBlockSizes (a.get ("--block", "512"), maxBlockSize))
                blockPlans.add ({ b });
        }

        if (rates.isEmpty() || blockPlans.isEmpty() || blockPlans.getReference (0).isEmpty())
            return fail ("The sample rates must be positive numbers, the block sizes whole numbers from 1 to "
                         + juce::String (maxBlockSize));

        for (auto rate : rates)
            if (rate > maxSampleRate)
                return fail ("The sample rate " + juce::String (rate) + " is too high: at most " + juce::String (maxSampleRate) + " Hz");

        if (a.has ("--bypass"))
        {
            // Seconds, "from-to": the host bypasses the blocks that start in that range.
            const auto range = a.get ("--bypass");
            const auto from = range.upToFirstOccurrenceOf ("-", false, false).getDoubleValue();
            const auto to = range.fromFirstOccurrenceOf ("-", false, false).getDoubleValue();

            if (! range.contains ("-") || from < 0.0 || to <= from)
                return fail ("--bypass takes a range of seconds, for example 0.5-0.75");

            options.bypassSeconds = { from, to };
        }

        // --info renders no music: the options of a render would do nothing beside it, nor
        // would --state-out, which saves the state after the render.
        if (const auto renderOptions = findGiven (a, { "--output", "--midi", "--tail", "--bypass", "--state-out", "--require-samples" });
            a.has ("--info") && ! a.has ("--editor") && ! renderOptions.isEmpty())
            return fail ("--info describes the plug-in without a render: it does not take " + renderOptions.joinIntoString (", "));

        EditorSession::Options editorOptions;
        juce::File screenshotFile;

        if (! a.has ("--editor") && (a.has ("--editor-seconds") || a.has ("--screenshot")))
            return fail ("--editor-seconds and --screenshot go with --editor");

        if (a.has ("--editor"))
            if (auto r = parseEditorOptions (a, editorOptions, screenshotFile); r.failed())
                return fail (r.getErrorMessage());

        const auto severalRenders = rates.size() * blockPlans.size() > 1;

        if (severalRenders && a.has ("--state-out"))
            return fail ("--state-out needs a single rate and block size");

        juce::MidiMessageSequence sequence;

        if (a.has ("--midi"))
        {
            auto r = OfflineSession::readMidiFile (cwd.getChildFile (a.get ("--midi")), sequence);

            if (r.failed())
                return fail (r.getErrorMessage());
        }
        else
        {
            sequence = OfflineSession::createDemoPhrase();
        }

        // The render is held in memory: its length must fit.
        const auto lengthSeconds = (sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0) + options.tailSeconds;

        for (auto rate : rates)
            if (! (lengthSeconds * rate <= (double) maxRenderSamples))
                return fail ("A render of " + juce::String (lengthSeconds, 1) + " s at " + juce::String (rate)
                             + " Hz is too long: at most " + juce::String (maxRenderSamples) + " samples"
                             + (a.has ("--midi") ? " (the MIDI file ends at " + juce::String (sequence.getEndTime(), 1) + " s)" : juce::String()));

        const auto bundle = cwd.getChildFile (a.get ("--plugin"));
        const auto isLv2 = bundle.hasFileExtension ("lv2");

        if (! bundle.exists())
            return fail ("can't read the plug-in bundle '" + bundle.getFullPathName() + "'");

        // The states are read and checked before anything is loaded: a state that can't be
        // restored fails the run before it renders.
        StateRestore states (a.has ("--try-states") ? StateRestore::Warn ([&messages] (const juce::String& m) { messages.warn (m); })
                                                    : StateRestore::Warn());

        if (auto r = states.read (a.getAll ("--state-in"), cwd, isLv2); r.failed())
            return fail (r.getErrorMessage());

        // What the run writes and prints: only once every render has succeeded.
        kobu::tool::OutputFiles outputs;
        juce::StringArray summaries;
        PluginLoader loader;

        for (auto rate : rates)
        {
            for (auto& blockSizes : blockPlans)
            {
                options.sampleRate = rate;
                options.blockSizes = blockSizes;
                const auto maxBlock = *std::max_element (blockSizes.begin(), blockSizes.end());

                // Every render starts with a fresh instance, as a host that opens a project.
                juce::String error;
                auto plugin = loader.load (bundle, rate, maxBlock, error);

                if (plugin == nullptr)
                    return fail (error);

                if (auto r = states.restore (*plugin, bundle); r.failed())
                    return fail (r.getErrorMessage());

                // An LV2 host and its plug-in hand parameter values to each other only while the
                // plug-in renders: the host learns what the plug-in reports (the values of a
                // restored state), the plug-in what the host set. Without a render (--info), a
                // block of silence after the states and one after the settings do that, before
                // the parameters are described or the state is saved.
                const auto exchangeLv2Values = a.has ("--info") && isLv2;

                if (exchangeLv2Values && ! states.isEmpty())
                    renderSilentBlock (*plugin, rate, maxBlock);

                // The settings come after the states, before anything renders.
                for (auto& setting : a.getAll ("--set"))
                    if (auto r = applySetting (*plugin, setting); r.failed())
                        return fail (r.getErrorMessage());

                if (exchangeLv2Values && a.has ("--set"))
                    renderSilentBlock (*plugin, rate, maxBlock);

                // The plug-in finishes what the settings started (a choice of effect gives the
                // slot's knobs its start values, which it reports a moment later, as a DAW shows
                // them) before the host reads its parameters or saves its state.
                if (a.has ("--set") && (a.has ("--info") || a.has ("--state-out")) && ! a.has ("--editor"))
                {
                    const auto handOver = exchangeLv2Values ? std::function<void()> ([&] { renderSilentBlock (*plugin, rate, maxBlock); })
                                                            : std::function<void()>();

                    if (auto r = HostWorkWait::wait (bundle, handOver); r.failed())
                        return fail (r.getErrorMessage());
                }

                auto* summary = new juce::DynamicObject();
                juce::var summaryVar (summary);
                summary->setProperty ("name", plugin->getName());
                summary->setProperty ("format", plugin->getPluginDescription().pluginFormatName);
                summary->setProperty ("inputBuses", describeBuses (*plugin, true));
                summary->setProperty ("outputBuses", describeBuses (*plugin, false));
                summary->setProperty ("acceptsMidi", plugin->acceptsMidi());
                summary->setProperty ("producesMidi", plugin->producesMidi());

                // The editor opens on the one rate and the block sizes, with the states and
                // settings applied, instead of a render.
                if (a.has ("--editor"))
                {
                    const auto r = openEditor (*plugin, editorOptions, rate, blockSizes, screenshotFile, outputs, *summary);
                    plugin.reset();

                    if (r.failed())
                        return fail (r.getErrorMessage());

                    summaries.add (juce::JSON::toString (summaryVar, true));
                    continue;
                }

                if (a.has ("--info"))
                    summary->setProperty ("parameters", describeParameters (*plugin));

                if (! a.has ("--info"))
                {
                    OfflineSession session (*plugin, options);
                    auto audio = session.render (sequence);

                    summary->setProperty ("sampleRate", rate);
                    summary->setProperty ("blockSizes", juce::var (juce::Array<juce::var> (blockSizes.begin(), blockSizes.size())));
                    summary->setProperty ("samples", audio.getNumSamples());
                    summary->setProperty ("channels", audio.getNumChannels());
                    summary->setProperty ("peak", audio.getMagnitude (0, audio.getNumSamples()));

                    const auto [nonFinite, subnormal] = countUnusualSamples (audio);
                    summary->setProperty ("nan", nonFinite);
                    summary->setProperty ("denormals", subnormal);

                    // The editor shows missing samples over the interface; here it is stderr.
                    if (juce::String missing; MissingSamplesReport::ask (bundle, missing))
                    {
                        const auto silent = ! (audio.getMagnitude (0, audio.getNumSamples()) > 0.0f);
                        const auto report = "the plug-in reports missing samples (" + missing + ")"
                                          + (silent ? juce::String (": the render is silent") : juce::String());

                        if (a.has ("--require-samples"))
                            return fail (report + " (--require-samples)");

                        messages.warn (report);
                    }

                    if (a.has ("--output"))
                    {
                        const auto file = kobu::tool::getRenderOutputFile (cwd.getChildFile (a.get ("--output")), severalRenders, rate, blockSizes);

                        if (auto r = kobu::tool::writeWav (outputs, file, audio, rate, 24); r.failed())
                            return fail (r.getErrorMessage());

                        summary->setProperty ("output", file.getFullPathName());
                    }
                }

                if (a.has ("--state-out"))
                {
                    juce::MemoryBlock state;
                    plugin->getStateInformation (state);

                    // An LV2 state is a Turtle file that any LV2 tool or host reads on its own.
                    if (isLv2)
                        state = Lv2StateCheck::asStateFile (state, plugin->getPluginDescription().fileOrIdentifier);

                    if (auto r = outputs.write (cwd.getChildFile (a.get ("--state-out")), state); r.failed())
                        return fail (r.getErrorMessage());
                }

                plugin.reset();
                summaries.add (juce::JSON::toString (summaryVar, true));
            }
        }

        if (auto r = outputs.commit(); r.failed())
            return fail (r.getErrorMessage());

        for (const auto& line : summaries)
            out << line << "\n";

        return 0;
    }
}

} // namespace quillmere::host

int main (int argc, char* argv[])
{
    quillmere::host::installCrashReport();

    // A window of the host's own on a bare X server (see WindowManagerAtoms.h), made before
    // JUCE opens the display.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--editor") == 0)
            kobu::tool::internWindowManagerAtoms();

    juce::ScopedJuceInitialiser_GUI juce;

    return kobu::tool::runTool ("quillmere-host", argc, argv, [] (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
    {
        const kobu::tool::ToolMessages messages ("quillmere-host", err);
        kobu::tool::CommandLine line (quillmere::host::hostOptions);

        if (auto r = line.parse (args, 0); r.failed())
            return messages.fail (r.getErrorMessage());

        if (line.isHelpAsked())
        {
            out << quillmere::host::getHelp (line);
            return 0;
        }

        return quillmere::host::run (line, out, messages);
    });
}
