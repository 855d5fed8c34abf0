/*
 * Checks that the settings files, the settings held in memory and the parts of the controller they
 * steer agree with one another. Tests of stored files write one first and then build a
 * SettingsController, because its constructor is what restores them; what gets written is read
 * back after the controller's scope has closed. Tests of changes call settingWasChanged() on the
 * settings data and look at what follows in the channel filter, the code settings, the autosaver
 * or the desktop scale target. The tests share the same two file locations, so they must not run
 * side by side against one folder.
 */
#include "SettingsTestHelpers.h"

#include "core/midi/MidiProcessorChain.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FileHandlerBase.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <kobu_product_settings.h>

namespace kobu::test
{

/** An output device with the given channel names, of which the given ones are active. */
class NamedChannelDevice : public juce::AudioIODevice
{
public:
    NamedChannelDevice (juce::StringArray names, juce::BigInteger active)
        : juce::AudioIODevice ("Named", "Test"), outputNames (std::move (names)), activeOutputs (active)
    {
    }

    juce::StringArray getOutputChannelNames() override              { return outputNames; }
    juce::StringArray getInputChannelNames() override               { return {}; }
    juce::Array<double> getAvailableSampleRates() override          { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override             { return { 512 }; }
    int getDefaultBufferSize() override                             { return 512; }
    // In JUCE an empty string from open() means success, so this device never reports an error.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override                                           {}
    bool isOpen() override                                          { return true; }
    void start (juce::AudioIODeviceCallback*) override              {}
    void stop() override                                            {}
    bool isPlaying() override                                       { return false; }
    juce::String getLastError() override                            { return {}; }
    int getCurrentBufferSizeSamples() override                      { return 512; }
    double getCurrentSampleRate() override                          { return 48000.0; }
    int getCurrentBitDepth() override                               { return 24; }
    juce::BigInteger getActiveOutputChannels() const override       { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override        { return {}; }
    int getOutputLatencyInSamples() override                        { return 0; }
    int getInputLatencyInSamples() override                         { return 0; }

    juce::StringArray outputNames;
    // Bit n stands for the channel at index n of outputNames: 0x4 has only bit 2 set and so marks
    // the third name as active.
    juce::BigInteger activeOutputs;
};

//==============================================================================
TEST_F (SettingsTest, WithoutFilesEverySettingHasItsDefaultAndShutDownWritesThem)
{
    {
        // The inner scope matters: the controller has to be destroyed before the file is read, as
        // the values set at its end are expected there.
        SettingsController c;

        EXPECT_DOUBLE_EQ (c.getGlobalScaleFactor(), 1.0);
        EXPECT_FALSE (c.useOpenGL);
        EXPECT_EQ (c.diskMode, 0);
        EXPECT_EQ (c.channelData, 1);
        // The base class is named to read the stored member itself; the getter after it is checked
        // separately, since both must give the same limit.
        EXPECT_EQ (c.GlobalSettingManager::voiceAmountMultiplier, 2);
        EXPECT_EQ (c.getVoiceAmountMultiplier(), 2) << "the voices are limited as with a file";
        EXPECT_DOUBLE_EQ (c.globalBPM, -1.0);
        // The default mask of 1 has only bit 0 set, which stands for all channels.
        EXPECT_TRUE (c.root->getChannelFilter().areAllChannelsEnabled());

        // Both values differ from their defaults (0 and 1), so the file can only match if it takes
        // the current values.
        c.diskMode = 1;
        c.channelData = 4;
    }

    const auto xml = GlobalSettingManager::readSettingsFile (GlobalSettingManager::getGeneralSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "GLOBAL_SETTINGS");
    EXPECT_EQ (xml->getNumChildElements(), 0);

    // The loop below compares by index, so this also fixes the order of the attributes, and the
    // text form of each number, such as 1.0 for the scale.
    const char* names[] = { "DISK_MODE", "SCALE_FACTOR", "VOICE_AMOUNT_MULTIPLIER", "MIDI_CHANNELS", "SAMPLES_FOUND", "OPEN_GL" };
    const char* values[] = { "1", "1.0", "2", "4", "0", "0" };

    // An assertion, so that the loop does not go on to indices that have no attribute.
    ASSERT_EQ (xml->getNumAttributes(), 6);

    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), names[i]);
        EXPECT_EQ (xml->getAttributeValue (i), values[i]) << names[i];
    }

    // Without a device manager the device file is not written.
    EXPECT_FALSE (GlobalSettingManager::getDeviceSettingsFile().exists());

    // The declaration is looked for in the raw text because the parsed element no longer shows it.
    const auto text = GlobalSettingManager::getGeneralSettingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST_F (SettingsTest, MissingAttributesTakeTheirDefaults)
{
    writeGeneral (R"(<?xml version="1.0" encoding="UTF-8"?><GLOBAL_SETTINGS DISK_MODE="1"/>)");

    SettingsController c;

    EXPECT_EQ (c.diskMode, 1);
    // The stored value must also have reached the sample manager by the end of construction, not
    // just the member.
    EXPECT_TRUE (c.getSampleManager().isUsingDiskMode());
    EXPECT_DOUBLE_EQ (c.getGlobalScaleFactor(), 1.0);
    EXPECT_EQ (c.GlobalSettingManager::voiceAmountMultiplier, 2);
    EXPECT_EQ (c.getVoiceAmountMultiplier(), 2);
    EXPECT_EQ (c.channelData, 1);
    EXPECT_FALSE (c.useOpenGL);
}

TEST_F (SettingsTest, StoredValuesAreApplied)
{
    // Each value differs from the default that applies without a file, so none of the checks can
    // pass by falling back.
    writeGeneral (R"(<GLOBAL_SETTINGS DISK_MODE="0" SCALE_FACTOR="1.25" VOICE_AMOUNT_MULTIPLIER="4" MIDI_CHANNELS="6" SAMPLES_FOUND="1" OPEN_GL="1"/>)");

    SettingsController c;

    EXPECT_DOUBLE_EQ (c.getGlobalScaleFactor(), 1.25);
    EXPECT_EQ (c.getVoiceAmountMultiplier(), 4);
    EXPECT_TRUE (c.useOpenGL);
    // The file says 1, but the constructor restores with false as the second argument, which
    // leaves this flag alone. The second restore below passes true and takes it over.
    EXPECT_FALSE (c.samplesFound);

    // Mask 6: channels 1 and 2.
    auto& filter = c.root->getChannelFilter();
    // Mask 6 is binary 110: bit 0, the one for all channels, is clear, so the single channel bits
    // decide.
    EXPECT_FALSE (filter.areAllChannelsEnabled());
    EXPECT_TRUE (filter.getChannelFlag (1));
    EXPECT_TRUE (filter.getChannelFlag (2));
    EXPECT_FALSE (filter.getChannelFlag (3));

    GlobalSettingManager::restoreGlobalSettings (&c, true);
    EXPECT_TRUE (c.samplesFound);
    EXPECT_TRUE (c.getSampleManager().getProjectHandler()->areSamplesFound());
}

TEST_F (SettingsTest, DeviceFileGivesScaleAndOpenGLButNoSettingsEntries)
{
    // No general file is written here, so the scale and the OpenGL flag can come only from this
    // one.
    writeDevice (R"(<DEVICESETUP deviceType="ALSA" SCALE_FACTOR="1.1" OPEN_GL="1"/>)");
    const auto before = GlobalSettingManager::getDeviceSettingsFile().loadFileAsString();

    {
        SettingsController c;

        // The factor passes through a float. 1.1f widened to double is about 2.4e-8 away from 1.1,
        // too far for EXPECT_DOUBLE_EQ, hence the cast; 1.25 in the test above is exact in both
        // types.
        EXPECT_DOUBLE_EQ (c.getGlobalScaleFactor(), (double) 1.1f);
        EXPECT_TRUE (c.useOpenGL);

        auto& tree = c.data().getSettingsTree();
        EXPECT_EQ (tree.getChildWithName ("AudioSettings").getNumChildren(), 0);
        EXPECT_EQ (tree.getChildWithName ("MidiSettings").getNumChildren(), 0);
    }

    // Without a device manager the device file stays as it was.
    EXPECT_EQ (GlobalSettingManager::getDeviceSettingsFile().loadFileAsString(), before);
    // SetUp() removed this file, so its presence shows that the controller wrote it, even though
    // the values came from the device file.
    EXPECT_TRUE (GlobalSettingManager::getGeneralSettingsFile().existsAsFile());
}

//==============================================================================
TEST_F (SettingsTest, SettingsReadStoredValuesOrDefaults)
{
    SettingsController c;
    auto& data = c.data();
    auto& tree = data.getSettingsTree();

    // The category without a file holds its defaults, in list order.
    const auto other = tree.getChildWithName ("OtherSettings");
    // Ten entries are asserted first, as index 9 below is meant to be the last one.
    ASSERT_EQ (other.getNumChildren(), 10);
    EXPECT_EQ (other.getChild (0).getType().toString(), "UseOpenGL");
    EXPECT_EQ (other.getChild (9).getType().toString(), "GlobalKobuScaleFactor");

    // The factor of 1.0 is held as percent text, the same form that settingWasChanged() is given
    // for this id.
    EXPECT_EQ (data.getSetting ("GlobalKobuScaleFactor").toString(), "100%");
    EXPECT_TRUE (data.getSetting ("GlobalKobuScaleFactor").isString());
    EXPECT_FALSE ((bool) data.getSetting ("UseOpenGL"));
    EXPECT_TRUE (data.getSetting ("EnableAutosave").isBool());
    EXPECT_EQ ((int) data.getSetting ("AutosaveInterval"), 5);
    EXPECT_TRUE (data.getSetting ("Name").isVoid());
    // An unknown id gives a void value, so a caller can tell it from an empty text or false.
    EXPECT_TRUE (data.getSetting ("NoSuchSetting").isVoid());

    // Yes and No are expected back as booleans, other text as it was stored.
    const struct { const char* stored; juce::var expected; } cases[] =
    {
        { "Yes", true },
        { "No", false },
        { "yes", "yes" },
        { "42", "42" },
    };

    for (const auto& c2 : cases)
    {
        // A ValueTree refers to shared data, so writing through this const copy changes the live
        // tree, and getSetting() sees it without settingWasChanged() being called.
        other.getChildWithName ("ExternalEditorPath").setProperty ("value", c2.stored, nullptr);
        EXPECT_EQ (data.getSetting ("ExternalEditorPath"), c2.expected) << c2.stored;
    }

    // The first category that holds the id wins.
    juce::ValueTree entry ("ExternalEditorPath");
    entry.setProperty ("value", "second", nullptr);
    tree.getChildWithName ("AudioSettings").addChild (entry, -1, nullptr);
    // 42 is left over from the last row of the table. That it wins over the new entry shows that
    // OtherSettings is searched before AudioSettings.
    EXPECT_EQ (data.getSetting ("ExternalEditorPath").toString(), "42");
}

TEST_F (SettingsTest, MidiChannelSettingFollowsTheMask)
{
    SettingsController c;

    // Bit n stands for channel n and bit 0 for all of them, so 65536 (bit 16) is channel 16. With
    // several bits set the highest gives the name: 6 has bits 1 and 2 and reads as channel 2. An
    // empty mask gives an empty name.
    const struct { int mask; const char* expected; } cases[] =
    {
        { 1, "All channels" },
        { 65536, "Channel 16" },
        { 0, "" },
        { 6, "Channel 2" },
    };

    for (const auto& m : cases)
    {
        // Only the member is set, so the name has to be worked out from the mask when it is asked
        // for.
        c.channelData = m.mask;
        EXPECT_EQ (c.data().getSetting ("MidiChannels").toString(), m.expected) << m.mask;
    }

    // Channel 3 becomes 1 << 3 = 8. The new mask replaces the 6 left by the loop instead of being
    // combined with it, which would give 14.
    c.data().settingWasChanged ("MidiChannels", "Channel 3");
    EXPECT_EQ (c.channelData, 8);
    EXPECT_TRUE (c.root->getChannelFilter().getChannelFlag (3));
    EXPECT_FALSE (c.root->getChannelFilter().getChannelFlag (1));

    // A name that matches no channel clears the mask, and the filter follows by dropping channel
    // 3.
    c.data().settingWasChanged ("MidiChannels", "Channel 99");
    EXPECT_EQ (c.channelData, 0);
    EXPECT_FALSE (c.root->getChannelFilter().getChannelFlag (3));
}

TEST_F (SettingsTest, OutputChannelPairsAreNamedFromTheirChannels)
{
    // Neighbouring channels form a pair, and an odd last one stands alone. The start the two names
    // share is written once, giving Out 1 + 2; Left and Right share nothing and are kept whole.
    NamedChannelDevice numbered ({ "Out 1", "Out 2", "Out 3" }, 0x4);
    EXPECT_EQ (KobuSettings::Data::getChannelPairs (&numbered), juce::StringArray ("Out 1 + 2", "Out 3"));
    EXPECT_EQ (KobuSettings::Data::getActiveOutputPairName (&numbered), "Out 3");

    NamedChannelDevice sides ({ "Left", "Right" }, 0x3);
    EXPECT_EQ (KobuSettings::Data::getChannelPairs (&sides), juce::StringArray ("Left + Right"));
    EXPECT_EQ (KobuSettings::Data::getActiveOutputPairName (&sides), "Left + Right");

    // Without an active channel the name is empty, and a null device is allowed and gives no
    // pairs.
    NamedChannelDevice silent ({ "A", "B" }, 0);
    EXPECT_EQ (KobuSettings::Data::getActiveOutputPairName (&silent), "");
    EXPECT_TRUE (KobuSettings::Data::getChannelPairs (nullptr).isEmpty());
}

TEST_F (SettingsTest, ChangedSettingsTakeEffectWithinTheirLimits)
{
    EXPECT_DOUBLE_EQ (KobuSettings::Data::getScaleFactorFromText ("75%"), 0.75);
    EXPECT_DOUBLE_EQ (KobuSettings::Data::getScaleFactorFromText ("125%"), 1.25);
    // 0.0 is the answer for a scale that is not accepted; it is not limited to the nearest allowed
    // one.
    EXPECT_DOUBLE_EQ (KobuSettings::Data::getScaleFactorFromText ("200%"), 0.0);

    // The interval counts minutes from 1 to 30, both included, so text 30 gives 30 * 60000 =
    // 1800000. The values just outside, 0 and 31, fall back to 5 minutes, and -1 stands for
    // autosave being off.
    const struct { juce::var enabled; juce::var interval; int expected; } autosave[] =
    {
        { true, 5, 300000 },
        { true, 1, 60000 },
        { true, 0, 300000 },
        { true, 31, 300000 },
        { "Yes", "30", 1800000 },
        { false, 5, -1 },
    };

    for (const auto& a : autosave)
        EXPECT_EQ (KobuSettings::Data::getAutosaveIntervalMilliseconds (a.enabled, a.interval), a.expected) << a.interval.toString();

    SettingsController c;
    c.data().settingWasChanged ("AudioThreadGuardEnabled", false);
    // With the guard off, a report comes back as an empty string.
    EXPECT_EQ (c.getKillStateHandler().reportIllegalCall (7), juce::String());
    c.data().settingWasChanged ("AudioThreadGuardEnabled", true);

    // The interface scale reaches the desktop's target; a scale out of range leaves it alone.
    struct RecordingScaleTarget : public DesktopScaleTarget
    {
        void setGlobalScaleFactor (float f) override    { scales.add (f); }
        juce::Array<float> scales;
    } target;

    c.data().setDesktopScaleTarget (target);
    c.data().settingWasChanged ("GlobalKobuScaleFactor", "125%");
    c.data().settingWasChanged ("GlobalKobuScaleFactor", "200%");
    c.data().settingWasChanged ("GlobalKobuScaleFactor", "75%");
    // The refused 200% lies between two accepted changes, so any call made for it would show up as
    // an extra entry in the middle.
    EXPECT_EQ (target.scales, juce::Array<float> ({ 1.25f, 0.75f }));
}

TEST_F (SettingsTest, TheExpansionsLinkIsWrittenWhereTheProductLooksForIt)
{
    SettingsController c;
    auto* expansions = c.getExpansionHandler();
    ASSERT_NE (expansions, nullptr);

    // The product's folder: the company's folder, then the product's, in ~/.config (on Linux
    // without a level of its own in between).
    const auto appData = FrontendHandler::getAppDataDirectory();
    EXPECT_EQ (appData, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile (KOBU_COMPANY_NAME).getChildFile (KOBU_PRODUCT_NAME));

    const auto link = appData.getChildFile ("Expansions").getChildFile (FileHandlerBase::linkFileName);
    // The fixture removes only the two settings files, so a link left by an earlier run would
    // otherwise let the existence check below pass.
    link.deleteFile();

    c.data().settingWasChanged ("LinkExpansionsToProject", true);
    ASSERT_TRUE (link.existsAsFile());
    // The file's text is resolved through the same handler class that supplies its name, and must
    // lead to the folder the expansion handler uses.
    EXPECT_EQ (FileHandlerBase::getLinkTarget (link.loadFileAsString()), expansions->getExpansionFolder());
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Application Support").exists());

    // Switching the setting off deletes the link, which also leaves none behind for later tests.
    c.data().settingWasChanged ("LinkExpansionsToProject", false);
    EXPECT_FALSE (link.exists());
}

TEST_F (SettingsTest, TheCodeSettingsAndTheAutosaverFollowTheirSettings)
{
    SettingsController c;

    auto* script = new JavascriptMidiProcessor (&c, "Script");
    // The script must be in the chain before the setting changes, as the change is expected to
    // reach processors already in the tree.
    c.root->getMidiProcessorChain()->getHandler()->add (script, nullptr);
    ASSERT_FALSE (script->isCallStackEnabled());

    // The call stacks: every script processor of the tree, and the ones made afterwards.
    c.data().settingWasChanged ("EnableCallstack", "Yes");
    EXPECT_TRUE (c.getCodeSettings().isCallStackEnabled());
    EXPECT_TRUE (script->isCallStackEnabled());
    // This temporary processor never joins the tree, so it can only take the state from the code
    // settings while it is constructed.
    EXPECT_TRUE (JavascriptMidiProcessor (&c, "Later").isCallStackEnabled());

    c.data().settingWasChanged ("EnableCallstack", false);
    EXPECT_FALSE (script->isCallStackEnabled());

    // The code font size reaches the editors that listen.
    struct Editor
    {
        std::vector<float> sizes;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Editor)
    } editor;

    // The list expected below holds just the 21, so registering with false as the last argument
    // must not send the current size.
    c.getCodeSettings().getCodeFontSizeBroadcaster().addListener (editor, [] (Editor& e, float size) { e.sizes.push_back (size); }, false);
    c.data().settingWasChanged ("CodeFontSize", 21);
    EXPECT_EQ (c.getCodeSettings().getCodeFontSize(), 21.0f);
    EXPECT_EQ (editor.sizes, std::vector<float> ({ 21.0f }));
    // The editor is declared after the controller and is destroyed before it, so it is taken off
    // the list while both exist.
    c.getCodeSettings().getCodeFontSizeBroadcaster().removeListener (editor);

    // The autosaver runs at the interval while autosave is on; the settings window stores a
    // value and then tells the data.
    const auto change = [&c] (const juce::Identifier& id, const juce::var& value)
    {
        // One call carries a single value, while the timer depends on both the switch and the
        // interval. Storing first lets the other one be found in the tree, up to date.
        for (auto category : c.data().getSettingsTree())
            if (auto entry = category.getChildWithName (id); entry.isValid())
                entry.setProperty ("value", value, nullptr);

        c.data().settingWasChanged (id, value);
    };

    auto& saver = c.getAutoSaver();
    // Autosave is off by default, although an interval of 5 is already set.
    EXPECT_FALSE (saver.isRunning());

    change ("EnableAutosave", "Yes");
    EXPECT_TRUE (saver.isRunning());
    EXPECT_EQ (saver.getIntervalMilliseconds(), 5 * 60000) << "the default interval";

    change ("AutosaveInterval", 2);
    EXPECT_EQ (saver.getIntervalMilliseconds(), 2 * 60000);

    // 45 is above the limit of 30, so the interval goes back to 5 minutes; it neither stays at 2
    // nor stops at 30.
    change ("AutosaveInterval", 45);
    EXPECT_EQ (saver.getIntervalMilliseconds(), 300000);

    change ("EnableAutosave", "No");
    EXPECT_FALSE (saver.isRunning());
}

TEST_F (SettingsTest, ScaleFactorListenersAreToldOnceAndOnlyOnChanges)
{
    struct Listener : public GlobalSettingManager::ScaleFactorListener
    {
        void scaleFactorChanged (float f) override  { factors.push_back (f); }
        std::vector<float> factors;
    };

    SettingsController c;
    Listener l;
    c.addScaleFactorListener (&l);
    // The second call is deliberate: a listener counts once, so each change reaches it once and
    // one removal is enough.
    c.addScaleFactorListener (&l);
    EXPECT_EQ (c.getNumScaleFactorListeners(), 1);

    // 1.0 is already the current factor, so nothing is sent.
    c.setGlobalScaleFactor (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (l.factors.empty());

    c.setGlobalScaleFactor (1.5, juce::sendNotificationSync);
    EXPECT_EQ (l.factors, (std::vector<float> { 1.5f }));

    c.setGlobalScaleFactor (2.0, juce::sendNotificationAsync);
    // The asynchronous message is still waiting here; the listener gets 2.0 only when the message
    // loop is run below.
    EXPECT_EQ (l.factors.size(), 1u);
    dispatchPendingMessages();
    EXPECT_EQ (l.factors, (std::vector<float> { 1.5f, 2.0f }));

    c.removeScaleFactorListener (&l);
    EXPECT_EQ (c.getNumScaleFactorListeners(), 0);
}

} // namespace kobu::test
