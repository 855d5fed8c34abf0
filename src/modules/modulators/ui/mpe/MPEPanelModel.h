#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "modules/modulators/ui/mpe/MPEPanelLastRow.h"
#include "modules/modulators/ui/mpe/MPEPanelRow.h"

#include <memory>

namespace kobu
{

class MPEPanel;

/** The list model of the MPE panel: one row per MPE-connected modulator, in the order of the
    MPE data's connections, then the "Add MPE Modulation" row while unconnected MPE
    modulators remain.

    A left click selects a row's modulator; a right click opens the row menu: "Reset", and
    the exchange of the curve and of the modulator's values with the clipboard. The clipboard
    texts are
    - curve data: the exported data of the modulator's curve table (a count followed by dots);
    - MPE values: the modulator's state as an XML document (UTF-8 header, "\n" line breaks),
      accepted for pasting only when its root is a "Processor" element with an "ID".

    The clipboard is read once, when the row menu opens: its items act on the text the menu
    was made for. Pasting values and resetting change the modulator at once, on the message
    thread; connecting and disconnecting run through the kill-state handler.
*/
class MPEPanelModel : public juce::ListBoxModel
{
public:
    using Row = MPEPanelRow;
    using LastRow = MPEPanelLastRow;

    /** What the clipboard text holds, read when the row menu opens. */
    struct ClipboardContent
    {
        juce::String text;
        bool isCurve = false;
        std::unique_ptr<juce::XmlElement> xml;
    };

    /** The item ids of the row menu. */
    enum MenuItem
    {
        Reset = 1,
        CopyCurve,
        PasteCurve,
        CopyValues,
        PasteValues
    };

    explicit MPEPanelModel (MPEPanel& panel);
    ~MPEPanelModel() override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existingComponentToUpdate) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void deleteKeyPressed (int lastRowSelected) override;

    //==============================================================================
    /** The modulator of a row, or null (the last row, a gone modulator, out of range). */
    MPEModulator* getModulatorForRow (int row) const;

    /** The row menu for a clipboard content. */
    juce::PopupMenu createRowMenu (const ClipboardContent& content) const;

    /** Runs a row menu item for the modulator; the content is the one the menu was made for. */
    void performMenuItem (MPEModulator& m, int menuResult, const ClipboardContent& content);

    /** Pastes a modulator state at once (message thread), under the modulator's own ID:
        false (with the message "The clipboard contains no valid MPE data.") and nothing
        changed unless the element is a "Processor" with an "ID".
    */
    bool pasteValues (MPEModulator& m, const juce::XmlElement* xml);

    /** Resets the modulator to its defaults, at once (message thread). */
    void resetModulator (MPEModulator& m);

    //==============================================================================
    /** Reads a clipboard text. */
    static ClipboardContent readClipboardText (const juce::String& text);

    /** True for a text that begins as a table's exported data does: the shared pattern
        search finds "^[0-9]+\.+" in it (ASCII digits at the very start, then a dot).
    */
    static bool isCurveData (const juce::String& text);

    /** True for a "Processor" element with an "ID" attribute. */
    static bool isValidValues (const juce::XmlElement* xml);

    /** The MPE-values text of a module state. */
    static juce::String createValuesText (const juce::ValueTree& state);

private:
    MPEPanel& parent;

    JUCE_DECLARE_NON_COPYABLE (MPEPanelModel)
};

} // namespace kobu
