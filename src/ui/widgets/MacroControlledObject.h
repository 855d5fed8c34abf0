#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/modules/Processor.h"
#include "core/modules/UndoableControlEvent.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "complexdata/ValueToTextConverter.h"
#include "ui/laf/ExplicitColours.h"
#include "ui/widgets/NumberTag.h"

namespace kobu
{

class LinkableHostParameter;
class MainController;
class NumberTagScriptLookAndFeel;

//==============================================================================
/**
    The base of every framework widget that edits one attribute of one module: the slider,
    the combo box, the toggle button and the mouse-callback panel.

    A widget derives from a juce::Component first and from this class next; the base reaches
    the component by a cross-cast. setup() binds the widget to a module attribute (or, with
    setAutomationId(), to a custom automation slot of that name), follows the attribute
    through the module's dispatch source on the message thread and shows, in a NumberTag,
    which macro drives the target. Value changes of the user are written back with
    setAttributeWithUndo(), one undo step per call.

    The right-click menu (showAutomationPopup()) offers MIDI learn, the controller list, the
    MPE gesture of the target and the connection to a macro, through the main controller's
    MidiControllerAutomationHandler and MacroControlBroadcaster. The menu is built by
    createAutomationMenu() and acted on by handleAutomationMenuResult(), so both sides can be
    used (and tested) without opening a window; the menu itself opens with showMenuAsync.

    When the module is the front interface and the main controller is the plug-in's
    juce::AudioProcessor, the widget links the host parameter that stands for its target
    (refreshHostParameterLink()): it tells that parameter whether a macro drives the target,
    and a widget that the user drags wraps the drag in the host's change gesture
    (beginHostGesture() / endHostGesture()).

    The concrete widget supplies updateValue(), getRange() and getValueToTextConverter().

    Message thread only.
*/
class MacroControlledObject : public MacroControlBroadcaster::MacroConnectionListener
{
public:
    /** The item ids of the automation menu. */
    enum MenuItemIds
    {
        Learn = 1,
        RemoveMidiMapping = 2,
        AddMpeGesture = 3,
        RemoveMpeGesture = 4,
        RemoveMacro = 5,
        ConnectToMacroOffset = 50,
        ControllerOffset = 400
    };

    //==============================================================================
    /** Further items of the automation menu, given by an owner (the global modulator container
        adds its matrix items this way).
    */
    class ModulationPopupData : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ModulationPopupData>;

        ~ModulationPopupData() override = default;

        virtual void addItems (MacroControlledObject& widget, juce::PopupMenu& menu) = 0;

        /** True when the chosen id was one of its own. */
        virtual bool handleResult (MacroControlledObject& widget, int chosenId) = 0;

        /** Makes the popup of a modulation target in the tree of a module, or null. */
        using Creator = Ptr (*) (Processor* module, const juce::String& targetId);

        /** Installs the creator; returns true, so that a source file can install it by
            initialising a global. The folder that knows the tree's modulation sources
            installs it when the program starts (modules/generators/ui/
            GlobalContainerMatrixModulationPopup.cpp, kept in every program by
            src/CMakeLists.txt).
        */
        static bool installCreator (Creator creator) noexcept;

        /** The installed creator's popup of the target, or null (also without a creator). */
        static Ptr createForTarget (Processor* module, const juce::String& targetId);
    };

    //==============================================================================
    /** One change of a module attribute on the control undo manager (new value, then old). */
    using UndoableControlEvent = kobu::UndoableControlEvent;

    //==============================================================================
    MacroControlledObject();
    ~MacroControlledObject() override;

    /** Binds the widget to the module's attribute (-1: no attribute) and re-reads it. May be
        called again to bind it elsewhere.
    */
    virtual void setup (Processor* p, int attributeIndex, const juce::String& parameterName);

    /** Shows the macro number (index + 1) in the tag. */
    virtual void addToMacroController (int newMacroIndex);

    /** Hides the tag. */
    virtual void removeFromMacroController();

    /** Re-reads the attribute and shows it, without writing it back. */
    virtual void updateValue (juce::NotificationType n) = 0;

    virtual juce::NormalisableRange<double> getRange() const = 0;
    virtual ValueToTextConverter getValueToTextConverter() const = 0;

    void macroConnectionChanged (int macroIndex, Processor* p, int parameterIndex, bool wasAdded) override;

    //==============================================================================
    /** Writes the value into the bound attribute: with undo as one step of the control undo
        manager (old value: the given one, or the module's current value), else directly.
    */
    void setAttributeWithUndo (float newValue, bool useGivenOldValue, float givenOldValue);

    /** True when a macro drives the target through a read-only connection (or when the macro
        lists no record of it).
    */
    bool isReadOnly() const;

    /** Connects the target to the macro that is waiting in learn mode; false when none is. */
    bool checkLearnMode();

    /** The macro slot that drives the target, -1 for none. */
    int findMacroIndex() const;

    /** The index that names the target in macro and MIDI mappings: the custom automation
        slot's index when an automation id is set (-1 when there is no such slot), else the
        attribute index.
    */
    int getTargetIndex() const;

    //==============================================================================
    /** Links the host parameter of the target: the first of the plug-in's parameters whose
        kind (1 for a custom automation slot, 2 for a control of the interface script) and
        data index match it. Only a widget bound to the front interface of a main controller
        that is also the plug-in's processor gets one. The linked parameter learns whether a
        macro drives the target; a newly linked one makes the processor tell the host that
        parameter info changed (unless suppressed).
    */
    void refreshHostParameterLink();

    /** The linked host parameter, or null. */
    LinkableHostParameter* getConnectedParameter() const noexcept;

    /** The plug-in parameter of ours that a host parameter is, or null (for null as well).

        Every bound widget looks through all the host's parameters for its own, and the cast from
        JUCE's parameter class to ours crosses the parameters' many bases, slowly. Its answer
        depends only on the parameter's address and class, and is kept for both on the calling
        thread: a parameter made later at the same address is cast again unless it is of the
        same class, which gives the same answer. The table is dropped when it grows large.
    */
    static LinkableHostParameter* asPluginParameter (juce::AudioProcessorParameter* hostParameter);

    /** The linked host parameter as the host sees it, or null. */
    juce::AudioProcessorParameter* getConnectedHostParameter() const noexcept;

    /** Begins a change gesture on the linked host parameter (nothing without one). A gesture
        that is still open is ended first, so the host never sees two begins in a row.
    */
    void beginHostGesture();

    /** Ends the gesture begun by beginHostGesture(), on the same parameter even when the link
        has changed meanwhile; nothing when no gesture is open.
    */
    void endHostGesture();

    bool isInHostGesture() const noexcept                       { return gestureParameter != nullptr; }

    void setSuppressHostUpdate (bool shouldSuppress) noexcept   { suppressHostUpdate = shouldSuppress; }

    //==============================================================================
    /** The automation menu for the target; empty when the popup is disabled or the widget is
        not bound to a live module.
    */
    juce::PopupMenu createAutomationMenu();

    /** Carries out the chosen item of the automation menu (0: dismissed, nothing happens). */
    void handleAutomationMenuResult (int chosenId);

    /** Opens the automation menu at the mouse position (asynchronously). */
    void showAutomationPopup();

    //==============================================================================
    Processor* getProcessor() const noexcept                    { return processor.get(); }
    int getParameter() const noexcept                           { return parameterIndex; }
    const juce::String& getName() const noexcept                { return name; }
    int getMacroIndex() const noexcept                          { return macroIndex; }
    NumberTag& getNumberTag() noexcept                          { return *numberTag; }

    /** The script look-and-feel that setup() gives the number tag (a scripted
        "drawNumberTag" paints it; the widgets of one main controller share it), or null
        before setup().
    */
    juce::LookAndFeel* getNumberTagLookAndFeel() const noexcept;

    const juce::String& getAutomationId() const noexcept        { return automationId; }
    void setAutomationId (const juce::String& newId)            { automationId = newId; }

    void setModulationPopupData (ModulationPopupData::Ptr data) { modulationPopupData = data; }
    ModulationPopupData* getModulationPopupData() const noexcept { return modulationPopupData.get(); }
    void setMidiLearnEnabled (bool shouldBeEnabled) noexcept    { midiLearnEnabled = shouldBeEnabled; }
    bool isMidiLearnEnabled() const noexcept                    { return midiLearnEnabled; }
    void setUseUndoManagerForEvents (bool shouldUse) noexcept   { useUndoManager = shouldUse; }
    void enableMacroControlledComponent (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isMacroControlledComponentEnabled() const noexcept     { return enabled; }

    /** True unless the widget is switched off or a macro drives its attribute read-only: what
        a bound widget's enabled state shows.
    */
    bool canBeEditedNow() const     { return isMacroControlledComponentEnabled() && ! (findMacroIndex() != -1 && isReadOnly()); }

    /** Gives a bound widget the framework's widget colours (the gradient, outline and text
        colours PopupLookAndFeel reads); with a background, the transparent button background
        too.
    */
    static void setDefaultWidgetColours (juce::Component& widget, bool withBackground);

    /** The same colours added to a set that a widget receives in one change with others. */
    static void addDefaultWidgetColours (ExplicitColours& colours, bool withBackground);

protected:
    /** The widget's component (the class it is combined with). */
    juce::Component* getComponent() noexcept                    { return dynamic_cast<juce::Component*> (this); }
    const juce::Component* getComponent() const noexcept        { return dynamic_cast<const juce::Component*> (this); }

    MainController* getMainController() const;
    MacroControlBroadcaster* getMacroManager() const;

    /** Marks the instance's state as changed by the user, as a left press does: the instance
        of the bound module or, for a widget bound to none (or whose module has gone), the one
        of the editor window that the widget lies in.
    */
    void markStateAsChanged();

    /** The parameter name of macro connections: the automation id, else the widget's name. */
    juce::String getMacroParameterName() const;

private:
    void removeAttributeListener();
    void registerAtMacroManager (bool shouldRegister);

    bool suppressHostUpdate = false;
    std::unique_ptr<Processor::AttributeListener> attributeListener;
    int parameterIndex = -1;
    std::unique_ptr<NumberTag> numberTag;
    juce::ReferenceCountedObjectPtr<NumberTagScriptLookAndFeel> numberTagLookAndFeel;
    juce::String automationId;
    ModulationPopupData::Ptr modulationPopupData;
    bool midiLearnEnabled = true;
    bool useUndoManager = true;
    juce::WeakReference<Processor> processor;
    juce::WeakReference<MacroControlBroadcaster> registeredManager;
    int macroIndex = -1;
    juce::String name;
    bool enabled = true;
    juce::WeakReference<LinkableHostParameter> connectedParameter;
    juce::WeakReference<LinkableHostParameter> gestureParameter;

    JUCE_DECLARE_NON_COPYABLE (MacroControlledObject)
};

} // namespace kobu
