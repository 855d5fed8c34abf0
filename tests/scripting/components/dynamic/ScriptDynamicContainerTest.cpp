// The dynamic container of a script and its handles: what setData returns and invalidates,
// finding the same handle again, properties with and without defaults, bounds, values and the
// control and value callbacks, deferred removal, and the saved state with the refusal of text
// that is not a state, and the state of a registered handle saved and loaded with user presets.

#include "../ComponentTestHelpers.h"

#include "core/presets/UserPresetHandler.h"
#include "scripting/components/ScriptDynamicContainer.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "update/json/JSONWriter.h"
#include "update/json/ValueStream.h"

namespace kobu::test
{

using ScriptDynamicContainer = ScriptingApi::Content::ScriptDynamicContainer;

namespace
{
    // Every count and index in the tests comes from this tree: a root with the panel P and the
    // label L, and S1 and B1 inside P, which makes five nodes. S1 alone has a default, so it
    // starts with the value 0.25. The variables are declared here because the snippets that run
    // later only assign them and get() reads them back afterwards.
    const char* const dynamicContainerInit = R"(
const var dc = Content.addDynamicContainer("dc", 0, 0);
const var top = dc.setData([{"type": "Panel", "id": "P", "childComponents": [
    {"type": "Slider", "id": "S1", "defaultValue": 0.25}, {"type": "Button", "id": "B1"}]},
    {"type": "Label", "id": "L"}]);
const var received = [];
const var valueChanges = [];
var p; var a; var b; var parentOfA; var parentOfB; var all; var ones; var single; var s; var r10; var r100;
var withValues; var withoutValues; var good; var none;
)";
} // namespace

// Each test gets a fresh script with its own "dc". Snippets passed to run() act on that script,
// get() evaluates an expression in it, and container gives direct access to the model behind the
// handles, so a test can compare what the script sees with what the trees hold.
class DynamicContainerTest : public ContentTest
{
protected:
    // The base class sets up first, because runInit and component need what it builds. A failed
    // ASSERT in SetUp keeps GoogleTest from running the test body, so the tests use container
    // without checking it again.
    void SetUp() override
    {
        ContentTest::SetUp();
        runInit (dynamicContainerInit);
        container = dynamic_cast<ScriptDynamicContainer*> (component ("dc"));
        ASSERT_NE (container, nullptr);
    }

    // Reads the model's value by widget id, without going through a script handle. A missing
    // property comes back as a void var, which casts to 0, so the tests that expect a value to be
    // gone ask hasProperty instead.
    juce::var values (const char* id) { return container->getData()->valuesTree[id]; }

    ::testing::AssertionResult runOk (const juce::String& code)
    {
        // Returns an AssertionResult rather than a bool, so that a failing ASSERT_TRUE prints the
        // script's own error message.
        const auto r = run (code);

        if (r.wasOk())
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << r.getErrorMessage();
    }

    // Borrowed from the script's content, not owned. A test that calls runInit again builds
    // another "dc" and has to fetch this pointer anew.
    ScriptDynamicContainer* container = nullptr;
};

TEST_F (DynamicContainerTest, TheContainerHidesTheValueTooltipAndConnectionPropertiesButNotItsText)
{
    // The widgets of the data carry tooltips, values and connections; the container does not.
    // Its "text" stays, as for every other component.
    const auto names = get ("dc.getAllProperties()");
    // Fatal, because getArray() returns null for anything but an array and the loops below
    // dereference it.
    ASSERT_TRUE (names.isArray());

    for (auto* id : { "macroControl", "isPluginParameter", "min", "max", "defaultValue", "pluginParameterName", "tooltip",
                      "processorId", "parameterId", "isMetaParameter", "linkedTo", "automationID", "deferControlCallback",
                      "pluginParameterGroup", "saveInPreset" })
        EXPECT_FALSE (names.getArray()->contains (juce::var (id))) << id;

    for (auto* id : { "text", "useUndoManager", "x", "width", "visible", "parentComponent" })
        EXPECT_TRUE (names.getArray()->contains (juce::var (id))) << id;
}

TEST_F (DynamicContainerTest, SetDataReturnsTheRootOrTheSingleNodeAndKillsEarlierHandles)
{
    // The script passes only the position 0, 0, so this width is the container's default.
    EXPECT_EQ (container->getPropertyValue ("width"), juce::var (200));
    EXPECT_EQ ((int) get ("top.getNumChildComponents()"), 2);

    // The callback goes onto a handle of the first data, and the second setData follows in the
    // same snippet. A single object instead of a list makes setData return that node's own handle,
    // not a root around it, which is why "single" answers with the id "Only".
    ASSERT_TRUE (runOk ("p = top.getComponent('P'); p.setControlCallback(function(v) { received.push(v); });\n"
                      "single = dc.setData({'type': 'Button', 'id': 'Only'});"));
    waitForScriptThread();

    EXPECT_EQ (get ("single.get('id')").toString(), "Only");
    EXPECT_FALSE ((bool) get ("top.isValid()"));
    EXPECT_FALSE ((bool) get ("p.isValid()"));
    EXPECT_TRUE ((bool) get ("single.isValid()"));
    // Reading through a dead handle is no script error; it gives nothing, and either form of
    // nothing is accepted.
    EXPECT_TRUE (get ("p.getValue()").isUndefined() || get ("p.getValue()").isVoid());

    // The callbacks of the old handles never run again.
    ASSERT_TRUE (runOk ("single.setValue(1); single.changed();"));
    waitForScriptThread();
    // The only callback that pushes to "received" belongs to the dead P, so one entry would mean
    // that it had outlived its data.
    EXPECT_EQ ((int) get ("received.length"), 0);
}

TEST_F (DynamicContainerTest, LookUpsHandOutOneHandlePerNode)
{
    // All look-ups run in one snippet and the handles are kept in variables, so the ===
    // comparisons below test the identity of the objects and not just equal ids.
    ASSERT_TRUE (runOk ("a = top.getComponent('S1'); b = top.getComponent('S1'); parentOfA = a.getParent();\n"
                      "parentOfB = top.getComponent('B1').getParent(); all = top.getAllComponents('');\n"
                      "ones = top.getAllComponents('1$');"));

    EXPECT_TRUE ((bool) get ("a === b"));
    EXPECT_TRUE ((bool) get ("a.isEqual(b)"));
    EXPECT_TRUE ((bool) get ("a.isEqual('S1')"));
    EXPECT_FALSE ((bool) get ("a.isEqual(3)"));
    EXPECT_TRUE ((bool) get ("parentOfA === parentOfB"));
    // A search includes the node it starts from: P finds itself by its own id, and for the same
    // reason the root is the first entry of "all".
    EXPECT_TRUE ((bool) get ("parentOfA.getComponent('P') === parentOfA"));
    // The empty pattern matches all five nodes: the root, P, S1, B1 and L. The pattern "1$"
    // matches the ids that end in 1, S1 and B1.
    EXPECT_EQ ((int) get ("all.length"), 5);
    EXPECT_TRUE ((bool) get ("all[0] === top"));
    EXPECT_EQ ((int) get ("ones.length"), 2);
    // S1 is child 0 of P and B1 is child 1. The index is found by id or by handle (b is the handle
    // of S1); a plain number is neither, so it gives -1 and is not taken as a position.
    EXPECT_EQ ((int) get ("parentOfA.getChildComponentIndex('B1')"), 1);
    EXPECT_EQ ((int) get ("parentOfA.getChildComponentIndex(b)"), 0);
    EXPECT_EQ ((int) get ("parentOfA.getChildComponentIndex(1)"), -1);
    EXPECT_TRUE (get ("top.getComponent('nothing')").isVoid() || get ("top.getComponent('nothing')").isUndefined());
}

TEST_F (DynamicContainerTest, AnIdSearchByARunawayPatternIsAScriptError)
{
    // The search used to run without a bound: "(a+)+$" took seconds on this id, and about
    // three times as long for every two more "a".
    ASSERT_TRUE (runOk ("p = dc.setData([{'type': 'Panel', 'id': 'aaaaaaaaaaaaaaaaaaaaaaaaab'}, {'type': 'Label', 'id': 'Gain'}]);"));

    // The id ends in "b", so "(a+)+$" cannot match, and a backtracking search would try every way
    // to split the run of "a". The search has to come back as a failed result that names the
    // pattern.
    const auto r = run ("all = p.getAllComponents('(a+)+$');");
    ASSERT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("The regular expression (a+)+$ was stopped")) << r.getErrorMessage();

    // The same handle is used again after the stopped search, which shows that the error leaves it
    // usable. Only "Gain" starts with a G.
    ASSERT_TRUE (runOk ("ones = p.getAllComponents('^G'); none = p.getAllComponents('(');"));
    EXPECT_EQ ((int) get ("ones.length"), 1) << "an ordinary pattern finds as before";
    EXPECT_EQ ((int) get ("none.length"), 0) << "a pattern that does not compile finds nothing";
}

TEST_F (DynamicContainerTest, PropertiesBoundsAndDotAccess)
{
    // The order matters. Both rectangles are taken while the widget is 30 by 40; the last call
    // passes text instead of a list, which sets the bounds to 0, and that is why "x" and "width"
    // are expected as 0 below.
    ASSERT_TRUE (runOk ("s = top.getComponent('S1'); s.set('myOwn', 5); s.text = 'Gain';\n"
                      "s.setBounds([1.5, 2, 30, 40]); r10 = s.getLocalBounds(10); r100 = s.getLocalBounds(100);\n"
                      "s.setBounds('nonsense');"));

    // "style" and "max" are set neither in the data nor by the script, so get() answers them with
    // defaults. "myOwn" is no known property, yet set() stores it and get() returns it.
    const std::pair<const char*, juce::var> cases[] = {
        { "s.get('myOwn')", 5 }, { "s.get('style')", "Knob" }, { "s.get('text')", "Gain" }, { "s.text", "Gain" },
        { "s.get('max')", 1.0 },
        { "s.get('x')", 0.0 }, { "s.get('width')", 0.0 },
    };

    for (const auto& [expression, expected] : cases)
        EXPECT_EQ (get (expression), expected) << expression;

    // Dot access reads only what the node stores: "style" is void here although get() gave "Knob"
    // for it.
    EXPECT_TRUE (get ("s.style").isVoid());

    // A name outside the child's property list is refused with an error, and nothing is written.
    const auto refused = run ("s.myOwn = 3;");
    // The name is the one that set() accepted above; only the assignment with a dot is limited to
    // the property list.
    ASSERT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("Cannot assign to myOwn property")) << refused.getErrorMessage();
    EXPECT_EQ (get ("s.get('myOwn')"), juce::var (5));

    // The local bounds are rectangle objects: (10, 10, 10, 20) and, reduced past the size, 0 wide.
    auto* r10 = dynamic_cast<ScriptingObjects::ScriptRectangle*> (get ("r10").getObject());
    auto* r100 = dynamic_cast<ScriptingObjects::ScriptRectangle*> (get ("r100").getObject());
    ASSERT_NE (r10, nullptr);
    ASSERT_NE (r100, nullptr);

    // A margin of 10 comes off each side: 30 - 2 * 10 = 10 wide and 40 - 2 * 10 = 20 high. With a
    // margin of 100 the width would be 30 - 200, and the result stops at 0 instead of going
    // negative.
    const double expectedR10[] = { 10.0, 10.0, 10.0, 20.0 };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ ((double) r10->getAssignedValue (i), expectedR10[i]) << i;

    EXPECT_EQ ((double) r100->getAssignedValue (2), 0.0);
    EXPECT_EQ ((double) r100->getAssignedValue (3), 0.0);
    // The text holds the stored properties only, so the defaults "style" and "max" are absent. The
    // keys stand in the order in which they were first written: "width" and "height" were there
    // before the script's "myOwn", while "x" and "y" came with setBounds. White space is stripped,
    // so the layout does not count here.
    EXPECT_EQ (get ("JSON.stringify(s)").toString().removeCharacters (" \r\n\t"),
               juce::String ("{\"type\":\"Slider\",\"id\":\"S1\",\"defaultValue\":0.25,\"width\":0.0,\"height\":0.0,\"parentComponent\":\"P\",\"myOwn\":5,"
               "\"text\":\"Gain\",\"x\":0.0,\"y\":0.0}"));
}

TEST_F (DynamicContainerTest, AHandleInsideAnotherValueIsWrittenAtItsDepth)
{
    // trace() returns the text that it writes, so the test can compare the string without reading
    // the console.
    ASSERT_TRUE (runOk ("p = top.getComponent('P'); s = trace({\"outer\": [p]});"));

    auto* handle = dynamic_cast<ScriptDynamicContainer::ChildReference*> (get ("p").getObject());
    ASSERT_NE (handle, nullptr);

    // The text is that of the widget's plain object written in the handle's place: its
    // properties and children indented below the list that holds it.
    auto* outer = new juce::DynamicObject();
    outer->setProperty ("outer", juce::Array<juce::var> { ScriptDynamicContainer::ChildReference::toJSONObject (handle->getNode()) });
    // The var takes the reference that keeps outer alive and releases it afterwards, so nothing
    // here deletes it.
    const auto expected = JSONWriter::toString (juce::var (outer), false, 15);

    // Checks the expected text itself: the six spaces show that the widget is indented below the
    // list. Without them, the comparison that follows would say nothing about depth.
    ASSERT_TRUE (expected.contains ("\n      \"childComponents\""));
    EXPECT_EQ (get ("s").toString(), expected);
}

TEST_F (DynamicContainerTest, AHandleInTheBinaryValueFormIsItsWidgetsPlainObject)
{
    // The form in which script values travel through global cable data: the receiver gets
    // the widget's properties and children, as the JSON text has them, not void.
    ASSERT_TRUE (runOk ("p = top.getComponent('P');"));

    auto* handle = dynamic_cast<ScriptDynamicContainer::ChildReference*> (get ("p").getObject());
    ASSERT_NE (handle, nullptr);

    juce::MemoryOutputStream out;
    ASSERT_TRUE (ValueStream::write (out, get ("p")).wasOk());

    juce::var back;
    ASSERT_TRUE (ValueStream::read (out.getData(), out.getDataSize(), back).wasOk());
    ASSERT_TRUE (back.isObject());
    // Both sides are compared as text, because two vars that hold different objects are unequal
    // even when their properties agree.
    EXPECT_EQ (JSONWriter::toString (back, true, 15),
               JSONWriter::toString (ScriptDynamicContainer::ChildReference::toJSONObject (handle->getNode()), true, 15));
}

TEST_F (DynamicContainerTest, ControlCallbacksHearOtherWritersOncePerNewValue)
{
    // S1 has a value (its default): setting the callback queues one call with it.
    ASSERT_TRUE (runOk ("s = top.getComponent('S1'); s.setControlCallback(function(v) { received.push(v); });\n"
                      "dc.setValueCallback(function(id, v) { valueChanges.push(id + '=' + v); });"));
    waitForScriptThread();
    EXPECT_EQ (get ("received").toString(), juce::var (juce::Array<juce::var> { 0.25 }).toString());

    // Its own writes stay silent until changed(); a widget's write is heard once.
    ASSERT_TRUE (runOk ("s.setValue(0.5); s.setValue(0.5);"));
    waitForScriptThread();
    // The one entry is still the first call with the default; neither write added another.
    EXPECT_EQ ((int) get ("received.length"), 1);

    ASSERT_TRUE (runOk ("s.changed(); s.changed();"));
    waitForScriptThread();
    // Two calls of changed() with the same value add one entry: the second finds 0.5 already
    // reported.
    EXPECT_EQ ((int) get ("received.length"), 2);
    EXPECT_EQ ((double) get ("received[1]"), 0.5);

    // Writing to the values tree directly stands for a widget that the user moves. The second
    // write stores the same value, which a ValueTree does not report to its listeners, so
    // "received" grows from 2 to 3 only.
    container->getData()->valuesTree.setProperty ("S1", 0.75, nullptr);
    container->getData()->valuesTree.setProperty ("S1", 0.75, nullptr);
    waitForScriptThread();
    EXPECT_EQ ((int) get ("received.length"), 3);
    EXPECT_EQ (get ("valueChanges").toString(), juce::var (juce::Array<juce::var> { "S1=0.5", "S1=0.75" }).toString());
}

TEST_F (DynamicContainerTest, ChildCallbacksAndPaintRoutinesRunFromTheQueue)
{
    // P already has S1 and B1 when its child callback is set, and "New" is added after that. The
    // callback marks an added child with "+" and a removed one with "-".
    ASSERT_TRUE (runOk ("p = top.getComponent('P'); p.setChildCallback(function(id, added) { received.push(id + (added ? '+' : '-')); });\n"
                        "p.addChildComponent({'type': 'Label', 'id': 'New'});\n"
                        "s = top.getComponent('L'); s.setPaintRoutine(function(g) { valueChanges.push('paint'); g.fillAll(0xFF00FF00); });"));

    // The existing children are no change; the new one is.
    waitForScriptThread();
    EXPECT_EQ (get ("received").toString(), juce::var (juce::Array<juce::var> { "New+" }).toString());

    // "New" went into P, not into the root, so the label L is still child 1 of the root. Its
    // graphics object has to exist once a paint routine is set.
    const auto labelNode = container->getData()->dataTree.getChild (1);
    ASSERT_NE (container->getData()->getGraphicsObject (labelNode), nullptr);
    // The paint needs the message loop to run, so waiting for the script thread alone would not be
    // enough here.
    ASSERT_TRUE (runMessageLoopUntil ("the first paint", [&] { return (int) get ("valueChanges.length") == 1; }));

    // A repaint request for any node of the model runs the routine again.
    ASSERT_TRUE (runOk ("p.sendRepaintMessage(false);"));
    ASSERT_TRUE (runMessageLoopUntil ("the second paint", [&] { return (int) get ("valueChanges.length") == 2; }));
}

TEST_F (DynamicContainerTest, RemovalTakesTheValuesAtOnceAndTheNodeLater)
{
    // No message loop runs between this call and the next three checks, so they see the state in
    // between: the values of P's children are gone, while P is still valid and still counted
    // beside L.
    ASSERT_TRUE (runOk ("p = top.getComponent('P'); p.removeFromParent();"));

    EXPECT_FALSE (container->getData()->valuesTree.hasProperty ("S1"));
    EXPECT_TRUE ((bool) get ("p.isValid()"));
    EXPECT_EQ ((int) get ("top.getNumChildComponents()"), 2);

    // Once the loop delivers the removal, L is the only child left, and the handle of P dies with
    // its node.
    ASSERT_TRUE (runMessageLoopUntil ("the removal", [this] { return container->getData()->dataTree.getNumChildren() == 1; }));
    EXPECT_FALSE ((bool) get ("p.isValid()"));
}

TEST_F (DynamicContainerTest, StatesRestorePropertiesChildrenAndValues)
{
    // B1 is set before the two states are saved, so the one with values holds S1 = 0.25 and B1 =
    // 1. Everything after that is a change for the restore to undo, except the value of L, which
    // lies outside P.
    ASSERT_TRUE (runOk ("p = top.getComponent('P'); p.getComponent('B1').setValue(1);\n"
                      "withValues = p.toBase64(true); withoutValues = p.toBase64(false);\n"
                      "p.set('text', 'changed'); p.getComponent('S1').setValue(0.9);\n"
                      "top.getComponent('L').setValue('other');"
                      "p.addChildComponent({'type': 'Label', 'id': 'Extra', 'defaultValue': 'x'});"));
    EXPECT_EQ ((int) get ("p.getNumChildComponents()"), 3);
    // A new child's default becomes its value at once, without the message loop.
    EXPECT_EQ (values ("Extra").toString(), "x");

    EXPECT_TRUE ((bool) get ("p.fromBase64(withValues)"));
    // fromBase64 returns true before the children are replaced, so the test waits until "Extra" is
    // gone and the count falls from 3 to 2.
    ASSERT_TRUE (runMessageLoopUntil ("the restore", [&] { return (int) get ("p.getNumChildComponents()") == 2; }));

    // P had no text when the state was saved, so the test asks only that the later text is gone.
    EXPECT_FALSE (get ("p.get('text')") == juce::var ("changed"));
    EXPECT_EQ ((double) values ("S1"), 0.25);
    EXPECT_EQ ((int) values ("B1"), 1);
    EXPECT_FALSE (container->getData()->valuesTree.hasProperty ("Extra")) << "a widget the restore removed keeps no value";
    EXPECT_EQ (values ("L").toString(), "other") << "a widget outside the restored one keeps its value";

    // A state saved without values leaves every value as it is, those of the widgets made
    // again included: the restore brings back the structure, not the user's settings.
    ASSERT_TRUE (runOk ("top.getComponent('L').setValue('keep'); p.getComponent('S1').setValue(0.4);"
                      "p.set('text', 'again'); p.fromBase64(withoutValues);"));
    // The child count is 2 before and after this restore, so the wait goes by the text instead.
    ASSERT_TRUE (runMessageLoopUntil ("the second restore", [&] { return get ("p.get('text')") != juce::var ("again"); }));
    EXPECT_EQ ((double) values ("S1"), 0.4) << "a slider made again keeps its value, not its default";
    EXPECT_EQ ((int) values ("B1"), 1) << "a button made again keeps its value";
    EXPECT_EQ (values ("L").toString(), "keep");
    // The handle p outlives the restore of its own node, but S1 was made again, so its handle is
    // looked up anew.
    EXPECT_EQ ((double) get ("p.getComponent('S1').getValue()"), 0.4) << "the handle of the new slider reads it";
}

TEST_F (DynamicContainerTest, TheRootRestoresItsOwnState)
{
    // S1 is untouched when the state is saved, so the state holds its default 0.25 next to the
    // "saved" of L.
    ASSERT_TRUE (runOk ("top.getComponent('L').setValue('saved'); withValues = top.toBase64(true);\n"
                      "top.getComponent('L').setValue('changed'); top.getComponent('P').getComponent('S1').setValue(0.9);\n"
                      "top.addChildComponent({'type': 'Label', 'id': 'Extra', 'defaultValue': 'x'});"));
    const auto rootType = container->getData()->dataTree.getType();
    // P, L and "Extra" make three. Without this check, the wait for two children could pass before
    // the restore has run.
    ASSERT_EQ ((int) get ("top.getNumChildComponents()"), 3);

    EXPECT_TRUE ((bool) get ("top.fromBase64(withValues)"));
    ASSERT_TRUE (runMessageLoopUntil ("the restore", [&] { return (int) get ("top.getNumChildComponents()") == 2; }));

    EXPECT_EQ (container->getData()->dataTree.getType(), rootType) << "the root keeps its own type";
    EXPECT_EQ (values ("L").toString(), "saved");
    EXPECT_EQ ((double) values ("S1"), 0.25);
    EXPECT_FALSE (container->getData()->valuesTree.hasProperty ("Extra"));
    // The restore reaches below the first level: S1, two levels down, is there again with its
    // type.
    EXPECT_EQ (get ("top.getComponent('P').getComponent('S1').get('type')").toString(), "Slider");
}

// A preset that holds no state of a registered widget resets it: its value becomes its
// default where it has one (a widget without a default keeps its value), and its widget is
// told in either case, as its children were taken away.
TEST_F (DynamicContainerTest, APresetWithoutTheWidgetsStateResetsIt)
{
    // Presets store the state of the front interface, so the script runs again with one. That
    // makes a new "dc", and the pointer from SetUp must be replaced.
    runInit (juce::String ("Content.makeFrontInterface(600, 400);\n") + dynamicContainerInit);
    container = dynamic_cast<ScriptDynamicContainer*> (component ("dc"));
    ASSERT_NE (container, nullptr);

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("Plain.preset");
    // Saved before any widget is registered, so the file holds no state for L or S1.
    ASSERT_TRUE (UserPresetHelpers::saveUserPreset (root.get(), file, false).wasOk());

    struct Owner { JUCE_DECLARE_WEAK_REFERENCEABLE (Owner) } owner;
    juce::StringArray changedIds;
    container->getData()->refreshBroadcaster.addListener (owner, [&changedIds] (Owner&, juce::ValueTree n, dyncomp::Data::RefreshType t, bool)
    {
        if (t == dyncomp::Data::RefreshType::changed)
            changedIds.add (n["id"].toString());
    }, false);

    ASSERT_TRUE (runOk ("a = top.getComponent('L'); a.addStateToUserPreset(true); a.setValue('kept');\n"
                      "s = top.getComponent('P').getComponent('S1'); s.addStateToUserPreset(true); s.setValue(0.9);"));
    // Registering and setting values can send messages of their own. They are delivered first and
    // the list is cleared, so that the ids collected below come from the load alone.
    waitForScriptThread();
    runMessageLoopFor (20);
    changedIds.clear();

    ASSERT_TRUE (mc.getUserPresetHandler().loadUserPresetFromFile (file));
    ASSERT_TRUE (runMessageLoopUntil ("both widgets told", [&] { return changedIds.contains ("L") && changedIds.contains ("S1"); }))
        << changedIds.joinIntoString (" ");

    EXPECT_EQ ((double) values ("S1"), 0.25) << "the default";
    EXPECT_EQ (values ("L").toString(), "kept") << "no default: the value stays";
    // The listener holds a reference to the local changedIds, so it is removed before that goes
    // out of scope.
    container->getData()->refreshBroadcaster.removeListener (owner);
}

TEST_F (DynamicContainerTest, TextThatIsNoStateChangesNothingAndIsReported)
{
    ASSERT_TRUE (runOk ("p = top.getComponent('P'); good = p.toBase64(true);"));
    // Both trees are kept as text, so a change to any property, child or value shows up in the
    // comparison after each refused input.
    const auto before = container->getData()->dataTree.toXmlString();
    const auto valuesBefore = container->getData()->valuesTree.toXmlString();

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::MemoryBlock noise (64);
    juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());

    // The base64 text of a juce::MemoryBlock starts with its size and a dot. The entries try a
    // negative size, one above the int limit of 2147483647, a size with no data behind it, and
    // random bytes behind a correct size. The good state cut short by ten characters tests a
    // damaged text.
    const juce::StringArray texts {
        "", "hello", "-1.abc", "3000000000.abc", "12.", noise.toBase64Encoding(),
        get ("good").toString().dropLastCharacters (10),
        // A valid frame of a tree without a "Component" child.
        ScriptDynamicContainer::ChildReference::writeStateText (juce::ValueTree ("P")),
    };

    for (const auto& text : texts)
    {
        EXPECT_FALSE ((bool) get ("p.fromBase64(\"" + text + "\")")) << text;
        // An accepted state is applied later by the message loop, so the loop has to run before
        // the trees can show that nothing was changed.
        runMessageLoopFor (20);
        EXPECT_EQ (container->getData()->dataTree.toXmlString(), before) << text;
        EXPECT_EQ (container->getData()->valuesTree.toXmlString(), valuesBefore) << text;
    }

    EXPECT_TRUE (takeConsole().contains ("fromBase64"));
}

TEST_F (DynamicContainerTest, ARegisteredHandleIsSavedAndLoadedWithUserPresets)
{
    // Presets store the state of the front interface.
    runInit (juce::String ("Content.makeFrontInterface(600, 400);\n") + dynamicContainerInit);
    container = dynamic_cast<ScriptDynamicContainer*> (component ("dc"));
    ASSERT_NE (container, nullptr);

    auto& presets = mc.getUserPresetHandler();
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("Rack.preset");

    ASSERT_TRUE (runOk ("p = top.getComponent('P'); p.addStateToUserPreset(true); p.addStateToUserPreset(true);\n"
                      "p.getComponent('S1').setValue(0.8); p.set('text', 'saved');\n"
                      "p.addChildComponent({'type': 'Label', 'id': 'Extra', 'defaultValue': 'new'});\n"
                      "top.getComponent('L').setValue('outside');"));
    ASSERT_TRUE (UserPresetHelpers::saveUserPreset (root.get(), file, false).wasOk());

    const auto saved = juce::parseXML (file);
    ASSERT_NE (saved, nullptr);
    // The widget's state is stored in an element named after its id. The first and last positions
    // are the same when the text occurs no more than once.
    EXPECT_EQ (saved->toString().indexOf ("<P state="), saved->toString().lastIndexOf ("<P state=")) << "registered twice, stored once";

    // Everything of the widget changes, and a widget outside it.
    ASSERT_TRUE (runOk ("p.getComponent('S1').setValue(0.1); p.set('text', 'edited'); p.getComponent('Extra').removeFromParent();\n"
                      "top.getComponent('L').setValue('later');"));
    // "Extra" must be gone before the preset loads. The count then goes from 3 to 2 and back to 3,
    // so the wait after the load cannot pass too early.
    ASSERT_TRUE (runMessageLoopUntil ("the removal", [&] { return (int) get ("p.getNumChildComponents()") == 2; }));

    ASSERT_TRUE (presets.loadUserPresetFromFile (file));
    ASSERT_TRUE (runMessageLoopUntil ("the widget's state", [&] { return (int) get ("p.getNumChildComponents()") == 3; }));

    // The values come from the moment of saving: 0.8 instead of the later 0.1, and "Extra" is made
    // again together with its value.
    EXPECT_EQ ((double) values ("S1"), 0.8);
    EXPECT_EQ (values ("Extra").toString(), "new");
    EXPECT_EQ (get ("p.get('text')").toString(), "saved");
    EXPECT_EQ (values ("L").toString(), "later") << "a value outside the registered widget is not the preset's";

    // Unregistered, the widget is neither saved nor restored.
    ASSERT_TRUE (runOk ("p.addStateToUserPreset(false); p.getComponent('S1').setValue(0.3);"));
    const auto without = folder.getChildFile ("Without.preset");
    ASSERT_TRUE (UserPresetHelpers::saveUserPreset (root.get(), without, false).wasOk());
    EXPECT_FALSE (without.loadFileAsString().contains ("<P state="));

    // This is the first file, which still holds a state for P with S1 = 0.8. The value has to stay
    // 0.3, because P is no longer registered.
    ASSERT_TRUE (presets.loadUserPresetFromFile (file));
    // There is no change to wait for, so the loop runs for a fixed time in which a wrong restore
    // would show.
    runMessageLoopFor (50);
    EXPECT_EQ ((double) values ("S1"), 0.3);
}

} // namespace kobu::test
