#include "NetworkCommands.h"

#include "NetworkFileCommands.h"
#include "NetworkFileRender.h"
#include "NetworkRender.h"

#include "../common/RenderFileNames.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace quillmere::network
{

namespace
{
    const juce::StringArray renderOptions { "--network", "--file", "--input", "--output", "--rate", "--block", "--blocks", "--tail", "--set" };

    int fail (juce::OutputStream& err, const juce::String& message)
    {
        err << "quillmere-network: " << message.replaceCharacters ("\r\n", "  ") << "\n";
        return 1;
    }

    /** A number that is the whole text (no trailing characters), or nothing. */
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto t = text.trim();

        if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
            return std::nullopt;

        char* end = nullptr;
        const auto utf8 = t.toStdString();
        const double v = std::strtod (utf8.c_str(), &end);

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
            const auto v = parseNumber (token);

            if (! v.has_value() || *v <= 0.0 || *v > NetworkRender::maxSampleRate)
                return std::nullopt;

            values.add (*v);
        }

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

            if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 9 || t.getIntValue() <= 0
                || t.getIntValue() > NetworkRender::maxBlockSize)
                return std::nullopt;

            values.add (t.getIntValue());
        }

        if (values.isEmpty())
            return std::nullopt;

        return values;
    }

    juce::Result readAudio (const juce::File& file, juce::AudioBuffer<float>& audio)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        std::unique_ptr<juce::AudioFormatReader> reader (file.existsAsFile() ? formats.createReaderFor (file) : nullptr);

        if (reader == nullptr)
            return juce::Result::fail ("can't read '" + file.getFullPathName() + "' (a WAV, AIFF, FLAC or Ogg Vorbis file)");

        constexpr juce::int64 maxSamples = 1 << 26;

        if (reader->numChannels == 0 || reader->lengthInSamples <= 0 || reader->lengthInSamples > maxSamples)
            return juce::Result::fail ("can't read '" + file.getFullPathName() + "' (an audio file of 1 to 67108864 samples)");

        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

        if (! reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true))
            return juce::Result::fail ("can't read the samples of '" + file.getFullPathName() + "'");

        return juce::Result::ok();
    }

    juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        auto temp = file.getSiblingFile (file.getFileName() + ".part");
        temp.deleteFile();

        {
            auto stream = temp.createOutputStream();

            if (stream == nullptr)
                return juce::Result::fail ("can't write '" + file.getFullPathName() + "'");

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), 32, {}, 0));

            if (writer == nullptr)
            {
                stream.reset();
                temp.deleteFile();
                return juce::Result::fail ("can't write a WAV file at " + juce::String (rate) + " Hz");
            }

            stream.release();

            if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            {
                writer.reset();
                temp.deleteFile();
                return juce::Result::fail ("can't write '" + file.getFullPathName() + "'");
            }
        }

        if (! temp.moveFileTo (file))
        {
            temp.deleteFile();
            return juce::Result::fail ("can't write '" + file.getFullPathName() + "'");
        }

        return juce::Result::ok();
    }
} // namespace

int NetworkCommands::render (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    NetworkRender::Settings settings;
    juce::String inputName, outputName, networkFileName;
    juce::Array<double> rates { settings.sampleRate };
    juce::Array<juce::Array<int>> blockPlans { settings.blockSizes };
    bool blockGiven = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& option = args[i];

        if (! renderOptions.contains (option))
            return fail (err, "unknown option '" + option + "' (valid: " + renderOptions.joinIntoString (", ") + ")");

        if (i + 1 >= args.size())
            return fail (err, option + " needs a value");

        const auto value = args[++i];

        if (option == "--network")
        {
            settings.networkId = value;
        }
        else if (option == "--file")
        {
            networkFileName = value;
        }
        else if (option == "--input")
        {
            inputName = value;
        }
        else if (option == "--output")
        {
            outputName = value;
        }
        else if (option == "--rate")
        {
            const auto list = parseRateList (value);

            if (! list.has_value())
                return fail (err, "bad rate '" + value + "' (positive numbers of Hz up to " + juce::String ((int) NetworkRender::maxSampleRate)
                                      + ", such as 48000 or 44100,96000)");

            rates = *list;
        }
        else if (option == "--block" || option == "--blocks")
        {
            if (blockGiven)
                return fail (err, "give either --block or --blocks, once");

            const auto blocks = parseBlockList (value);

            if (! blocks.has_value())
                return fail (err, "bad block size '" + value + "' (whole numbers from 1 to " + juce::String (NetworkRender::maxBlockSize)
                                      + ", such as " + (option == "--block" ? "512 or 64,512" : "64,441,7") + ")");

            // --block renders once per size, --blocks cycles through its sizes in one render.
            blockPlans.clearQuick();

            if (option == "--block")
                for (auto b : *blocks)
                    blockPlans.add ({ b });
            else
                blockPlans.add (*blocks);

            blockGiven = true;
        }
        else if (option == "--tail")
        {
            const auto tail = parseNumber (value);

            if (! tail.has_value() || *tail < 0.0 || *tail > 600.0)
                return fail (err, "bad tail '" + value + "' (0 to 600 seconds)");

            settings.tailSeconds = *tail;
        }
        else if (option == "--set")
        {
            const auto name = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto number = parseNumber (value.fromFirstOccurrenceOf ("=", false, false));

            if (! value.contains ("=") || name.isEmpty())
                return fail (err, "bad setting '" + value + "' (Name=value)");

            if (! number.has_value())
                return fail (err, "bad value in '" + value + "' (a number)");

            settings.parameters.add ({ name, *number });
        }
    }

    if (settings.networkId.isNotEmpty() && networkFileName.isNotEmpty())
        return fail (err, "give either --network or --file");

    if (settings.networkId.isEmpty() && networkFileName.isEmpty())
        return fail (err, "render needs --network (valid: " + NetworkRender::getNetworkIds().joinIntoString (", ") + ") or --file (a network file)");

    if (inputName.isEmpty())
        return fail (err, "render needs --input (a WAV, AIFF, FLAC or Ogg Vorbis file)");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::AudioBuffer<float> input;

    if (auto r = readAudio (cwd.getChildFile (inputName), input); r.failed())
        return fail (err, r.getErrorMessage());

    // Every rate with every block plan, each with a fresh network. The lines are printed once
    // all renders are done; an error removes the files already written.
    const bool severalRenders = rates.size() * blockPlans.size() > 1;
    juce::StringArray lines;
    juce::Array<juce::File> written;

    auto failAfterWriting = [&] (const juce::String& message)
    {
        for (auto& f : written)
            f.deleteFile();

        return fail (err, message);
    };

    for (auto rate : rates)
    {
        for (const auto& blocks : blockPlans)
        {
            settings.sampleRate = rate;
            settings.blockSizes = blocks;

            NetworkRender::Result result;

            const auto r = networkFileName.isNotEmpty()
                             ? NetworkFileRender::render (cwd.getChildFile (networkFileName), settings, input, result)
                             : NetworkRender::render (settings, input, result);

            if (r.failed())
                return failAfterWriting (r.getErrorMessage());

            if (outputName.isNotEmpty())
            {
                const auto file = kobu::tool::getRenderOutputFile (cwd.getChildFile (outputName), severalRenders, rate, blocks);

                if (auto r = writeWav (file, result.output, rate); r.failed())
                    return failAfterWriting (r.getErrorMessage());

                written.add (file);
            }

            lines.add (NetworkRender::toJson (settings, result));
        }
    }

    for (const auto& line : lines)
        out << line << "\n";

    return 0;
}

int NetworkCommands::run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    const juce::StringArray commands { "render", "check" };

    if (args.isEmpty() || ! commands.contains (args[0]))
        return fail (err, "unknown command '" + args[0] + "' (valid: " + commands.joinIntoString (", ") + ")");

    juce::StringArray rest (args);
    rest.remove (0);
    return args[0] == "check" ? NetworkFileCommands::check (rest, out, err) : render (rest, out, err);
}

} // namespace quillmere::network
