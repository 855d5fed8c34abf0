// The dynamic-component model: descriptions turned into component trees, the default table,
// the values and handlers that follow the tree, and the drag container's effect rack on a
// generator with six effect slots.

#include "../ComponentTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/effects/DelayEffect.h"
#include "modules/effects/PolyFilterEffect.h"
#include "modules/effects/SlotFX.h"
#include "modules/modulators/LfoModulator.h"
#include "complexdata/Table.h"
#include "scripting/components/dynamic/ComplexDataHandler.h"
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"
#include "scripting/components/dynamic/Data.h"
#include "scripting/components/dynamic/DragContainerHandler.h"
#include "support/MessageLoop.h"

namespace kobu::test
{

using dyncomp::Data;

namespace
{
    juce::var parseDynamicJSON (const char* text)
    {
        return juce::JSON::parse (juce::String (text));
    }

    /** The tree at a path of child indexes. */
    juce::ValueTree dynamicNodeAt (juce::ValueTree tree, std::initializer_list<int> path)
    {
        // getChild gives an invalid tree for an index out of range, and again for a call on an
        // invalid tree. A wrong path therefore ends in an invalid node and not in a crash, and an
        // empty path returns the root itself.
        for (auto i : path)
            tree = tree.getChild (i);

        return tree;
    }
} // namespace

// Each row builds a tree from one description and area, walks to one node and checks one stored
// property. The checks after the loop cover what a single property can't show: tree types, child
// counts and properties that must be absent.
TEST (DynamicData, DescriptionsBecomeComponentTreesWithTheAreaOnTheRoot)
{
    struct Case
    {
        const char* description;
        juce::Rectangle<int> area;
        // The list doesn't own its numbers. Their backing array lives as long as the cases array,
        // so a Case must not be copied to somewhere that outlives it.
        std::initializer_list<int> path;
        const char* property;
        // Whether a number is written as 10.0 or 10 matters here, because the loop compares the
        // double kind as well as the value.
        juce::var expected;
    };

    const char* slider = R"({"type": "ScriptSlider", "id": "A", "childComponents": [
                              {"id": "B", "bounds": [10, 20, 30, 40]}, {"id": "C"}, 7, {"id": "D", "bounds": [1, 2, 3]}]})";

    // The rows fix where a node's bounds come from. The root takes the area even if it has bounds
    // of its own, so [5, 5, 10, 10] with the area 1, 2, 3, 4 gives x 1 and height 4. A child takes
    // its own bounds array as doubles, and a child without one, like C, gets the integers 128 and
    // 50 as its size. The type rows show a leading "Script" dropped and a name without it, like
    // MyOwnWidget, kept.
    const Case cases[] = {
        { slider, { 0, 0, 300, 200 }, {}, "type", "Slider" },
        { slider, { 0, 0, 300, 200 }, {}, "width", 300 },
        { slider, { 0, 0, 300, 200 }, {}, "height", 200 },
        { slider, { 0, 0, 300, 200 }, {}, "x", 0 },
        { slider, { 0, 0, 300, 200 }, {}, "parentComponent", juce::var() },
        { slider, { 0, 0, 300, 200 }, { 0 }, "x", 10.0 },
        { slider, { 0, 0, 300, 200 }, { 0 }, "height", 40.0 },
        { slider, { 0, 0, 300, 200 }, { 0 }, "parentComponent", "A" },
        { slider, { 0, 0, 300, 200 }, { 1 }, "width", 128 },
        { slider, { 0, 0, 300, 200 }, { 1 }, "height", 50 },
        // The number in the children is skipped, and a bounds array of three numbers is empty.
        { slider, { 0, 0, 300, 200 }, { 2 }, "id", "D" },
        { slider, { 0, 0, 300, 200 }, { 2 }, "width", 0.0 },
        { R"({"bounds": [5, 5, 10, 10]})", { 1, 2, 3, 4 }, {}, "x", 1 },
        { R"({"bounds": [5, 5, 10, 10]})", { 1, 2, 3, 4 }, {}, "height", 4 },
        { R"([{"type": "ScriptButton"}, 3, {"type": "ScriptViewport"}])", { 0, 0, 9, 8 }, { 1 }, "type", "Viewport" },
        { R"([{"type": "ScriptButton"}, 3, {"type": "ScriptViewport"}])", { 0, 0, 9, 8 }, {}, "width", 9 },
        { R"({"ContentProperties": [{"type": "ScriptLabel", "id": "L"}], "FloatingTileData": {"L": 1}})", { 0, 0, 5, 5 }, { 0 }, "type", "Label" },
        { R"({"type": "MyOwnWidget"})", { 0, 0, 5, 5 }, {}, "type", "MyOwnWidget" },
    };

    for (const auto& c : cases)
    {
        const auto tree = Data::fromJSON (parseDynamicJSON (c.description), c.area);
        const auto node = dynamicNodeAt (tree, c.path);
        // A failed path ends the test here, since every property of an invalid node would read as
        // void and could match a row that expects void.
        ASSERT_TRUE (node.isValid()) << c.description;

        const auto actual = node[juce::Identifier (c.property)];
        // A juce::var holding 10 equals one holding 10.0, so equality alone would not notice if
        // bounds from a description and sizes from the area swapped their number kinds.
        EXPECT_TRUE (actual == c.expected && actual.isDouble() == c.expected.isDouble())
            << c.description << " " << c.property << ": " << actual.toString() << " (double " << actual.isDouble() << ")";
    }

    const auto slidersTree = Data::fromJSON (parseDynamicJSON (slider), { 0, 0, 300, 200 });
    EXPECT_EQ (slidersTree.getType(), dyncomp::ComponentIds::Component);
    EXPECT_EQ (slidersTree.getNumChildren(), 3);
    // The bounds array is turned into single properties and does not stay in the tree beside them.
    EXPECT_FALSE (slidersTree.getChild (0).hasProperty ("bounds"));
    // C has a stored width and height but no position, so whoever reads its x must fall back on a
    // default.
    EXPECT_FALSE (slidersTree.getChild (1).hasProperty ("x"));

    const auto list = Data::fromJSON (parseDynamicJSON (R"([{"type": "ScriptButton"}, 3, {"type": "ScriptViewport"}])"), { 0, 0, 9, 8 });
    // The shape of the description decides the root: an array gives a ContentProperties list, a
    // single object gives a Component node.
    EXPECT_EQ (list.getType(), dyncomp::ComponentIds::ContentProperties);
    EXPECT_EQ (list.getNumChildren(), 2);

    // A value that is neither an object nor an array gives an invalid tree, not an empty one.
    EXPECT_FALSE (Data::fromJSON (42, { 0, 0, 10, 10 }).isValid());

    const Data withTiles (nullptr, parseDynamicJSON (R"({"ContentProperties": [], "FloatingTileData": {"L": 1}})"), {});
    ASSERT_NE (withTiles.floatingTileData, nullptr);
    EXPECT_EQ ((int) withTiles.floatingTileData->getProperty ("L"), 1);
}

TEST (DynamicData, TheDefaultTableAnswersForMissingProperties)
{
    // The colours are cast to 64 bits because the kind is compared too: 0x33FFFFFF would fit a
    // plain int and then fail the check. The last four names, three of them used or plausible as
    // properties, have no default and must answer void, which differs from the empty text given
    // for "tooltip" or "items".
    const std::pair<const char*, juce::var> cases[] = {
        { "id", "" }, { "type", "" }, { "text", "" }, { "enabled", true }, { "visible", true }, { "tooltip", "" },
        { "class", "" }, { "defaultValue", 0.0 }, { "useUndoManager", false }, { "elementStyle", "" },
        { "parentComponent", "" }, { "x", 0 }, { "y", 0 }, { "width", 128 }, { "height", 50 },
        { "isMomentary", false }, { "radioGroupId", 0 }, { "setValueOnClick", false }, { "useCustomPopup", false },
        { "items", "" }, { "editable", true }, { "multiline", false }, { "updateEachKey", false },
        { "min", 0.0 }, { "max", 1.0 }, { "middlePosition", -10 }, { "stepSize", 0.01 }, { "mode", "" },
        { "suffix", "" }, { "style", "Knob" }, { "showValuePopup", false }, { "processorId", "" },
        { "parameterId", "" }, { "filmstripImage", "" }, { "numStrips", 64 }, { "isVertical", true },
        { "scaleFactor", 1.0 }, { "popupMenuAlign", false }, { "index", 0 },
        { "bgColour", (juce::int64) 0x80000000 }, { "itemColour", (juce::int64) 0x33FFFFFF },
        { "itemColour2", (juce::int64) 0x33FFFFFF }, { "textColour", (juce::int64) 0xCCFFFFFF },
        { "dragMargin", juce::var() }, { "animationSpeed", juce::var() }, { "polyFX", juce::var() },
        { "noSuchProperty", juce::var() },
    };

    // The kind counts too: 32-bit integers, 64-bit colours, doubles, as the table gives them.
    const auto kind = [] (const juce::var& v)
    {
        return v.isVoid() ? "void" : v.isBool() ? "bool" : v.isInt() ? "int" : v.isInt64() ? "int64"
             : v.isDouble() ? "double" : v.isString() ? "text" : "other";
    };

    for (const auto& [id, expected] : cases)
    {
        const auto actual = dyncomp::getDefaultProperty (id);
        // The void check is separate because an empty text compares equal to a void var, which
        // would hide a property that has wrongly gained an empty default.
        EXPECT_TRUE (actual == expected && actual.isVoid() == expected.isVoid()) << id;
        EXPECT_STREQ (kind (actual), kind (expected)) << id;
    }
}

TEST (DynamicData, DefaultValuesAndHandlersFollowComponentsUnderComponentNodes)
{
    // The constructor walks the whole tree, so the nested K and K2 get values at once. Nodes added
    // later are treated differently, as the N and M checks below show.
    const Data::Ptr data (new Data (nullptr, parseDynamicJSON (R"([
        {"type": "Panel", "id": "P", "childComponents": [{"id": "K", "defaultValue": 0.5}, {"id": "K2", "defaultValue": 0.5}]},
        {"type": "DragContainer", "id": "D"}, {"type": "Table", "id": "T"}, {"type": "Filter", "id": "F"}])"), { 0, 0, 100, 100 }));

    EXPECT_EQ ((double) data->valuesTree["K"], 0.5);
    // The Panel gets no handler. The three belong to the drag container, the table and the filter,
    // in the order of the description, which the indexes below rely on.
    EXPECT_EQ (data->subDataHandlers.size(), 3);
    EXPECT_NE (dynamic_cast<Data::DragContainerHandler*> (data->subDataHandlers[0]), nullptr);
    EXPECT_NE (dynamic_cast<Data::ComplexDataHandler*> (data->subDataHandlers[1]), nullptr);

    // A component removed from a "Component" node loses its value.
    auto panel = data->dataTree.getChild (0);
    // A ValueTree is a handle to shared data, so removing through the local panel changes the tree
    // that data listens to. The listeners run within the call, and the values can be checked right
    // after it.
    panel.removeChild (0, nullptr);
    EXPECT_FALSE (data->valuesTree.hasProperty ("K"));
    EXPECT_TRUE (data->valuesTree.hasProperty ("K2"));

    // Added directly under the list root: neither a value nor a handler; under a component both,
    // but not for its own children.
    auto makeNode = [] { return Data::fromJSON (parseDynamicJSON (R"({"type": "DragContainer", "id": "N", "defaultValue": 3,
                                                                  "childComponents": [{"id": "M", "defaultValue": 4}]})"), {}); };
    data->dataTree.appendChild (makeNode(), nullptr);
    EXPECT_FALSE (data->valuesTree.hasProperty ("N"));
    EXPECT_EQ (data->subDataHandlers.size(), 3);

    // The node under the root goes first, so that the N checked next can only come from the one
    // under the panel. The handler count is still 3 at this point.
    data->dataTree.removeChild (data->dataTree.getNumChildren() - 1, nullptr);
    panel.appendChild (makeNode(), nullptr);
    EXPECT_EQ ((int) data->valuesTree["N"], 3);
    // Only the added node itself is given a value; M sits one level below it and is passed over,
    // unlike K, which was there at construction.
    EXPECT_FALSE (data->valuesTree.hasProperty ("M"));
    EXPECT_EQ (data->subDataHandlers.size(), 4);

    panel.removeChild (panel.getNumChildren() - 1, nullptr);
    EXPECT_EQ (data->subDataHandlers.size(), 3);
}

TEST (DynamicData, ARefreshWithoutListenersIsOnlyStored)
{
    const Data::Ptr data (new Data (nullptr, parseDynamicJSON (R"({"id": "A"})"), { 0, 0, 10, 10 }));
    const auto node = data->dataTree.getChild (0);

    // Nobody listens yet and the message loop has not run, so the values read next must have been
    // stored during the send itself.
    data->refreshBroadcaster.sendMessage (juce::sendNotificationAsync, node, Data::RefreshType::loseFocus, true);

    const auto [lastNode, lastType, lastFlag] = data->refreshBroadcaster.getLastValue();
    EXPECT_EQ (lastNode, node);
    EXPECT_EQ (lastType, Data::RefreshType::loseFocus);
    EXPECT_TRUE (lastFlag);

    // The macro lets the object be held by weak reference. Being declared after data, owner is
    // destroyed before it.
    struct Owner { JUCE_DECLARE_WEAK_REFERENCEABLE (Owner) } owner;
    int calls = 0;
    // Joining after the send but before the loop runs is the point: a message still queued from
    // that send would reach this listener and raise the count.
    data->refreshBroadcaster.addListener (owner, [&calls] (Owner&, juce::ValueTree, Data::RefreshType, bool) { ++calls; }, false);
    dispatchPendingMessages();
    EXPECT_EQ (calls, 0);
}

//==============================================================================
/** The sine generator of the script fixture with six effect slots. */
class DynamicDragContainerTest : public ContentTest
{
protected:
    // The base fixture must run first, since it supplies sine and mc. A failed ASSERT in SetUp
    // keeps the test body from running, so the tests can use chain without a null check.
    void SetUp() override
    {
        ContentTest::SetUp();
        chain = dynamic_cast<EffectProcessorChain*> (sine->getChildProcessor (3));
        ASSERT_NE (chain, nullptr);

        // The slots take the indexes 0 to 5 in the master list, and the names Slot0 to Slot5
        // follow them. The tests count on both.
        for (int i = 0; i < 6; ++i)
            chain->getHandler()->add (new SlotFX (&mc, "Slot" + juce::String (i)), nullptr);

        ASSERT_EQ (chain->getMasterEffects().size(), 6);
    }

    // The unchecked cast and access hold because the fixture puts only SlotFX into the master
    // list; the filters one test adds go to the voice list. The index must be 0 to 5.
    SlotFX* slot (int i) { return static_cast<SlotFX*> (chain->getMasterEffects().getUnchecked (i)); }

    // Points at a child of sine and is not owned here.
    EffectProcessorChain* chain = nullptr;
};

// Three numberings meet here: a child's index counts from the container's min, while the
// container's value and slot() use positions in the chain. With min 2, index 0 is slot 2 and index
// 1 is slot 3.
TEST_F (DynamicDragContainerTest, AddedChildrenTakeFreeSlotsAndLoadTheirEffects)
{
    const Data::Ptr data (new Data (&mc, parseDynamicJSON (R"([{"type": "DragContainer", "id": "D", "processorId": "Sine",
                                                                "min": 2, "max": 5}])"), { 0, 0, 300, 300 }));
    auto container = data->dataTree.getChild (0);

    auto addChild = [&container] (const char* effect)
    {
        auto child = Data::fromJSON (parseDynamicJSON (R"({"height": 50})"), { 0, 0, 294, 50 });
        // fromJSON has written y 0 from the area. It is taken off so that the y checked later is
        // the one given when the child is added.
        child.removeProperty ("y", nullptr);
        // The text names the effect to load and must be set before the append, because the slot is
        // filled while the child is being added.
        child.setProperty ("text", effect, nullptr);
        container.appendChild (child, nullptr);
        // The returned handle shares its data with the node in the container, so the index, id and
        // y written on adding can be read from it.
        return child;
    };

    auto first = addChild ("Delay");
    EXPECT_EQ ((int) first["index"], 0);
    EXPECT_EQ ((int) first["y"], 51);
    EXPECT_NE (dynamic_cast<DelayEffect*> (slot (2)->getCurrentEffect()), nullptr);
    // The child takes over the name of the slot it was given.
    EXPECT_EQ (first["id"].toString(), "Slot2");
    EXPECT_EQ (data->valuesTree["D"], juce::var (juce::Array<juce::var> { 2 }));

    auto second = addChild ("Delay");
    EXPECT_EQ ((int) second["index"], 1);
    EXPECT_EQ ((int) second["y"], 102);
    EXPECT_EQ (data->valuesTree["D"], juce::var (juce::Array<juce::var> { 2, 3 }));

    // A removed child clears its slot and leaves the value.
    container.removeChild (first, nullptr);
    EXPECT_TRUE (slot (2)->isClear());
    EXPECT_EQ (data->valuesTree["D"], juce::var (juce::Array<juce::var> { 3 }));

    // The freed slot is given out again; once the range (max - min) is full, none.
    EXPECT_EQ ((int) addChild ("Delay")["index"], 0);
    // Index 1 still belongs to the second child, so the next free one is 2, which is slot 4 and
    // the last in the range.
    EXPECT_EQ ((int) addChild ("Delay")["index"], 2);
    // Slots 2, 3 and 4 are taken; slot 5 is outside because max is exclusive. The child is left
    // without an index.
    EXPECT_FALSE (addChild ("Delay").hasProperty ("index"));
}

TEST_F (DynamicDragContainerTest, TheValueOrdersAndBypassesTheEffectsOfTheRange)
{
    const Data::Ptr data (new Data (&mc, parseDynamicJSON (R"([{"type": "DragContainer", "id": "D", "processorId": "Sine",
                                                                "min": 2, "max": 5}])"), { 0, 0, 300, 300 }));

    data->valuesTree.setProperty ("D", juce::Array<juce::var> { 3, 2 }, nullptr);

    ASSERT_TRUE (chain->isUsingCustomMasterOrder());
    juce::Array<MasterEffectProcessor*> expected;

    // The range covers slots 2 to 4. Slots 0, 1 and 5 lie outside and keep their places, the value
    // 3, 2 fills the places between, and slot 4 is left out because the value does not name it.
    for (int i : { 0, 1, 3, 2, 5 })
        expected.add (chain->getMasterEffects()[i]);

    EXPECT_EQ (chain->getCustomMasterOrder(), expected);

    // Only a slot inside the range that the value leaves out is bypassed; those outside the range
    // are untouched.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (slot (i)->isBypassed(), i == 4) << i;

    // A value that is no array switches the order off and keeps the bypass states.
    data->valuesTree.setProperty ("D", "off", nullptr);
    EXPECT_FALSE (chain->isUsingCustomMasterOrder());
    EXPECT_TRUE (slot (4)->isBypassed());
}

TEST_F (DynamicDragContainerTest, EachContainerSwitchesOnlyTheOrderOfItsOwnEffectList)
{
    // A rack of the master effects and one of the voice effects on the same chain.
    for (int i = 0; i < 3; ++i)
        chain->getHandler()->add (new PolyFilterEffect (&mc, "Voice" + juce::String (i), 8), nullptr);

    ASSERT_EQ (chain->getVoiceEffects().size(), 3);

    // Both containers name the same processor; polyFX alone sends V to the voice effects, while M,
    // without it, works on the master effects.
    const Data::Ptr data (new Data (&mc, parseDynamicJSON (R"([{"type": "DragContainer", "id": "M", "processorId": "Sine",
                                                                "min": 0, "max": 6},
                                                               {"type": "DragContainer", "id": "V", "processorId": "Sine",
                                                                "min": 0, "max": 3, "polyFX": true}])"), { 0, 0, 300, 300 }));

    data->valuesTree.setProperty ("M", juce::Array<juce::var> { 5, 4 }, nullptr);
    data->valuesTree.setProperty ("V", juce::Array<juce::var> { 2, 0 }, nullptr);
    ASSERT_TRUE (chain->isUsingCustomMasterOrder());
    ASSERT_TRUE (chain->isUsingCustomVoiceOrder());

    // These are copies taken while both orders are on, so they still show the former state after
    // the switches below.
    const auto masterOrder = chain->getCustomMasterOrder();
    const auto voiceOrder = chain->getCustomVoiceOrder();

    struct Case { const char* container; bool masterOn, voiceOn; };
    // The rows run in turn on the same data, so the second starts with the voice order already
    // off. Swapping them would need other expected flags.
    const Case cases[] = {
        { "V", true, false },
        { "M", false, false },
    };

    for (const auto& c : cases)
    {
        data->valuesTree.setProperty (c.container, "off", nullptr);
        EXPECT_EQ (chain->isUsingCustomMasterOrder(), c.masterOn) << c.container;
        EXPECT_EQ (chain->isUsingCustomVoiceOrder(), c.voiceOn) << c.container;

        // A switched-off order is kept as it was.
        EXPECT_EQ (chain->getCustomMasterOrder(), masterOrder) << c.container;
        EXPECT_EQ (chain->getCustomVoiceOrder(), voiceOrder) << c.container;
    }
}

TEST_F (ContentTest, ComplexDataHandlersKeepTheValueAndTheModulesTableInStep)
{
    auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Gain);
    sine->getGainChain()->getHandler()->add (lfo, nullptr);
    // The module is looked up by its processorId, so the LFO must be in the gain chain before this
    // call. The pointer lets the test read the module's own table without going through the value.
    auto* table = dynamic_cast<Table*> (Data::ComplexDataHandler::getComplexDataObject (&mc, Data::fromJSON (
        parseDynamicJSON (R"({"processorId": "LFO", "index": 0})"), {}), brel::ExternalData::DataType::Table));
    ASSERT_NE (table, nullptr);

    const Data::Ptr data (new Data (&mc, parseDynamicJSON (R"([{"type": "Table", "id": "T", "processorId": "LFO", "index": 0}])"), {}));
    const auto original = table->toBase64String();
    // The description gives no default value, so on creation the table's content becomes the
    // value.
    EXPECT_EQ (data->valuesTree["T"].toString(), original);

    // A text written by a script is loaded into the table.
    SampleLookupTable other;
    // This table only supplies a valid text. Its points are changed so that loading the text is
    // visible in the module's table.
    other.setTablePoint (0, 0.0f, 1.0f, 0.5f);
    other.addTablePoint (0.5f, 0.2f);
    data->valuesTree.setProperty ("T", other.toBase64String(), nullptr);
    EXPECT_EQ (table->toBase64String(), other.toBase64String());

    // An index out of range detaches the table; the text stays and later writes load nothing.
    data->dataTree.getChild (0).setProperty ("index", 5, nullptr);
    // Were the table still attached, this write would bring back its first curve; it must keep the
    // one loaded from other.
    data->valuesTree.setProperty ("T", original, nullptr);
    EXPECT_EQ (table->toBase64String(), other.toBase64String());
}

} // namespace kobu::test
