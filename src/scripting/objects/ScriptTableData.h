#pragma once

#include "complexdata/Table.h"
#include "scripting/objects/ScriptComplexDataReferenceBase.h"

namespace kobu::ScriptingObjects
{

/** The script reference "Table" to a table of a holder: its points ("reset", "addTablePoint",
    "setTablePoint", "setTablePointsFromArray", "getTablePointsAsArray") and its lookup
    ("getTableValueNormalised", which also moves the display position). Without its table
    every method does nothing and answers 0 or void.
*/
class ScriptTableData : public ScriptComplexDataReferenceBase
{
public:
    ScriptTableData (ProcessorWithScriptingContent* processor, int index, brel::ExternalDataHolder* holder = nullptr);

    juce::Identifier getObjectName() const override;

    /** A table reference shows no editor in the script debugger. */
    juce::Component* createPopupComponent (const juce::MouseEvent&, juce::Component*) override   { return nullptr; }

    Table* getTable() const noexcept        { return dynamic_cast<Table*> (getDataObject()); }

    /** A look-up table's value at the normalised input, linear between its values; the input
        becomes the table's display position. From the last value on (and for a non-finite
        input: the first), no interpolation; a negative input reads the first value. 0 for
        null or a table that is not a look-up table. No allocation.
    */
    static float lookUp (Table* table, double input) noexcept;

    /** The table's value at the normalised input (linear between its 512 lookup values). */
    float getTableValueNormalised (double input);

    /** Replaces the points by an array of [x, y, curve] arrays (at least two). */
    void setTablePointsFromArray (const juce::var& points);

    juce::var getTablePointsAsArray() const;
};

} // namespace kobu::ScriptingObjects
