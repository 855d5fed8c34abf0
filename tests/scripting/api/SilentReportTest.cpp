// A method that meets a bad argument, or a service that this product lacks, reports it
// silently: the script goes on, and the text stays as the object's last report (nothing is
// printed). Each case calls one method and reads the report of the object that made it.

#include "ScriptApiTestHelpers.h"

#include "core/presets/ModuleStateManager.h"
#include "scripting/engine/RootObject.h"

namespace kobu::test
{

// Adds the look-up from a name in the script to the object behind it, so that the report can be
// read from the very object that made it.
class SilentReportTest : public ScriptApiObjectTest
{
protected:
    /** The object that the script names: an API object, or a variable of the script. */
    ConstScriptingObject* objectNamed (const juce::String& name)
    {
        // API objects are looked up first, so a script variable with the same name would not be
        // found. The result is null when the name leads to no scripting object. The pointer is not
        // owned: for a variable it is good as long as the script keeps its object.
        if (auto* api = script->getScriptEngine()->getRootObject()->getApiObject (name))
            return dynamic_cast<ConstScriptingObject*> (api);

        return dynamic_cast<ConstScriptingObject*> (eval (name).getObject());
    }
};

TEST_F (SilentReportTest, EachRefusedCallKeepsItsReportAndTheScriptGoesOn)
{
    // These variables are made once and stay for all cases, which use them both as the object
    // called ("th", "eh") and as an argument ("folder").
    run ("var th = Engine.createTransportHandler();\n"
         "var eh = Engine.createExpansionHandler();\n"
         "var folder = FileSystem.getFolder(FileSystem.Temp);");

    struct Case
    {
        // The name that objectNamed looks up, either an API object or one of the variables made
        // above; it has to be the object on which the call is made.
        const char* object;
        // A single script expression without its semicolon, because it is placed between two other
        // statements.
        const char* call;
        // Compared with the whole report, so a change in its wording has to be made here too.
        const char* report;
    };

    // An unknown number such as 99 has no name, so its report quotes an empty one, while a string
    // in place of the constant gets a different text. The "Sine" case is not a refusal but a
    // success that is reported in the same way; the check after the loop depends on it having
    // stored its module.
    const Case cases[] = {
        { "Threads",    "Threads.startProfiling({}, function() {})",            "Profiling is not enabled" },
        { "Settings",   "Settings.startPerfettoTracing()",                      "Perfetto is not enabled, make sure to compile your project / KOBU with PERFETTO=1" },
        { "Settings",   "Settings.stopPerfettoTracing('trace')",                "Perfetto is not enabled, make sure to compile your project / KOBU with PERFETTO=1" },
        { "FileSystem", "FileSystem.fromReferenceString('a.wav', FileSystem.Expansions)", "\"Expansions\" is not a valid locationType" },
        { "FileSystem", "FileSystem.fromReferenceString('a.wav', 99)",          "\"\" is not a valid locationType" },
        { "FileSystem", "FileSystem.fromReferenceString('a.wav', 'AudioFiles')",
                        "You need to pass in a constant from FileSystem (eg. FileSystem.AudioFiles) as locationType)" },
        { "Engine",     "Engine.getMacroName(0)",                               "Illegal Macro Index" },
        { "Engine",     "Engine.setFrontendMacros('Cutoff')",                   "Expected an Array of Strings" },
        { "Engine",     "Engine.getWavetableList()",                            "You need at least one Wavetable synthesiser in your signal chain for this method" },
        { "Engine",     "Engine.getZoomLevel()",                                "Engine.getZoomLevel() is deprecated. Use Settings.getZoomLevel() instead." },
        { "Engine",     "Engine.setZoomLevel(1.0)",                             "Engine.setZoomLevel() is deprecated. Use Settings.setZoomLevel() instead." },
        { "Engine",     "Engine.setDiskMode(0)",                                "Engine.setDiskMode() is deprecated. Use Settings.setDiskMode() instead." },
        { "Engine",     "Engine.getSettingsWindowObject()",                     "Deprecated" },
        { "Engine",     "Engine.dumpAsJSON([1, 2], 'list.json')",               "Only objects can be exported as JSON" },
        { "Engine",     "Engine.addModuleStateToUserPreset('Sine')",            "Added Sine to user preset system" },
        { "Engine",     "Engine.loadAudioFileIntoBufferArray('{PROJECT_FOLDER}missing.wav')", "Can't load audio file {PROJECT_FOLDER}missing.wav" },
        { "Engine",     "Engine.loadAudioFileIntoBufferArray('/no/such/file.wav')", "Can't load audio file /no/such/file.wav" },
        { "th",         "th.setEnableGrid(true, 19)",                           "Illegal tempo value. Use 1-18" },
        { "th",         "th.setLocalGridMultiplier(3)",                         "factor must be power of two (or 1)." },
        { "eh",         "eh.setCurrentExpansion(42)",                           "can't find expansion" },
        { "eh",         "eh.setAllowedExpansionTypes(1)",                       "Argument must be an array" },
        { "eh",         "eh.installExpansionFromPackage('package.kpk', 1)",     "argument is not a file" },
        { "eh",         "eh.installExpansionFromPackage(folder, 7)",            "The sample directory does not exist" },
        { "eh",         "eh.getExpansionForInstallPackage(3)",                  "getExpansionForInstallPackage requires a file as parameter" },
        { "Server",     "Server.downloadFile('file.zip', {}, 12, function() {})", "target file is not a file object" },
        { "Server",     "Server.downloadFile('file.zip', {}, folder, function() {})", "target file is a directory" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        // All three statements are one script: "after" goes back to 0 for each case, and a script
        // error in the call would end the run before it becomes 1.
        run (juce::String ("var after = 0; ") + c.call + "; after = 1;");
        EXPECT_EQ ((int) eval ("after"), 1) << "the script went on";

        auto* object = objectNamed (c.object);
        ASSERT_NE (object, nullptr);
        // An object keeps just its latest report, so it is read here, before the next case calls
        // the same object again.
        EXPECT_EQ (object->getLastSilentReport(), juce::String (c.report));
    }

    // A module registered again replaces its entry and is not announced a second time.
    auto* engine = objectNamed ("Engine");
    // The refused macro index puts a known text in place of the earlier report. If registering
    // "Sine" again were announced, its text would be the last one, so finding the macro text shows
    // that it stayed quiet.
    run ("Engine.getMacroName(9); Engine.addModuleStateToUserPreset('Sine');");
    EXPECT_EQ (engine->getLastSilentReport(), "Illegal Macro Index");
    // The module was stored by its case in the table and again just now, yet it counts once.
    EXPECT_EQ (mc.getModuleStateManager().getNumStoredModules(), 1);
}

} // namespace kobu::test
