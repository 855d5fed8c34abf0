#pragma once

#include "complexdata/ValueToTextConverter.h"
#include "core/modulation/ModulationDisplayValue.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/Parameter.h"
#include "nodegraph/ui/ParameterKnobLookAndFeel.h"
#include "ui/laf/PathFactory.h"
#include "update/PooledUIUpdater.h"
#include "update/ValueTreeChildListeners.h"
#include "update/ValueTreePropertyListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu { class Processor; }

namespace vantra
{

/** The knob of one parameter of a node in the graph editor.

    The slider is a view of the parameter's "Parameter" tree: it follows "Value", the range
    properties, "DefaultValue" (the double-click reset, off when the default lies outside the
    range), "Automated" and "TextToValueConverter", and writes "Value" back with the node's
    undo manager. A parameter driven by a connection ("Automated") disables the slider, names
    its source in the tooltip ("filter1.Frequency - connected to: Mix") and runs a timer that
    shows the running value: a ring flashes round the knob whenever the value moved by more
    than 1 % of the range, and fades by 0.08 a tick.

    The value label under the knob (ParameterKnobLookAndFeel::SliderLabel) shows the
    parameter's id, and the value while the mouse is over the knob; shift-click types a value.
    While the enclosing graph view is in its marking mode, a click on an enabled knob marks or
    unmarks its parameter (Parameter::marked) instead of moving it.

    Message thread only. The slider keeps weak references to its node and parameter and shows
    "Empty" once they are gone.
*/
class ParameterSlider : public juce::Slider,
                        public juce::Slider::Listener,
                        public juce::DragAndDropTarget,
                        public kobu::PooledUIUpdater::SimpleTimer
{
public:
    class RangeComponent;

    /** The slider's icons: "range" (a double-headed arrow) and "unscaled" (a U in a square). */
    struct ParameterIcons : public kobu::PathFactory
    {
        juce::Path createPath (const juce::String& name) const override;
    };

    /** The small button in the top-left corner that opens a sticky range editor. It shows
        only while the mouse is over the slider.
    */
    struct RangeButton : public juce::Component
    {
        RangeButton()                                       { setRepaintsOnMouseActivity (true); }

        /** The icon's alpha: 0.4 under the mouse, 0.05 over the slider, else 0; 0.2 more
            while pressed.
        */
        float getIconAlpha() const;

        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& e) override;
    };

    /** The slider of the node's parameter at the index, ticked by the updater (the main
        controller's when null).
    */
    ParameterSlider (NodeBase* node, int parameterIndex, kobu::PooledUIUpdater* updater = nullptr);
    ~ParameterSlider() override;

    /** Enables the slider unless "Automated" is set, and sets the tooltip and the timer. */
    void checkEnabledState();

    Parameter* getParameter() const noexcept        { return parameter.get(); }
    NodeBase* getNode() const noexcept              { return node.get(); }
    const juce::ValueTree& getParameterTree() const noexcept { return parameterTree; }

    /** True while a container's parameter strip shows an external modulation slot. */
    bool isExternallyModulated() const noexcept     { return externalModulationIndex != -1; }

    /** Puts the knob into external-modulation mode for a slot of the hosting module (-1:
        back to normal mode, which drops the query and the module): the "Value" of the tree
        no longer moves the knob and, with a query, the timer writes the modulation it reports
        into the knob's properties (ModulationDisplayValue::writeToDynamicObject()). Then
        checkEnabledState().
    */
    void setExternalModulation (int slot, kobu::ModulationDisplayValue::QueryFunction::Ptr query,
                                kobu::Processor* processor);

    int getExternalModulationIndex() const noexcept { return externalModulationIndex; }
    kobu::ModulationDisplayValue::QueryFunction* getModulationQueryFunction() const noexcept { return modulationQueryFunction.get(); }

    /** Whether the parameter was driven at the last checkEnabledState(). */
    bool isConnected() const noexcept               { return connected; }

    /** The alpha of the change ring (0 when none shows). */
    float getChangeRingAlpha() const noexcept       { return changeRingAlpha; }

    /** The ring drawn round the knob of a slider of that size. */
    static juce::Rectangle<float> getChangeRingArea (int width, int height) noexcept;

    /** True while the enclosing graph view is in its marking mode and the parameter is
        marked: the knob then shows a ring of markColour, 2 pixels wide, just inside its
        square.
    */
    bool isShownAsMarked() const;

    static constexpr juce::uint32 markColour = 0xffffc64b;

    RangeButton& getRangeButton() noexcept          { return rangeButton; }

    /** The value label under the knob (null before the slider made its text box). */
    ParameterKnobLookAndFeel::SliderLabel* getValueLabel() const;

    /** Opens a range editor over the slider (replacing one that is open): a temporary one
        closes by itself once the mouse left it, a sticky one stays.
    */
    RangeComponent* showRangeComponent (bool temporary);

    /** The range editor shown over the slider, or null. */
    RangeComponent* getRangeComponent() const noexcept { return currentRangeComponent.get(); }

    /** Deletes the range editor (its own close does this later, on the message thread). */
    void clearRangeComponent();

    /** Only the network's root parameters can be learned by a script control. */
    bool isLearnable() const noexcept               { return learnable; }

    /** The learn step of a click: when the slider is learnable and a script component of the
        hosting module's main controller waits to be learned (kobu::LearnTarget), the
        component takes this parameter: its control callback is removed, then, each with a
        change message, a combo box's "items" are cleared, "text" becomes the parameter id,
        "min" and "max" the range, a slider's "middlePosition" the value at half the skewed
        range (for a skew other than 1), its value the knob's, and "processorId" and
        "parameterId" name the module and the parameter. The target is then cleared. True
        when a component learned.
    */
    bool learnIntoWaitingComponent();

    //==============================================================================
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Makes the value box again for the current style, colours and look-and-feel; while the
        constructor sets them up (and while the destructor takes the look-and-feel away) the
        box is made only once, at the end, instead of after every step.
    */
    void lookAndFeelChanged() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    /** With ctrl held and a modulation query in place (external-modulation mode), a press
        and drag go to the query's dragModulationIntensities() - the start, then the distance
        right and up as a share of the knob's width - and the knob itself does not move.
    */
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    bool isInterestedInDragSource (const SourceDetails&) override   { return false; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    /** Connects the parameter to the dragged source (see Parameter::addConnectionFrom()):
        refused with a message for a node inside a clone other than the first ("Must connect
        to first clone") and for a source inside the slider's own node box ("Can't assign to
        itself").
    */
    void itemDropped (const SourceDetails& details) override;

    /** On an enabled slider the value reset; on a driven one it first reveals the source
        (unfolding the nodes around it, or showing the parameters of the container that drives
        it) and, once the source is in sight, removes the connection. Inside a clone other than
        the first only a message tells to use the first clone.
    */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** 1 while a drag is over the slider (it draws the drop outline), else -1. */
    int getDragOverState() const noexcept { return dragOverState; }

    /** What the last drop's connection gave (void when it made none). */
    const juce::var& getConnectionResult() const noexcept { return connectionResult; }

    /** True when the tree lies inside a clone container's second or later clone. */
    static bool isInsideLaterClone (NodeBase* n, const juce::ValueTree& tree);

private:
    bool isModulationGesture (const juce::MouseEvent& e) const noexcept;

    void updateRange();
    void updateOnConnectionChange (const juce::ValueTree& child, bool wasAdded);
    void defaultValueChanged (const juce::var& value);
    bool isEnabledWithParents() const;
    void repaintGraph();
    juce::String getConnectionSourceName();

    /** In external-modulation mode: the knob's position becomes the constant of the hosting
        module's chain in its slot (switched off at the chain's neutral position).
    */
    void writeExternalModulationConstant();

    RangeButton rangeButton;
    kobu::valuetree::RecursiveTypedChildListener connectionListener;
    kobu::valuetree::PropertyListener valueListener, defaultValueListener, rangeListener,
                                      automationListener, converterListener;

    int dragOverState = -1;
    bool connected = false;
    bool learnable = true;

    juce::WeakReference<Parameter> parameter;
    kobu::ValueToTextConverter valueToTextConverter;
    juce::ValueTree parameterTree;
    juce::SharedResourcePointer<ParameterKnobLookAndFeel> laf;   // one for every knob: it keeps no state of a knob
    juce::WeakReference<NodeBase> node;
    std::unique_ptr<RangeComponent> currentRangeComponent;

    juce::var connectionResult;
    double lastValue = -1.0;
    bool dropNotAllowed = false;
    bool openingLabelEditor = false;
    bool holdLookAndFeelUpdates = false;
    float changeRingAlpha = 0.0f;
    int externalModulationIndex = -1;
    kobu::ModulationDisplayValue::QueryFunction::Ptr modulationQueryFunction;
    juce::WeakReference<kobu::Processor> modulationProcessor;
    kobu::ModulationDisplayValue lastDisplayValue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterSlider)
    JUCE_DECLARE_NON_COPYABLE (ParameterSlider)
};

} // namespace vantra
