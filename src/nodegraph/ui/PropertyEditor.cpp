/*
 * Turns a tree's properties, and then the children of the node's "Properties" tree, into a column
 * of editing rows, leaving out the hidden ids. The constructor adds the properties a parameter
 * lacks, collects the rows in order, gives them to the panel and takes its own height from them.
 * createRow() picks the kind of row by the property's name. The rows it makes get the node's undo
 * manager, or null without a node.
 */
#include "nodegraph/ui/PropertyEditor.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/ui/ColourSelectorPropertyComponent.h"
#include "nodegraph/ui/KobuModulationColours.h"
#include "nodegraph/ui/NodePropertyComponent.h"
#include "nodegraph/ui/PropertyHelpers.h"
#include "nodegraph/ui/SliderWithLimit.h"
#include "nodegraph/ui/ToggleButtonPropertyComponent.h"

namespace vantra
{

namespace propertyEditorHelpers
{
    // Each name is both the text shown and the value stored, so the property holds "Gain", not an
    // index.
    juce::PropertyComponent* createChoiceRow (juce::Value& v, const juce::Identifier& id, const juce::StringArray& names)
    {
        juce::Array<juce::var> values;

        for (const auto& n : names)
            values.add (n);

        return new juce::ChoicePropertyComponent (v, id.toString(), names, values);
    }
} // namespace propertyEditorHelpers

PropertyEditor::PropertyEditor (NodeBase* node, juce::ValueTree data, const juce::Array<juce::Identifier>& hiddenIds)
{
    laf.propertyBgColour = juce::Colour (0x00000000);

    const auto getUndoManager = [node] { return node != nullptr ? node->getUndoManager() : nullptr; };
    juce::Array<juce::PropertyComponent*> newRows;

    // The count is read anew at each pass, because the defaults set below are appended while the
    // loop runs and get their rows from its later passes. Caching it would lose those rows.
    for (int i = 0; i < data.getNumProperties(); ++i)
    {
        const auto id = data.getPropertyName (i);

        if (hiddenIds.contains (id))
            continue;

        auto* um = getUndoManager();

        if (data.hasType ("Parameter"))
        {
            auto required = RangeHelpers::getRangeIds (false, RangeHelpers::IdSet::vantra);
            required.add ("TextToValueConverter");
            required.add ("Inverted");

            // The third parent of a parameter is the Network only when its node sits directly
            // inside it. A missing parent gives an invalid tree, for which hasType() is false.
            if (data.getParent().getParent().getParent().hasType ("Network"))
                required.addArray ({ "ExternalModulation", "ModColour", "Page", "SubGroup" });

            for (const auto& r : required)
                if (! data.hasProperty (r))
                    data.setProperty (r, PropertyHelpers::getDefaultValue (r), um);
        }

        if (auto* row = createRow (data, id, um))
            newRows.add (row);
    }

    if (node != nullptr)
    {
        auto nodeTree = node->getValueTree();
        auto properties = nodeTree.getChildWithName ("Properties");

        if (! properties.isValid() && nodeTree.isValid())
        {
            properties = juce::ValueTree ("Properties");
            nodeTree.addChild (properties, -1, node->getUndoManager());
        }

        // These rows are hidden by the child's "ID" value, not by a property name.
        const auto isHidden = [&hiddenIds] (const juce::ValueTree& p)
        {
            for (const auto& id : hiddenIds)
                if (id.toString() == p["ID"].toString())
                    return true;

            return false;
        };

        for (auto p : properties)
            if (! isHidden (p))
                newRows.add (new NodePropertyComponent (node, p));
    }

    for (auto* r : newRows)
        panel.addProperty (r);

    addAndMakeVisible (panel);
    panel.setLookAndFeel (&laf);
    // The height is known only once the rows are in; the new size then lays out the panel through
    // resized().
    setBounds (getX(), getY(), 400, panel.getTotalHeight());
}

PropertyEditor::~PropertyEditor()
{
    // JUCE forbids destroying a look-and-feel that a component still uses, so the panel lets go of
    // it first.
    panel.setLookAndFeel (nullptr);
}

void PropertyEditor::resized()
{
    panel.setBounds (getLocalBounds());
}

juce::PropertyComponent* PropertyEditor::createRow (juce::ValueTree& data, const juce::Identifier& id, juce::UndoManager* um)
{
    auto v = data.getPropertyAsValue (id, um, true);
    const auto shortId = PropertyHelpers::getShortId (id.toString());
    const auto name = id.toString();

    if (name == "NodeColour")
        return new ColourSelectorPropertyComponent (data, id, um);

    if (name == "ModColour")
        return new kobu::KobuModulationColours::Selector (data, id, um);

    if (name == "MinValue" || name == "MaxValue" || name == "Value" || name == "DefaultValue")
        return new SliderWithLimit (data, id, um);

    if (shortId == "ExternalModulation")
        return propertyEditorHelpers::createChoiceRow (v, id, { "Disabled", "Combined", "Gain", "Offset", "Pan", "Disabled" });

    if (shortId == "TextToValueConverter")
        return propertyEditorHelpers::createChoiceRow (v, id, { "Undefined", "Frequency", "Time", "TempoSync", "Pan",
                                                                "NormalizedPercentage", "Decibel", "Undefined" });

    if (juce::StringArray { "SplitSignal", "AllowCompilation", "HasTail", "SuspendOnSilence", "AllowPolyphonic" }.contains (shortId))
        return new ToggleButtonPropertyComponent (data, id, um);

    if (name == "Comment")
        return new juce::TextPropertyComponent (v, name, 2048, true);

    // Any other id lands here, so a new property gets an editable row without a case of its own.
    return new juce::TextPropertyComponent (v, name, 256, false);
}

} // namespace vantra
