#pragma once

#include "nodegraph/ui/ParameterSlider.h"
#include "ui/laf/KobuShapeButton.h"
#include "ui/laf/PathFactory.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

class DspNetwork;
class NodeBase;

/** The knob of one container parameter in the container's parameter strip: a
    ParameterSlider with a drag handle below it, from which a connection to another knob is
    dragged ({ "Automated": false, "ID": container, "ParameterId": parameter }), a warning
    button that shows while the range of a connected target differs from the parameter's own
    (a click offers to copy the first target's range), and, in connection-edit mode (switched
    by the strip's toolbar), a delete button that removes the parameter.

    In connection-edit mode the knob is disabled and outlined, and hovering it makes the
    graph redraw its cables. With the keyboard focus, Delete or Backspace removes the
    parameter and F11 selects the targets and folds the graph onto them.

    The parameter's removal is posted to the message thread with copies of the tree and the
    undo manager: the knob is never deleted from inside its own button click.

    Message thread only.
*/
class MacroParameterSlider : public juce::Component,
                             public kobu::PathFactory
{
public:
    /** The drag handle under the knob. */
    class Dragger : public juce::Component,
                    public juce::SettableTooltipClient
    {
    public:
        explicit Dragger (MacroParameterSlider& owner);

        void mouseDown (const juce::MouseEvent&) override   {}
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        /** The description a drag of the handle carries. */
        juce::var getDragDescription() const;

    private:
        MacroParameterSlider& parent;
        juce::Path dragPath;

        JUCE_DECLARE_NON_COPYABLE (Dragger)
    };

    /** What the sticker in the knob's lower left corner shows: the external-modulation mode
        and slot of the network root's parameter with the knob's index (also for a knob of a
        nested container). A red warning icon shows when the slot and the network's
        "core.extra_mod" nodes disagree. It is drawn by its owner.
    */
    class ExternalModulationSticker : public kobu::PathFactory
    {
    public:
        ExternalModulationSticker (DspNetwork* network, int parameterIndex, juce::Component& parent);
        ~ExternalModulationSticker() override;

        /** Reads the network's modulation record again and repaints the owner; the slot. */
        int update();

        juce::Path createPath (const juce::String& name) const override;

        /** The name of a mode's icon ("Combined", "Gain" ...; empty from 6 on). */
        static juce::String getModeName (int mode);

        juce::Path icon;
        juce::Colour colour;
        juce::uint8 mode = 0;
        int slot = -1;
        bool warning = false;

    private:
        juce::Component& parent;
        int parameterIndex;
        juce::WeakReference<DspNetwork> network;
        kobu::valuetree::ChildListener connectionWatcher;
        kobu::valuetree::PropertyListener propertyWatcher;

        JUCE_DECLARE_NON_COPYABLE (ExternalModulationSticker)
    };

    MacroParameterSlider (NodeBase* node, int index);
    ~MacroParameterSlider() override;

    /** Disables the knob, shows the delete button and outlines the component (and remembers
        the mode for the parameter, see isInEditMode()).
    */
    void setConnectionEditMode (bool enabled);
    bool isInConnectionEditMode() const noexcept            { return connectionEditMode; }

    /** True when the container parameter's knob was last left in connection-edit mode (so
        that a rebuilt strip comes back in it). Message thread only.
    */
    static bool isInEditMode (Parameter* p);

    /** Checks every parameter tree below the container's "Nodes" as a possible target. */
    void checkAllParametersForWarning();

    /** Compares the ranges of the targets that the changed tree is with the own range. */
    void checkTargetRange (const juce::ValueTree& changedTree);

    /** The range text of the mismatch question: "[" start " - " middle " - " end "]". */
    static juce::String getRangeDescription (const juce::NormalisableRange<double>& r);

    /** Asks whether to copy the first target's range and copies it on yes. */
    void resolveRangeMismatch();

    /** Posts the removal of the parameter's tree. */
    void removeParameter();

    /** An "ExternalModulation" below the container's "Parameters" changed: the sticker reads
        the network's modulation record again and, when the changed tree is this parameter's,
        the knob takes the slot (external-modulation mode, with the hosting module's query of
        the parameter's modulation when it has one) or, for no slot, goes back to normal mode.
    */
    void onExternalModulationChange (const juce::ValueTree& changedTree);

    ParameterSlider& getSlider() noexcept                   { return slider; }
    kobu::KobuShapeButton& getWarningButton() noexcept      { return warningButton; }
    kobu::KobuShapeButton& getDeleteButton() noexcept       { return deleteButton; }
    Dragger& getDragger() noexcept                          { return dragger; }
    ExternalModulationSticker& getSticker() noexcept        { return sticker; }

    juce::Path createPath (const juce::String& name) const override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override             { repaint(); }
    void focusLost (FocusChangeType) override               { repaint(); }
    void resized() override;

private:
    static juce::Array<juce::WeakReference<Parameter>>& getParametersInEditMode();
    juce::ValueTree getConnections() const;
    void repaintGraph();

    bool connectionEditMode = false;
    bool draggingConnection = false;
    ParameterSlider slider;
    kobu::KobuShapeButton warningButton, deleteButton;
    Dragger dragger;
    kobu::valuetree::RecursivePropertyListener rangeWatcher;
    kobu::valuetree::PropertyListener sourceRangeWatcher;
    kobu::valuetree::ChildListener connectionWatcher;
    kobu::valuetree::RecursivePropertyListener externalModWatcher;
    ExternalModulationSticker sticker;

    JUCE_DECLARE_NON_COPYABLE (MacroParameterSlider)
};

} // namespace vantra
