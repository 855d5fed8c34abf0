// The built LV2 bundle as LV2 tools and hosts see it: its Turtle validates and carries the
// version, the host loads exactly the bundle it is given, and it refuses state files that do
// not parse or that lilv would report an error in, and VST3 states whose sizes are damaged.

#include "PluginHostTestHelpers.h"
#include "support/SourceTree.h"

namespace quillmere::test
{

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
        ASSERT_EQ (host.summaries.size(), 1) << host.output;
        EXPECT_EQ (host.exitCode, 1) << host.output;
        EXPECT_TRUE (host.output.contains ("refused the state " + file.getFullPathName())) << host.output;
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
    const auto withSyntaxError = saved.replaceFirstOccurrenceOf ("pset:value 0.0", "pset:value 0.0 0.0");

    const Case cases[] = {
        { "a prefix that is not declared", withUndefinedPrefix, lineOf (withUndefinedPrefix, "foo:symbol"), "undefined prefix \"foo:\" in foo:symbol" },
        { "a class of an undeclared prefix", withUndefinedType, lineOf (withUndefinedType, "qq:Preset"), "undefined prefix \"qq:\" in qq:Preset" },
        { "a preset without the plug-in it applies to", withoutAppliesTo, lineOf (withoutAppliesTo, "a pset:Preset"), "lv2:appliesTo" },
        { "a port without a symbol", withoutSymbol, lineOf (withoutSymbol, "rdfs:label \"enabled\""), "has no lv2:symbol" },
        { "a syntax error", withSyntaxError, lineOf (withSyntaxError, "0.0 0.0"), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        ASSERT_GT (c.line, 0);
        ASSERT_NE (c.text, saved);

        const auto file = folder.getChildFile ("damaged.ttl");
        ASSERT_TRUE (file.replaceWithText (c.text));

        const auto host = runHost ({ "--plugin", QUILLMERE_LV2_BUNDLE, "--info", "--state-in", file.getFullPathName() });
        ASSERT_EQ (host.summaries.size(), 1) << host.output;
        EXPECT_EQ (host.exitCode, 1) << host.output;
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
        ASSERT_EQ (host.summaries.size(), 1) << host.output;
        EXPECT_EQ (host.exitCode, 1) << host.output;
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
        ASSERT_EQ (host.summaries.size(), 1) << host.output;
        EXPECT_EQ (host.exitCode, 1) << host.output;
        EXPECT_TRUE (host.errors.contains ("refused the state " + file.getFullPathName() + ": Not a readable VST3 state: the data of its <IComponent> is damaged"))
            << host.errors;
    }
}

} // namespace quillmere::test
