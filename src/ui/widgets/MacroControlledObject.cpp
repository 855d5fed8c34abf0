/*
 * Ties a widget to a module attribute, or to a custom automation when an automation id is set, and
 * keeps it in step with macros, the host and MIDI control. setup() stores the target, then
 * attaches the attribute listener, the host parameter and the macro manager, and ends in
 * updateValue(). Later macro changes arrive in macroConnectionChanged(), which updates the number
 * tag and the host link. Edits go through setAttributeWithUndo(); the automation menu is built by
 * createAutomationMenu() and carried out by handleAutomationMenuResult(). getTargetIndex() and
 * findMacroIndex() are the lookups these share, with -1 for no result.
 */
#include "ui/widgets/MacroControlledObject.h"

#include "core/modules/ProcessorHelpers.h"
#include "core/presets/FrontInterface.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/LinkableHostParameter.h"
#include "frontend/controller/MainController.h"
#include "ui/laf/ExplicitColours.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/laf/PopupMenuAtComponent.h"
#include "ui/widgets/ModalBaseWindow.h"
#include "ui/widgets/NumberTagScriptLookAndFeel.h"

#include <atomic>
#include <typeinfo>
#include <unordered_map>

namespace kobu
{

namespace macroControlledObjectHelpers
{
    // The atomic lives inside the function so that it is constructed on first use. An installer
    // that runs while globals are initialised in another source file therefore finds it ready.
    std::atomic<MacroControlledObject::ModulationPopupData::Creator>& getModulationPopupCreator()
    {
        static std::atomic<MacroControlledObject::ModulationPopupData::Creator> creator { nullptr };
        return creator;
    }
} // namespace macroControlledObjectHelpers

//==============================================================================
bool MacroControlledObject::ModulationPopupData::installCreator (Creator creator) noexcept
{
    macroControlledObjectHelpers::getModulationPopupCreator().store (creator);
    // The constant result lets a source file install its creator by initialising a global with
    // this call.
    return true;
}

MacroControlledObject::ModulationPopupData::Ptr MacroControlledObject::ModulationPopupData::createForTarget (Processor* module,
                                                                                                            const juce::String& targetId)
{
    // Loaded once into a local, so the null check and the call use the same pointer even if a
    // creator is installed in between. Without a creator the result is null.
    auto* creator = macroControlledObjectHelpers::getModulationPopupCreator().load();
    return creator != nullptr ? creator (module, targetId) : nullptr;
}

//==============================================================================
MacroControlledObject::MacroControlledObject()
    : numberTag (std::make_unique<NumberTag>())
{
    numberTag->number = 0;
    numberTag->offset = 3.0f;
    numberTag->size = 14.0f;
    numberTag->tagColour = juce::Colour (0xff90ffb1);
    // The tag lies over the widget, so it lets clicks through to it.
    numberTag->setInterceptsMouseClicks (false, false);
}

MacroControlledObject::~MacroControlledObject()
{
    // A widget that goes away in the middle of a drag still closes the host's gesture.
    endHostGesture();
    // The listener's callback captures this, so it is detached before the members it uses are
    // destroyed.
    removeAttributeListener();
    registerAtMacroManager (false);

    // The tag goes before the look-and-feel it uses.
    numberTag = nullptr;
    numberTagLookAndFeel = nullptr;
}

juce::LookAndFeel* MacroControlledObject::getNumberTagLookAndFeel() const noexcept
{
    return numberTagLookAndFeel != nullptr ? &numberTagLookAndFeel->get() : nullptr;
}

MainController* MacroControlledObject::getMainController() const
{
    auto* p = processor.get();
    return p != nullptr ? const_cast<Processor*> (p)->getMainController() : nullptr;
}

// Also works for a widget without a module: the controller is then looked up from the component
// through its window. With neither, nothing is marked.
void MacroControlledObject::markStateAsChanged()
{
    auto* mc = getMainController();

    if (mc == nullptr)
        mc = ModalBaseWindow::findMainControllerFor (getComponent());

    if (mc != nullptr)
        mc->setChanged (true);
}

MacroControlBroadcaster* MacroControlledObject::getMacroManager() const
{
    auto* mc = getMainController();
    return mc != nullptr ? mc->getMacroManager() : nullptr;
}

// The name under which macro connections are added and removed in the menu. Both must use this
// same method, or a removal would look for a different name than the one that was added.
juce::String MacroControlledObject::getMacroParameterName() const
{
    return automationId.isNotEmpty() ? automationId : name;
}

void MacroControlledObject::removeAttributeListener()
{
    if (attributeListener != nullptr)
        attributeListener->removeCallback();

    attributeListener = nullptr;
}

// Leaves the manager it joined earlier, which is remembered on its own because processor may
// already point to another module. Calling it again with true therefore does not leave a second
// registration behind.
void MacroControlledObject::registerAtMacroManager (bool shouldRegister)
{
    if (auto* old = registeredManager.get())
        old->removeMacroConnectionListener (this);

    registeredManager = nullptr;

    if (shouldRegister)
    {
        if (auto* m = getMacroManager())
        {
            m->addMacroConnectionListener (this);
            registeredManager = m;
        }
    }
}

//==============================================================================
void MacroControlledObject::setup (Processor* p, int attributeIndex, const juce::String& parameterName)
{
    // A null module fails the assertion in debug builds; otherwise the call goes on, drops the
    // listener and the macro registration and hides the tag.
    jassert (p != nullptr);

    // The old listener goes before the target fields change, so that no callback for the previous
    // module is left to run against the new index.
    removeAttributeListener();

    processor = p;
    name = parameterName;
    parameterIndex = attributeIndex;

    if (p != nullptr && attributeIndex != -1)
    {
        if (auto* mc = p->getMainController())
        {
            attributeListener = std::make_unique<Processor::AttributeListener> (mc->getRootDispatcher());

            juce::WeakReference<Processor> bound (p);
            attributeListener->setCallback (*p, { (uint16_t) attributeIndex }, dispatch::dispatchAsync,
                                            [this] (int changedIndex)
                                            {
                                                if (changedIndex == parameterIndex)
                                                    updateValue (juce::sendNotificationSync);
                                            });
        }
    }

    refreshHostParameterLink();

    if (auto* mc = p != nullptr ? p->getMainController() : nullptr)
    {
        // A scripted look-and-feel draws the tag when the script gives "drawNumberTag" (the
        // controller's one, shared by its widgets); the old one is released only once the tag
        // no longer uses it.
        auto shared = NumberTagScriptLookAndFeel::getFor (*mc);
        numberTag->setLookAndFeel (&shared->get());
        numberTagLookAndFeel = std::move (shared);
    }

    // Must come after processor is set, because the macro manager is reached through the module.
    registerAtMacroManager (p != nullptr);

    // A connection that was made before the widget was bound shows at once.
    const auto existing = findMacroIndex();

    if (existing != -1)
        addToMacroController (existing);
    else
        removeFromMacroController();

    updateValue (juce::sendNotificationSync);
}

// Shows the tag for a macro. Indices count from 0 and the tag from 1, so macro index 2 shows as 3.
// The early return for an unchanged index also skips the colour copy below, so a later colour
// change of the widget is not picked up by the tag here.
void MacroControlledObject::addToMacroController (int newMacroIndex)
{
    if (newMacroIndex == macroIndex)
        return;

    numberTag->number = newMacroIndex + 1;
    numberTag->setVisible (true);

    if (auto* c = getComponent())
    {
        // The tag takes over the widget's own colours. Passing false keeps the lookup from going
        // on to the parent components.
        for (auto id : { 0xff123535, 0xff123533, 0xff123534, 0xff123536 })
            numberTag->setColour (id, c->findColour (id, false));
    }

    numberTag->repaint();
    macroIndex = newMacroIndex;
}

// Number 0 and index -1 together mean that no macro is shown, which is also the state the tag
// starts in.
void MacroControlledObject::removeFromMacroController()
{
    if (macroIndex == -1)
        return;

    numberTag->number = 0;
    numberTag->setVisible (false);
    macroIndex = -1;
}

// Hears about connections of any module, so it first drops those with another module or another
// index than this widget's target.
void MacroControlledObject::macroConnectionChanged (int changedMacro, Processor* p, int changedParameter, bool wasAdded)
{
    if (p == nullptr || p != processor.get() || changedParameter != getTargetIndex())
        return;

    if (auto* m = getMacroManager())
    {
        if (auto* data = m->getMacroControlData (changedMacro))
        {
            // Attributes and custom automations are numbered separately, so the index alone is
            // ambiguous: attribute 3 and custom automation 3 of one module both arrive as 3. An
            // entry of the other kind in this macro makes the notice be ignored. When the macro
            // holds no matching entry, nothing differs and the notice is followed.
            bool kindDiffers = false;

            data->forEachParameter ([&] (const MacroControlBroadcaster::MacroControlledParameterData& d)
            {
                if (d.getProcessor() == p && d.getParameter() == changedParameter
                      && d.isCustomAutomation() != automationId.isNotEmpty())
                    kindDiffers = true;
            });

            if (kindDiffers)
                return;
        }
    }

    if (wasAdded)
        addToMacroController (changedMacro);
    else
        removeFromMacroController();

    refreshHostParameterLink();

    if (auto* c = getComponent())
        c->repaint();

    // The value is shown again without asking for a notification, since a new connection is not an
    // edit by the user.
    updateValue (juce::dontSendNotification);
}

//==============================================================================
void MacroControlledObject::refreshHostParameterLink()
{
    auto* p = processor.get();

    if (p == nullptr)
        return;

    // The parameter type to look for: 1 for a custom automation, 2 for a plain attribute. Type and
    // index must both match, because the two kinds can share an index.
    const auto kind = automationId.isNotEmpty() ? 1 : 2;
    const auto index = getTargetIndex();
    auto* previous = connectedParameter.get();

    // Cleared before the checks below, so that each early return after this point leaves no stale
    // link. The previous link is kept aside for the comparison at the end.
    connectedParameter = nullptr;

    auto* front = FrontInterface::of (p);
    auto* host = dynamic_cast<juce::AudioProcessor*> (p->getMainController());

    if (front == nullptr || ! front->isFront() || host == nullptr || index == -1)
        return;

    for (auto* hp : host->getParameters())
    {
        if (auto* kp = asPluginParameter (hp);
            kp != nullptr && kp->getParameterType() == kind && kp->getDataIndex() == index)
        {
            connectedParameter = kp;
            break;
        }
    }

    auto* linked = connectedParameter.get();

    if (linked == nullptr)
        return;

    // Free means that findMacroIndex() found no macro for the target.
    linked->setFreeOfMacroControl (findMacroIndex() == -1);

    // The host is asked to read the parameter info again just when the link moved to another
    // parameter, so repeated refreshes of the same link stay quiet.
    if (linked != previous && ! suppressHostUpdate)
        host->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
}

// A cached dynamic_cast, since the search above runs it over the host parameters on every refresh.
// Failed casts are cached too, as null. The cache is per thread and so needs no lock. The
// parameter must be alive, because typeid reads its dynamic type.
LinkableHostParameter* MacroControlledObject::asPluginParameter (juce::AudioProcessorParameter* hp)
{
    struct Cast
    {
        const std::type_info* type;
        LinkableHostParameter* result;
    };

    static thread_local std::unordered_map<const juce::AudioProcessorParameter*, Cast> casts;

    if (hp == nullptr)
        return nullptr;

    const auto& type = typeid (*hp);

    // An address can be reused after a parameter was deleted, so a hit counts just when the object
    // there still has the recorded type. Otherwise the cast is made again and the entry
    // overwritten.
    if (const auto it = casts.find (hp); it != casts.end() && *it->second.type == type)
        return it->second.result;

    // Limits the growth from addresses of deleted parameters. Dropping everything costs no more
    // than new casts.
    if (casts.size() >= 4096)
        casts.clear();

    auto* result = dynamic_cast<LinkableHostParameter*> (hp);
    casts[hp] = { &type, result };
    return result;
}

LinkableHostParameter* MacroControlledObject::getConnectedParameter() const noexcept
{
    return connectedParameter.get();
}

juce::AudioProcessorParameter* MacroControlledObject::getConnectedHostParameter() const noexcept
{
    // A cast across to the other base of the same object; a null link gives null.
    return dynamic_cast<juce::AudioProcessorParameter*> (connectedParameter.get());
}

// Any gesture still open is ended first, so begin and end stay paired for the host. Without a
// linked parameter nothing is opened.
void MacroControlledObject::beginHostGesture()
{
    endHostGesture();

    if (auto* hp = getConnectedHostParameter())
    {
        // Kept apart from connectedParameter, which may be linked anew during a drag. The end then
        // still goes to the parameter that received the begin.
        gestureParameter = connectedParameter.get();
        hp->beginChangeGesture();
    }
}

void MacroControlledObject::endHostGesture()
{
    auto* open = gestureParameter.get();
    // Cleared before the host is called, so a second call, such as the one in the destructor, ends
    // nothing twice.
    gestureParameter = nullptr;

    if (auto* hp = dynamic_cast<juce::AudioProcessorParameter*> (open))
        hp->endChangeGesture();
}

//==============================================================================
int MacroControlledObject::getTargetIndex() const
{
    if (automationId.isEmpty())
        return parameterIndex;

    if (auto* mc = getMainController())
        return mc->getUserPresetHandler().getCustomAutomationIndex (automationId);

    return -1;
}

int MacroControlledObject::findMacroIndex() const
{
    auto* m = getMacroManager();
    auto* p = processor.get();

    if (m == nullptr || p == nullptr)
        return -1;

    // A plain attribute is looked up by the manager; the scan below is for custom automations.
    if (automationId.isEmpty())
        return m->findMacroIndexForParameter (p, parameterIndex);

    const auto target = getTargetIndex();

    if (target == -1)
        return -1;

    for (int i = 0; i < m->getNumMacroControls(); ++i)
    {
        bool found = false;

        m->getMacroControlData (i)->forEachParameter ([&] (const MacroControlBroadcaster::MacroControlledParameterData& d)
        {
            // Matched by kind and index, without comparing the module. The first macro with such
            // an entry wins.
            if (d.isCustomAutomation() && d.getParameter() == target)
                found = true;
        });

        if (found)
            return i;
    }

    return -1;
}

// Writes the bound attribute, through the control undo manager when that is enabled and a
// controller exists, else directly. A caller that has already changed the attribute, as during a
// drag, can hand in the value from before it; otherwise the current value is read as the old one.
// A change from 0 to 1 is thus stored as new value 1 and old value 0.
void MacroControlledObject::setAttributeWithUndo (float newValue, bool useGivenOldValue, float givenOldValue)
{
    auto* p = processor.get();

    if (p == nullptr || parameterIndex < 0)
        return;

    if (useUndoManager)
    {
        if (auto* mc = p->getMainController())
        {
            const auto oldValue = useGivenOldValue ? givenOldValue : p->getAttribute (parameterIndex);
            auto* um = mc->getControlUndoManager();

            // Every change is a step of its own: the undo manager would otherwise add it to
            // the transaction that is still open.
            um->beginNewTransaction();
            // The undo manager takes ownership of the action and performs it at once, which is
            // what applies the new value.
            um->perform (new UndoableControlEvent (p, parameterIndex, newValue, oldValue));
            return;
        }
    }

    UndoableControlEvent::apply (p, parameterIndex, newValue);
}

// Without a macro the target is not read-only. With one, the flag of the first entry that matches
// module and index decides, and if the macro has no such entry the answer is true.
bool MacroControlledObject::isReadOnly() const
{
    auto* p = processor.get();
    auto* m = getMacroManager();

    if (p == nullptr || m == nullptr)
        return false;

    const auto slot = findMacroIndex();

    if (slot == -1)
        return false;

    const auto key = getTargetIndex();
    bool found = false, readOnly = true;

    m->getMacroControlData (slot)->forEachParameter ([&] (const MacroControlBroadcaster::MacroControlledParameterData& d)
    {
        if (! found && d.getProcessor() == p && d.getParameter() == key)
        {
            found = true;
            readOnly = d.isReadOnly();
        }
    });

    return found ? readOnly : true;
}

// Connects the attribute to the macro that is waiting to learn and returns true if it did. Callers
// can then skip their normal edit, as a toggle button's click does.
bool MacroControlledObject::checkLearnMode()
{
    auto* mc = getMainController();
    auto* m = getMacroManager();
    auto* p = processor.get();

    if (mc == nullptr || m == nullptr || p == nullptr)
        return false;

    const auto learnIndex = mc->getMacroLearnIndex();

    // An index outside the macro range means that none is learning. With 8 macros, 0 to 7 are
    // accepted, while -1 and 8 are refused.
    if (! juce::isPositiveAndBelow (learnIndex, m->getNumMacroControls()))
        return false;

    // A learned connection replaces any other macro connection of the attribute.
    m->addControlledParameter (learnIndex, p->getId(), parameterIndex, name, getValueToTextConverter(), getRange());
    return true;
}

//==============================================================================
juce::PopupMenu MacroControlledObject::createAutomationMenu()
{
    juce::PopupMenu menu;
    auto* p = processor.get();
    auto* mc = getMainController();

    if (! midiLearnEnabled || p == nullptr || mc == nullptr)
        return menu;

    auto& handler = mc->getMidiControllerAutomationHandler();
    const auto target = getTargetIndex();
    const auto assigned = handler.findControllerForParameter (p, target);
    const auto pending = handler.getPendingLearn();
    // Learning is shared by the whole handler, so the tick needs the waiting target to be this
    // one, not just any.
    const bool isLearning = handler.isLearningActive() && pending.processor.get() == p && pending.attribute == target;
    const auto drivingMacro = findMacroIndex();
    const auto& label = handler.controllerLabel;

    // MIDI assignment is left out while a macro drives the target. Once custom automations are
    // defined, it is offered just to widgets that have an automation id.
    const bool showMidi = drivingMacro == -1
                            && (mc->getUserPresetHandler().getNumCustomAutomationData() == 0 || automationId.isNotEmpty());

    if (showMidi)
    {
        juce::PopupMenu controllers;

        for (const auto& e : handler.getPopupEntries (p, target))
            controllers.addItem (ControllerOffset + e.controller, e.text, e.enabled, e.ticked);

        // With a set of popup controllers, the entries are copied straight into the menu under a
        // header. Otherwise they go into a submenu next to the learn item.
        if (! handler.popupControllers.isZero())
        {
            menu.addSectionHeader ("Assign " + label);

            for (juce::PopupMenu::MenuItemIterator it (controllers); it.next();)
                menu.addItem (it.getItem());
        }
        else
        {
            menu.addItem (Learn, "Learn " + label, true, isLearning);
            menu.addSubMenu ("Assign " + label, controllers);
        }
    }

    if (auto* root = mc->getMainSynthChain(); root != nullptr && getComponent() != nullptr)
    {
        // The MPE modulator is found by name: a component named "Cutoff" looks for the module
        // "CutoffMPE". Renaming either one breaks the pairing, and the result handler builds the
        // same name.
        auto* mpe = ProcessorHelpers::getFirstProcessorWithId (root, getComponent()->getName() + "MPE");
        auto& mpeData = handler.getMPEData();

        if (mpe != nullptr && MidiControllerAutomationHandler::MPEData::isMPEModulator (mpe) && mpeData.isMpeEnabled())
        {
            if (mpeData.collectUnassignedModulators (false).contains (mpe->getId()))
                menu.addItem (AddMpeGesture, "Add MPE Gesture");
            else
                menu.addItem (RemoveMpeGesture, "Remove MPE Gesture");
        }
    }

    if (! assigned.isEmpty() && assigned.channel >= -1 && assigned.channel < 16 && assigned.controller < 128)
    {
        const auto c = (int) assigned.controller;
        // Falls back to the number when the list is too short: with 20 names, controller 74 reads
        // "CC#74".
        const auto text = handler.controllerNameList.size() > c ? handler.controllerNameList[c] : "CC#" + juce::String (c);
        menu.addItem (RemoveMidiMapping, "Remove " + text);
    }

    if (auto* m = getMacroManager())
    {
        const bool namedMacros = mc->areFrontendMacrosEnabled();

        // The macro on the tag goes first and the one found by lookup is the fallback. Connecting
        // is offered just when neither exists, so a target has to be released before it can move
        // to another macro.
        if (macroIndex != -1 || drivingMacro != -1)
        {
            const auto shown = macroIndex != -1 ? macroIndex : drivingMacro;
            menu.addItem (RemoveMacro, namedMacros ? "Remove " + m->getMacroControlData (shown)->getMacroName()
                                                   : juce::String ("Remove Macro control"));
        }
        else if (namedMacros)
        {
            menu.addSectionHeader ("Assign Macro");

            for (int i = 0; i < m->getNumMacroControls(); ++i)
            {
                const auto macroName = m->getMacroControlData (i)->getMacroName();

                if (macroName.isNotEmpty())
                    menu.addItem (ConnectToMacroOffset + i, "Connect to " + macroName);
            }
        }
    }

    if (modulationPopupData != nullptr)
        modulationPopupData->addItems (*this, menu);

    return menu;
}

// Target, range and converter are read again here, because the menu is asynchronous and the
// binding may have changed while it was open. A result of 0 means that the menu was dismissed.
void MacroControlledObject::handleAutomationMenuResult (int chosenId)
{
    auto* p = processor.get();
    auto* mc = getMainController();

    if (chosenId == 0 || p == nullptr || mc == nullptr)
        return;

    // The modulation items were added by this object, so it gets the result first; true means that
    // it has dealt with it.
    if (modulationPopupData != nullptr && modulationPopupData->handleResult (*this, chosenId))
        return;

    auto& handler = mc->getMidiControllerAutomationHandler();
    const auto target = getTargetIndex();
    const auto range = getRange();
    const auto converter = getValueToTextConverter();

    if (chosenId == Learn)
    {
        const auto pending = handler.getPendingLearn();

        // Choosing the learn item again while this target is waiting cancels the learning.
        if (handler.isLearningActive() && pending.processor.get() == p && pending.attribute == target)
            handler.cancelPendingLearn();
        else
            handler.setPendingLearnTarget (p, target, range, converter, findMacroIndex());
    }
    else if (chosenId == RemoveMidiMapping)
    {
        handler.removeMappingsForParameter (p, target, juce::sendNotification);
    }
    else if (chosenId == AddMpeGesture || chosenId == RemoveMpeGesture)
    {
        if (auto* root = mc->getMainSynthChain(); root != nullptr && getComponent() != nullptr)
        {
            if (auto* mpe = ProcessorHelpers::getFirstProcessorWithId (root, getComponent()->getName() + "MPE"))
            {
                if (chosenId == AddMpeGesture)
                    handler.getMPEData().addConnection (mpe);
                else
                    handler.getMPEData().removeConnection (mpe);
            }
        }
    }
    else if (chosenId == RemoveMacro)
    {
        if (auto* m = getMacroManager())
        {
            const auto slot = macroIndex != -1 ? macroIndex : findMacroIndex();

            if (auto* data = m->getMacroControlData (slot))
                data->removeParameter (getMacroParameterName(), p, juce::sendNotificationSync);
        }

        refreshHostParameterLink();
    }
    else if (chosenId >= ConnectToMacroOffset && chosenId < ControllerOffset)
    {
        if (auto* m = getMacroManager())
        {
            // Undoes the offset added in the menu: ConnectToMacroOffset + 2 gives macro 2. The
            // index is checked again because the macros may have changed since.
            const auto slot = chosenId - ConnectToMacroOffset;

            if (juce::isPositiveAndBelow (slot, m->getNumMacroControls()))
                m->getMacroControlData (slot)->addParameter (p, target, getMacroParameterName(), converter, range,
                                                            false, automationId.isNotEmpty(), juce::sendNotificationSync);
        }

        refreshHostParameterLink();
    }
    else if (chosenId >= ControllerOffset && chosenId < ControllerOffset + MidiControllerAutomationHandler::numControllers)
    {
        // Assigns a controller by running a learn without waiting for a MIDI message. Any learn in
        // progress is cancelled and the target's old mappings are removed first, so the choice
        // replaces them. The target is then made pending and completed at once with the chosen
        // position.
        handler.cancelPendingLearn();
        handler.removeMappingsForParameter (p, target, juce::sendNotificationAsync);
        handler.setPendingLearnTarget (p, target, range, converter, -1);

        MidiControllerAutomationHandler::ControllerPosition position;
        position.channel = -1;
        position.controller = (int16_t) (chosenId - ControllerOffset);

        // A failed completion must not leave the target pending, or learning would stay active
        // after the menu closed.
        if (! handler.completeMidiLearn (position))
            handler.cancelPendingLearn();
    }
}

void MacroControlledObject::showAutomationPopup()
{
    auto* c = getComponent();

    if (c == nullptr || ! midiLearnEnabled)
        return;

    auto menu = createAutomationMenu();

    if (menu.getNumItems() == 0)
        return;

    // A style-sheet look draws the menu itself; a script look-and-feel may name one for popup
    // menus (its style-sheet part); anything else takes the instance's global look.
    menu.setLookAndFeel (&GlobalLookAndFeelProvider::getPopupMenuLookAndFeel (*c, getMainController()));

    // The widget may be deleted while the menu is open. The safe pointer then gives null, the cast
    // fails and the result is dropped.
    juce::Component::SafePointer<juce::Component> safe (c);

    showPopupMenuAtComponent (menu, c, false, [safe] (int result)
    {
        if (auto* w = dynamic_cast<MacroControlledObject*> (safe.getComponent()))
            w->handleAutomationMenuResult (result);
    });
}

void MacroControlledObject::setDefaultWidgetColours (juce::Component& widget, bool withBackground)
{
    // Gathered on a plain component and copied in one go: a widget that rebuilds itself on a
    // colour change (a juce::Slider makes its text box again) does so once, not per colour.
    // The order is the one in which the widget has always received them.
    ExplicitColours colours;
    addDefaultWidgetColours (colours, withBackground);
    colours.applyTo (widget);
}

// Without the background, three colours are set; with it, two more, one before and one after them,
// which keeps the order described above. The values are ARGB: 0x4cffffff is white with an alpha of
// 76 out of 255, about 30 percent.
void MacroControlledObject::addDefaultWidgetColours (ExplicitColours& colours, bool withBackground)
{
    if (withBackground)
        colours.set (0xff123536, juce::Colour (0xffffffff));

    colours.set (0xff123535, juce::Colour (0x4cffffff));
    colours.set (0xff123534, juce::Colour (0xfb111111));
    colours.set (0xff123533, juce::Colour (0x66333333));

    if (withBackground)
        colours.set (0xff123532, juce::Colour (0x00000000));
}

} // namespace kobu
