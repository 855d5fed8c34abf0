#include "scripting/components/ui/AdditionalMouseCallback.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"
#include "scripting/components/ScriptDynamicContainer.h"
#include "scripting/components/dynamic/ui/Base.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/widgets/ComponentWithAdditionalMouseProperties.h"
#include "ui/widgets/ModifierBits.h"
#include "ui/widgets/SubmenuComboBox.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kobu
{

using AdditionalMouseCallback = ScriptCreatedComponentWrapper::AdditionalMouseCallback;

namespace
{
    /** The panel's own callback rounds the press position and the drag distance to whole
        pixels; a broadcaster attached to a component gets them as the mouse gave them (a
        scaled interface puts them between pixels), and the inside test on the unrounded
        position, so that a point just left of the widget is outside.
    */
    void writeUnroundedPositions (juce::var& eventObject, const juce::Component& widget, const juce::MouseEvent& e, int level)
    {
        auto* o = eventObject.getDynamicObject();

        if (o == nullptr)
            return;

        if (level >= MouseCallbackComponent::ClicksOnly)
        {
            o->setProperty ("mouseDownX", (double) e.mouseDownPosition.x);
            o->setProperty ("mouseDownY", (double) e.mouseDownPosition.y);
        }

        if (level >= MouseCallbackComponent::Drag)
        {
            const auto p = e.position;
            const auto inside = p.x >= 0.0f && p.y >= 0.0f && p.x < (float) widget.getWidth() && p.y < (float) widget.getHeight();

            o->setProperty ("insideDrag", inside ? 1 : 0);
            o->setProperty ("dragX", (double) (p.x - e.mouseDownPosition.x));
            o->setProperty ("dragY", (double) (p.y - e.mouseDownPosition.y));
        }
    }

    /** The same event seen by the widget, for when the child that received it is gone before
        the event is used (a delayed event, a menu's answer): made while the child still exists.
    */
    juce::MouseEvent onWidget (const juce::MouseEvent& e, juce::Component* widget)
    {
        return widget != nullptr && e.eventComponent != nullptr && e.eventComponent != widget ? e.getEventRelativeTo (widget) : e;
    }

    /** The kept event while the component that received it exists, else the widget's. */
    const juce::MouseEvent& liveEvent (const juce::MouseEvent& kept, const juce::MouseEvent& keptOnWidget,
                                       const juce::Component::SafePointer<juce::Component>& receiver)
    {
        return receiver.getComponent() != nullptr ? kept : keptOnWidget;
    }
}

AdditionalMouseCallback::AdditionalMouseCallback (ScriptComponent* component, juce::Component* widget,
                                                  const MouseListenerData& e)
    : widgetReference (widget), componentReference (component), entry (e)
{
    for (auto& o : eventObjects)
        o = juce::var (new juce::DynamicObject());

    if (widget != nullptr)
        widget->addMouseListener (this, true);
}

AdditionalMouseCallback::~AdditionalMouseCallback()
{
    if (auto* w = widgetReference.getComponent())
        w->removeMouseListener (this);

    masterReference.clear();
}

//==============================================================================
void AdditionalMouseCallback::mouseMove (const juce::MouseEvent& e)
{
    if (entry.level > MouseCallbackComponent::Drag)
        sendMessageOrAsync (e, MouseCallbackComponent::Moved, EnterState::Nothing, -1);
}

void AdditionalMouseCallback::mouseEnter (const juce::MouseEvent& e)
{
    if (entry.level > MouseCallbackComponent::ClicksOnly)
        sendMessageOrAsync (e, MouseCallbackComponent::Moved, EnterState::Entered, -1);
}

void AdditionalMouseCallback::mouseExit (const juce::MouseEvent& e)
{
    if (entry.level > MouseCallbackComponent::ClicksOnly)
        sendMessageOrAsync (e, MouseCallbackComponent::Moved, EnterState::Exited, -1);
}

void AdditionalMouseCallback::mouseDown (const juce::MouseEvent& e)
{
    if (entry.level == MouseCallbackComponent::PopupMenuOnly)
    {
        // Only the exact flags open the menu: a right click with shift held opens none.
        if (ModifierBits::fromKeys (e.mods) != entry.buttonFlags || entry.listener.get() == nullptr)
            return;

        if (entry.delay <= 0)
        {
            showPopupMenu (e);
            return;
        }

        // The clicked child may go before the menu opens (a dynamic container rebuilds its
        // elements): the menu then opens on the widget.
        juce::WeakReference<AdditionalMouseCallback> safeThis (this);
        const juce::MouseEvent copy (e), copyOnWidget (onWidget (e, widgetReference.getComponent()));
        const juce::Component::SafePointer<juce::Component> receiver (e.eventComponent);

        juce::Timer::callAfterDelay (entry.delay, [safeThis, copy, copyOnWidget, receiver]
        {
            if (auto* self = safeThis.get())
                self->showPopupMenu (liveEvent (copy, copyOnWidget, receiver));
        });

        return;
    }

    if (entry.level >= MouseCallbackComponent::ClicksOnly)
        sendMessageOrAsync (e, MouseCallbackComponent::Clicked, EnterState::Nothing, -1);
}

void AdditionalMouseCallback::mouseDrag (const juce::MouseEvent& e)
{
    if (entry.level >= MouseCallbackComponent::Drag && juce::roundToInt (e.getDistanceFromDragStart()) > 3)
        sendMessageOrAsync (e, MouseCallbackComponent::Dragged, EnterState::Nothing, -1);
}

void AdditionalMouseCallback::mouseUp (const juce::MouseEvent& e)
{
    if (entry.level > MouseCallbackComponent::PopupMenuOnly)
        sendMessageOrAsync (e, MouseCallbackComponent::MouseUp, EnterState::Nothing, -1);
}

void AdditionalMouseCallback::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (entry.level > MouseCallbackComponent::PopupMenuOnly)
        sendMessageOrAsync (e, MouseCallbackComponent::DoubleClicked, EnterState::Nothing, -1);
}

//==============================================================================
void AdditionalMouseCallback::sendMessageOrAsync (const juce::MouseEvent& e, Action action, EnterState state, int menuIndex)
{
    if (entry.delay <= 0)
    {
        sendMessage (e, action, state, menuIndex);
        return;
    }

    // A child that received the event may go meanwhile: the event then arrives as the widget's.
    juce::WeakReference<AdditionalMouseCallback> safeThis (this);
    const juce::MouseEvent copy (e), copyOnWidget (onWidget (e, widgetReference.getComponent()));
    const juce::Component::SafePointer<juce::Component> receiver (e.eventComponent);

    juce::Timer::callAfterDelay (entry.delay, [safeThis, copy, copyOnWidget, receiver, action, state, menuIndex]
    {
        if (auto* self = safeThis.get())
            self->sendMessage (liveEvent (copy, copyOnWidget, receiver), action, state, menuIndex);
    });
}

void AdditionalMouseCallback::sendMessage (const juce::MouseEvent& e, Action action, EnterState state, int menuIndex)
{
    auto* component = componentReference.get();
    auto* widget = widgetReference.getComponent();
    auto* callable = entry.listener.get();

    if (component == nullptr || widget == nullptr || callable == nullptr)
        return;

    auto* processor = component->getScriptProcessor();
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (processor);

    if (processor == nullptr || mc == nullptr)
        return;

    // A compilation holds the write side of the script thread's drawing lock: an event that
    // comes meanwhile is lost rather than waiting for it (other readers do not keep it away).
    // The read side is left before the script lock is taken: a script that holds the script
    // lock may take the write side (a new style sheet), and the call below may too. A
    // compilation that begins after this needs the script lock: it waits for the call, or
    // the call waits for it and looks again for what it calls (below).
    if (auto* pool = mc->getJavascriptThreadPoolIfExists())
    {
        const ReadWriteSpinLock::ScopedReadUnlessWritingLock compilation (pool->getDrawingLock());

        if (! compilation.isLocked())
            return;
    }

    // The event objects are the script's: a script may keep one and read it from a callback
    // on another thread, under the script lock. The keys are gathered in an object of this
    // call's own and written into the kept one only under that lock.
    juce::var gathered;

    if (entry.level != MouseCallbackComponent::PopupMenuOnly)
    {
        gathered = juce::var (new juce::DynamicObject());
        MouseCallbackComponent::fillMouseEventObject (gathered, *widget, e, entry.level, action, state);
        writeUnroundedPositions (gathered, *widget, e, entry.level);

        // A widget that knows what was hit under the mouse (a row of a list it shows) adds
        // that to the object.
        if (auto* describing = ComponentWithAdditionalMouseProperties::findFor (e.eventComponent))
            describing->attachAdditionalMouseProperties (e, gathered);
    }

    const LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

    // The script lock is refused here only when this thread already holds a later lock: the
    // event is dropped rather than risking a dead lock.
    if (sl.isRefused())
        return;

    // A compilation that began after the checks above had the script lock first and may have
    // let the old script's callables and components go while this thread waited for it.
    component = componentReference.get();
    callable = entry.listener.get();

    if (component == nullptr || callable == nullptr || component->getScriptProcessor() != processor)
        return;

    juce::var args[2];

    if (entry.level == MouseCallbackComponent::PopupMenuOnly)
    {
        args[1] = menuIndex;
    }
    else
    {
        // Keys that an earlier event or a widget added stay until they are written again.
        auto& eventObject = eventObjects[(int) action];

        if (auto* kept = eventObject.getDynamicObject(); kept != nullptr && gathered.getDynamicObject() != nullptr)
            for (const auto& p : gathered.getDynamicObject()->getProperties())
                kept->setProperty (p.name, p.value);

        args[1] = eventObject;
    }

    auto* jp = dynamic_cast<JavascriptProcessor*> (processor);

    // The script's handles live on the script side: the one of the clicked element is looked
    // up under the script lock.
    args[0] = getSubComponentReference (*component, e.eventComponent);

    // The outcome of the call is the callable's business (a broadcaster reports its own).
    callable->performCall (jp != nullptr ? jp->getScriptEngine() : nullptr, juce::var::NativeFunctionArgs ({}, args, 2), nullptr);
}

juce::var AdditionalMouseCallback::getSubComponentReference (ScriptComponent& component, juce::Component* clicked) const
{
    // A dynamic container names the element that encloses the clicked component: the nearest
    // one from its parent up. The inner widget of an element leads to the element; an element
    // that takes the click itself (a panel) leads to the element around it (for a top-level
    // one, the root), and a click outside every element to the container.
    if (auto* container = dynamic_cast<ScriptingApi::Content::ScriptDynamicContainer*> (&component))
    {
        for (auto* c = clicked != nullptr ? clicked->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
            if (auto* element = dynamic_cast<dyncomp::Base*> (c))
                if (auto data = container->getData(); data != nullptr
                    && (element->getNode() == data->dataTree || element->getNode().isAChildOf (data->dataTree)))
                    return container->getOrCreateChildReference (element->getNode());
    }

    return juce::var (&component);
}

//==============================================================================
AdditionalMouseCallback::MenuContent AdditionalMouseCallback::createMenuContent() const
{
    MenuContent content;
    const auto items = entry.itemFunction ? entry.itemFunction() : juce::StringArray();
    juce::Array<int> numbers;   // per text: the item's number, -1 for a header or separator
    int counter = 0;

    for (auto item : items)
    {
        if (item.contains ("{DYNAMIC}"))
            item = item.replace ("{DYNAMIC}", entry.textFunction ? entry.textFunction (counter).toString() : juce::String());

        if (item.startsWith ("**") || item.startsWith ("__"))
        {
            content.items.add (item);
            numbers.add (-1);
            continue;
        }

        if (! item.contains ("~~") && entry.enabledFunction && ! (bool) entry.enabledFunction (counter))
        {
            if (item.contains ("::"))
                item = item.upToFirstOccurrenceOf ("::", true, false) + "~~" + item.fromFirstOccurrenceOf ("::", false, false) + "~~";
            else
                item = "~~" + item + "~~";
        }

        if (entry.activeFunction && (bool) entry.activeFunction (counter))
            content.ticked.add (counter);

        content.items.add (item);
        numbers.add (counter++);
    }

    // The ids come from the menu builder itself, so that they stay the ones the menu hands out.
    juce::Array<int> ids;
    SubmenuComboBox::createPopupMenuFromItems (content.items, {}, nullptr, &ids);
    content.itemOfMenuId.insertMultiple (0, -1, ids.isEmpty() ? 1 : juce::jmax (1, *std::max_element (ids.begin(), ids.end()) + 1));

    for (int i = 0; i < ids.size(); ++i)
        if (ids[i] > 0)
            content.itemOfMenuId.set (ids[i], numbers[i]);

    return content;
}

juce::PopupMenu AdditionalMouseCallback::createMenu (const MenuContent& content, juce::LookAndFeel* laf)
{
    // The menu ticks by id: the ids of the ticked numbers.
    juce::Array<int> tickedIds;

    for (int id = 1; id < content.itemOfMenuId.size(); ++id)
        if (const auto number = content.itemOfMenuId[id]; number >= 0 && content.ticked.contains (number))
            tickedIds.add (id - 1);

    return SubmenuComboBox::createPopupMenuFromItems (content.items, tickedIds, laf);
}

int AdditionalMouseCallback::getChosenItem (const MenuContent& content, int menuId)
{
    return juce::isPositiveAndBelow (menuId, content.itemOfMenuId.size()) ? content.itemOfMenuId[menuId] : -1;
}

bool AdditionalMouseCallback::isMenuAlignedTo (juce::Component* clicked) const
{
    static const juce::Identifier popupMenuAlign ("popupMenuAlign");
    auto* component = componentReference.get();

    if (component == nullptr)
        return true;

    if (component->getObjectName() == juce::Identifier ("ScriptPanel"))
        return (bool) component->getPropertyValue (popupMenuAlign);

    if (component->getObjectName() != juce::Identifier ("ScriptDynamicContainer"))
        return true;

    for (auto* c = clicked; c != nullptr; c = c->getParentComponent())
    {
        if (auto* element = dynamic_cast<dyncomp::Base*> (c))
        {
            const auto& node = element->getNode();
            return (bool) (node.hasProperty (popupMenuAlign) ? node[popupMenuAlign] : dyncomp::getDefaultProperty (popupMenuAlign));
        }

        if (c == widgetReference.getComponent())
            break;
    }

    return false;
}

void AdditionalMouseCallback::showPopupMenu (const juce::MouseEvent& e)
{
    auto* widget = widgetReference.getComponent();

    if (widget == nullptr || entry.listener.get() == nullptr)
        return;

    MenuContent content;

    {
        // The hooks give what the broadcaster's state function left, which a script may
        // refresh from a callback on another thread, under the script lock.
        auto* component = componentReference.get();
        auto* mc = component != nullptr ? ProcessorWithScriptingContent::getMainControllerOf (component->getScriptProcessor()) : nullptr;
        std::optional<LockHelpers::ScopedLock> sl;

        if (mc != nullptr)
        {
            sl.emplace (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

            if (sl->isRefused())
                return;
        }

        // A compilation may have let the broadcaster go while this thread waited.
        if (entry.listener.get() == nullptr)
            return;

        content = createMenuContent();
    }

    if (content.items.isEmpty())
        return;

    auto menu = createMenu (content, &widget->getLookAndFeel());

    auto* clicked = e.eventComponent != nullptr ? e.eventComponent : widget;
    auto options = juce::PopupMenu::Options();
    options = isMenuAlignedTo (clicked) ? options.withTargetComponent (clicked) : options.withMousePosition();

    // The menu may stay open while the clicked child goes: the choice then comes from the widget.
    juce::WeakReference<AdditionalMouseCallback> safeThis (this);
    const juce::MouseEvent copy (e), copyOnWidget (onWidget (e, widget));
    const juce::Component::SafePointer<juce::Component> receiver (e.eventComponent);

    menu.showMenuAsync (options, [safeThis, copy, copyOnWidget, receiver, content] (int result)
    {
        if (const auto chosen = getChosenItem (content, result); chosen >= 0)
            if (auto* self = safeThis.get())
                self->sendMessage (liveEvent (copy, copyOnWidget, receiver), MouseCallbackComponent::Clicked,
                                   EnterState::Nothing, chosen);
    });
}

} // namespace kobu
