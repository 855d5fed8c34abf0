#pragma once

#include "complexdata/ui/ComplexDataEditorComponent.h"

namespace kobu
{

class Table;

/** Shows a table: its curve as the look-up values give it, filled below, with its points.

    The curve is read from the table's look-up values on every paint, so it is what the audio
    side reads; the editor repaints on every event of the table. Editing with the mouse comes
    with the full editor.
*/
class TableEditor : public ComplexDataEditorComponent
{
public:
    /** The editor starts at this size; owners lay it out as they need. */
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 128;

    TableEditor();
    ~TableEditor() override;

    void paint (juce::Graphics& g) override;

    /** The curve through the table's look-up values over the area (y up), one point per
        pixel column; empty without a table.
    */
    juce::Path createCurve (juce::Rectangle<float> area) const;

    /** The keys (juce::ModifierKeys flags) that must be held for the mouse wheel to act on
        the curve; without them the wheel goes on to the parent (a graph that scrolls or
        zooms). None by default: the editor keeps every wheel movement.
    */
    void setWheelModifiers (int modifierFlags) noexcept     { wheelModifiers = modifierFlags; }
    int getWheelModifiers() const noexcept                  { return wheelModifiers; }

    /** True when the wheel movement with these keys is the editor's own. */
    bool takesWheelWith (const juce::ModifierKeys& mods) const noexcept
    {
        return (mods.getRawFlags() & wheelModifiers) == wheelModifiers;
    }

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    int wheelModifiers = 0;

    JUCE_DECLARE_NON_COPYABLE (TableEditor)
};

} // namespace kobu
