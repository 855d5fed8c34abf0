// quillmere-host: renders MIDI through a built plug-in and writes a WAV file.
//
//   quillmere-host --plugin <bundle.vst3|bundle.lv2> [--output out.wav] [--midi file.mid]
//                  [--rate 48000] [--block 512 | --blocks 100,441,7] [--tail 1.0]
//                  [--state-in file] [--state-out file] [--info]
//
// Prints one line of JSON that describes the plug-in and what it rendered.

#include "OfflineSession.h"
#include "PluginLoader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace quillmere::host
{

namespace
{
    struct Arguments
    {
        juce::StringArray args;

        juce::String get (const juce::String& name, const juce::String& fallback = {}) const
        {
            auto i = args.indexOf (name);
            return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
        }

        bool has (const juce::String& name) const { return args.contains (name); }
    };

    int fail (const juce::String& message)
    {
        std::cerr << "quillmere-host: " << message << std::endl;
        return 1;
    }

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

    juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        file.deleteFile();
        auto stream = file.createOutputStream();

        if (stream == nullptr)
            return juce::Result::fail ("Can't write " + file.getFullPathName());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), 24, {}, 0));

        if (writer == nullptr)
            return juce::Result::fail ("Can't write WAV to " + file.getFullPathName());

        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return juce::Result::ok();
    }

    int run (const Arguments& a)
    {
        auto cwd = juce::File::getCurrentWorkingDirectory();

        if (a.get ("--plugin").isEmpty())
            return fail ("usage: quillmere-host --plugin <bundle> [--output out.wav] [--midi file.mid] "
                         "[--rate 48000] [--block 512 | --blocks a,b,c] [--tail 1.0] "
                         "[--bypass from-to] [--state-in file] [--state-out file] [--info]");

        OfflineSession::Options options;
        options.sampleRate = a.get ("--rate", "48000").getDoubleValue();
        options.tailSeconds = a.get ("--tail", "1.0").getDoubleValue();
        options.blockSizes.clear();

        for (auto& b : juce::StringArray::fromTokens (a.get ("--blocks", a.get ("--block", "512")), ",", ""))
            if (b.getIntValue() > 0)
                options.blockSizes.add (b.getIntValue());

        if (options.sampleRate <= 0.0 || options.blockSizes.isEmpty())
            return fail ("The sample rate and block sizes must be positive");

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

        auto maxBlock = *std::max_element (options.blockSizes.begin(), options.blockSizes.end());

        PluginLoader loader;
        juce::String error;
        auto plugin = loader.load (cwd.getChildFile (a.get ("--plugin")), options.sampleRate, maxBlock, error);

        if (plugin == nullptr)
            return fail (error);

        if (a.has ("--state-in"))
        {
            juce::MemoryBlock state;

            if (! cwd.getChildFile (a.get ("--state-in")).loadFileAsData (state))
                return fail ("Can't read " + a.get ("--state-in"));

            plugin->setStateInformation (state.getData(), (int) state.getSize());
        }

        auto* summary = new juce::DynamicObject();
        juce::var summaryVar (summary);
        summary->setProperty ("name", plugin->getName());
        summary->setProperty ("format", plugin->getPluginDescription().pluginFormatName);
        summary->setProperty ("inputBuses", describeBuses (*plugin, true));
        summary->setProperty ("outputBuses", describeBuses (*plugin, false));
        summary->setProperty ("acceptsMidi", plugin->acceptsMidi());
        summary->setProperty ("producesMidi", plugin->producesMidi());

        if (! a.has ("--info"))
        {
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

            OfflineSession session (*plugin, options);
            auto audio = session.render (sequence);

            summary->setProperty ("samples", audio.getNumSamples());
            summary->setProperty ("channels", audio.getNumChannels());
            summary->setProperty ("peak", audio.getMagnitude (0, audio.getNumSamples()));

            if (a.has ("--output"))
            {
                auto r = writeWav (cwd.getChildFile (a.get ("--output")), audio, options.sampleRate);

                if (r.failed())
                    return fail (r.getErrorMessage());
            }
        }

        if (a.has ("--state-out"))
        {
            juce::MemoryBlock state;
            plugin->getStateInformation (state);

            if (! cwd.getChildFile (a.get ("--state-out")).replaceWithData (state.getData(), state.getSize()))
                return fail ("Can't write " + a.get ("--state-out"));
        }

        plugin.reset();
        std::cout << juce::JSON::toString (summaryVar, true) << std::endl;
        return 0;
    }
}

} // namespace quillmere::host

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    quillmere::host::Arguments a;

    for (int i = 1; i < argc; ++i)
        a.args.add (juce::String::fromUTF8 (argv[i]));

    return quillmere::host::run (a);
}
