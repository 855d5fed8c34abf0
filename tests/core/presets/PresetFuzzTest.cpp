// The preset-file and settings-file fuzz targets run over corpora of damaged files: cut off,
// with wrong types, huge and non-finite numbers, hostile names and garbage bytes. Each must be
// handled without a crash (and, in the sanitizer builds, without a memory error), must leave
// the instrument usable and must lose nothing that was saved.

#include "PresetTestHelpers.h"
#include "fuzz/PresetFuzzInstrument.h"

#include "../settings/SettingsTestHelpers.h"

#include <cstring>

namespace kobu::test
{

namespace fuzzCorpus
{
    /** Cut-off copies, byte flips and garbage around a valid text. */
    static juce::StringArray mutate (const juce::String& valid, int seed)
    {
        juce::StringArray corpus;
        const auto bytes = valid.toStdString();

        for (int cut : { 0, 1, 5, 20, (int) bytes.size() / 3, (int) bytes.size() / 2, (int) bytes.size() - 10, (int) bytes.size() - 1 })
            if (cut >= 0 && cut < (int) bytes.size())
                corpus.add (juce::String::fromUTF8 (bytes.data(), cut));

        juce::Random random (seed);

        for (int i = 0; i < 40; ++i)
        {
            auto copy = bytes;

            for (int flips = 1 + random.nextInt (8); --flips >= 0;)
                copy[(size_t) random.nextInt ((int) copy.size())] = (char) random.nextInt ({ 1, 255 });

            corpus.add (juce::String::fromUTF8 (copy.data(), (int) copy.size()));
        }

        corpus.add ("\xef\xbb\xbf");
        corpus.add (juce::String::repeatedString ("<a>", 2000));

        // A processing instruction before text inside the root (JUCE's parser never ends on
        // it) and a nesting far deeper than its recursion can take.
        const auto rootEnd = valid.indexOfChar (valid.indexOf ("?>") + 2, '>');
        corpus.add (valid.substring (0, rootEnd + 1) + "<?x?>text" + valid.substring (rootEnd + 1));
        corpus.add (juce::String::repeatedString ("<a>", 200000) + juce::String::repeatedString ("</a>", 200000));
        corpus.add ("<?xml version=\"1.0\"?><" + juce::String::repeatedString ("x", 5000));
        return corpus;
    }

    /** Replaces every value of an attribute in a text. */
    static juce::String withAttribute (const juce::String& text, const juce::String& name, const juce::String& value)
    {
        juce::String result;
        auto rest = text;
        const auto key = name + "=\"";

        while (rest.contains (key))
        {
            result << rest.upToFirstOccurrenceOf (key, true, false) << value << "\"";
            rest = rest.fromFirstOccurrenceOf (key, false, false).fromFirstOccurrenceOf ("\"", false, false);
        }

        return result + rest;
    }
} // namespace fuzzCorpus

//==============================================================================
TEST (PresetFileFuzz, DamagedPresetFilesFailCleanlyAndLoseNothingSaved)
{
    TemporaryFolder folder;
    fuzz::PresetFuzzInstrument instrument;
    auto& mc = instrument.mc;

    // A preset that is saved and must stay as it is.
    const auto saved = folder.getChildFile ("Saved.preset");
    ASSERT_TRUE (UserPresetHelpers::saveUserPreset (instrument.root.get(), saved, false).wasOk());
    ASSERT_TRUE (PresetFileHelpers::writeTagsToPresetFile (saved, { "Keep" }));

    juce::MemoryBlock savedBytes;
    saved.loadFileAsData (savedBytes);
    const auto valid = saved.loadFileAsString();

    auto corpus = fuzzCorpus::mutate (valid, 1234);

    const std::pair<const char*, const char*> hostile[] =
    {
        { "Controller", "abc" }, { "Controller", "99999999999999999999" }, { "Channel", "-1e300" },
        { "Start", "1e400" }, { "End", "nan" }, { "Skew", "0" }, { "Skew", "-3" }, { "Interval", "-1" },
        { "MacroIndex", "2147483647" }, { "MacroIndex", "-7" }, { "Attribute", "../../x" },
        { "Attribute", "99999999999" }, { "Converter", "{\"items\": 5, \"stepSize\": \"x\"}" },
        { "Converter", "{{{{" }, { "value", "1e308" }, { "Version", "" }, { "Processor", "" },
        { "Enabled", "maybe" }, { "low", "inf" }, { "high", "-inf" }, { "skew", "1e-320" },
        { "ID", "Master Chain" }, { "Type", "SynthChain" }, { "Type", "" },
    };

    for (const auto& [name, value] : hostile)
        corpus.add (fuzzCorpus::withAttribute (valid, name, value));

    corpus.add (valid.replace ("<MidiAutomation", "<MidiAutomation><Controller/><Controller Controller=\"7\" Processor=\"Sine\"/></MidiAutomation><Ignored"));
    corpus.add (valid.replace ("<macro_controls", "<macro_controls><macro/><macro><controlled_parameter/></macro></macro_controls><Ignored"));

    const auto scratch = folder.getChildFile ("Scratch.preset");

    for (int i = 0; i < corpus.size(); ++i)
    {
        const auto text = corpus[i].toStdString();
        EXPECT_EQ (fuzz::runPresetFileInput (instrument, scratch, reinterpret_cast<const std::uint8_t*> (text.data()), text.size()), 0) << i;
    }

    dispatchPendingMessages();

    // Nothing saved was touched, and the instrument still saves and loads.
    juce::MemoryBlock afterBytes;
    saved.loadFileAsData (afterBytes);
    EXPECT_EQ (afterBytes, savedBytes);

    ASSERT_NE (instrument.root, nullptr);
    EXPECT_TRUE (mc.getUserPresetHandler().loadUserPresetFromFile (saved));

    for (int i = 0; i < instrument.root->getNumAttributes(); ++i)
        EXPECT_TRUE (std::isfinite (instrument.root->getAttribute (i))) << i;

    const auto again = folder.getChildFile ("Again.preset");
    mc.setMacroControlsEnabled (false);
    EXPECT_TRUE (UserPresetHelpers::saveUserPreset (instrument.root.get(), again, false).wasOk()
                 || JavascriptMidiProcessor::findFrontInterfaceProcessor (&mc) == nullptr);
}

TEST (PresetFileFuzz, UnparsablePresetFilesLoadNothing)
{
    TemporaryFolder folder;
    fuzz::PresetFuzzInstrument instrument;
    auto& handler = instrument.mc.getUserPresetHandler();

    const auto current = folder.getChildFile ("Current.preset");
    handler.setCurrentlyLoadedFile (current);

    for (const auto& text : { "", "<Preset", "<Preset Version=\"1.0.0\"><Content>", "garbage", "<Preset/>trailing" })
    {
        const auto f = folder.getChildFile ("Damaged.preset");
        f.replaceWithText (text);
        EXPECT_FALSE (handler.loadUserPresetFromFile (f)) << text;
        EXPECT_EQ (handler.getCurrentlyLoadedFile(), current) << text;
        EXPECT_FALSE (UserPresetHelpers::collectPresetFile (f).isValid()) << text;
        EXPECT_FALSE (PresetFileHelpers::writeTagsToPresetFile (f, { "x" })) << text;
    }

    // Broken UTF-8: JUCE's parser reads a multi-byte sequence whole, so a lead byte before the
    // last ">" would take it past the end of the text.
    const char* const brokenUtf8[] = {
        "<Preset Version=\"1.0.0\"/\xf0>",
        "<Preset Version=\"1.0.0\" Name=\"\xc3\"/>",
        "<Preset Version=\"1.0.0\" Name=\"\x80\"/>",
        "<Preset Version=\"1.0.0\" Name=\"\xf8\x88\x80\x80\x80\"/>",
    };

    for (const auto* bytes : brokenUtf8)
    {
        const auto f = folder.getChildFile ("Broken.preset");
        ASSERT_TRUE (f.replaceWithData (bytes, std::strlen (bytes)));
        EXPECT_EQ (PresetFileHelpers::parseXmlFile (f), nullptr) << bytes;
        EXPECT_FALSE (handler.loadUserPresetFromFile (f)) << bytes;
        EXPECT_EQ (handler.getCurrentlyLoadedFile(), current) << bytes;
    }

    // The same document in well-formed UTF-8, with and without a byte-order mark, and in
    // UTF-16 with one, parses.
    const auto good = folder.getChildFile ("Good.xml");
    ASSERT_TRUE (good.replaceWithText (juce::String (juce::CharPointer_UTF8 ("<Preset Version=\"1.0.0\" Name=\"caf\xc3\xa9\"/>"))));
    ASSERT_NE (PresetFileHelpers::parseXmlFile (good), nullptr);
    EXPECT_EQ (PresetFileHelpers::parseXmlFile (good)->getStringAttribute ("Name"), juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    ASSERT_TRUE (good.replaceWithText (juce::String (juce::CharPointer_UTF8 ("<Preset Name=\"caf\xc3\xa9\"/>")), true, true));
    EXPECT_NE (PresetFileHelpers::parseXmlFile (good), nullptr);
    ASSERT_TRUE (good.replaceWithText ("<Preset Name=\"x\"/>", false, true));
    EXPECT_NE (PresetFileHelpers::parseXmlFile (good), nullptr);
}

//==============================================================================
/** Keeps the settings files of the test run's application data folder out of the way. */
class SettingsFileFuzz : public ::testing::Test
{
protected:
    void TearDown() override
    {
        GlobalSettingManager::getGeneralSettingsFile().deleteFile();
        GlobalSettingManager::getDeviceSettingsFile().deleteFile();
    }
};

TEST_F (SettingsFileFuzz, DamagedSettingsFilesLeaveUsableDefaults)
{
    const juce::String valid = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                               "\n<GLOBAL_SETTINGS DISK_MODE=\"1\" SCALE_FACTOR=\"1.25\" VOICE_AMOUNT_MULTIPLIER=\"4\""
                               " MIDI_CHANNELS=\"6\" SAMPLES_FOUND=\"1\" OPEN_GL=\"1\"/>\n";

    auto corpus = fuzzCorpus::mutate (valid, 99);

    const std::pair<const char*, const char*> hostile[] =
    {
        { "DISK_MODE", "abc" }, { "DISK_MODE", "99999999999999999999999" }, { "SCALE_FACTOR", "1e400" },
        { "SCALE_FACTOR", "nan" }, { "SCALE_FACTOR", "-2" }, { "SCALE_FACTOR", "0" },
        { "VOICE_AMOUNT_MULTIPLIER", "0" }, { "VOICE_AMOUNT_MULTIPLIER", "-8" }, { "VOICE_AMOUNT_MULTIPLIER", "3" },
        { "MIDI_CHANNELS", "-1" }, { "MIDI_CHANNELS", "4294967296" }, { "OPEN_GL", "yes please" },
    };

    for (const auto& [name, value] : hostile)
        corpus.add (fuzzCorpus::withAttribute (valid, name, value));

    corpus.add ("<DEVICESETUP><DEVICESETUP/></DEVICESETUP>");
    corpus.add ("<OtherSettings><UseOpenGL/><UseOpenGL value=\"Yes\"/></OtherSettings>");

    for (int i = 0; i < corpus.size(); ++i)
    {
        const auto text = corpus[i].toStdString();
        EXPECT_EQ (fuzz::runSettingsFileInput (reinterpret_cast<const std::uint8_t*> (text.data()), text.size()), 0) << i;
    }

    // The damaged values themselves: an instance reads usable ones.
    for (const auto& [name, value] : hostile)
    {
        GlobalSettingManager::getGeneralSettingsFile().replaceWithText (fuzzCorpus::withAttribute (valid, name, value));
        GlobalSettingManager::getDeviceSettingsFile().replaceWithText (fuzzCorpus::withAttribute (valid, name, value));

        SettingsController c;
        const auto& m = static_cast<const GlobalSettingManager&> (c);

        EXPECT_TRUE (std::isfinite (m.getGlobalScaleFactor()) && m.getGlobalScaleFactor() > 0.0) << name << "=" << value;
        EXPECT_TRUE (m.voiceAmountMultiplier == 1 || m.voiceAmountMultiplier == 2 || m.voiceAmountMultiplier == 4
                     || m.voiceAmountMultiplier == 8) << name << "=" << value;
        EXPECT_GT (c.getVoiceAmountMultiplier(), 0);
    }

    // A cut-off file counts as missing: every value keeps its default.
    GlobalSettingManager::getGeneralSettingsFile().replaceWithText (valid.substring (0, valid.length() - 10));
    GlobalSettingManager::getDeviceSettingsFile().deleteFile();

    SettingsController c;
    EXPECT_EQ (c.diskMode, 0);
    EXPECT_EQ (c.channelData, 1);
    EXPECT_FALSE (c.useOpenGL);
    EXPECT_DOUBLE_EQ (c.getGlobalScaleFactor(), 1.0);
}

} // namespace kobu::test
