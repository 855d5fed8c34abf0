// The property rows of a node's tree: the row type chosen by the property, the properties a
// parameter tree gains first (more for a parameter of the root node), the rows of the node's
// "Properties" entries, toggles, choice lists whose repeated last entry writes the first, and
// the editor's size.

#include "../network/NetworkModelHelpers.h"
#include "ProductLookAndFeel.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/ColourSelectorPropertyComponent.h"
#include "nodegraph/ui/KobuModulationColours.h"
#include "nodegraph/ui/NodePropertyComponent.h"
#include "nodegraph/ui/PropertyEditor.h"
#include "nodegraph/ui/SliderWithLimit.h"
#include "nodegraph/ui/ToggleButtonPropertyComponent.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace vantra
{

using namespace modeltest;

namespace
{
    // The order of inner's three entries matters, since tests reach them by index 0 and 1. Gain
    // belongs to the root node and Mix to an inner one, which decides how many properties the
    // editor adds. The node plain declares no properties of its own.
    const char* propertyNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Parameters>
      <Parameter ID="Gain" MinValue="0.0" MaxValue="1.0" Value="0.5"/>
    </Parameters>
    <Nodes>
      <Node ID="inner" FactoryPath="container.chain">
        <Parameters>
          <Parameter ID="Mix" MinValue="0.0" MaxValue="1.0" Value="0.25"/>
        </Parameters>
        <Properties>
          <Property ID="Expression" Value="x * 2"/>
          <Property ID="core.UseResetValue" Value="1"/>
          <Property ID="Callback" Value="onValue"/>
        </Properties>
      </Node>
      <Node ID="plain" FactoryPath="math.add"/>
    </Nodes>
  </Node>
</Network>)";

    struct PropertyNetwork
    {
        PropertyNetwork() : network (parseNetwork (propertyNetwork), nullptr)
        {
            // Switched on before any editor is built, because the tests ask the undo manager
            // whether a row's edit was recorded and use it to take back what the editor itself
            // adds.
            network.setUndoEnabled (true);
        }

        NodeBase& node (const char* id)
        {
            auto* n = network.getNodeWithId (id);
            EXPECT_NE (n, nullptr) << id;
            return *n;
        }

        // Declared before the network, so that it is there while the nodes are created and
        // outlives them.
        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network;
    };

    // Names in the order of the panel's rows, so that callers can check the position of a row as
    // well as the number of rows.
    juce::StringArray rowNames (PropertyEditor& editor)
    {
        juce::StringArray names;

        for (int i = 0; i < editor.getPanel().getNumRows(); ++i)
            names.add (editor.getPanel().getRow (i)->getName());

        return names;
    }

    /** The control of a node property row, when it is a T. */
    template <typename T>
    T* rowControl (PropertyEditor& editor, const char* name)
    {
        // The result is null when the row is missing, when it is another type of row, and when its
        // control is not a T. Callers therefore assert on the pointer before using it.
        auto* row = dynamic_cast<NodePropertyComponent*> (editor.getPanel().findRow (name));

        if (row == nullptr)
            return nullptr;

        auto* control = row->comp.editor.get();
        return control != nullptr ? dynamic_cast<T*> (control) : nullptr;
    }

    // Searches depth first and returns the first match, testing a child before its descendants.
    // The component passed in is not tested itself. It reaches controls that a row keeps private,
    // such as the combo box of a choice row.
    template <typename T>
    T* findChild (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* t = dynamic_cast<T*> (child))
                return t;

            if (auto* t = findChild<T> (*child))
                return t;
        }

        return nullptr;
    }
} // namespace

TEST (PropertyEditor, EachPropertyGetsTheRowOfItsName)
{
    PropertyNetwork net;

    // A free-standing tree, not the tree of the node: the editor takes its rows from whatever tree
    // it is given, and the node adds its own entries to them.
    juce::ValueTree data ("Node");
    // The number is too large for a signed 32-bit int, so it is stored as a 64-bit one.
    data.setProperty ("NodeColour", (juce::int64) 4278190335, nullptr);
    data.setProperty ("ModColour", 3, nullptr);
    data.setProperty ("DefaultValue", 0.5, nullptr);
    data.setProperty ("routing.ExternalModulation", "Gain", nullptr);
    data.setProperty ("TextToValueConverter", "Time", nullptr);
    data.setProperty ("core.HasTail", true, nullptr);
    data.setProperty ("AllowCompilation", false, nullptr);
    data.setProperty ("Comment", "a note", nullptr);
    data.setProperty ("Name", "Box", nullptr);
    // Shows the limit of dotted ids: core.HasTail and routing.ExternalModulation still get the row
    // of their last part, while this one gets a plain text row and not the colour selector.
    data.setProperty ("other.NodeColour", 12, nullptr);
    data.setProperty ("IsVertical", true, nullptr);

    // The last argument lists the properties to hide. IsVertical is set in the tree, so its
    // missing row below comes from this list.
    PropertyEditor editor (&net.node ("plain"), data, { "IsVertical" });
    auto& panel = editor.getPanel();

    using Check = std::function<bool (juce::PropertyComponent*)>;
    // The argument is a typed null pointer that only carries the type to the lambda; it is never
    // dereferenced. The returned check tests whether a row is of that type.
    const auto is = [] (auto* typeTag) -> Check
    {
        using T = std::remove_pointer_t<decltype (typeTag)>;
        return [] (juce::PropertyComponent* r) { return dynamic_cast<T*> (r) != nullptr; };
    };

    const auto textRow = [] (bool multiLine) -> Check
    {
        // Captures by value, because the returned check is stored in the table and runs after the
        // parameter multiLine is gone.
        return [=] (juce::PropertyComponent* r)
        {
            auto* t = dynamic_cast<juce::TextPropertyComponent*> (r);
            return t != nullptr && t->isTextEditorMultiLine() == multiLine;
        };
    };

    const struct
    {
        const char* name;
        Check check;
    } cases[] = {
        { "NodeColour", is ((ColourSelectorPropertyComponent*) nullptr) },
        { "ModColour", is ((kobu::KobuModulationColours::Selector*) nullptr) },
        { "DefaultValue", is ((SliderWithLimit*) nullptr) },
        { "routing.ExternalModulation", is ((juce::ChoicePropertyComponent*) nullptr) },
        { "TextToValueConverter", is ((juce::ChoicePropertyComponent*) nullptr) },
        { "core.HasTail", is ((ToggleButtonPropertyComponent*) nullptr) },
        { "AllowCompilation", is ((ToggleButtonPropertyComponent*) nullptr) },
        { "Comment", textRow (true) },
        { "Name", textRow (false) },
        { "other.NodeColour", textRow (false) },
    };

    for (const auto& c : cases)
    {
        auto* row = panel.findRow (c.name);
        ASSERT_NE (row, nullptr) << c.name;
        EXPECT_TRUE (c.check (row)) << c.name;
    }

    EXPECT_EQ (panel.findRow ("IsVertical"), nullptr) << "hidden";
    // Eleven properties were set and one is hidden, which leaves 10. The entries of the node's own
    // list come on top, and their number depends on the node, so it is read and not written down.
    EXPECT_EQ (rowNames (editor).size(), 10 + net.node ("plain").getValueTree().getChildWithName ("Properties").getNumChildren())
        << "one row per shown property: " << rowNames (editor).joinIntoString (", ");
    EXPECT_TRUE (net.node ("plain").getValueTree().getChildWithName ("Properties").isValid()) << "made when missing";

    // The rows edit the tree through the network's undo manager.
    auto* toggle = dynamic_cast<ToggleButtonPropertyComponent*> (panel.findRow ("AllowCompilation"));
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->getButton().getButtonText(), "Disabled");
    // triggerClick only posts the click, so the messages must be dispatched before the tree and
    // the button text are checked.
    toggle->getButton().triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_TRUE ((bool) data["AllowCompilation"]);
    EXPECT_EQ (toggle->getButton().getButtonText(), "Enabled");

    // Written past the row, so the button can learn of it only by listening to the tree.
    data.setProperty ("AllowCompilation", false, nullptr);
    kobu::test::dispatchPendingMessages();
    EXPECT_FALSE (toggle->getButton().getToggleState()) << "the row follows the tree";
    EXPECT_EQ (toggle->getButton().getButtonText(), "Disabled");

    // The test's own writes to the tree pass no undo manager and add no step to this history.
    EXPECT_TRUE (net.network.getUndoManager()->canUndo());
}

TEST (PropertyEditor, TheRepeatedLastChoiceWritesTheFirstOne)
{
    PropertyNetwork net;
    juce::ValueTree data ("Node");
    data.setProperty ("ExternalModulation", "Gain", nullptr);

    PropertyEditor editor (&net.node ("plain"), data);
    auto* row = editor.getPanel().findRow ("ExternalModulation");
    ASSERT_NE (row, nullptr);
    // The row offers no access to its combo box, so the box is found among the child components.
    auto* box = findChild<juce::ComboBox> (*row);
    ASSERT_NE (box, nullptr);

    EXPECT_EQ (box->getNumItems(), 6);
    // Item ids start at 1, so the third choice has id 3.
    EXPECT_EQ (box->getSelectedId(), 3) << "\"Gain\"";

    // Item 6 repeats the text of item 1. Choosing it writes Disabled, and when the row refreshes
    // from the tree it finds the first entry with that text, so the box ends on id 1.
    box->setSelectedId (6, juce::sendNotificationSync);
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (data["ExternalModulation"].toString(), "Disabled");
    EXPECT_EQ (box->getSelectedId(), 1);
}

TEST (PropertyEditor, AParameterTreeGainsWhatItsRowsNeed)
{
    const struct
    {
        const char* node;
        bool ofTheRootNode;
    } cases[] = { { "inner", false }, { "n", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.node);
        // Each case gets its own network, so that the undo at the end meets no steps left by the
        // other case.
        PropertyNetwork net;
        auto& node = net.node (c.node);
        auto tree = node.getParameterTree (0);
        ASSERT_TRUE (tree.isValid());

        // Takes away whatever the node may have set already, so that a property found later was
        // added by the editor.
        for (auto id : { "StepSize", "SkewFactor", "TextToValueConverter", "Inverted", "ExternalModulation", "ModColour", "Page", "SubGroup" })
            tree.removeProperty (id, nullptr);

        // Recorded before the editor is built, since building it is what extends the tree.
        juce::StringArray before;

        for (int i = 0; i < tree.getNumProperties(); ++i)
            before.add (tree.getPropertyName (i).toString());

        PropertyEditor editor (&node, tree);
        const auto names = rowNames (editor);

        const struct { const char* id; juce::var value; } gained[] = {
            { "StepSize", 0.0 }, { "SkewFactor", 1.0 }, { "TextToValueConverter", "Undefined" }, { "Inverted", false },
        };

        for (const auto& g : gained)
        {
            EXPECT_TRUE (tree.hasProperty (g.id)) << g.id;
            EXPECT_EQ (tree[g.id], g.value) << g.id;
            // Rows follow the order of the tree. With 5 properties before, the old rows are 0 to 4
            // and an added one must be at 5 or later. A missing row has index -1 and fails here
            // too.
            EXPECT_GE (names.indexOf (g.id), before.size()) << g.id << ": after the properties the tree had";
        }

        const struct { const char* id; juce::var value; } rootOnly[] = {
            { "ExternalModulation", "Disabled" }, { "ModColour", 0 }, { "Page", "" }, { "SubGroup", "" },
        };

        for (const auto& g : rootOnly)
        {
            // Tested in both directions: the root's parameter must gain these four, and the inner
            // container's parameter must stay without them.
            EXPECT_EQ (tree.hasProperty (g.id), c.ofTheRootNode) << g.id;

            if (c.ofTheRootNode)
            {
                EXPECT_EQ (tree[g.id], g.value) << g.id;
            }
        }

        // Nothing is hidden here, so the rows are the tree's properties, now including the added
        // ones, plus the entries of the node's list.
        EXPECT_EQ (names.size(), tree.getNumProperties() + node.getValueTree().getChildWithName ("Properties").getNumChildren());
        EXPECT_EQ (editor.getWidth(), 400);
        EXPECT_EQ (editor.getHeight(), editor.getPanel().getTotalHeight());

        // One undo() call takes back the last transaction, so the additions must not be left in
        // the tree after it.
        net.network.getUndoManager()->undo();
        EXPECT_FALSE (tree.hasProperty ("Inverted")) << "one undoable step";
    }
}

TEST (PropertyEditor, NodePropertyRowsEditTheirValue)
{
    PropertyNetwork net;
    auto& node = net.node ("inner");
    auto properties = node.getValueTree().getChildWithName ("Properties");
    // Entries are read by index below. More than three are allowed, since the node may add some of
    // its own.
    ASSERT_GE (properties.getNumChildren(), 3);

    // The tree has no properties, so the rows come from the node's entries alone.
    PropertyEditor editor (&node, juce::ValueTree ("Empty"));
    juce::StringArray entries;

    for (auto p : properties)
        entries.add (p["ID"].toString());

    EXPECT_EQ (rowNames (editor), entries) << "one row per entry, in order";

    // A text field: Return and focus loss write, Escape goes back, a tree change shows.
    auto* text = rowControl<juce::TextEditor> (editor, "Expression");
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getText(), "x * 2");

    auto expression = properties.getChild (0);
    // Sets the text without a change notification, as unfinished typing. Escape must drop it and
    // leave the stored value alone.
    text->setText ("x * 3", false);
    text->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (text->getText(), "x * 2");
    EXPECT_EQ (expression["Value"].toString(), "x * 2");

    text->setText ("x * 4", false);
    // The key goes straight to the field, so the test needs no keyboard focus and no window.
    text->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (expression["Value"].toString(), "x * 4");
    EXPECT_TRUE (net.network.getUndoManager()->canUndo());

    // Changes the tree behind the row's back; the open field has to show the new value without
    // being rebuilt.
    expression.setProperty ("Value", "x + 1", nullptr);
    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (text->getText(), "x + 1");

    // A flag of a dotted id: a toggle that stays "Enabled" and follows the value.
    auto* button = rowControl<juce::TextButton> (editor, "core.UseResetValue");
    // The control is found although the id has a prefix. The stored text 1 counts as true, so the
    // button starts switched on.
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->getToggleState());
    button->triggerClick();
    kobu::test::dispatchPendingMessages();
    EXPECT_FALSE ((bool) properties.getChild (1)["Value"]);
    EXPECT_EQ (button->getButtonText(), "Enabled");

    // "Callback": a list (of the script's functions; none reach this node) showing the value.
    auto* box = rowControl<juce::ComboBox> (editor, "Callback");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "onValue");
}

TEST (PropertyEditor, ANodePropertyTextFieldWritesInTheRowsEmbeddedFace)
{
    // In the plug-in's window a text field without a font of its own takes the system's
    // sans-serif face; the field takes the face of the rows beside it.
    test::ScopedProductLookAndFeel productLook;
    // Declared after the look-and-feel, so the network and the editor are both created and
    // destroyed while it is the default.
    PropertyNetwork net;
    auto& node = net.node ("inner");
    PropertyEditor editor (&node, juce::ValueTree ("Empty"));

    auto* text = rowControl<juce::TextEditor> (editor, "Expression");
    ASSERT_NE (text, nullptr);
    // Compares the typeface object and not its name, so a system font that happens to have the
    // same name would not pass.
    EXPECT_EQ (text->getFont().getTypefacePtr(), kobu::StaticTypefaces::getRegular())
        << text->getFont().getTypefacePtr()->getName();
    EXPECT_EQ (text->getFont().getHeight(), 13.0f);
}

TEST (PropertyEditor, TheRowsOfARootParameterLookAsBefore)
{
    PropertyNetwork net;
    auto& root = net.node ("n");
    auto tree = root.getParameterTree (0);
    // The values in the picture are set before the editor is built; ModColour in particular would
    // otherwise be added with its default of 0.
    tree.setProperty ("MinValue", -1.0, nullptr);
    tree.setProperty ("Value", 0.5, nullptr);
    tree.setProperty ("ModColour", 3, nullptr);

    PropertyEditor editor (&root, tree);
    kobu::test::dispatchPendingMessages();
    // Lays the rows out once more after the pending messages have run, so that the picture shows
    // the settled layout.
    editor.resized();

    // An opaque backdrop of a fixed colour, so that areas the editor leaves unpainted have a
    // defined look in the picture.
    struct Background : public juce::Component
    {
        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colour (0xff262626)); }
    } view;

    view.setSize (editor.getWidth(), editor.getHeight());
    // The view only refers to the editor and does not own it. It is declared later and so
    // destroyed first, which detaches the editor before its own end.
    view.addAndMakeVisible (editor);

    EXPECT_MATCHES_REFERENCE_IMAGES (view, "root-parameter-properties");
}

TEST (PropertyEditor, NothingToShowGivesAnEmptyEditor)
{
    PropertyNetwork net;
    auto& node = net.node ("plain");
    auto nodeTree = node.getValueTree();
    // Removed without an undo manager, and the history is cleared next, so the one undo below can
    // only meet what the editor did.
    nodeTree.removeChild (nodeTree.getChildWithName ("Properties"), nullptr);
    net.network.getUndoManager()->clearUndoHistory();

    PropertyEditor editor (&node, juce::ValueTree ("Empty"));
    EXPECT_EQ (editor.getWidth(), 400);
    // The height is the sum of the rows and there are none; the width stays at 400 regardless. The
    // list that the editor adds again is empty and brings no row.
    EXPECT_EQ (editor.getHeight(), 0);

    ASSERT_TRUE (node.getValueTree().getChildWithName ("Properties").isValid());
    net.network.getUndoManager()->undo();
    EXPECT_FALSE (node.getValueTree().getChildWithName ("Properties").isValid()) << "the added list is undoable";
}

} // namespace vantra
