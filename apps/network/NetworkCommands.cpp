/*
 * Runs the tool's three commands: rendering audio through a network, checking a network file, and
 * editing one in a window. run answers a request for help, picks the command and hands it the
 * remaining arguments; each command parses them against its own option table and returns the exit
 * status. Results go to the output stream as lines of JSON, and failures go through fail to the
 * error stream. Files made here are collected in an OutputFiles object and committed before the
 * JSON is printed, so a printed line means that the commit succeeded.
 */
#include "NetworkCommands.h"

#include "NetworkEditSession.h"
#include "NetworkFileHolder.h"
#include "NetworkFileRender.h"
#include "NetworkRender.h"

#include "../common/CommandLine.h"
#include "../common/InputResampler.h"
#include "../common/OutputFiles.h"
#include "../common/RenderFileNames.h"
#include "../common/ToolMessages.h"
#include "../common/WavOutput.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quillmere::network
{

namespace
{
    // Each table serves twice: CommandLine parses with it, and getHelp prints its descriptions. A
    // new option needs a row here and code in its command that reads it. The last true belongs to
    // --set, the one option that is read with getAll, as a list of values.
    const std::vector<kobu::tool::CommandLineOption> renderOptions {
        { "--network", "<id>", "the product's network to render through, by its id" },
        { "--file", "<network.xml>", "a network file to render through instead (XML or binary)" },
        { "--input", "<in.wav>", "the audio: WAV, AIFF, FLAC or Ogg Vorbis (mono feeds both channels)" },
        { "--output", "<out.wav>", "writes the render as a 32-bit float WAV file" },
        { "--rate", "<48000[,96000...]>", "the render's rate, the input resampled to it (default: the input's rate)" },
        { "--block", "<512[,64...]>", "the block size, 1 to 8192 (default 512)" },
        { "--blocks", "<64,441,7>", "cycles through these block sizes within one render" },
        { "--tail", "<seconds>", "seconds of silence rendered after the input, 0 to 600 (default 1)" },
        { "--set", "<Name=value>", "sets a parameter of the network, in its own range", true },
    };

    const std::vector<kobu::tool::CommandLineOption> checkOptions {
        { "--file", "<network.xml>", "the network file to check (XML or binary)" },
    };

    const std::vector<kobu::tool::CommandLineOption> editOptions {
        { "--file", "<network.xml>", "the network file to edit (XML or binary), which Save writes" },
        { "--network", "<id>", "a new network that holds one of the product's networks as a node" },
        { "--output", "<network.xml>", "the file that Save writes instead (needed with --network)" },
        { "--screenshot", "<out.png>", "writes the window as a PNG file once it shows the graph, and closes" },
    };

    // The commands return this value directly as their exit status, so a failure is reported and
    // ended in one statement.
    int fail (juce::OutputStream& err, const juce::String& message)
    {
        return kobu::tool::ToolMessages ("quillmere-network", err).fail (message);
    }

    /** A number that is the whole text (no trailing characters), or nothing. */
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto t = text.trim();

        // The character filter keeps out forms that strtod would otherwise accept, such as "nan",
        // "inf" and hexadecimal "0x10".
        if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
            return std::nullopt;

        char* end = nullptr;
        const auto utf8 = t.toStdString();
        const double v = std::strtod (utf8.c_str(), &end);

        // The end pointer catches what the filter lets through: "1e" stops at the "e", "1.5.2" at
        // the second point, and a lone "-" converts nothing. A number too large for a double, such
        // as "1e999", becomes infinite and is refused as well.
        if (end == nullptr || *end != 0 || ! std::isfinite (v))
            return std::nullopt;

        return v;
    }

    /** Rates of a comma-separated list (positive, up to the highest rendered), or nothing when
        any entry is not one.
    */
    std::optional<juce::Array<double>> parseRateList (const juce::String& text)
    {
        juce::Array<double> values;

        for (const auto& token : juce::StringArray::fromTokens (text, ",", ""))
        {
            // An empty entry, as in "48000,,96000", is no number and refuses the whole list. Order
            // and duplicates are kept, so a rate given twice is rendered twice.
            const auto v = parseNumber (token);

            if (! v.has_value() || *v <= 0.0 || *v > NetworkRender::maxSampleRate)
                return std::nullopt;

            values.add (*v);
        }

        // An empty text has no tokens and skips the loop. It is refused here, as an empty list
        // would look to render like a missing --rate.
        if (values.isEmpty())
            return std::nullopt;

        return values;
    }

    /** Block sizes of a comma-separated list (whole numbers from 1 to the largest rendered), or
        nothing when any entry is not one.
    */
    std::optional<juce::Array<int>> parseBlockList (const juce::String& text)
    {
        juce::Array<int> values;

        for (const auto& token : juce::StringArray::fromTokens (text, ",", ""))
        {
            const auto t = token.trim();

            // At most nine digits are let through before getIntValue runs, so the value (999999999
            // at most) fits in an int. The tests run from left to right, which makes their order
            // matter.
            if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 9 || t.getIntValue() <= 0
                || t.getIntValue() > NetworkRender::maxBlockSize)
                return std::nullopt;

            values.add (t.getIntValue());
        }

        if (values.isEmpty())
            return std::nullopt;

        return values;
    }

    // Fills audio with all of the file's channels and samples, and sampleRate with the file's own
    // rate. Both may have been changed already when a later check fails, so callers use them only
    // after an ok result.
    juce::Result readAudio (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        std::unique_ptr<juce::AudioFormatReader> reader (file.existsAsFile() ? formats.createReaderFor (file) : nullptr);

        if (reader == nullptr)
            return juce::Result::fail ("can't read '" + file.getFullPathName() + "' (a WAV, AIFF, FLAC or Ogg Vorbis file)");

        // The limit counts samples per channel: 2 to the power of 26 is the 67108864 that the
        // message names. It also makes the casts of the length to int below lossless.
        constexpr juce::int64 maxSamples = 1 << 26;

        if (reader->numChannels == 0 || reader->lengthInSamples <= 0 || reader->lengthInSamples > maxSamples)
            return juce::Result::fail ("can't read '" + file.getFullPathName() + "' (an audio file of 1 to 67108864 samples)");

        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

        if (! reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true))
            return juce::Result::fail ("can't read the samples of '" + file.getFullPathName() + "'");

        sampleRate = reader->sampleRate;

        // The first test is negated so that a rate of NaN is refused along with zero and negative
        // ones.
        if (! (sampleRate > 0.0) || sampleRate > NetworkRender::maxSampleRate)
            return juce::Result::fail ("can't read '" + file.getFullPathName() + "' (its rate of " + juce::String (sampleRate)
                                       + " Hz is not a positive number up to " + juce::String ((int) NetworkRender::maxSampleRate) + ")");

        return juce::Result::ok();
    }

} // namespace

// Works in three stages: all options are parsed and checked, then the input is read once, then
// each rate is rendered with each block plan. Bad arguments therefore fail before the audio file
// is opened. The JSON lines and the WAV files are held back until the last render has succeeded.
int NetworkCommands::render (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    kobu::tool::CommandLine line (renderOptions);

    // run has already taken the command's name off, so the options start at index 0.
    if (auto r = line.parse (args, 0); r.failed())
        return fail (err, r.getErrorMessage());

    NetworkRender::Settings settings;
    settings.networkId = line.get ("--network");
    const auto inputName = line.get ("--input");
    const auto outputName = line.get ("--output");
    const auto networkFileName = line.get ("--file");

    // Without --rate the render runs at the input's rate (known once the input is read).
    juce::Array<double> rates;
    // The outer array holds one entry per render at a rate, and each entry is the series of block
    // sizes for that render. Without a block option there is one plan, the default of Settings.
    juce::Array<juce::Array<int>> blockPlans { settings.blockSizes };

    if (line.has ("--rate"))
    {
        const auto value = line.get ("--rate");
        const auto list = parseRateList (value);

        if (! list.has_value())
            return fail (err, "bad rate '" + value + "' (positive numbers of Hz up to " + juce::String ((int) NetworkRender::maxSampleRate)
                                  + ", such as 48000 or 44100,96000)");

        rates = *list;
    }

    if (line.has ("--block") && line.has ("--blocks"))
        return fail (err, "give either --block or --blocks, once");

    // At most one of the two options is present after the test above, so a single pass fills the
    // plans.
    for (const auto* option : { "--block", "--blocks" })
    {
        if (! line.has (option))
            continue;

        const auto value = line.get (option);
        const auto blocks = parseBlockList (value);

        if (! blocks.has_value())
            return fail (err, "bad block size '" + value + "' (whole numbers from 1 to " + juce::String (NetworkRender::maxBlockSize)
                                  + ", such as " + (juce::String (option) == "--block" ? "512 or 64,512" : "64,441,7") + ")");

        // --block renders once per size, --blocks cycles through its sizes in one render.
        blockPlans.clearQuick();

        // With the sizes 64,512 the plans become { {64}, {512} } for --block, which is two renders
        // per rate, and { {64, 512} } for --blocks, which is one.
        if (juce::String (option) == "--block")
            for (auto b : *blocks)
                blockPlans.add ({ b });
        else
            blockPlans.add (*blocks);
    }

    if (line.has ("--tail"))
    {
        const auto value = line.get ("--tail");
        const auto tail = parseNumber (value);

        // parseNumber gives finite numbers only, so these two comparisons cover the whole range.
        // Both ends, 0 and 600, are allowed.
        if (! tail.has_value() || *tail < 0.0 || *tail > 600.0)
            return fail (err, "bad tail '" + value + "' (0 to 600 seconds)");

        settings.tailSeconds = *tail;
    }

    for (const auto& value : line.getAll ("--set"))
    {
        // The text is split at the first "=": "Mix = 0.5" gives the name "Mix" and the number 0.5,
        // since both sides are trimmed. In "A=1=2" the number's text is "1=2", which parseNumber
        // refuses.
        const auto name = value.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto number = parseNumber (value.fromFirstOccurrenceOf ("=", false, false));

        // A text without "=" has an empty number part too, so this test comes first to give the
        // message about the form rather than the one about the value.
        if (! value.contains ("=") || name.isEmpty())
            return fail (err, "bad setting '" + value + "' (Name=value)");

        if (! number.has_value())
            return fail (err, "bad value in '" + value + "' (a number)");

        // Settings are kept in the order given, and a name given twice is added twice. Whether the
        // network has such a parameter is not looked at here.
        settings.parameters.add ({ name, *number });
    }

    // Together with the next test this leaves exactly one source for the network, which the choice
    // of renderer below depends on.
    if (settings.networkId.isNotEmpty() && networkFileName.isNotEmpty())
        return fail (err, "give either --network or --file");

    if (settings.networkId.isEmpty() && networkFileName.isEmpty())
        return fail (err, "render needs --network (valid: " + NetworkRender::getNetworkIds().joinIntoString (", ") + ") or --file (a network file)");

    if (inputName.isEmpty())
        return fail (err, "render needs --input (a WAV, AIFF, FLAC or Ogg Vorbis file)");

    // Relative names resolve against the working folder; getChildFile returns an absolute path as
    // it stands.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::AudioBuffer<float> input;
    double inputRate = 0.0;

    if (auto r = readAudio (cwd.getChildFile (inputName), input, inputRate); r.failed())
        return fail (err, r.getErrorMessage());

    // An empty list can only mean that --rate was absent, since parseRateList never returns one.
    if (rates.isEmpty())
        rates.add (inputRate);

    // Every rate with every block plan, each with a fresh network. The files and the lines
    // come out once all renders are done: a run that fails leaves no file.
    const bool severalRenders = rates.size() * blockPlans.size() > 1;
    juce::StringArray lines;
    kobu::tool::OutputFiles outputs;

    for (auto rate : rates)
    {
        // The input is played at its own pitch and length at every rate.
        juce::AudioBuffer<float> resampled;

        // The renderer's limit counts values over all channels, so a stereo input may have half as
        // many frames as a mono one. jmax keeps the division from meeting a zero.
        const auto maxFrames = NetworkRender::maxRenderedValues / juce::jmax (1, input.getNumChannels());

        // Each rate is converted from the original input, not from the previous rate's result, so
        // conversion losses don't add up and the order of the rates doesn't matter.
        if (auto r = kobu::tool::InputResampler::resample (input, inputRate, rate, maxFrames, resampled); r.failed())
            return fail (err, r.getErrorMessage());

        for (const auto& blocks : blockPlans)
        {
            // The same settings object serves every render, and only its rate and block sizes
            // change. toJson reads it below, so both must be set before the render and left alone
            // until the line is made.
            settings.sampleRate = rate;
            settings.blockSizes = blocks;

            NetworkRender::Result result;

            // Both renderers take the same settings and fill the same result, so the code that
            // follows doesn't need to know where the network came from.
            const auto r = networkFileName.isNotEmpty()
                             ? NetworkFileRender::render (cwd.getChildFile (networkFileName), settings, resampled, result)
                             : NetworkRender::render (settings, resampled, result);

            if (r.failed())
                return fail (err, r.getErrorMessage());

            if (outputName.isNotEmpty())
            {
                // With several renders the rate and block sizes go into the name, as in
                // out-44100-64.wav. One shared name would make the renders compete for the same
                // file.
                const auto file = kobu::tool::getRenderOutputFile (cwd.getChildFile (outputName), severalRenders, rate, blocks);

                if (auto r = kobu::tool::writeWav (outputs, file, result.output, rate, 32); r.failed())
                    return fail (err, r.getErrorMessage());
            }

            lines.add (NetworkRender::toJson (settings, result, inputRate));
        }
    }

    // The commit comes before the printing: if it fails, the caller sees an error and no JSON line
    // for a file that isn't there.
    if (auto r = outputs.commit(); r.failed())
        return fail (err, r.getErrorMessage());

    for (const auto& json : lines)
        out << json << "\n";

    return 0;
}

// The usage text is written by hand, while the option lists come from the tables above. A changed
// command or output field has to be updated here, a changed option row does not.
juce::String NetworkCommands::getHelp()
{
    return "usage: quillmere-network render --network <id> --input <in.wav> [options]\n"
           "       quillmere-network render --file <network.xml> --input <in.wav> [options]\n"
           "       quillmere-network check --file <network.xml>\n"
           "       quillmere-network edit --file <network.xml> [--output <copy.xml>]\n"
           "       quillmere-network edit --network <id> --output <network.xml>\n"
           "\n"
           "render plays an audio file through one of the product's effect networks (Wobble, Width, Tone,\n"
           "Saturation, Reverb, Gate, Filter, Delay, Chorus), loaded by its id as an effect slot loads it,\n"
           "or through a network file, and prints one line of JSON per render (network, rate, inputRate,\n"
           "block, peak, rms, nan, usPerBlock). It renders at the input's rate; at another rate (--rate)\n"
           "the input is resampled first (libsamplerate), so it keeps its pitch and length. A list of\n"
           "rates or block sizes renders once for each (out.wav becomes out-44100-64.wav ...).\n"
           "check loads, prepares and runs a network file and prints its errors, each with its node;\n"
           "it exits with 1 when there is any.\n"
           "edit opens a network file in a window with the graph editor (it needs a display): insert\n"
           "nodes from the node browser, move, copy, delete and connect them; Save (Ctrl+S) writes the\n"
           "file, or the --output file. --network opens a new network that holds one of the product's\n"
           "compiled networks as a node, to build around it and save as a file of its own. Closing with\n"
           "unsaved changes asks first. It prints one line of JSON (network, file, saves).\n"
           "\n"
           "render options:\n"
         + kobu::tool::CommandLine (renderOptions).describeOptions()
         + "\n"
           "check options:\n"
         + kobu::tool::CommandLine (checkOptions).describeOptions()
         + "\n"
           "edit options:\n"
         + kobu::tool::CommandLine (editOptions).describeOptions();
}

// Tells two kinds of failure apart: a check that could not be carried out ends through fail with a
// message, while errors found in the network are part of the JSON report on the output stream and
// make the exit status 1.
int NetworkCommands::check (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    kobu::tool::CommandLine line (checkOptions);

    if (auto r = line.parse (args, 0); r.failed())
        return fail (err, r.getErrorMessage());

    if (! line.has ("--file"))
        return fail (err, "check needs --file (a network file, XML or binary)");

    NetworkFileRender::CheckReport report;

    if (auto r = NetworkFileRender::check (juce::File::getCurrentWorkingDirectory().getChildFile (line.get ("--file")), report); r.failed())
        return fail (err, r.getErrorMessage());

    out << report.toJson() << "\n";
    return report.errors.isEmpty() ? 0 : 1;
}

namespace
{
    /** Fails, naming the file, when no file can be written at its place. */
    juce::Result checkWritable (const juce::File& file)
    {
        // Only begins a write and never commits it. The temporary file's path is of no interest
        // here; the result of begin is the answer.
        kobu::tool::OutputFiles trial;
        juce::File temporary;
        return trial.begin (file, temporary);
    }

} // namespace

// Checks the options, opens the network, runs the editor session, and then writes the screenshot
// if one was asked for. The local objects' order of declaration matters, as they are destroyed in
// reverse when the method returns, on the early returns too.
int NetworkCommands::edit (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    kobu::tool::CommandLine line (editOptions);

    if (auto r = line.parse (args, 0); r.failed())
        return fail (err, r.getErrorMessage());

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto fileName = line.get ("--file"), networkId = line.get ("--network");

    if (fileName.isNotEmpty() && networkId.isNotEmpty())
        return fail (err, "give either --network or --file");

    if (fileName.isEmpty() && networkId.isEmpty())
        return fail (err, "edit needs --file (a network file) or --network (valid: " + NetworkRender::getNetworkIds().joinIntoString (", ") + ")");

    if (networkId.isNotEmpty() && ! line.has ("--output"))
        return fail (err, "edit --network needs --output (the file that Save writes: the product's networks are compiled into it)");

    // An option given with an empty value would resolve to the working folder itself, so it is
    // refused before any path is built.
    for (const auto* option : { "--output", "--screenshot" })
        if (line.has (option) && line.get (option).isEmpty())
            return fail (err, juce::String (option) + " takes the file to write");

    // The message thread exists before the network is built, so that what its nodes post
    // for it (the asynchronous listeners through which local cables find each other) waits
    // for the window's message loop instead of being dropped.
    const juce::ScopedJuceInitialiser_GUI gui;

    // The network, in a holder of its own.
    vantra::NodePropertyRegistry::ScopedReference registry;
    // Declared after the JUCE initialiser and the registry reference, so the holder is destroyed
    // first, while both still exist.
    NetworkFileHolder holder;
    NetworkEditSession::Options options;
    NetworkEditSession::Request request;

    // One of file and networkId stays empty, as tested above. The output is set only when --output
    // was given; with --file it may stay empty.
    if (fileName.isNotEmpty())
        request.file = cwd.getChildFile (fileName);

    request.networkId = networkId;

    if (line.has ("--output"))
        request.output = cwd.getChildFile (line.get ("--output"));

    // A null network is the sign of failure, and opened then carries the reason. options.target
    // goes into the same call, and its file is what the JSON names at the end.
    auto opened = juce::Result::ok();
    auto* network = NetworkEditSession::open (holder, request, options.target, opened);

    if (network == nullptr)
        return fail (err, opened.getErrorMessage());

    // A default File stands for no screenshot, and the flag in options is derived from that.
    const auto screenshotFile = line.has ("--screenshot") ? cwd.getChildFile (line.get ("--screenshot")) : juce::File();
    options.takeScreenshot = screenshotFile != juce::File();

    // The place is tried before the window opens, so that a bad path ends the command now and not
    // after an editing session.
    if (options.takeScreenshot)
        if (auto r = checkWritable (screenshotFile); r.failed())
            return fail (err, r.getErrorMessage());

    NetworkEditSession::Report report;

    // The report is read only after the session has ended without an error: it then holds the
    // number of saves and, if requested, the image.
    if (auto r = NetworkEditSession::run (*network, options, report); r.failed())
        return fail (err, r.getErrorMessage());

    kobu::tool::OutputFiles outputs;

    if (options.takeScreenshot)
    {
        // The image is encoded in memory first, so a failed encoding adds nothing to the outputs.
        juce::MemoryOutputStream png;

        if (! juce::PNGImageFormat().writeImageToStream (report.screenshot, png))
            return fail (err, "can't make the PNG image of the screenshot");

        if (auto r = outputs.write (screenshotFile, png.getData(), png.getDataSize()); r.failed())
            return fail (err, r.getErrorMessage());
    }

    // Without a screenshot nothing has been added by this point. The editor's saves are not part
    // of these outputs; the report just counts them.
    if (auto r = outputs.commit(); r.failed())
        return fail (err, r.getErrorMessage());

    // The object is reference-counted, and the var made in the printing line below takes hold of
    // it and frees it. A return put between the two would leak it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("network", network->getId());
    o->setProperty ("file", options.target.file.getFullPathName());
    o->setProperty ("saves", report.numSaves);

    // These two keys are present only when a screenshot was asked for, so a reader of the JSON
    // must not expect them in every line.
    if (options.takeScreenshot)
    {
        o->setProperty ("screenshot", screenshotFile.getFullPathName());
        o->setProperty ("screenshotSettled", report.screenshotSettled);
    }

    // The true asks for everything on one line, which keeps the output to one line per run.
    out << juce::JSON::toString (juce::var (o), true) << "\n";
    return 0;
}

// Takes the arguments with the command's name first and passes on the exit status of the command
// it picks. Help comes before everything else, so it works even beside a command that doesn't
// exist.
int NetworkCommands::run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    const juce::StringArray commands { "render", "check", "edit" };

    // The help is asked for before a command or after it.
    for (const auto& a : args)
    {
        // Every argument is tested, whatever its position, and the first match prints the help and
        // ends with status 0. Nothing is parsed or rendered in that case.
        if (kobu::tool::CommandLine::isHelpOption (a))
        {
            out << getHelp();
            return 0;
        }
    }

    // This must succeed before args[0] is compared below. The last return also depends on it:
    // render is reached without a test of its own, as the remaining one of the three names.
    if (auto r = kobu::tool::findCommand (args, commands); r.failed())
        return fail (err, r.getErrorMessage());

    juce::StringArray rest (args);
    // The commands parse from index 0, so the name has to go. It is removed from a copy, because
    // args is const and is still needed for the comparisons.
    rest.remove (0);
    if (args[0] == "check")
        return check (rest, out, err);

    if (args[0] == "edit")
        return edit (rest, out, err);

    return render (rest, out, err);
}

} // namespace quillmere::network
