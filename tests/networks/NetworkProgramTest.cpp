// quillmere-network: the render function, and the program itself, run per network over the
// host block sizes and rates and with bad command lines.

#include "NetworkRender.h"
#include "support/SourceTree.h"

#include "networks/compiled/Factory.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace quillmere::network::test
{

namespace
{
    /** Noise with a decaying burst and a loud step: enough to excite filters and delays. */
    juce::AudioBuffer<float> makeInput (int numChannels, int numSamples)
    {
        // The fixed seed gives the same noise on every call with the same size, so two renders of
        // a fresh makeInput differ only through their settings. One generator fills the channels
        // in turn, so the channels of a stereo buffer differ from each other.
        juce::Random r (42);
        juce::AudioBuffer<float> b (numChannels, numSamples);

        // Noise between -1 and 1 is scaled by 0.9 in the first half and by 0.05 in the second: of
        // 4800 samples, 0 to 2399 are loud and 2400 onwards are quiet.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, (i < numSamples / 2 ? 0.9f : 0.05f) * (r.nextFloat() * 2.0f - 1.0f));

        return b;
    }

    // Writes the buffer as a 24-bit WAV. The writer goes out of scope on return, which completes
    // the header and closes the file, so the program can be started on it straight afterwards.
    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        juce::WavAudioFormat wav;
        // The stream is released because the writer takes it over and deletes it when it is itself
        // deleted.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate,
                                                                               (unsigned) audio.getNumChannels(), 24, {}, 0));
        // An ASSERT leaves only this function, not the test that called it. It also requires the
        // return type to stay void.
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Puts the tool's path in front of the arguments and returns the exit code and the text it
    // wrote. Each option and each value is an element of its own, so paths are passed without any
    // quoting here.
    kobu::test::CommandResult runProgram (const juce::StringArray& args)
    {
        juce::StringArray command { QUILLMERE_NETWORK_TOOL };
        command.addArray (args);
        return kobu::test::runCommand (command);
    }
} // namespace

//==============================================================================
TEST (NetworkRender, BlockListIsUsedInTurn)
{
    NetworkRender::Settings s;
    s.networkId = project::Factory::getNetworkIds()[0];
    s.blockSizes = { 100, 7 };
    // Without a tail the render is exactly as long as the 321 input samples; any tail would add
    // blocks to the count checked below.
    s.tailSeconds = 0.0;

    NetworkRender::Result r;
    ASSERT_TRUE (NetworkRender::render (s, makeInput (2, 321), r).wasOk());

    // 100, 7, 100, 7, 100, 7 = 321.
    EXPECT_EQ (r.numBlocks, 6);
    // Either spacing of the JSON text is accepted, but the sizes have to appear as an array in the
    // order they were given.
    EXPECT_TRUE (NetworkRender::toJson (s, r).contains ("\"block\": [100, 7]") || NetworkRender::toJson (s, r).contains ("\"block\":[100,7]"));
}

// Each case takes settings that would render, spoils them in one way, and expects a failed result
// whose message tells the user what is allowed.
TEST (NetworkRender, RefusesWhatItCannotRenderNamingTheChoices)
{
    const auto firstId = project::Factory::getNetworkIds()[0];
    const auto parameters = NetworkRender::getParameterNames (firstId);
    // Two of the cases below use parameters[0], so the first network needs at least one parameter.
    ASSERT_FALSE (parameters.isEmpty());

    struct Case
    {
        const char* what;
        // Applied to settings that already name a valid network. A std::function lets the one
        // lambda that captures the parameter list stand beside those that capture nothing.
        std::function<void (NetworkRender::Settings&)> change;
        juce::String expectedText;
    };

    // The last case keeps the rate at the permitted 768000 so that only the size can be refused: a
    // 600 s tail is 768000 * 600 = 460800000 samples for one channel, already above 268435456.
    const Case cases[] = {
        { "unknown network", [] (auto& s) { s.networkId = "Flanger"; }, project::Factory::getNetworkIds().joinIntoString (", ") },
        { "unknown parameter", [] (auto& s) { s.parameters.add ({ "Nope", 0.5 }); }, parameters[0] },
        { "value out of range", [&] (auto& s) { s.parameters.add ({ parameters[0], 1.0e9 }); }, "to" },
        { "zero rate", [] (auto& s) { s.sampleRate = 0.0; }, "positive" },
        { "rate above the highest", [] (auto& s) { s.sampleRate = 1.0e9; }, "up to 768000" },
        { "negative block", [] (auto& s) { s.blockSizes = { 64, -1 }; }, "whole number from 1 to 8192" },
        { "block above the largest host block", [] (auto& s) { s.blockSizes = { 999999999 }; }, "whole number from 1 to 8192" },
        { "render larger than its buffer may be", [] (auto& s) { s.sampleRate = 768000.0; s.tailSeconds = 600.0; }, "larger than 268435456 values" },
    };

    for (const auto& c : cases)
    {
        NetworkRender::Settings s;
        s.networkId = firstId;
        c.change (s);

        NetworkRender::Result r;
        const auto result = NetworkRender::render (s, makeInput (1, 64), r);
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().contains (c.expectedText)) << c.what << ": " << result.getErrorMessage();
        // The result is new for each case, so a length of zero shows that a refused render hands
        // back no audio.
        EXPECT_EQ (r.output.getNumSamples(), 0) << c.what;
    }
}

TEST (NetworkRender, ParametersAreSetByNameBeforeRendering)
{
    // The first parameter of every network is swept to both ends of its range: the renders
    // stay finite, and at least one network sounds different at the two ends.
    int networksThatChanged = 0;

    for (const auto& id : project::Factory::getNetworkIds())
    {
        const auto names = NetworkRender::getParameterNames (id);

        // There is nothing to sweep in a network without parameters, and names[0] below needs an
        // entry.
        if (names.isEmpty())
            continue;

        NetworkRender::Result low, high;
        NetworkRender::Settings s;
        s.networkId = id;
        s.tailSeconds = 0.0;

        s.parameters = { { names[0], 0.0 } };
        auto lowResult = NetworkRender::render (s, makeInput (2, 2048), low);

        if (lowResult.failed())
            continue;    // 0 lies outside this parameter's range

        s.parameters = { { names[0], 1.0 } };

        // As with 0 above, a parameter whose range does not reach 1 leaves the network out of the
        // comparison.
        if (NetworkRender::render (s, makeInput (2, 2048), high).failed())
            continue;

        EXPECT_EQ (low.nanCount + high.nanCount, 0) << id;

        // Both renders get identical input, thanks to the fixed seed, so a difference in rms comes
        // from the parameter.
        if (std::abs (low.rms - high.rms) > 1.0e-6)
            ++networksThatChanged;
    }

    // One network is enough, because a first parameter may leave the rms as it is or may not
    // accept both 0 and 1.
    EXPECT_GT (networksThatChanged, 0);
}

//==============================================================================
/** The program run for one network of the factory (one test per network id). */
class NetworkProgramRender : public ::testing::TestWithParam<std::string> {};

// Renders 0.1 s of mono noise plus a 0.1 s tail in a single run, then checks the report and the
// written file against each other's expected values.
TEST_P (NetworkProgramRender, WritesOneLineOfJsonAndTheFile)
{
    const juce::String id (GetParam());

    kobu::test::TemporaryFolder folder;
    const auto in = folder.getChildFile ("in.wav");
    writeWav (in, makeInput (1, 4800), 48000.0);

    const auto out = folder.getChildFile (id + ".wav");
    // "--blocks" describes one render that goes through the listed sizes in turn, so one line of
    // JSON comes back with an array of three sizes. "--block" in the next test asks for a separate
    // render per size instead.
    const auto r = runProgram ({ "render", "--network", id, "--input", in.getFullPathName(), "--output", out.getFullPathName(),
                                 "--rate", "48000", "--blocks", "64,441,7", "--tail", "0.1" });

    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto lines = juce::StringArray::fromLines (r.output.trim());
    // Has to hold before lines[0] is parsed; the whole output is shown if the program printed
    // anything more.
    ASSERT_EQ (lines.size(), 1) << r.output;

    const auto json = juce::JSON::parse (lines[0]);
    EXPECT_EQ (json["network"].toString(), id);
    EXPECT_EQ ((double) json["rate"], 48000.0);
    EXPECT_EQ (json["block"].size(), 3);
    EXPECT_EQ ((int) json["nan"], 0);
    // Levels depend on the network and the time per block on the machine, so only a lower bound of
    // zero is checked.
    EXPECT_GE ((double) json["peak"], 0.0);
    EXPECT_GE ((double) json["rms"], 0.0);
    EXPECT_GE ((double) json["usPerBlock"], 0.0);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    // The input's 4800 samples and the tail's 0.1 s * 48000 = 4800 samples.
    EXPECT_EQ (reader->lengthInSamples, 4800 + 4800);
    // The output is stereo although the input has one channel.
    EXPECT_EQ (reader->numChannels, 2u);
}

// One run of the program covers 5 rates times 7 block sizes, 35 renders. No "--output" is given,
// so everything is judged from the JSON lines.
TEST_P (NetworkProgramRender, RendersEveryBlockSizeAtEveryRateWithoutNaN)
{
    const juce::String id (GetParam());
    const juce::StringArray blockSizes { "1", "7", "64", "441", "512", "4096", "8192" };
    const juce::StringArray rates { "22050", "44100", "48000", "96000", "192000" };

    kobu::test::TemporaryFolder folder;
    const auto in = folder.getChildFile ("in.wav");
    // At 48000 Hz the 9000 samples are longer than the largest block, so a full block of 8192 is
    // processed at that rate.
    writeWav (in, makeInput (1, 9000), 48000.0);

    const auto r = runProgram ({ "render", "--network", id, "--input", in.getFullPathName(), "--tail", "0.05",
                                 "--rate", rates.joinIntoString (","), "--block", blockSizes.joinIntoString (",") });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // One line per rate and block size, the rates in turn, each with every block size.
    const auto lines = juce::StringArray::fromLines (r.output.trim());
    ASSERT_EQ (lines.size(), rates.size() * blockSizes.size()) << r.output;

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto json = juce::JSON::parse (lines[i]);
        const auto rate = rates[i / blockSizes.size()];
        const auto block = blockSizes[i % blockSizes.size()];
        SCOPED_TRACE ((rate + " Hz, block " + block).toStdString());

        EXPECT_EQ (json["network"].toString(), id);
        EXPECT_EQ ((double) json["rate"], rate.getDoubleValue());
        // A render with a single size reports it as a plain number, not as an array.
        EXPECT_EQ ((int) json["block"], block.getIntValue());
        EXPECT_EQ ((int) json["nan"], 0);
        // Checks the type, because a cast to double would turn a missing value into 0 and hide it.
        EXPECT_TRUE (json["peak"].isDouble() || json["peak"].isInt()) << lines[i];
    }
}

// Called when the tests are registered, before any of them runs. A network added to the factory
// gets both parameterised tests without a change here; std::string is the parameter type of the
// fixture.
std::vector<std::string> getNetworkIdList()
{
    std::vector<std::string> ids;

    for (const auto& id : project::Factory::getNetworkIds())
        ids.push_back (id.toStdString());

    return ids;
}

// The network id becomes the last part of the test's name, so ids have to be unique and made of
// characters GoogleTest accepts in names: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (EveryNetwork, NetworkProgramRender, ::testing::ValuesIn (getNetworkIdList()),
                          [] (const auto& info) { return info.param; });

// Two rates and two block sizes make four renders. The rate and block size go between the name and
// the extension of "--output", and no file is written under the plain name itself.
TEST (NetworkProgram, SeveralRendersWriteOneFileEachNamedForRateAndBlock)
{
    kobu::test::TemporaryFolder folder;
    const auto in = folder.getChildFile ("in.wav");
    writeWav (in, makeInput (1, 480), 48000.0);

    const auto r = runProgram ({ "render", "--network", "Width", "--input", in.getFullPathName(), "--tail", "0",
                                 "--output", folder.getChildFile ("out.wav").getFullPathName(),
                                 "--rate", "44100,96000", "--block", "64,7" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 4);

    for (const char* name : { "out-44100-64.wav", "out-44100-7.wav", "out-96000-64.wav", "out-96000-7.wav" })
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;

    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());

    // A bad setting fails before anything is written.
    const auto bad = runProgram ({ "render", "--network", "Width", "--input", in.getFullPathName(),
                                   "--output", folder.getChildFile ("bad.wav").getFullPathName(),
                                   "--rate", "44100,96000", "--set", "Width=7" });
    // The names checked here contain 512 because this command gives no "--block"; they have to
    // follow the block size the program then uses, or the checks would look for files that could
    // never appear.
    EXPECT_EQ (bad.exitCode, 1);
    EXPECT_FALSE (folder.getChildFile ("bad-44100-512.wav").exists());
    EXPECT_FALSE (folder.getChildFile ("bad-96000-512.wav").exists());
}

// Runs the same tone without a rate option, then at a higher and a lower rate. Length in seconds
// and pitch must survive: 2.5 s is 110250 samples at 44100 Hz, 120000 at 48000 Hz and 55125 at
// 22050 Hz.
TEST (NetworkProgram, TheRenderRunsAtTheInputsRateOrResamplesItAndKeepsItsPitchAndLength)
{
    // 2.5 s of a 441 Hz tone at 44.1 kHz.
    constexpr double inputRate = 44100.0, seconds = 2.5, frequency = 441.0;
    juce::AudioBuffer<float> tone (1, (int) (inputRate * seconds));

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / inputRate));

    kobu::test::TemporaryFolder folder;
    const auto in = folder.getChildFile ("tone.wav");
    writeWav (in, tone, inputRate);

    struct Case
    {
        // Left empty, the options make the program take the rate of the input file.
        juce::StringArray rateOptions;
        double renderRate;
    };

    for (const auto& c : { Case { {}, inputRate }, Case { { "--rate", "48000" }, 48000.0 }, Case { { "--rate", "22050" }, 22050.0 } })
    {
        SCOPED_TRACE (c.renderRate);
        const auto out = folder.getChildFile ("out.wav");
        auto args = juce::StringArray { "render", "--network", "Width", "--set", "Width=0", "--input", in.getFullPathName(),
                                        "--output", out.getFullPathName(), "--tail", "0" };
        args.addArray (c.rateOptions);

        const auto r = runProgram (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;

        const auto json = juce::JSON::parse (r.output.trim());
        EXPECT_EQ ((double) json["rate"], c.renderRate);
        // The rate of the input file is reported even when the render ran at another one.
        EXPECT_EQ ((double) json["inputRate"], inputRate);

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, c.renderRate);
        EXPECT_EQ (reader->lengthInSamples, juce::roundToInt (seconds * c.renderRate)) << "the input's 2.5 s";

        // The tone's pitch, from the rising zero crossings of its middle second.
        juce::AudioBuffer<float> audio (1, (int) reader->lengthInSamples);
        // The buffer has one channel and only the left one is read. Counting crossings does not
        // depend on the level, so the gain of the network has no influence on the result.
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, false);
        const auto* x = audio.getReadPointer (0);
        // The second from 1 s to 2 s stays clear of both ends of the file. It also starts well
        // above index 0, which x[i - 1] needs.
        const int from = (int) c.renderRate, to = (int) (2.0 * c.renderRate);
        int crossings = 0;

        for (int i = from; i < to; ++i)
            crossings += (x[i - 1] < 0.0f && x[i] >= 0.0f) ? 1 : 0;

        // A sine rises through zero once per period, so 441 Hz gives 441 crossings; the tolerance
        // of 2 covers periods cut by the window's edges.
        EXPECT_NEAR (crossings, frequency, 2.0) << "rising zero crossings in one second";
        // Every case writes to the same name, so the file is removed to keep the next case from
        // reading an old result.
        EXPECT_TRUE (out.deleteFile());
    }
}

// The tool loads a network as an effect slot loads it with start values: the values of --set
// come before the network is prepared and reset, so the render starts from them. The Gate
// network (120 bpm, stopped) begins on a closed phase of one note value: "1/1", 2 s, by
// default, "1/8" (Tempo 8), 250 ms, once the value is set; it used to start with the default's
// 2 s before the set value took over.
TEST (NetworkProgram, AfterTheResetTheWidthIsAtItsLevelsAndTheDelaysDrySignalIsThere)
{
    // Loaded, prepared and reset as an effect slot does it. The Width network's levels start
    // where "Width" puts them (full width), neither fading in from silence nor gliding down
    // from the input; the Delay network's levels start at unity and its delay lines empty, so
    // its dry signal is there from the first sample (the first echo is 250 ms late).
    kobu::test::TemporaryFolder folder;
    const auto in = folder.getChildFile ("stereo.wav");
    // A constant signal makes any fade or glide visible as a departure from one fixed value per
    // channel.
    juce::AudioBuffer<float> constant (2, 4800);

    for (int i = 0; i < constant.getNumSamples(); ++i)
    {
        constant.setSample (0, i, 0.8f);
        constant.setSample (1, i, 0.2f);
    }

    writeWav (in, constant, 48000.0);

    // Renders the stereo file through one network and returns the audio. An ASSERT cannot be used
    // in a lambda that returns a value, so a failed run yields an empty buffer, which the length
    // checks of the callers then catch.
    const auto renderOf = [&] (const char* network)
    {
        const auto out = folder.getChildFile (juce::String (network) + ".wav");
        const auto r = runProgram ({ "render", "--network", network, "--input", in.getFullPathName(), "--output", out.getFullPathName(), "--tail", "0" });
        EXPECT_EQ (r.exitCode, 0) << r.output;

        juce::WavAudioFormat wav;
        // The reader takes over the stream; the true asks for the stream to be deleted if no
        // reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
        juce::AudioBuffer<float> audio (2, reader != nullptr ? (int) reader->lengthInSamples : 0);

        if (reader != nullptr)
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        return audio;
    };

    {
        SCOPED_TRACE ("Width");
        const auto audio = renderOf ("Width");
        ASSERT_EQ (audio.getNumSamples(), 4800);
        // Full width: the sum (L + R = 1) at 0.35519227, the difference (L - R = 0.6) at unity.
        const auto sum = 0.35519227f * 1.0f, difference = 0.6f;

        // Sample 0 shows a wrong starting level; 480 (10 ms) and 2000 (about 42 ms) show a level
        // that is still moving.
        for (const int i : { 0, 480, 2000 })
        {
            // Left comes to (0.35519 + 0.6) / 2 = 0.4776 and right to (0.35519 - 0.6) / 2 =
            // -0.1224, so the right channel changes sign against its input of 0.2.
            EXPECT_NEAR (audio.getSample (0, i), (sum + difference) / 2.0f, 1.0e-5f) << i;
            EXPECT_NEAR (audio.getSample (1, i), (sum - difference) / 2.0f, 1.0e-5f) << i;
        }
    }

    {
        SCOPED_TRACE ("Delay");
        const auto audio = renderOf ("Delay");
        ASSERT_EQ (audio.getNumSamples(), 4800);

        // The 4800 samples last 100 ms and end before the first echo at 250 ms, so each must equal
        // the input. ASSERT stops at the first wrong sample instead of reporting thousands.
        for (int i = 0; i < 4800; ++i)
        {
            ASSERT_NEAR (audio.getSample (0, i), 0.8f, 1.0e-5f) << "the dry signal alone, at " << i;
            ASSERT_NEAR (audio.getSample (1, i), 0.2f, 1.0e-5f) << "the dry signal alone, at " << i;
        }
    }
}

// Uses the Gate network's timing to tell which value was active at the first sample. With 2 s per
// phase the 1 s file stays closed throughout; with 250 ms it is closed up to 250 ms and open from
// there to 500 ms.
TEST (NetworkProgram, TheValuesSetOnTheCommandLineAreTheOnesTheRenderStartsFrom)
{
    kobu::test::TemporaryFolder folder;
    const auto in = folder.getChildFile ("tone.wav");
    juce::AudioBuffer<float> tone (1, 48000);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f));

    writeWav (in, tone, 48000.0);

    const struct { const char* name; juce::StringArray settings; bool openFrom300To450ms; } cases[] = {
        { "the default note value", {}, false },
        { "an eighth note", { "--set", "Tempo=8" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = folder.getChildFile ("gate.wav");
        juce::StringArray args { "render", "--network", "Gate", "--input", in.getFullPathName(), "--output", out.getFullPathName(), "--tail", "0" };
        args.addArray (c.settings);
        const auto r = runProgram (args);
        ASSERT_EQ (r.exitCode, 0) << r.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        ASSERT_TRUE (reader->read (&audio, 0, audio.getNumSamples(), 0, true, true));
        // Closes the file before it is deleted below, since some systems refuse to delete an open
        // file.
        reader = nullptr;

        // The first phase is closed either way; the second is open only for the eighth note.
        EXPECT_LT (audio.getRMSLevel (0, 2400, 7200), 0.01f) << "50 to 200 ms";
        // getRMSLevel takes a start and a length: 14400 and 7200 cover samples 14400 to 21599, 300
        // to 450 ms. That leaves 50 ms to either edge of the open phase.
        const auto open = audio.getRMSLevel (0, 14400, 7200);

        if (c.openFrom300To450ms)
        {
            EXPECT_GT (open, 0.3f) << "300 to 450 ms (the tone's rms is 0.354)";
        }
        else
        {
            EXPECT_LT (open, 0.01f) << "300 to 450 ms";
        }

        EXPECT_TRUE (out.deleteFile());
    }
}

// Each bad command line must end with exit code 1, a single line of output that contains the
// expected hint, and no output file.
TEST (NetworkProgram, ErrorsAreOneLineWithTheChoicesAndWriteNoFile)
{
    kobu::test::TemporaryFolder folder;
    const auto in = folder.getChildFile ("in.wav");
    writeWav (in, makeInput (1, 480), 48000.0);
    const auto out = folder.getChildFile ("out.wav");
    const auto id = project::Factory::getNetworkIds()[0];

    struct Case
    {
        juce::StringArray args;
        juce::String expectedText;
    };

    // "Chorus, Delay" relies on these two ids being neighbours in the list of choices. The rate of
    // 100 is a positive number but would take the 48000 Hz input down 480 times, beyond the limit
    // of 256. With 1e9 and a tail, the message has to be about the rate, not the size.
    const Case cases[] = {
        { { "render", "--network", "Flanger", "--input", in.getFullPathName() }, "Chorus, Delay" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--set", "Nope=1" }, "valid:" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--set", NetworkRender::getParameterNames (id)[0] + "=abc" }, "a number" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--rate", "0" }, "positive number" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--rate", "-48000" }, "positive number" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--block", "0" }, "whole numbers from 1 to 8192" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--blocks", "64,x" }, "whole numbers from 1 to 8192" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--block", "999999999" }, "whole numbers from 1 to 8192" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--rate", "1e9", "--tail", "10" }, "up to 768000" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--rate", "768000", "--tail", "600" }, "larger than 268435456 values" },
        { { "render", "--network", id, "--input", in.getFullPathName(), "--rate", "100" }, "at most 256 times up or down" },
        { { "render", "--network", id, "--input", folder.getChildFile ("missing.wav").getFullPathName() }, "WAV" },
        { { "render", "--network", id, "--input", folder.getChildFile ("in.wav").getFullPathName(), "--speed", "2" }, "--network" },
        { { "mix", "--network", id }, "render" },
    };

    for (const auto& c : cases)
    {
        auto args = c.args;
        // Every render command names an output file, so its absence afterwards shows that the
        // error came before writing.
        args.addArray ({ "--output", out.getFullPathName() });

        // The unknown command runs exactly as listed, without the added output option.
        if (c.args[0] == "mix")
            args = c.args;

        const auto r = runProgram (args);
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());

        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
        EXPECT_TRUE (r.output.contains (c.expectedText)) << r.output;
        // All cases share this path and nothing deletes it between them, so a file left by one
        // case would make the later ones fail too.
        EXPECT_FALSE (out.exists());
    }
}

} // namespace quillmere::network::test
