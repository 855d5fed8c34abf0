// The "Settings" object in a plug-in (no audio device manager): the stored settings, the MIDI
// channel filter of the root chain, the device methods' empty answers, and the device lists
// it offers when a device gives them.

#include "ScriptApiTestHelpers.h"

#include "resources/handlers/FrontendHandler.h"
#include "scripting/api/ScriptingApiSettings.h"
#include "scripting/objects/ScriptFile.h"
#include "support/TemporaryFolder.h"

namespace kobu::test
{

// The values are set through the script and mostly read back from the controller, its sample
// manager and its logger, to show that the script object keeps no copy of its own. The later part
// covers the device methods.
TEST_F (ScriptApiObjectTest, SettingsAreTheControllersGlobalSettings)
{
    run ("Settings.setZoomLevel(5);");
    // The zoom is limited to the range from 0.25 to 2.0: 5 ends as 2.0 and 0.1 as 0.25, without an
    // error.
    EXPECT_EQ (mc.getGlobalScaleFactor(), 2.0);
    run ("Settings.setZoomLevel(0.1);");
    EXPECT_EQ (mc.getGlobalScaleFactor(), 0.25);
    run ("Settings.setZoomLevel(1.1);");
    // The factor is kept as a float, so what comes back is 1.1f widened to a double, about
    // 1.10000002, and a comparison with 1.1 would fail.
    EXPECT_EQ ((double) eval ("Settings.getZoomLevel()"), (double) 1.1f);

    run ("Settings.setVoiceMultiplier(3); Settings.setEnableOpenGL(true); Settings.setDiskMode(1);");
    EXPECT_EQ ((int) eval ("Settings.getCurrentVoiceMultiplier()"), 3);
    EXPECT_TRUE ((bool) eval ("Settings.isOpenGLEnabled()"));
    EXPECT_EQ ((int) eval ("Settings.getDiskMode()"), 1);
    EXPECT_TRUE (mc.getSampleManager().isUsingDiskMode());
    // Disk mode is put back to 0 once the sample manager has been seen to follow it.
    run ("Settings.setDiskMode(0);");

    EXPECT_TRUE ((bool) eval ("Settings.isIppEnabled(1)"));
    EXPECT_FALSE ((bool) eval ("Settings.isIppEnabled(0)"));

    run ("Settings.setEnableDebugMode(true);");
    EXPECT_TRUE (mc.getDebugLogger().isLogging());
    run ("Settings.setEnableDebugMode(false);");
    EXPECT_FALSE (mc.getDebugLogger().isLogging());

    // A plug-in has no device manager: the device methods answer empty values.
    struct Case { const char* expression; const char* json; };

    // The expected values are JSON texts, which keep the types apart: the number 0, the -1.0 of an
    // unknown sample rate, an empty string and an empty list would be easy to mix up as converted
    // values.
    const Case cases[] = {
        { "Settings.getCurrentBufferSize()",      "0" },
        { "Settings.getCurrentSampleRate()",      "-1.0" },
        { "Settings.getCurrentOutputChannel()",   "0" },
        { "Settings.getCurrentAudioDevice()",     "\"\"" },
        { "Settings.getCurrentAudioDeviceType()", "\"\"" },
        { "Settings.getAvailableDeviceTypes()",   "[]" },
        { "Settings.getAvailableBufferSizes()",   "[]" },
        { "Settings.getAvailableSampleRates()",   "[]" },
        { "Settings.isMidiInputEnabled(\"any\")", "false" },
        { "Settings.getUserDesktopSize()",        "[0, 0]" },
        { "Settings.crashAndBurn()",              "undefined" },
    };

    for (const auto& c : cases)
    {
        const auto v = eval (c.expression);
        // Undefined is not a JSON value, so it gets a word of its own here, apart from "null" and
        // the empty string.
        EXPECT_EQ (v.isUndefined() ? juce::String ("undefined") : juce::JSON::toString (v, true), c.json) << c.expression;
    }

    // Without a device there is nothing for these setters to change; they are run to show that the
    // script gets past them.
    run ("Settings.setBufferSize(64); Settings.setSampleRate(96000); Settings.setAudioDevice(\"x\"); Settings.toggleMidiInput(\"x\", true);");

    // Exists from here to the end of the test. It has to come after the table, whose desktop size
    // of [0, 0] is the answer without a desktop.
    FakeDesktop desktop;
    EXPECT_EQ (juce::JSON::toString (eval ("Settings.getUserDesktopSize()"), true), "[1440, 900]");
}

TEST_F (ScriptApiObjectTest, MidiChannelsAreTheRootsFilterAndOtherIndexesAreRefused)
{
    // A reference to the root chain's own filter, so each change made by the script is seen
    // through it directly.
    auto& filter = root->getChannelFilter();
    ASSERT_TRUE (filter.areAllChannelsEnabled());

    // Index 0 is the flag for all channels, and 1 to 16 are the single channels. The flag for all
    // is cleared first, so that the single ones decide.
    run ("Settings.toggleMidiChannel(0, false); Settings.toggleMidiChannel(1, true); Settings.toggleMidiChannel(16, true);");
    EXPECT_FALSE (filter.areAllChannelsEnabled());
    EXPECT_TRUE (filter.getChannelFlag (1));
    EXPECT_TRUE (filter.getChannelFlag (16));

    const auto before = filter.exportData();

    // The filter has 17 flags: these would write beside them.
    run ("Settings.toggleMidiChannel(17, true); Settings.toggleMidiChannel(-1, true); Settings.toggleMidiChannel(1000000, true);");
    // The exported data covers the whole filter, so a change to any flag by one of the refused
    // indexes would show.
    EXPECT_EQ (filter.exportData(), before);

    struct Case { int index; bool expected; };

    // Reading is guarded like writing: 17 and -1 give false. Channel 2 was never switched on and
    // shows that its neighbour's flag did not spill over.
    for (auto c : { Case { 0, false }, Case { 1, true }, Case { 2, false }, Case { 16, true }, Case { 17, false }, Case { -1, false } })
        EXPECT_EQ ((bool) eval ("Settings.isMidiChannelEnabled(" + juce::String (c.index) + ")"), c.expected) << c.index;
}

TEST_F (ScriptApiObjectTest, TheSampleFolderIsSetFromAFolderObjectOnly)
{
    TemporaryFolder folder;
    // The sample folder is reached through static functions and so outlives this test; it is
    // remembered here and put back at the end.
    const auto previous = FrontendHandler::getSampleFolder();

    // Set as properties of the root object, the two become names that the script below can use.
    script->getScriptEngine()->getRootObject()->setProperty ("folder", ScriptingObjects::ScriptFile::create (script, folder.getFolder()));
    script->getScriptEngine()->getRootObject()->setProperty ("file", ScriptingObjects::ScriptFile::create (script, folder.getChildFile ("f.txt")));

    // The file object has the right type but names no folder, and "/tmp" names a folder but is a
    // plain string. Both are refused and the setting stays.
    run ("Settings.setSampleFolder(file); Settings.setSampleFolder(\"/tmp\");");
    EXPECT_EQ (FrontendHandler::getSampleFolder(), previous);

    run ("Settings.setSampleFolder(folder);");
    EXPECT_EQ (FrontendHandler::getSampleFolder(), folder.getFolder());

    FrontendHandler::setSampleFolder (previous);
}

// The functions under test are static and take plain lists, so no audio device is needed.
TEST (SettingsDeviceLists, OfferTheCommonSizesAndRates)
{
    using S = ScriptingApi::Settings;

    struct Case { juce::Array<int> sizes; int current; int defaultSize; juce::Array<int> expected; };

    // In the first case 32, 96, 2048 and 4096 are left out, and the current 480 is added although
    // the device does not list it. The second list has none of the sizes 64, 128, 256, 512 and
    // 1024, and comes back whole. The third is sorted and gains its default, 64. With no sizes at
    // all, the current and default 0 appear once, not twice.
    const Case cases[] = {
        { { 32, 64, 96, 128, 256, 512, 1024, 2048, 4096 }, 480, 512, { 64, 128, 256, 480, 512, 1024 } },
        { { 32, 48, 96, 192, 384, 768, 1536, 3072 },       96,  192, { 32, 48, 96, 192, 384, 768, 1536, 3072 } },
        { { 256, 128 },                                    256, 64,  { 64, 128, 256 } },
        { {},                                              0,   0,   { 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (S::getBufferSizesToOffer (c.sizes, c.current, c.defaultSize), c.expected);

    // 22050 and 384000 are dropped from the list, and the rates are offered as whole numbers.
    EXPECT_EQ (S::getSampleRatesToOffer ({ 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 }).joinIntoString ("|"), "44100|96000|192000");
    // Channels are joined two by two in order; with an odd number the last one stands alone.
    EXPECT_EQ (S::getOutputChannelPairs ({ "L", "R", "3", "4", "5" }).joinIntoString ("|"), "L + R|3 + 4|5");
}

} // namespace kobu::test
