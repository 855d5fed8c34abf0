// The fuzz target of scripts that drive DSP modules, run over a corpus of hostile and mutated
// scripts: odd buffer arrays, library and module names, parameter values and indexes. Each
// must end in a value or a script error, without a crash or a hang (and, in the sanitizer
// builds, without a memory error or undefined behaviour).

#include "../fuzz/ScriptMutation.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

namespace kobu::fuzz
{
// Feeds scripts to the DSP script entry point in two ways and expects 0 from each call. Fixed
// hostile texts go through run(), and byte-level mutations of the seeds go through runBytes(). The
// scripts rely on the root variables a, b, e, n, m and d, which the entry point creates anew in a
// fresh interpreter for each call, so no script sees what an earlier one left behind. A return of
// 1 means that this setup failed or that a script failed without an error text.
int runDspScriptInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test::dspfuzz
{

namespace
{
    // The byte count leaves out the terminating zero, so the entry point gets exactly the script's
    // characters. The pointer belongs to the string and is used only during the call.
    int run (const juce::String& text)
    {
        return fuzz::runDspScriptInput (reinterpret_cast<const std::uint8_t*> (text.toRawUTF8()), text.getNumBytesAsUTF8());
    }

    // Takes raw bytes instead of a string because a mutation may leave text that is not valid
    // UTF-8; the block has no terminator, so its size is the only end mark.
    int runBytes (const juce::MemoryBlock& bytes)
    {
        return fuzz::runDspScriptInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    // Writes an array literal of n buffer names in the repeating pattern a, n, a: 4 gives
    // [a,n,a,a] and 0 gives []. Both buffers hold 512 samples, so only the number of channels
    // varies, never their lengths.
    juce::String manyBuffers (int n)
    {
        juce::StringArray names;

        for (int i = 0; i < n; ++i)
            names.add (i % 3 == 0 ? "a" : i % 3 == 1 ? "n" : "a");

        return "[" + names.joinIntoString (",") + "]";
    }

    // Starting points for the mutations. They use the variables of the entry point, so renaming
    // one there turns these scripts into plain unknown-name errors that still return 0.
    const char* const seeds[] = {
        "m.processBlock([a, n]); m.setBypassed(true); m.processBlock([a, a]); m.processBlock(a);",
        "var f = Libraries.load(\"core\"); var s = f.createModule(\"stereo\"); s.prepareToPlay(48000, 512); s.setParameter(1, 0.5); s.processBlock([a, n]);",
        "var l = Libraries.list(); var g = Libraries.load(\"lib-1_x\", \"arg\"); var c = g.getErrorCode(); g.unloadToRecompile(); g.reloadAfterRecompile();",
        "d.prepareToPlay(44100, 256); d.setParameter(0, 100000); d.processBlock([b, b]); var i = d.getInfo();",
        "var x = m.getConstant(2); var y = m.getConstantId(1); m.setParameter(3, 2); m.setParameter(2, 0); m.processBlock(n);",
        "var p = Libraries.load(\"core\").createModule(\"peak_meter\"); p.prepareToPlay(22050, 512); p.processBlock([n]); var v = p.getParameter(5);",
    };
}

TEST (DspScriptFuzzTest, HostileScriptsEndInAValueOrAScriptError)
{
    const juce::String texts[] = {
        "m.processBlock(" + manyBuffers (17) + ");",
        "m.processBlock(" + manyBuffers (16) + ");",
        "m.processBlock(" + manyBuffers (1000) + ");",
        "m.processBlock([]); m.processBlock([[a]]); m.processBlock([a, [a]]); m.processBlock([a, {}]); m.processBlock([e]);",
        "m.processBlock([e, e]); m.processBlock(e); m.processBlock([a, e]); m.processBlock([b]); m.processBlock(b);",
        "m.processBlock(undefined); m.processBlock(null);", "m.processBlock(\"a\");", "m.processBlock({ length: 2 });",
        "m.processBlock([a, b]);", "m.processBlock(m);", "m.processBlock(Libraries);",
        "d.processBlock(a);", "d.prepareToPlay(-1, 512); d.processBlock(a);", "d.prepareToPlay(1e308, 512);",
        "d.prepareToPlay(44100, 1e300);", "d.prepareToPlay(44100, -1e300);", "d.prepareToPlay(0/0, 0/0);",
        "d.prepareToPlay(44100, 65536); d.processBlock([a, a]);", "d.prepareToPlay(1000000, 1); d.processBlock(a);",
        "m.setParameter(1e300, 1); m.setParameter(-1e300, 1); m.setParameter(0/0, 0/0); m.setParameter(0, 1e300); m.processBlock(a);",
        "m.setParameter(0, -1e300); m.setParameter(1, 0); m.setParameter(3, 1e300); m.processBlock(a);",
        "m.setParameter(3, 4); m.setParameter(2, -1); m.setParameter(1, -5); m.setParameter(0, 0/0); m.processBlock([a, n]);",
        "var x = m.getParameter(1e300); x = m.getParameter(-5); x = m.getConstant(-1); x = m.getConstant(1e20);",
        "var x = m.getConstantId(-1e300); x = m.getStringParameter(99); m.setStringParameter(-1, \"\\u00e4\");",
        "m.setBypassed(true); m.setBypassed(false); m.setBypassed(true); m.processBlock([a, b]); m.processBlock([a]); m.processBlock([a, n]);",
        "Libraries.load(\"../../etc/passwd\");", "Libraries.load(\"/tmp/x\");", "Libraries.load(\"\");", "Libraries.load();",
        "Libraries.load(\"a.so\");", "Libraries.load(\"lib/x\");", "Libraries.load(\"x\\u0000y\");",
        "Libraries.load(\"" + juce::String::repeatedString ("a", 100000) + "\");",
        "Libraries.load(\"core\").createModule(\"\");", "Libraries.load(\"core\").createModule();",
        "Libraries.load(\"core\").createModule(\"../biquad\");", "Libraries.load(\"core\").createModule(\"bi quad\");",
        "Libraries.load(\"core\").createModule(\"" + juce::String::repeatedString ("x", 100000) + "\");",
        "var f = Libraries.load(\"nope\"); f.createModule(\"x\");", "var f = Libraries.load(\"nope\"); f.getModuleList();",
        "var f = Libraries.load(\"nope\"); f.unloadToRecompile(); f.createModule(\"x\");",
        "for (i = 0; i < 200; i++) Libraries.load(\"lib\" + i);", "var l = Libraries.list(); l = l + Libraries.list();",
        "var g = Libraries.load(\"core\").createModule(\"glitch_creator\"); g.prepareToPlay(44100, 512); g.setParameter(0, 1);"
        "for (i = 0; i < 200; i++) { g.processBlock([a, b]); m.processBlock(a); }",
        "var g = Libraries.load(\"core\").createModule(\"glitch_creator\"); g.setParameter(1, 0); g.setParameter(2, 0);",
        "var s = Libraries.load(\"core\").createModule(\"sine\"); s.prepareToPlay(1, 1); s.setParameter(4, 1e300); s.setParameter(1, 1e300);",
        "var s = Libraries.load(\"core\").createModule(\"additive_synth\"); s.setParameter(5, 1e300); s.prepareToPlay(44100, 512); s.processBlock(a);",
        "var s = Libraries.load(\"core\").createModule(\"smoother\"); s.setParameter(0, -1); s.prepareToPlay(44100, 512); s.processBlock([a, n]);",
        "var s = Libraries.load(\"core\").createModule(\"smoothed_gainer\"); s.prepareToPlay(44100, 512); s.setParameter(2, 0); s.setParameter(1, 1e-30); s.processBlock(a);",
    };

    // EXPECT lets the remaining scripts run after a failure. The message is cut to 80 characters
    // because some scripts carry names of 100000 characters.
    for (const auto& text : texts)
        EXPECT_EQ (run (text), 0) << text.substring (0, 80);
}

TEST (DspScriptFuzzTest, MutatedScriptsEndInAValueOrAScriptError)
{
    // The fixed seed repeats the same mutations in every run. The seeds share this generator, so
    // adding or moving one changes the mutations of those after it.
    juce::Random random (0x2d5f17);

    for (auto* seed : seeds)
    {
        // strlen leaves the terminator out, so the mutations start from the script text alone.
        const juce::MemoryBlock original (seed, std::strlen (seed));
        EXPECT_EQ (runBytes (original), 0) << seed;

        for (int mutation = 0; mutation < 200; ++mutation)
        {
            // Each mutation starts from the untouched seed; without the copy the damage would pile
            // up over 200 rounds.
            juce::MemoryBlock bytes (original);
            mutateScriptBytes (random, bytes, ",a,n,b,e,[a],1e300,-1,0/0,\"../\"");

            EXPECT_EQ (runBytes (bytes), 0);
        }
    }
}

} // namespace kobu::test::dspfuzz
