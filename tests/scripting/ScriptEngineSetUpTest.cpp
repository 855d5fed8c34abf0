// A new engine: its root properties and their order, the notification constants, the API
// classes, the names the watch list hides, the preprocessor that the engines of one main
// controller share, the two registration operations, and the globals reached by name before
// and after a processor attaches the shared object.

#include "ScriptTestHelpers.h"

#include "frontend/controller/KobuJavascriptPreprocessor.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/engine/KobuSpecialData.h"

#include <vector>

namespace kobu::test
{

namespace
{
    /** The root properties of a new engine, in their order. */
    const std::vector<juce::String> expectedRootProperties {
        "exec", "eval", "trace", "charToInt", "parseInt", "parseFloat", "typeof", "Rectangle",
        "AsyncNotification", "AsyncHiPriorityNotification", "SyncNotification",
        "Object", "Array", "String", "JSON", "Integer"
    };

    std::vector<juce::String> namesOf (const juce::NamedValueSet& properties)
    {
        std::vector<juce::String> names;

        for (const auto& p : properties)
            names.push_back (p.name.toString());

        return names;
    }

    struct NamedApi : public ConstScriptingObject
    {
        NamedApi (const char* n, int v) : ConstScriptingObject (nullptr, 0), objectName (n), value (v)
        {
            registerMethod0 ("get", [] (ApiClass* o) -> juce::var { return static_cast<NamedApi&> (*o).value; });
        }

        juce::Identifier getObjectName() const override  { return objectName; }

        juce::Identifier objectName;
        int value;
    };
}

TEST_F (ScriptTest, ANewRootHoldsOnlyTheBuiltInsInTheirOrder)
{
    EXPECT_EQ (namesOf (root()->getProperties()), expectedRootProperties);
}

TEST_F (ScriptTest, TheNotificationConstantsAreIntegers)
{
    const struct { const char* name; int value; } cases[] = {
        { "SyncNotification", 911 },
        { "AsyncNotification", 912 },
        { "AsyncHiPriorityNotification", 913 },
    };

    for (const auto& c : cases)
    {
        const auto v = root()->getProperty (c.name);
        EXPECT_TRUE (v.isInt()) << c.name << ": " << describe (v);
        EXPECT_EQ ((int) v, c.value) << c.name;

        // Scripts read them as the same integers.
        EXPECT_TRUE (isSameValue (evaluate (c.name), v)) << c.name << ": " << describe (evaluate (c.name));
    }
}

TEST_F (ScriptTest, TheOnlyApiClassOfANewEngineIsMath)
{
    const auto& ids = root()->getSpecialData().apiIds;

    EXPECT_EQ (ids, juce::Array<juce::Identifier> { "Math" });
    EXPECT_EQ (root()->getSpecialData().apiClasses.size(), ids.size());
}

TEST_F (ScriptTest, TheWatchListHidesTheBuiltInNamesWhoeverSetsThem)
{
    const auto& hidden = KobuJavascriptEngine::getBuiltInRootNames();
    ASSERT_EQ (hidden.size(), 20);
    EXPECT_EQ (hidden.getFirst(), juce::Identifier ("exec"));
    EXPECT_EQ (hidden.getLast(), juce::Identifier ("include"));

    // A processor's "Content" is a built-in name too; a variable of the script is not.
    root()->setProperty ("Content", juce::var (new juce::DynamicObject()));
    run ("var visible = 1;");

    auto& data = root()->getSpecialData();
    data.createDebugInformation (root());

    juce::StringArray listed;

    for (auto* entry : data.debugInformation)
        listed.add (entry->getTextForName());

    for (const auto* name : { "AsyncNotification", "AsyncHiPriorityNotification", "SyncNotification", "visible" })
        EXPECT_TRUE (listed.contains (name)) << name << " in " << listed.joinIntoString (", ");

    for (const auto* name : { "Content", "typeof", "Globals", "exec", "JSON" })
        EXPECT_FALSE (listed.contains (name)) << name << " in " << listed.joinIntoString (", ");
}

TEST (ScriptEngineSetUp, EnginesOfOneMainControllerShareOnePreprocessor)
{
    MainController mc;
    EXPECT_EQ (mc.getScriptPreprocessor(), nullptr);

    auto first = std::make_unique<KobuJavascriptEngine> (nullptr, &mc);
    auto* shared = mc.getScriptPreprocessor();
    ASSERT_NE (shared, nullptr);

    KobuJavascriptEngine second (nullptr, &mc);
    EXPECT_EQ (first->getPreprocessor(), shared);
    EXPECT_EQ (second.getPreprocessor(), shared);
    EXPECT_EQ (second.getRootObject()->getPreprocessor(), shared);

    // It stays with the controller when the first engine goes.
    first.reset();
    EXPECT_EQ (mc.getScriptPreprocessor(), shared);

    // Engines of another controller, or of none, have their own.
    KobuJavascriptEngine alone;
    EXPECT_NE (alone.getPreprocessor(), nullptr);
    EXPECT_NE (alone.getPreprocessor(), shared);
}

TEST_F (ScriptTest, RegisteredObjectsBecomeTheScriptsVocabulary)
{
    juce::DynamicObject::Ptr native (new juce::DynamicObject());
    native->setProperty ("answer", 42);
    engine.registerNativeObject ("Native", native.get());

    engine.registerApiObject (new NamedApi ("Probe", 1));
    engine.registerApiObject (nullptr);

    run ("var a = Native.answer; var b = Probe.get();");
    EXPECT_EQ ((int) get ("a"), 42);
    EXPECT_EQ ((int) get ("b"), 1);
    EXPECT_TRUE (root()->getSpecialData().apiIds.contains ("Probe"));

    // A second object of a name already known is the one that later scripts reach.
    engine.registerApiObject (new NamedApi ("Probe", 2));
    run ("var c = Probe.get();");
    EXPECT_EQ ((int) get ("c"), 2);
}

TEST_F (ScriptTest, GlobalsAreReachedByNameBeforeAndAfterTheSharedObjectIsAttached)
{
    EXPECT_FALSE (root()->hasProperty ("Globals")) << "a new root has only its built-ins";

    run ("Globals.x = 5; var r = Globals.x;");
    EXPECT_EQ ((int) get ("r"), 5);
    EXPECT_EQ ((int) root()->getSpecialData().globals->getProperty ("x"), 5);

    juce::DynamicObject::Ptr shared (new juce::DynamicObject());
    shared->setProperty ("y", 7);
    root()->setGlobalsObject (shared.get());

    run ("var s = Globals.y;");
    EXPECT_EQ ((int) get ("s"), 7);
}

} // namespace kobu::test
