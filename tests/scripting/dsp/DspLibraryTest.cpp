// The "Libraries" object, the core factory and module libraries loaded from the application
// data folder's "lib" folder (with the test library that tests/dsplib builds).

#include "DspTestHelpers.h"
#include "support/SourceTree.h"

#include "resources/handlers/FrontendHandler.h"

namespace kobu::test
{

// Checks library loading by running short script snippets and reading their variables back, so a
// test sees what a script would see. Binaries built beforehand are copied into the folder that
// DynamicDspFactory searches, then loaded by name; a file has to be in place before the first load
// of its name, because a second load returns the same factory. Tests that expect a binary to open
// hold a ScopedModuleLibraries object for their whole body. Results are judged by error code: 0
// for loaded, 2 for not found or not allowed, 3 for a missing initialise function, 4 for a refused
// version. Script variables outlive a run call, so later snippets reuse earlier factories and
// modules.
class DspLibraryTest : public DspScriptTest
{
protected:
    /** Copies a built test library into the library folder as the name and the ending. */
    static void installLibrary (const char* builtFile, const juce::String& name, const juce::String& ending = ".dylib")
    {
        auto folder = DynamicDspFactory::getLibraryFolder();
        // ASSERT_TRUE returns from this helper alone: after a failure the calling test carries on,
        // with the failure recorded. An existing folder also counts as success, so one test can
        // install several libraries.
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // The path is joined as text because getChildFile takes a name starting with "~" for an
        // absolute path on macOS and Linux, and the "~home" case would then land outside the
        // folder.
        ASSERT_TRUE (juce::File (builtFile).copyFileTo (juce::File (folder.getFullPathName() + "/" + name + ending)));
    }
};

TEST_F (DspLibraryTest, ListNamesTheCoreFactoryAndTheLoadedLibraries)
{
    run ("var before = Libraries.list(); var core = Libraries.load(\"core\"); var again = Libraries.load(\"core\");"
         "var afterCore = Libraries.list(); var missing = Libraries.load(\"nothing-here\", \"x\");"
         "var afterMissing = Libraries.list(); var code = missing.getErrorCode();");

    // The core library is listed before anything loads it, and the empty dynamic section still
    // ends with its heading's line break.
    EXPECT_EQ (get ("before").toString(), "Available static libraries: \ncore\nAvailable dynamic libraries: \n");
    EXPECT_EQ (get ("afterCore").toString(), get ("before").toString());
    // Compares object pointers: both loads must give one shared factory, not two equal ones.
    EXPECT_EQ (get ("core").getObject(), get ("again").getObject());
    // A name that could not be loaded stays in the list, as its factory is kept together with the
    // error code.
    EXPECT_EQ (get ("afterMissing").toString(),
               "Available static libraries: \ncore\nAvailable dynamic libraries: \nnothing-here");
    EXPECT_EQ (get ("code"), juce::var (2));
}

TEST_F (DspLibraryTest, TheCoreFactoryOffersItsTwelveModulesInOrder)
{
    run ("var names = Libraries.load(\"core\").getModuleList(); var code = Libraries.load(\"core\").getErrorCode();");

    const juce::StringArray expected { "delay", "smoother", "smoothed_gainer", "stereo", "sine", "noise",
                                       "allpass", "ms_encoder", "peak_meter", "additive_synth", "glitch_creator", "biquad" };

    auto* names = get ("names").getArray();
    // getArray gives null when the variable is not an array, so the test has to stop here before
    // the pointer is used. The size check after it protects the indexing in the loop in the same
    // way.
    ASSERT_NE (names, nullptr);
    ASSERT_EQ (names->size(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ ((*names)[i].toString(), expected[i]);
        // Gives the modules separate variables, m0 to m11, so a failed creation cannot hide behind
        // the module made in the previous round.
        run ("var m" + juce::String (i) + " = Libraries.load(\"core\").createModule(\"" + expected[i] + "\");");
        EXPECT_NE (instance (("m" + juce::String (i)).toRawUTF8()), nullptr) << expected[i];
    }

    EXPECT_EQ (get ("code"), juce::var (0));
}

TEST_F (DspLibraryTest, TheSineInStereoLeavesBothChannelsAsTheLeftInputPlusTheWave)
{
    // The inputs differ on purpose. At the top of the wave the left one gives 0.5 + 1 = 1.5, while
    // a right channel that kept its own input would give -0.25 + 1 = 0.75.
    addBuffer ("l", 100, 0.5f);
    addBuffer ("r", 100, -0.25f);

    // 441 Hz at 44100 Hz: sample 25 is the top of the wave.
    run ("var s = Libraries.load(\"core\").createModule(\"sine\"); s.prepareToPlay(44100, 100);"
         "s.setParameter(s.Frequency, 441); s.processBlock([l, r]);");

    EXPECT_NEAR (sampleOf ("l", 25), 1.5f, 1.0e-5f);
    EXPECT_NEAR (sampleOf ("r", 25), 1.5f, 1.0e-5f);

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (sampleOf ("r", i), sampleOf ("l", i)) << i;
}

TEST_F (DspLibraryTest, TheGlitchCreatorDamagesBlocksFromTheStartUntilSwitchedOff)
{
    addBuffer ("b", 1, 0.25f);

    // One sample a block: every kind of damage lands on it. At 3.2 % a block, 3000 blocks
    // without any damage are practically impossible.
    const juce::String countDamage ("var damaged = 0;"
                                    "for (i = 0; i < 3000; i++) { b[0] = 0.25; g.processBlock(b); if (b[0] != 0.25) damaged++; }");

    run ("var g = Libraries.load(\"core\").createModule(\"glitch_creator\"); g.prepareToPlay(44100, 1);"
         "var enabled = g.getParameter(g.EnableGlitches);" + countDamage);
    EXPECT_GT ((int) get ("damaged"), 0);
    // Read before any parameter is set: a new module is switched on and reports that as -1, not 1.
    EXPECT_EQ ((double) get ("enabled"), -1.0);

    // The snippet declares its counter again with 0, so damage counted in the first run does not
    // carry over. The module g is the same one as before.
    run ("g.setParameter(g.EnableGlitches, 0);" + countDamage);
    EXPECT_EQ ((int) get ("damaged"), 0);
}

TEST_F (DspLibraryTest, AnyPlainFileNameIsLookedForAndNamesThatLeaveTheFolderOpenNothing)
{
    const ScopedModuleLibraries allowed;
    const auto folder = DynamicDspFactory::getLibraryFolder();

    // Files that the names with a separator would point at, were they looked for: in a folder
    // of the library folder, beside it and at its parent.
    installLibrary (KOBU_TEST_DSP_LIBRARY, "core-up");
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    ASSERT_TRUE (juce::File (KOBU_TEST_DSP_LIBRARY).copyFileTo (folder.getChildFile ("sub/x.dylib")));
    // This is where "../up" leads from the library folder.
    ASSERT_TRUE (juce::File (KOBU_TEST_DSP_LIBRARY).copyFileTo (folder.getParentDirectory().getChildFile ("up.dylib")));
    // The name "." followed by ".dylib" gives "..dylib", so this file would be found if "." were
    // accepted as a plain name.
    ASSERT_TRUE (juce::File (KOBU_TEST_DSP_LIBRARY).copyFileTo (folder.getChildFile ("..dylib")));

    struct Case { const char* name; bool installed; int code; };

    // Names marked as installed get a matching file just before they are loaded. The others must
    // end in code 2, even where a file was placed at the path they point at.
    const Case cases[] = {
        { "my.dsp", true, 0 },                  // the file "my.dsp.dylib"
        { "a b", true, 0 },
        { "\xc3\xbc", true, 0 },
        { "~home", true, 0 },
        { "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true, 0 },
        { "sub/x", false, 2 },
        { "../up", false, 2 },
        { "lib\\x", false, 2 },
        { "/etc/passwd", false, 2 },
        { ".", false, 2 },
        { "..", false, 2 },
    };

    // Collects the names in the order they are loaded, failed ones included, because the list at
    // the end is compared as one text.
    juce::StringArray listed;

    for (const auto& c : cases)
    {
        // The table holds UTF-8 bytes, and the plain juce::String constructor is meant for ASCII,
        // so "\xc3\xbc" needs this conversion to arrive as one character.
        const auto text = juce::String::fromUTF8 (c.name);
        SCOPED_TRACE (text);

        if (c.installed)
            installLibrary (KOBU_TEST_DSP_LIBRARY, text);

        // The name passes through a script string literal, which reads an escaped backslash as
        // one. Without the doubling, lib\x would reach the loader as something else.
        const auto quoted = text.replace ("\\", "\\\\");
        run ("var f = Libraries.load(\"" + quoted + "\"); var code = f.getErrorCode();"
             "var again = Libraries.load(\"" + quoted + "\") == f;");
        EXPECT_EQ (get ("code"), juce::var (c.code));
        EXPECT_TRUE ((bool) get ("again")) << "the same name finds the same factory";

        if (c.code == 0)
        {
            run ("var m = f.createModule(\"gain\");");
            EXPECT_NE (instance ("m"), nullptr);
        }
        else
            EXPECT_EQ (errorMessageOf ("f.createModule(\"gain\");"), "Library is not correctly loaded. Error code: 2");

        listed.add (text);
    }

    // A missing name is an empty one: a factory too.
    run ("var unnamed = Libraries.load(); var unnamedCode = unnamed.getErrorCode();");
    EXPECT_EQ (get ("unnamedCode"), juce::var (2));
    // The empty name takes part in the join too, so the expected text ends with a line break after
    // "..".
    listed.add ({});

    run ("var list = Libraries.list();");
    EXPECT_EQ (get ("list").toString(), "Available static libraries: \ncore\nAvailable dynamic libraries: \n" + listed.joinIntoString ("\n"));
}

TEST_F (DspLibraryTest, WithoutTheSwitchALibraryIsNotOpenedEvenWhenItsFileIsThere)
{
    const ScopedModuleLibraries off (false);
    installLibrary (KOBU_TEST_DSP_LIBRARY, "testdsp");

    // The code equals the factory's MissingLibrary constant, the same answer as for an absent
    // file, so the code alone does not show a script that the switch was the reason.
    run ("var f = Libraries.load(\"testdsp\"); var code = f.getErrorCode(); var missing = f.MissingLibrary;");
    EXPECT_EQ (get ("code"), juce::var (2));
    EXPECT_EQ (get ("missing"), juce::var (2));
    EXPECT_EQ (errorMessageOf ("f.createModule(\"gain\");"), "Library is not correctly loaded. Error code: 2");
}

TEST_F (DspLibraryTest, ErrorCodesTellWhyALibraryDidNotLoad)
{
    const ScopedModuleLibraries allowed;
    installLibrary (KOBU_TEST_DSP_LIBRARY, "testdsp");
    installLibrary (KOBU_TEST_DSP_LIBRARY_WITHOUT_INITIALISE, "testdsp-noinit");
    // A folder that carries a full library name exists on disk but is no file, so it has to count
    // as missing.
    DynamicDspFactory::getLibraryFolder().getChildFile (juce::String ("folder") + DynamicDspFactory::getLibraryFileExtension()).createDirectory();

    struct Case { const char* name; const char* argument; int code; };
    const Case cases[] = { { "testdsp", "", 0 }, { "testdsp-noinit", "", 3 }, { "absent", "", 2 }, { "folder", "", 2 } };

    for (const auto& c : cases)
    {
        run ("var f = Libraries.load(\"" + juce::String (c.name) + "\", \"" + c.argument + "\"); var code = f.getErrorCode();");
        EXPECT_EQ (get ("code"), juce::var (c.code)) << c.name;
    }

    // Loading the name again returns the failed factory with its code kept, which is why the
    // message ends in 3.
    EXPECT_EQ (errorMessageOf ("Libraries.load(\"testdsp-noinit\").createModule(\"gain\");"),
               "Library is not correctly loaded. Error code: 3");
}

TEST_F (DspLibraryTest, TheLibrarysInitialiseGetsTheArgumentAndItsCodeIsKept)
{
    const ScopedModuleLibraries allowed;
    installLibrary (KOBU_TEST_DSP_LIBRARY, "testdsp-old");

    // The binary is the ordinary test library under another name. It is the argument "old-version"
    // that makes its initialise function answer 4, and the factory must pass that number on
    // unchanged.
    run ("var f = Libraries.load(\"testdsp-old\", \"old-version\"); var code = f.getErrorCode(); var v = f.NoVersionMatch;");
    EXPECT_EQ (get ("code"), juce::var (4));
    EXPECT_EQ (get ("v"), juce::var (4));
}

TEST_F (DspLibraryTest, AModuleFromALibraryProcessesAndPublishesItsConstants)
{
    const ScopedModuleLibraries allowed;
    installLibrary (KOBU_TEST_DSP_LIBRARY, "testdsp");
    auto& b = addBuffer ("b", 4, 0.5f);

    run ("var f = Libraries.load(\"testdsp\"); var names = f.getModuleList(); var m = f.createModule(\"gain\");"
         "m.prepareToPlay(44100, 4); m.setParameter(0, 3); m.processBlock(b);"
         "m.setStringParameter(0, \"Gr\\u00fc\\u00dfe\"); var text = m.getStringParameter(0);"
         "var ids = [m.getConstantId(0), m.getConstantId(1), m.getConstantId(2), m.getConstantId(3)];"
         "var gain = m.getConstant(0); var ratio = m.getConstant(1); var version = m.getConstant(2);"
         "var table = m.getConstant(3); var tableLength = table.length; var third = table[2];");

    EXPECT_EQ (juce::JSON::toString (get ("names"), true), "[\"gain\"]");
    // The reference sees the samples the script processed in place: 0.5 times the gain of 3.
    EXPECT_EQ (b[3], 1.5f);
    // The literal is split before "e" because a hex escape takes in all hex digits that follow,
    // and "\x9fe" would be read as one oversized character.
    EXPECT_EQ (get ("text").toString(), juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f" "e"));
    EXPECT_EQ (juce::JSON::toString (get ("ids"), true), "[\"Gain\", \"Ratio\", \"Version\", \"Table\"]");
    EXPECT_TRUE (isSameValue (get ("gain"), 0));
    EXPECT_TRUE (isSameValue (get ("ratio"), 0.5));
    EXPECT_TRUE (isSameValue (get ("version"), "1.0"));
    EXPECT_EQ (get ("tableLength"), juce::var (4));
    EXPECT_EQ (get ("third"), juce::var (2.0));

    // A buffer constant shares the module's memory: once the module ends it is empty.
    run ("m = 0; var lengthAfter = table.length;");
    EXPECT_EQ (get ("lengthAfter"), juce::var (0));
}

TEST_F (DspLibraryTest, ModulesMadeBeforeUnloadingKeepTheirCodeAndNewOnesWaitForTheReload)
{
    const ScopedModuleLibraries allowed;
    installLibrary (KOBU_TEST_DSP_LIBRARY, "testdsp");
    auto& b = addBuffer ("b", 4, 1.0f);

    // The module is made before the unload and used after it, so its code must still be there.
    // Unloading twice in a row must act like unloading once.
    run ("var f = Libraries.load(\"testdsp\"); var m = f.createModule(\"gain\"); m.prepareToPlay(44100, 4);"
         "f.unloadToRecompile(); f.unloadToRecompile(); m.setParameter(0, 2); m.processBlock(b);"
         "var info = m.getInfo();");

    EXPECT_EQ (b[0], 2.0f);
    EXPECT_TRUE (get ("info").toString().startsWith ("Name: gain\nParameters: 1\nParameter #0: current value: 2\n"));
    EXPECT_EQ (errorMessageOf ("f.createModule(\"gain\");"), "Can't load modules for \"unloaded for recompile\" Libraries");

    // Reloading twice must also be harmless. The old module is let go last, when the library has
    // already been loaded again.
    run ("f.reloadAfterRecompile(); f.reloadAfterRecompile(); var n = f.createModule(\"gain\"); var code = f.getErrorCode(); m = 0;");
    EXPECT_NE (instance ("n"), nullptr);
    EXPECT_EQ (get ("code"), juce::var (0));
    EXPECT_FALSE (get ("m").isObject());
}

TEST_F (DspLibraryTest, ALibraryIsItsNameWithTheDylibEndingOrThePlatformsOwnInTheLibFolder)
{
   #if JUCE_MAC
    const juce::String ending (".dylib");
   #elif JUCE_WINDOWS
    const juce::String ending (".dll");
   #else
    const juce::String ending (".so");
   #endif

    EXPECT_EQ (juce::String (DynamicDspFactory::getLibraryFileExtension()), ending);
    EXPECT_EQ (DynamicDspFactory::getLibraryFolder(), FrontendHandler::getAppDataDirectory().getChildFile ("lib"));

    const auto lib = FrontendHandler::getAppDataDirectory().getChildFile ("lib");
    // With no file present the lookup still returns a path, the one with ".dylib", on all
    // platforms.
    EXPECT_EQ (DynamicDspFactory::getLibraryFile ("x-1_y").getFullPathName(), lib.getChildFile ("x-1_y.dylib").getFullPathName())
        << "nothing there: the file looked for first";

    const ScopedModuleLibraries allowed;

    // Only this platform's ending: that file opens.
    installLibrary (KOBU_TEST_DSP_LIBRARY, "native", ending);
    // No "native.dylib" was installed separately, so where the platform's ending differs the
    // lookup has to move on to it.
    EXPECT_EQ (DynamicDspFactory::getLibraryFile ("native").getFullPathName(), lib.getChildFile ("native" + ending).getFullPathName());

    // Both: the ".dylib" one comes first (here the one without "initialise", which tells).
    installLibrary (KOBU_TEST_DSP_LIBRARY_WITHOUT_INITIALISE, "both");
    installLibrary (KOBU_TEST_DSP_LIBRARY, "both", ending);
    EXPECT_EQ (DynamicDspFactory::getLibraryFile ("both").getFullPathName(), lib.getChildFile ("both.dylib").getFullPathName());

    run ("var native = Libraries.load(\"native\").getErrorCode(); var both = Libraries.load(\"both\").getErrorCode();");
    EXPECT_EQ (get ("native"), juce::var (0));
    EXPECT_EQ (get ("both"), juce::var (3));
}

} // namespace kobu::test
