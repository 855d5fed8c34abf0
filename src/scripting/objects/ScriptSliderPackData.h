#pragma once

#include "complexdata/SliderPackData.h"
#include "scripting/api/AssignableObject.h"
#include "scripting/objects/ScriptComplexDataReferenceBase.h"

namespace kobu::ScriptingObjects
{

/** The script reference "SliderPackData" to a slider pack of a holder: its values, their
    number and range, Base64 text, and the index syntax (`data[3] = 0.5` writes one value,
    undoably after "setAssignIsUndoable" (true); `data[3]` reads it, 0 once the pack is gone).

    In the script debugger its popup is the 600 x 300 editor of the pack that every reference
    shows (ScriptComplexDataReferenceBase).
*/
class ScriptSliderPackData : public ScriptComplexDataReferenceBase,
                             public AssignableObject
{
public:
    ScriptSliderPackData (ProcessorWithScriptingContent* processor, int index, brel::ExternalDataHolder* holder = nullptr);
    ~ScriptSliderPackData() override;

    juce::Identifier getObjectName() const override;

    SliderPackData* getSliderPack() const noexcept   { return dynamic_cast<SliderPackData*> (getDataObject()); }

    /** The values that a script gives: a buffer's samples, an array's elements as numbers, or
        any other value as one number for each of numSliders sliders.
    */
    static juce::Array<float> valuesFromVar (const juce::var& values, int numSliders);

    /** Sets the number of sliders; on an audio thread of the engine the message thread does
        it, at its next pooled tick (SliderPackData::requestNumSliders()).
    */
    void setNumSliders (int numSliders);

    /** Every value from a number, an array or a buffer (undoable when asked). */
    void setAllValues (const juce::var& values, bool useUndo);

    /** A buffer over the pack's own values (not a copy): script writes change the pack at
        once, without an event. The buffer keeps the storage it shows alive, so once the pack
        reallocates (a new count) the buffer stays valid but no longer shows the pack. Void
        without a pack.
    */
    juce::var getDataAsBuffer() const;

    void assign (int index, juce::var newValue) override;
    juce::var getAssignedValue (int index) const override;
    int getCachedIndex (const juce::var& indexExpression) const override   { return (int) indexExpression; }


    bool assignIsUndoable = false;
};

} // namespace kobu::ScriptingObjects
