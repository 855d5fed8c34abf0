// The built LV2 bundle as LV2 tools and hosts see it: its Turtle validates and carries the
// version, the states the host saves are Turtle that the tools read on their own, the host
// loads exactly the bundle it is given, and it refuses state files that do
// not parse or that lilv would report an error in, and VST3 states whose sizes are damaged;
// it restores the state files that LV2 hosts write, and refuses a state the plug-in does not take.

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

#include <juce_audio_processors/format_types/LV2_SDK/lilv/lilv/lilv.h>

#include <map>
#include <memory>

namespace quillmere::test
{

namespace
{
    /** A state file loaded as LV2 hosts load one (jalv's "-l", lilv_state_new_from_file with
        no subject): the preset whose subject is the file itself. Empty when lilv finds none.
    */
    struct LoadedByLilv
    {
        juce::String pluginUri;
        unsigned numProperties = 0;
        bool loaded = false;
    };

    LoadedByLilv loadAsLv2HostsDo (const juce::File& file)
    {
        struct Uris
        {
            std::map<std::string, LV2_URID> ids;

            static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
            {
                auto& ids = static_cast<Uris*> (handle)->ids;
                return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
            }
        };

        Uris uris;
        LV2_URID_Map map { &uris, Uris::map };
        std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), lilv_world_free);
        std::unique_ptr<LilvState, decltype (&lilv_state_free)> state (
            lilv_state_new_from_file (world.get(), &map, nullptr, file.getFullPathName().toRawUTF8()), lilv_state_free);

        LoadedByLilv loaded;

        if (state != nullptr)
        {
            loaded.loaded = true;
            loaded.pluginUri = juce::String::fromUTF8 (lilv_node_as_uri (lilv_state_get_plugin_uri (state.get())));
            loaded.numProperties = lilv_state_get_num_properties (state.get());
        }

        return loaded;
    }
} // namespace

TEST (Lv2Bundle, TurtlePassesLv2Validate)
{
    if (! juce::File ("/usr/bin/lv2_validate").existsAsFile() || ! juce::File ("/usr/bin/sord_validate").existsAsFile())
        GTEST_SKIP() << "lv2_validate (lv2-dev) or sord_validate (sordi) is not installed";

    juce::StringArray command { "/usr/bin/lv2_validate" };

    for (auto& file : juce::File (QUILLMERE_LV2_BUNDLE).findChildFiles (juce::File::findFiles, false, "*.ttl"))
        command.add (file.getFullPathName());

    ASSERT_EQ (command.size(), 4) << "manifest.ttl, dsp.ttl and ui.ttl";

    const auto result = kobu::test::runCommand (command);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_FALSE (result.output.contains ("error:")) << result.output;
    EXPECT_TRUE (result.output.contains ("Found 0 errors")) << result.output;
}

TEST (Lv2Bundle, ManifestCarriesThePluginsVersion)
{
    if (! juce::File ("/usr/bin/serdi").existsAsFile())
        GTEST_SKIP() << "serdi is not installed";

    // The manifest as triples: lilv reads the version there to choose between bundles.
    const auto manifest = juce::File (QUILLMERE_LV2_BUNDLE).getChildFile ("manifest.ttl");
    const auto result = kobu::test::runCommand ({ "/usr/bin/serdi", "-i", "turtle", "-o", "ntriples", manifest.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const juce::String plugin ("<" QUILLMERE_LV2_URI ">");
    const auto integer = juce::String ("^^<http://www.w3.org/2001/XMLSchema#integer>");

    // Version 1.0.0: the major version is part of the URI, the minor and micro versions are 0.
    EXPECT_TRUE (result.output.contains (plugin + " <http://lv2plug.in/ns/lv2core#minorVersion> \"0\"" + integer)) << result.output;
    EXPECT_TRUE (result.output.contains (plugin + " <http://lv2plug.in/ns/lv2core#microVersion> \"0\"" + integer)) << result.output;
}

// A state that the host saves from the LV2 is a Turtle document of its own, which LV2 tools
// read without the host: serdi reads every statement of it (it used to refuse the file,
// "undefined namespace prefix", as the prefixes went undeclared), and the host restores it.
TEST (Lv2Bundle, ASavedStateIsTurtleThatLv2ToolsReadOnItsOwn)
{
    // serdi comes with the build's dependencies (scripts/install-deps.sh).
    ASSERT_TRUE (juce::File ("/usr/bin/serdi").existsAsFile()) << "serdi is not installed (scripts/install-deps.sh installs it)";

    kobu::test::TemporaryFolder folder;
    const auto saved = folder.getChildFile ("saved.ttl");
    const auto save = runHost ({ "--plugin", QUILLMERE_LV2_BUNDLE, "--tail", "0", "--set", "Slot 3 Param 2=0.25",
                                 "--state-out", saved.getFullPathName() });
    ASSERT_EQ (save.exitCode, 0) << save.output;

    const auto triples = kobu::test::runCommand ({ "/usr/bin/serdi", "-i", "turtle", "-o", "ntriples", saved.getFullPathName() });
    ASSERT_EQ (triples.exitCode, 0) << triples.output;
    EXPECT_FALSE (triples.output.contains ("error")) << triples.output;

    // The state's subject is the file itself, as lilv_state_save writes it ("<>").
    const auto subject = "<" + juce::URL (saved).toString (false) + "> ";
    EXPECT_TRUE (triples.output.contains (subject + "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/ext/presets#Preset> ."))
        << triples.output;
    EXPECT_TRUE (triples.output.contains (subject + "<http://lv2plug.in/ns/lv2core#appliesTo> <" QUILLMERE_LV2_URI "> .")) << triples.output;
    EXPECT_TRUE (triples.output.contains (subject + "<http://lv2plug.in/ns/ext/state#state> _:")) << triples.output;
    EXPECT_TRUE (triples.output.contains ("<" QUILLMERE_LV2_URI ":StateString> \"")) << triples.output;

    // lilv's own state loader finds it, as jalv's "-l" and other hosts load a state file (it
    // found none while the subject was "<plug-in URI>/savedState").
    const auto lilv = loadAsLv2HostsDo (saved);
    ASSERT_TRUE (lilv.loaded) << saved.loadFileAsString();
    EXPECT_EQ (lilv.pluginUri, QUILLMERE_LV2_URI);
    EXPECT_EQ (lilv.numProperties, 1u) << "the plug-in's state string";

    // The host reads it back, with what it holds.
    const auto host = runHost ({ "--plugin", QUILLMERE_LV2_BUNDLE, "--info", "--state-in", saved.getFullPathName() });
    ASSERT_EQ (host.exitCode, 0) << host.output;
    ASSERT_EQ (host.summaries.size(), 1) << host.output;
    EXPECT_NEAR (findParameterValue (host.summaries[0], "Slot 3 Param 2"), 0.25, 1.0e-4);
    EXPECT_EQ (host.errors, "");
}

TEST (Lv2Bundle, HostLoadsTheGivenBundleNotAnInstalledOneOfTheSameUri)
{
    // A decoy of the same URI in the user's LV2 folder, which names itself differently.
    kobu::test::TemporaryFolder home;
    const auto bundle = juce::File (QUILLMERE_LV2_BUNDLE);
    const auto decoy = home.getChildFile (".lv2/Decoy.lv2");
    ASSERT_TRUE (decoy.createDirectory());

    for (auto& file : bundle.findChildFiles (juce::File::findFiles, false))
    {
        if (file.hasFileExtension ("ttl"))
            ASSERT_TRUE (decoy.getChildFile (file.getFileName()).replaceWithText (
                file.loadFileAsString().replace ("doap:name \"Quillmere\"", "doap:name \"Decoy\"")));
        else
            ASSERT_TRUE (file.createSymbolicLink (decoy.getChildFile (file.getFileName()), true));
    }

    ASSERT_TRUE (decoy.getChildFile ("dsp.ttl").loadFileAsString().contains ("\"Decoy\""));

    const auto host = runHostWith ({ "HOME=" + home.getFolder().getFullPathName() },
                                   { "--plugin", QUILLMERE_LV2_BUNDLE, "--info" });
    ASSERT_EQ (host.summaries.size(), 1) << host.output;
    EXPECT_EQ (host.summaries[0]["name"].toString(), "Quillmere") << host.output;

    // Given the decoy, the host loads the decoy.
    const auto decoyHost = runHostWith ({ "HOME=" + home.getFolder().getFullPathName() },
                                        { "--plugin", decoy.getFullPathName(), "--info" });
    ASSERT_EQ (decoyHost.summaries.size(), 1) << decoyHost.output;
    EXPECT_EQ (decoyHost.summaries[0]["name"].toString(), "Decoy") << decoyHost.output;
}

/** A state file that the host refused: it ends the run before anything is loaded or
    rendered, with one line that names the file, and nothing on stdout.
*/
void expectStateRefused (const HostOutput& host, const juce::File& file)
{
    EXPECT_EQ (host.exitCode, 1) << host.output;
    EXPECT_TRUE (host.summaries.isEmpty()) << host.output;
    EXPECT_EQ (juce::StringArray::fromLines (host.errors.trim()).size(), 1) << host.errors;
    EXPECT_TRUE (host.errors.startsWith ("quillmere-host: refused the state " + file.getFullPathName() + ": ")) << host.errors;
}

TEST (Lv2Bundle, HostRefusesAStateFileThatIsNotAnLv2State)
{
    kobu::test::TemporaryFolder folder;
    const auto saved = saveState (folder, QUILLMERE_LV2_BUNDLE).toString();
    ASSERT_TRUE (saved.contains ("state:state"));

    const std::pair<const char*, juce::String> cases[] = {
        { "an unterminated literal", saved.replaceFirstOccurrenceOf ("\" ;", " ;") },
        { "an unclosed blank node", saved.replaceFirstOccurrenceOf ("] ;", ";") },
        { "a statement cut off", saved.substring (0, saved.indexOf ("lv2:appliesTo") + 13) },
        { "no subject that is a preset", saved.replace ("a pset:Preset", "a pset:PreSet") },
    };

    for (const auto& [description, text] : cases)
    {
        SCOPED_TRACE (description);
        const auto file = folder.getChildFile ("damaged.ttl");
        ASSERT_TRUE (file.replaceWithText (text));

        const auto host = runHost ({ "--plugin", QUILLMERE_LV2_BUNDLE, "--info", "--state-in", file.getFullPathName() });
        expectStateRefused (host, file);
    }
}

} // namespace quillmere::test

namespace quillmere::test
{

/** The line of the text on which a piece of it stands, counted from 1. */
int lineOf (const juce::String& text, const juce::String& piece)
{
    const auto index = text.indexOf (piece);
    return index < 0 ? 0 : text.substring (0, index).retainCharacters ("\n").length() + 1;
}

TEST (Lv2Bundle, HostRefusesAStateThatLilvReportsAnErrorInNamingTheFileAndLine)
{
    kobu::test::TemporaryFolder folder;
    const auto saved = saveState (folder, QUILLMERE_LV2_BUNDLE).toString();
    ASSERT_TRUE (saved.contains ("lv2:port [")) << saved;
    ASSERT_TRUE (saved.contains ("lv2:symbol \"enabled\"")) << saved;

    struct Case
    {
        const char* description;
        juce::String text;
        int line;            ///< where the error is
        const char* message; ///< a part of what the host says
    };

    const auto withUndefinedPrefix = saved.replaceFirstOccurrenceOf ("lv2:symbol \"freeWheeling\"", "foo:symbol \"freeWheeling\"");
    const auto withUndefinedType = saved.replaceFirstOccurrenceOf ("a pset:Preset", "a qq:Preset");
    const auto withoutAppliesTo = saved.replaceFirstOccurrenceOf ("lv2:appliesTo", "rdfs:seeAlso");
    const auto withoutSymbol = saved.replaceFirstOccurrenceOf ("lv2:symbol \"enabled\"", "rdfs:label \"enabled\"");
    const auto withSyntaxError = saved.replaceFirstOccurrenceOf ("pset:value 1.0", "pset:value 1.0 1.0");

    const Case cases[] = {
        { "a prefix that is not declared", withUndefinedPrefix, lineOf (withUndefinedPrefix, "foo:symbol"), "undefined prefix \"foo:\" in foo:symbol" },
        { "a class of an undeclared prefix", withUndefinedType, lineOf (withUndefinedType, "qq:Preset"), "undefined prefix \"qq:\" in qq:Preset" },
        { "a preset without the plug-in it applies to", withoutAppliesTo, lineOf (withoutAppliesTo, "a pset:Preset"), "lv2:appliesTo" },
        { "a port without a symbol", withoutSymbol, lineOf (withoutSymbol, "rdfs:label \"enabled\""), "has no lv2:symbol" },
        { "a syntax error", withSyntaxError, lineOf (withSyntaxError, "1.0 1.0"), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        ASSERT_GT (c.line, 0);
        ASSERT_NE (c.text, saved);

        const auto file = folder.getChildFile ("damaged.ttl");
        ASSERT_TRUE (file.replaceWithText (c.text));

        const auto host = runHost ({ "--plugin", QUILLMERE_LV2_BUNDLE, "--info", "--state-in", file.getFullPathName() });
        expectStateRefused (host, file);
        EXPECT_TRUE (host.errors.contains ("quillmere-host: refused the state " + file.getFullPathName() + ": Not a readable LV2 state: line "
                                           + juce::String (c.line) + ", column ")) << host.errors;
        EXPECT_TRUE (host.errors.contains (c.message)) << host.errors;

        // The state never reached lilv, which would have said so on stderr.
        EXPECT_FALSE (host.errors.contains ("failed to expand")) << host.errors;
        EXPECT_FALSE (host.errors.contains ("error:")) << host.errors;
    }
}

TEST (Lv2Bundle, HostSaysThatAnEmptyStateFileIsEmpty)
{
    kobu::test::TemporaryFolder folder;
    const auto file = folder.getChildFile ("empty.state");
    ASSERT_TRUE (file.replaceWithText (""));

    for (const auto* bundle : { QUILLMERE_LV2_BUNDLE, QUILLMERE_VST3_BUNDLE })
    {
        SCOPED_TRACE (bundle);
        const auto host = runHost ({ "--plugin", bundle, "--info", "--state-in", file.getFullPathName() });
        expectStateRefused (host, file);
        EXPECT_TRUE (host.errors.contains ("quillmere-host: refused the state " + file.getFullPathName() + ": The file is empty")) << host.errors;
    }
}

TEST (Lv2Bundle, HostRefusesAVst3StateWhoseEncodedSizeIsDamaged)
{
    kobu::test::TemporaryFolder folder;
    const auto saved = saveState (folder, QUILLMERE_VST3_BUNDLE);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    const auto component = text.fromFirstOccurrenceOf ("<IComponent>", false, false).upToFirstOccurrenceOf (".", false, false);
    ASSERT_TRUE (component.containsOnly ("0123456789") && component.isNotEmpty()) << text;

    for (const auto* size : { "-", "-1", "99999999", "3000000000" })
    {
        SCOPED_TRACE (size);
        const auto damagedText = text.replaceFirstOccurrenceOf ("<IComponent>" + component + ".", "<IComponent>" + juce::String (size) + ".");
        juce::MemoryBlock damaged;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (damagedText), damaged);
        const auto file = folder.getChildFile ("damaged.state");
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));

        const auto host = runHost ({ "--plugin", QUILLMERE_VST3_BUNDLE, "--info", "--state-in", file.getFullPathName() });
        expectStateRefused (host, file);
        EXPECT_TRUE (host.errors.contains ("refused the state " + file.getFullPathName() + ": Not a readable VST3 state: the data of its <IComponent> is damaged"))
            << host.errors;
    }
}

} // namespace quillmere::test

namespace quillmere::test
{

//==============================================================================
/** A state file as LV2 hosts write it, made from a state that the command-line host saved.

    Hosts save a plug-in's state with lilv_state_save (Ardour 7.3 does, into
    "<session>/plugins/<id>/state<n>/state.ttl"), which writes
    - the prefixes lilv declares, one "@prefix" line each: atom, lv2, pset, rdf, rdfs, state
      and xsd;
    - the state's subject as the file itself, the relative URI "<>": the file's URI is the base
      the text was written against, and the one lilv resolves it against when it loads the file;
    - "a pset:Preset", "lv2:appliesTo <plug-in URI>", the ports' values and "state:state" with
      the plug-in's own keys and values.
    The command-line host writes its states so too (JUCE's hosting names the subject
    "<plug-in URI>/savedState" and declares no prefixes: the host mends both); a host that
    takes the bundle's prefixes (its dsp.ttl declares "plug:" for the plug-in's own names)
    writes the keys with that prefix.
*/
juce::String writtenAsLv2HostsDo (const juce::String& savedByJuce, bool keysWithTheBundlesPrefix)
{
    const juce::String uri (QUILLMERE_LV2_URI);
    auto text = savedByJuce.replaceFirstOccurrenceOf ("<" + uri + "/savedState>", "<>");

    juce::String prefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                            "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                            "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                            "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                            "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                            "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                            "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n";

    if (keysWithTheBundlesPrefix)
    {
        prefixes << "@prefix plug: <" << uri << ":> .\n";
        text = text.replace ("<" + uri + ":StateString>", "plug:StateString");
    }

    return prefixes + "\n" + text;
}

TEST (Lv2Bundle, HostRestoresAStateFileAsLv2HostsWriteItWithItsRelativeSubject)
{
    kobu::test::TemporaryFolder folder;

    // A state with two of the slots' knobs turned, saved by the host through JUCE's hosting.
    const auto saved = folder.getChildFile ("saved.ttl");
    const auto save = runHost ({ "--plugin", QUILLMERE_LV2_BUNDLE, "--tail", "0", "--set", "Slot 3 Param 2=0.25",
                                 "--set", "Slot 5 Param 1=0.8", "--state-out", saved.getFullPathName() });
    ASSERT_EQ (save.exitCode, 0) << save.output;
    ASSERT_TRUE (saved.loadFileAsString().contains ("<>\n\ta pset:Preset ;")) << saved.loadFileAsString();

    // Where Ardour keeps it, in a session folder whose name has a space (its URI escapes it).
    const auto stateFolder = folder.getChildFile ("My Session/plugins/3/state1");
    ASSERT_TRUE (stateFolder.createDirectory());

    for (const auto withPrefix : { false, true })
    {
        SCOPED_TRACE (withPrefix ? "the keys with the bundle's prefix" : "the keys in full, as lilv_state_save writes them");
        const auto file = stateFolder.getChildFile ("state.ttl");
        const auto text = writtenAsLv2HostsDo (saved.loadFileAsString(), withPrefix);
        ASSERT_TRUE (text.contains ("<>\n\ta pset:Preset ;")) << text;
        ASSERT_TRUE (file.replaceWithText (text));

        const auto host = runHost ({ "--plugin", QUILLMERE_LV2_BUNDLE, "--info", "--state-in", file.getFullPathName() });
        ASSERT_EQ (host.exitCode, 0) << host.output;
        ASSERT_EQ (host.summaries.size(), 1) << host.output;
        EXPECT_NEAR (findParameterValue (host.summaries[0], "Slot 3 Param 2"), 0.25, 1.0e-4) << "the restored values";
        EXPECT_NEAR (findParameterValue (host.summaries[0], "Slot 5 Param 1"), 0.8, 1.0e-4);

        // lilv mapped every URI: it said nothing (it says "attempt to map invalid URI" when
        // the subject stays relative, and the state is lost).
        EXPECT_EQ (host.errors, "");
    }
}

TEST (Lv2Bundle, HostRefusesAStateThatThePluginDoesNotTake)
{
    // A state that lilv reads and hands to the plug-in, but whose only property is a key that
    // the plug-in does not have: its state stays as it was.
    kobu::test::TemporaryFolder folder;
    const auto saved = saveState (folder, QUILLMERE_LV2_BUNDLE).toString();
    const auto file = folder.getChildFile ("other.ttl");
    ASSERT_TRUE (file.replaceWithText (saved.replace (":StateString>", ":AnotherKey>")));

    const auto host = runHost ({ "--plugin", QUILLMERE_LV2_BUNDLE, "--info", "--state-in", file.getFullPathName() });
    EXPECT_EQ (host.exitCode, 1) << host.output;
    EXPECT_TRUE (host.summaries.isEmpty()) << "no state is reported that was not restored: " << host.output;
    EXPECT_EQ (juce::StringArray::fromLines (host.errors.trim()).size(), 1) << host.errors;
    EXPECT_TRUE (host.errors.startsWith ("quillmere-host: the plug-in did not take the state " + file.getFullPathName() + ": ")) << host.errors;

    // Trying states, the host says so and goes on with the state the plug-in has.
    const auto tried = runHost ({ "--plugin", QUILLMERE_LV2_BUNDLE, "--info", "--try-states", "--state-in", file.getFullPathName() });
    EXPECT_EQ (tried.exitCode, 0) << tried.output;
    EXPECT_EQ (tried.summaries.size(), 1) << tried.output;
    EXPECT_TRUE (tried.errors.startsWith ("quillmere-host: warning: the plug-in did not take the state ")) << tried.errors;
}

} // namespace quillmere::test
