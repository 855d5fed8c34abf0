/*
 * Answers script calls on "Engine" about the product, the computer, the sample manager, the
 * display scale and MIDI automation. Functions that need the running program cast their ApiClass
 * object to Engine and go through its MainController; the others leave the object unnamed. Without
 * a controller a getter falls back to a fixed value and a setter does nothing, so neither stops
 * the script. No state is kept here: each call reads from or writes to the controller, its
 * settings or its sample manager directly.
 */
#include "scripting/api/engine/EngineSystemQueries.h"

#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/settings/GlobalSettingManager.h"
#include "frontend/controller/MainController.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolCollection.h"
#include "scripting/api/DesktopServices.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "streaming/loader/StreamingSamplerSoundPool.h"

#include <kobu_product_settings.h>

namespace kobu::ScriptingApi
{

namespace
{
    // The cast is unchecked, so o must point to an Engine. The controller may be null, and callers
    // test it before use.
    MainController* systemQueryController (ApiClass* o)      { return static_cast<Engine&> (*o).getMainController(); }

    // The settings are not a separate member: the controller object itself must also be a
    // GlobalSettingManager. For any other controller, or none, the result is null.
    GlobalSettingManager* systemQuerySettings (ApiClass* o)
    {
        return dynamic_cast<GlobalSettingManager*> (systemQueryController (o));
    }

    /** The deprecation note, silent in this product; the method still does its work. */
    void systemQueryDeprecated (ApiClass* o, const char* name)
    {
        // Starting with a juce::String makes each + a string concatenation; two plain character
        // pointers could not be added.
        static_cast<Engine&> (*o).reportSilently (juce::String ("Engine.") + name + "() is deprecated. Use Settings." + name + "() instead.");
    }

    // A null handler, a missing collection or a sample pool of another type ends in no change and
    // no message.
    void systemQueryAllowDuplicates (FileHandlerBase* handler, bool allow)
    {
        auto* collection = handler != nullptr ? handler->getPoolCollection() : nullptr;

        if (auto* pool = collection != nullptr ? dynamic_cast<StreamingSamplerSoundPool*> (collection->getPoolBase (FileHandlerBase::Samples))
                                               : nullptr)
            pool->setAllowDuplicateSamples (allow);
    }
} // namespace

juce::String EngineSystemQueries::getComputerName (const juce::String& hostName)
{
    // Lower case serves the search only; the cut is made in the original text, so "Studio.LOCAL"
    // gives "Studio". Whatever follows the suffix goes too: "a.local.lan" gives "a".
    const auto index = hostName.toLowerCase().lastIndexOf (".local");
    return index >= 0 ? hostName.substring (0, index) : hostName;
}

juce::var EngineSystemQueries::createSystemStats()
{
    using S = juce::SystemStats;

    // The var below takes a counted reference to the object and so owns it. The raw pointer is
    // good for adding properties as long as result lives, and needs no delete.
    auto* stats = new juce::DynamicObject();
    juce::var result (stats);

    stats->setProperty ("OperatingSystemName", S::getOperatingSystemName());
    stats->setProperty ("OperatingSystem64Bit", S::isOperatingSystem64Bit());
    stats->setProperty ("LogonName", S::getLogonName());
    stats->setProperty ("FullUserName", S::getFullUserName());
    stats->setProperty ("ComputerName", getComputerName (S::getComputerName()));
    stats->setProperty ("UserLanguage", S::getUserLanguage());
    stats->setProperty ("UserRegion", S::getUserRegion());
    stats->setProperty ("DisplayLanguage", S::getDisplayLanguage());
    stats->setProperty ("NumCpus", S::getNumCpus());
    stats->setProperty ("NumPhysicalCpus", S::getNumPhysicalCpus());
    stats->setProperty ("CpuSpeedInMegahertz", S::getCpuSpeedInMegahertz());
    stats->setProperty ("CpuVendor", S::getCpuVendor());
    stats->setProperty ("CpuModel", S::getCpuModel());
    stats->setProperty ("MemorySizeInMegabytes", S::getMemorySizeInMegabytes());
    stats->setProperty ("isDarkMode", DesktopServices::isDarkModeActive());
    return result;
}

// The channel is converted to int first, so 0.9 counts as 0 and reads display value 1, while 1, 2
// or -1 read display value 3. Without a root chain the level is 0.
juce::var EngineSystemQueries::getMasterPeakLevel (ApiClass* o, V channel)
{
    auto* mc = systemQueryController (o);
    auto* root = mc != nullptr ? mc->getMainSynthChain() : nullptr;

    if (root == nullptr)
        return 0.0;

    // The second value of each side's pair is the displayed output level.
    return (double) root->getDisplayValue ((int) channel == 0 ? 1 : 3);
}

juce::var EngineSystemQueries::getPlayHead (ApiClass* o)
{
    auto* mc = systemQueryController (o);
    return mc != nullptr ? juce::var (mc->getPlayHeadObject()) : juce::var();
}

// A literal, whatever system is running; the name that the system reports is "OperatingSystemName"
// in getSystemStats.
juce::var EngineSystemQueries::getOS (ApiClass*)                { return "LINUX"; }
juce::var EngineSystemQueries::getSystemStats (ApiClass*)       { return createSystemStats(); }
juce::var EngineSystemQueries::getDeviceType (ApiClass*)        { return "Desktop"; }
juce::var EngineSystemQueries::isPlugin (ApiClass*)             { return true; }
juce::var EngineSystemQueries::getVersion (ApiClass*)           { return KOBU_PRODUCT_VERSION; }
juce::var EngineSystemQueries::getName (ApiClass*)              { return KOBU_PRODUCT_NAME; }

juce::var EngineSystemQueries::getDeviceResolution (ApiClass*)
{
    // The four numbers are constants and are not read from the screen.
    return juce::Array<juce::var> { 0, 0, 1024, 768 };
}

juce::var EngineSystemQueries::getPreloadProgress (ApiClass* o)
{
    auto* mc = systemQueryController (o);
    return mc != nullptr ? mc->getSampleManager().getPreloadProgress() : 0.0;
}

juce::var EngineSystemQueries::getPreloadMessage (ApiClass* o)
{
    auto* mc = systemQueryController (o);
    return mc != nullptr ? mc->getSampleManager().getPreloadMessage() : juce::String();
}

juce::var EngineSystemQueries::setPreloadMessage (ApiClass* o, V message)
{
    // The message is stored as text, so a script that passes the number 5 sets "5".
    if (auto* mc = systemQueryController (o))
        mc->getSampleManager().setPreloadMessage (message.toString());

    return juce::var::undefined();
}

juce::var EngineSystemQueries::getZoomLevel (ApiClass* o)
{
    systemQueryDeprecated (o, "getZoomLevel");
    auto* settings = systemQuerySettings (o);
    // The factor passes through single precision, so 1.1 reaches the script as about 1.10000002.
    // Without settings the answer is 1, an unscaled interface.
    return settings != nullptr ? (double) (float) settings->getGlobalScaleFactor() : 1.0;
}

juce::var EngineSystemQueries::setZoomLevel (ApiClass* o, V zoom)
{
    systemQueryDeprecated (o, "setZoomLevel");

    // The value is limited before it is stored: 3 becomes 2 and 0.1 becomes 0.25. Text that holds
    // no number converts to 0 and so also ends at 0.25.
    if (auto* settings = systemQuerySettings (o))
        settings->setGlobalScaleFactor (juce::jlimit (0.25, 2.0, (double) zoom), juce::sendNotificationAsync);

    return juce::var::undefined();
}

juce::var EngineSystemQueries::setDiskMode (ApiClass* o, V mode)
{
    systemQueryDeprecated (o, "setDiskMode");

    // The mode goes to two places: the settings keep the value and the sample manager is told to
    // use it. The two checks are separate, so a controller without settings still passes the mode
    // on. The number is not range-checked here.
    if (auto* settings = systemQuerySettings (o))
        settings->diskMode = (int) mode;

    if (auto* mc = systemQueryController (o))
        mc->getSampleManager().setDiskMode ((int) mode);

    return juce::var::undefined();
}

// The script gets undefined whether or not a pool was reached.
juce::var EngineSystemQueries::setAllowDuplicateSamples (ApiClass* o, V allow)
{
    // The project's pool only: each expansion has its own switch ("Expansion.setAllowDuplicateSamples").
    if (auto* mc = systemQueryController (o))
        systemQueryAllowDuplicates (mc->getSampleManager().getProjectHandler(), (bool) allow);

    return juce::var::undefined();
}

juce::var EngineSystemQueries::isControllerUsedByAutomation (ApiClass* o, V controller)
{
    auto* mc = systemQueryController (o);

    // The same answer as for a controller without a mapping, so a script cannot tell the two cases
    // apart.
    if (mc == nullptr)
        return -1;

    // A plain number leaves the channel at -1: 7 looks up (-1, 7), while [2, 7] looks up (2, 7).
    int channel = -1, number = -1;

    if (auto* a = controller.getArray())
    {
        // Both reads are bounds-checked by juce::Array, and a missing element is an empty value
        // that converts to 0. So [2] looks up channel 2 with controller 0, and an empty array
        // looks up (0, 0).
        channel = (int) a->getFirst();
        number = (int) (*a)[1];
    }
    else
    {
        number = (int) controller;
    }

    return mc->getMidiControllerAutomationHandler().getIndexOfFirstMapping (channel, number);
}

juce::var EngineSystemQueries::getSettingsWindowObject (ApiClass* o)
{
    // Only the note is made; no window object exists to return, so the script gets an empty value
    // rather than the undefined of the setters.
    static_cast<Engine&> (*o).reportSilently ("Deprecated");
    return {};
}

} // namespace kobu::ScriptingApi
