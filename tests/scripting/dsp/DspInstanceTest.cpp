// Script DSP modules through their script handle: creation, errors, processing of buffers,
// cleaning, the bypass fade, parameters, constants and the info text.

#include "DspTestHelpers.h"

#include "frontend/controller/DebugLogger.h"

#include <limits>
#include <vector>

namespace kobu::test
{

using DspInstanceTest = DspScriptTest;

// Each row runs as a script of its own and has to end in exactly the given text, so a reworded
// message in the module handle must be changed here too.
TEST_F (DspInstanceTest, ScriptMistakesEndInTheirErrorTexts)
{
    // The sizes are chosen against the block size 512 used in most rows: b fits it exactly, a is
    // the shorter partner for the size mismatch, and big exceeds it.
    addBuffer ("a", 256);
    addBuffer ("b", 512);
    addBuffer ("big", 1024);

    struct Case { const char* code; const char* message; };
    // A sample rate or block size of 0 counts as not prepared and gives the same error as a
    // missing prepareToPlay. The row with seventeen entries is one over the limit of 16 buffers.
    // In the last row the bypass change makes the next block a fade, which refuses an array of one
    // buffer.
    const Case cases[] = {
        { "var m = Libraries.load(\"core\").createModule(\"nope\");",
          "The module nope wasn't found in the Library." },
        { "var m = Libraries.load(\"core\").createModule(\"X\");",
          "The module X wasn't found in the Library." },
        { "var m = Libraries.load(\"core\").createModule(\"biquad\"); m.processBlock(b);",
          "biquad: prepareToPlay must be called before processing buffers." },
        { "var m = Libraries.load(\"core\").createModule(\"biquad\"); m.prepareToPlay(0, 512); m.processBlock(b);",
          "biquad: prepareToPlay must be called before processing buffers." },
        { "var m = Libraries.load(\"core\").createModule(\"biquad\"); m.prepareToPlay(44100, 0); m.processBlock(b);",
          "biquad: prepareToPlay must be called before processing buffers." },
        { "var m = Libraries.load(\"core\").createModule(\"delay\"); m.prepareToPlay(44100, 512); m.processBlock([a, b]);",
          "Buffer size mismatch" },
        { "var m = Libraries.load(\"core\").createModule(\"delay\"); m.prepareToPlay(44100, 512); m.processBlock([b, 4]);",
          "processBlock must be called on array of buffers" },
        { "var m = Libraries.load(\"core\").createModule(\"delay\"); m.prepareToPlay(44100, 512); m.processBlock(4);",
          "Data Buffer is not valid" },
        { "var m = Libraries.load(\"core\").createModule(\"delay\"); m.prepareToPlay(44100, 512); m.processBlock(big);",
          "delay: the buffers hold 1024 samples, more than the block size 512 given to prepareToPlay" },
        { "var m = Libraries.load(\"core\").createModule(\"delay\"); m.prepareToPlay(44100, 512);"
          "m.processBlock([b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b]);",
          "processBlock takes at most 16 buffers" },
        { "var m = Libraries.load(\"core\").createModule(\"sine\"); m.prepareToPlay(44100, 100000);",
          "sine: prepareToPlay takes sample rates up to 1000000 Hz and blocks up to 65536 samples" },
        { "var m = Libraries.load(\"core\").createModule(\"sine\"); m.prepareToPlay(1.0e300, 512);",
          "sine: prepareToPlay takes sample rates up to 1000000 Hz and blocks up to 65536 samples" },
        { "var m = Libraries.load(\"core\").createModule(\"delay\"); m.prepareToPlay(44100, 512);"
          "m.setBypassed(true); m.processBlock([b]);",
          "Array wasn't initialized correctly" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (errorMessageOf (c.code), c.message) << c.code;
}

// The first processBlock fails on the sizes 64 and 32, and the same module must then process
// normally.
TEST_F (DspInstanceTest, AFailedProcessLeavesTheLockFreeForTheNextCall)
{
    auto& b = addBuffer ("b", 64, 0.5f);
    addBuffer ("wrong", 32);
    run ("var m = Libraries.load(\"core\").createModule(\"smoothed_gainer\"); m.prepareToPlay(44100, 64);"
         "m.setParameter(2, 0); m.setParameter(1, 0); m.setParameter(0, 2);");

    errorOf ("m.processBlock([b, wrong]);");
    // The buffer goes from 0.5 to 1.0 to 2.0 in this call alone. A higher result would mean that
    // the failed call had already scaled b before it noticed the mismatch.
    run ("m.processBlock([b, b]);");

    // Both entries are the same buffer: it is scaled twice.
    EXPECT_FLOAT_EQ (b[0], 2.0f);
}

TEST_F (DspInstanceTest, UpToSixteenBuffersReachTheModuleAndMoreAreRefused)
{
    juce::StringArray names;

    for (int i = 0; i < 16; ++i)
    {
        // The temporary string lives until the end of the full expression, so the raw pointer is
        // valid for the duration of the call.
        addBuffer (("c" + juce::String (i)).toRawUTF8(), 32, 1.0f);
        names.add ("c" + juce::String (i));
    }

    run ("var m = Libraries.load(\"core\").createModule(\"smoothed_gainer\"); m.prepareToPlay(44100, 32);"
         "m.setParameter(2, 0); m.setParameter(1, 0); m.setParameter(0, 0.5);"
         "m.processBlock([" + names.joinIntoString (", ") + "]);");

    // The gainer scales only one or two channels: sixteen stay as they were.
    for (const auto& name : names)
        EXPECT_EQ (sampleOf (name.toRawUTF8(), 3), 1.0f) << name;

    // The same module with the same settings now halves both buffers from 1.0 to 0.5. This shows
    // that the gain was active before, and that the sixteen buffers kept their values because of
    // their number.
    run ("m.processBlock([c0, c1]);");
    EXPECT_EQ (sampleOf ("c0", 3), 0.5f);
    EXPECT_EQ (sampleOf ("c1", 3), 0.5f);
}

// NaN, both infinities and a denormal are placed at indices 1 to 4 between ordinary samples; all
// four have to become 0 while their neighbours keep their exact value.
TEST_F (DspInstanceTest, SamplesThatAreNotNormalFloatsAreCleanedAroundTheModule)
{
    auto& b = addBuffer ("b", 8, 0.25f);
    b.getBuffer().setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    b.getBuffer().setSample (0, 2, std::numeric_limits<float>::infinity());
    b.getBuffer().setSample (0, 3, std::numeric_limits<float>::denorm_min());
    b.getBuffer().setSample (0, 4, -std::numeric_limits<float>::infinity());

    run ("var m = Libraries.load(\"core\").createModule(\"peak_meter\"); m.prepareToPlay(44100, 8); m.processBlock(b);");

    const float expected[] = { 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f };

    // The exact comparison is deliberate: a NaN equals nothing, so one that survives fails here.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (b[i], expected[i]) << i;

    // The value equals the largest sample left after cleaning. An infinity that reached the
    // module's measurement would show up here, so this checks the cleaning before the module,
    // while the loop above checks the buffer after it.
    EXPECT_EQ (evaluate ("m.getParameter(5)"), juce::var (0.25));
}

TEST_F (DspInstanceTest, ABypassChangeFadesOverOneStereoBlockThenTheAudioPassesUntouched)
{
    auto& l = addBuffer ("l", 8, 1.0f);
    auto& r = addBuffer ("r", 8, 1.0f);

    // The gainer at 0 (slow mode, no smoothing) silences: the fade goes from silence to dry.
    run ("var m = Libraries.load(\"core\").createModule(\"smoothed_gainer\"); m.prepareToPlay(44100, 8);"
         "m.setParameter(2, 0); m.setParameter(1, 0); m.setParameter(0, 0);"
         "m.setBypassed(true); var bypassed = m.isBypassed(); m.processBlock([l, r]);");

    // The flag changes at once, before a block has been processed; only the audio follows
    // gradually.
    EXPECT_EQ (get ("bypassed"), juce::var (true));

    // With a processed signal of 0 and a dry signal of 1, the output is the dry share k / 8: 0 at
    // the first sample, 0.5 at k = 4 and 0.875 at k = 7. Full dry level is reached only with the
    // next block.
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_FLOAT_EQ (l[k], (float) k / 8.0f) << k;
        EXPECT_FLOAT_EQ (r[k], (float) k / 8.0f) << k;
    }

    // The fade has overwritten both buffers, so they are refilled, with a level that differs from
    // the earlier input.
    for (int k = 0; k < 8; ++k)
        l[k] = r[k] = 0.5f;

    run ("m.processBlock([l, r]);");
    EXPECT_EQ (l[7], 0.5f);
    EXPECT_EQ (r[0], 0.5f);

    // Back on: the fade goes from dry to processed.
    run ("m.setBypassed(false); m.processBlock([l, r]);");

    // The buffers still hold the 0.5 that passed through untouched. The dry share now falls,
    // giving 0.5 at k = 0, 0.25 at k = 4 and 0.0625 at k = 7.
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ (l[k], 0.5f * (1.0f - (float) k / 8.0f)) << k;

    // The input is what the fade left, 0.3125 at index 3. With the fade over, the gain of 0
    // applies alone and silences it.
    run ("m.processBlock([l, r]);");
    EXPECT_EQ (l[3], 0.0f);
}

TEST_F (DspInstanceTest, ABiquadKeepsItsCoefficientsOverANewSampleRateUntilAParameterIsSet)
{
    // The impulse response of a low pass set to 1000 Hz at 44100 Hz, then prepared at 96000 Hz:
    // the filter stays the 44100 Hz one until the script sets a parameter again.
    constexpr int n = 64;
    addBuffer ("b", n);

    // A new filter is made on each call, so the reference starts from rest. The module must do so
    // too, since a tail of the first response would exceed the tolerance in the second comparison.
    // The script never sets the mode and relies on a new module being a low pass.
    const auto impulseResponse = [&] (double sampleRate)
    {
        juce::IIRFilter f;
        f.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, 1000.0));
        std::vector<float> r ((size_t) n, 0.0f);
        r[0] = 1.0f;
        f.processSamples (r.data(), n);
        return r;
    };

    const auto expectResponse = [&] (double sampleRate, const char* when)
    {
        const auto expected = impulseResponse (sampleRate);

        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (sampleOf ("b", i), expected[(size_t) i], 1.0e-6f) << when << ", sample " << i;
    };

    run ("var m = Libraries.load(\"core\").createModule(\"biquad\");"
         "m.prepareToPlay(44100, 64); m.setParameter(m.Frequency, 1000);"
         "m.prepareToPlay(96000, 64);"
         "b[0] = 1.0; m.processBlock(b);");
    expectResponse (44100.0, "after the new sample rate");

    // The loop clears the first response, which processBlock left in b. Setting Q only serves to
    // renew the coefficients: the expected response still comes from makeLowPass without a Q
    // argument.
    run ("for (i = 0; i < 64; i++) b[i] = 0.0;"
         "m.prepareToPlay(96000, 64); m.setParameter(m.Q, 1.0);"
         "b[0] = 1.0; m.processBlock(b);");
    expectResponse (96000.0, "after the next parameter");
}

TEST_F (DspInstanceTest, ParametersConstantsAndSubscriptsFollowTheModule)
{
    // The module has parameters 0 to 3. Writes to 4 and -1 are ignored without an error, and
    // reading 4 gives -1. Constants map a name to a parameter index (Mode is 3), which is what
    // lets scripts write m.Frequency as an index; beyond the last one the id is empty and the
    // value undefined.
    run ("var m = Libraries.load(\"core\").createModule(\"biquad\");"
         "m.setParameter(0, 1000); m.setParameter(4, 5); m.setParameter(-1, 5);"
         "var f = m.getParameter(0); var q = m.getParameter(1); var outside = m.getParameter(4);"
         "var n = m.getNumParameters(); var nc = m.getNumConstants();"
         "var id0 = m.getConstantId(0); var id3 = m.getConstantId(3); var id4 = m.getConstantId(4);"
         "var c3 = m.getConstant(3); var c9 = m.getConstant(9);");

    struct Case { const char* name; juce::var value; };
    const Case cases[] = { { "f", 1000.0 }, { "q", 1.0 }, { "outside", -1.0 }, { "n", 4 }, { "nc", 4 },
                           { "id0", "Frequency" }, { "id3", "Mode" }, { "id4", "" }, { "c3", 3 } };

    for (const auto& c : cases)
        EXPECT_TRUE (isSameValue (get (c.name), c.value)) << c.name << ": " << describe (get (c.name));

    EXPECT_TRUE (get ("c9").isVoid());

    // Subscripts read and write parameters as getParameter and setParameter do. The write to index
    // 9 raises no error and leaves parameter 2 at 0.
    run ("m[1] = 2.5; var q2 = m[1]; m[9] = 3; var gain = m[2];");
    EXPECT_EQ (get ("q2"), juce::var (2.5));
    EXPECT_EQ (get ("gain"), juce::var (0.0));

    auto* m = instance ("m");
    ASSERT_NE (m, nullptr);
    // The same access from C++. Index 2 comes back from getCachedIndex unchanged, while 40, beyond
    // the parameters, becomes 0, which is also a valid index.
    m->assign (2, 0.5);
    EXPECT_EQ (m->getAssignedValue (2), juce::var (0.5));
    EXPECT_EQ (m->getCachedIndex (2), 2);
    EXPECT_EQ (m->getCachedIndex (40), 0);
    EXPECT_EQ (m->getObjectName(), juce::Identifier ("DspModule"));
    EXPECT_EQ (m->getValueText(), "biquad");
    EXPECT_EQ (m->getModuleId(), juce::Identifier ("biquad"));
}

TEST_F (DspInstanceTest, OnlyNamesOfTheAllowedCharactersBecomeTheLogId)
{
    struct Case { const char* name; bool valid; };
    // The second row puts each accepted special character between letters. The last is one
    // non-ASCII letter written as two UTF-8 bytes, which is why the loop converts with fromUTF8.
    const Case cases[] = { { "biquad", true }, { "a_b-c:d#e@f$g%h", true }, { "", false },
                           { "with blank", false }, { "dot.ted", false }, { "\xc3\xa4", false } };

    for (const auto& c : cases)
        EXPECT_EQ (DspInstance::isValidModuleId (juce::String::fromUTF8 (c.name)), c.valid) << c.name;
}

TEST_F (DspInstanceTest, TheInfoTextListsParametersAndConstants)
{
    run ("var m = Libraries.load(\"core\").createModule(\"ms_encoder\"); m.setParameter(0, 0.5);"
         "var info = m.getInfo();");

    EXPECT_EQ (get ("info").toString(),
               "Name: ms_encoder\nParameters: 1\nParameter #0: current value: 0.5\n\nConstants: 1\nConstant #0: Width = 0\n");

    // The text shows six significant digits, so 123456.7 appears as 123457; exact values have to
    // be read with getParameter. Without constants the text ends after their count.
    run ("var d = Libraries.load(\"core\").createModule(\"delay\"); d.setParameter(0, 123456.7); var dinfo = d.getInfo();");
    EXPECT_EQ (get ("dinfo").toString(), "Name: delay\nParameters: 1\nParameter #0: current value: 123457\n\nConstants: 0\n");
}

} // namespace kobu::test

namespace kobu::test
{

// Each row feeds its buffers through a peak_meter, which leaves the audio as it is, so a loud
// sample is reported twice with the same value: once before and once after the module.
TEST_F (DspInstanceTest, TheDebugLoggerHearsOfOutOfRangeSamplesAndOddChannelCounts)
{
    using Type = DebugLogger::FailureType;
    constexpr int pre = (int) DebugLogger::Location::DspInstanceRendering;
    constexpr int post = (int) DebugLogger::Location::DspInstanceRenderingPost;
    constexpr int fx = (int) DebugLogger::Location::ScriptFXRendering;

    struct Expected { int location; Type type; double value; };

    struct Case
    {
        const char* what;
        std::vector<std::vector<float>> buffers;
        bool logging;
        std::vector<Expected> expected;
    };

    // The rows place the limit between 31, which is quiet, and 33, which counts towards a burst.
    // The extreme value is chosen by magnitude and keeps its sign: -50 wins over 40. The last row
    // has both loud samples and three buffers, so it would be reported if logging were on.
    const std::vector<Case> cases {
        { "one loud left sample is a click, before and after the module",
          { { 0.0f, 40.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } }, true,
          { { pre, Type::ClickLeft, 40.0 }, { post, Type::ClickLeft, 40.0 } } },
        { "several loud right samples are a burst with the most extreme value",
          { { 0.0f, 0.0f, 0.0f, 0.0f }, { -50.0f, -33.0f, 40.0f, 0.0f } }, true,
          { { pre, Type::BurstRight, -50.0 }, { post, Type::BurstRight, -50.0 } } },
        { "three buffers break the stereo assumption",
          { { 0.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.0f } }, true,
          { { fx, Type::Assertion, 165.0 } } },
        { "samples within range are quiet",
          { { 31.0f, -31.0f }, { 0.5f, 0.0f } }, true, {} },
        { "nothing while the logger is off",
          { { 99.0f, 0.0f }, { 0.0f, 99.0f }, { 0.0f, 0.0f } }, false, {} },
    };

    for (const auto& c : cases)
    {
        // A new logger for each row keeps the records of one row out of the next.
        DebugLogger logger;

        if (c.logging)
            logger.startLogging();

        juce::StringArray names;

        for (size_t i = 0; i < c.buffers.size(); ++i)
        {
            const auto name = "b" + juce::String ((int) i);
            auto& b = addBuffer (name.toRawUTF8(), (int) c.buffers[i].size());

            for (size_t k = 0; k < c.buffers[i].size(); ++k)
                b[(int) k] = c.buffers[i][k];

            names.add (name);
        }

        // Creating the module and processing are separate runs because the logger can only be
        // attached once m exists, and must be attached before the first block. Blocks of 2 or 4
        // samples are fine for a prepared size of 8.
        run ("var m = Libraries.load(\"core\").createModule(\"peak_meter\"); m.prepareToPlay(44100, 8);");
        instance ("m")->setDebugLogger (&logger, "probe");
        run ("m.processBlock([" + names.joinIntoString (", ") + "]);");

        const auto failures = logger.getPendingFailures();
        // A wrong count ends the test here, so the loop below never indexes past the records.
        ASSERT_EQ ((size_t) failures.size(), c.expected.size()) << c.what;

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            const auto& f = failures.getReference ((int) i);
            EXPECT_EQ (f.location, c.expected[i].location) << c.what;
            EXPECT_EQ (f.failureType, (int) c.expected[i].type) << c.what;
            EXPECT_EQ (f.additionalInfo, c.expected[i].value) << c.what;
            // Only the sample reports carry the id given to setDebugLogger; the record about the
            // channel count has an empty one.
            EXPECT_EQ (f.id, c.expected[i].type == Type::Assertion ? juce::String() : juce::String ("probe")) << c.what;
        }
    }
}

} // namespace kobu::test
