#pragma once

#include "ui/css/ComponentWithAutoTextSize.h"
#include "ui/css/StyleSheetLookAndFeel.h"
#include "modules/modulators/ui/mpe/MatrixContent.h"

#include <memory>

namespace kobu
{

/** The bar of controls of the modulation matrix: "Add" (a connection without source for the
    target), "Remove" (the target's last connection) and "Clear" (all of the target's, or all),
    followed by one drag handle per global modulator. Dragging a handle onto a knob starts a
    "ModulationDrag" of the modulator's source index; the handle last dragged is highlighted.

    The creator hands it the matrix data, the target id and the undo manager and enables the
    buttons. Without a global modulator container it has no handles and paints "No global
    modulator container found!" (when styled). Drawn entirely by the nearest CSS root; without
    one the buttons keep the default look and the bar paints nothing.

    Message thread only.
*/
class MatrixContent::Controller : public simple_css::FlexboxComponent,
                                  public ControlledObject,
                                  public juce::Button::Listener
{
public:
    /** A drag handle of one global modulator, named after it. */
    class ModulationDragger : public juce::Component,
                              public simple_css::ComponentWithAutoTextSize,
                              public juce::SettableTooltipClient
    {
    public:
        explicit ModulationDragger (const juce::String& modulatorId);

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        juce::String getTextForAutoSize() override          { return getName(); }

        /** The stored drag icon, handed to CSS as "--dragPath". */
        static const juce::String& getDragPathData();

        const juce::String dragPath;
        bool active = false;
    };

    Controller (MainController* mc, juce::Component& styleParent);
    ~Controller() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;

    /** Builds the look-and-feel of the buttons once a CSS root is reachable from the component
        (the controller itself for null).
    */
    void initialiseStyle (juce::Component* from);

    /** The text the bar shows: the warning without matrix data, else nothing. */
    juce::String getMessageText() const;

    std::unique_ptr<simple_css::StyleSheetLookAndFeel> laf;
    juce::String targetId;
    juce::ValueTree matrixData;
    juce::UndoManager* undoManager = nullptr;
    juce::TextButton addButton { "Add" }, removeButton { "Remove" }, clearButton { "Clear" };
    juce::OwnedArray<ModulationDragger> draggers;

private:
    /** Resets a connection without source to the settings a new one of the target gets. */
    void resetFreeConnection (juce::ValueTree connection);

    JUCE_DECLARE_WEAK_REFERENCEABLE (Controller)
    JUCE_DECLARE_NON_COPYABLE (Controller)
};

} // namespace kobu
