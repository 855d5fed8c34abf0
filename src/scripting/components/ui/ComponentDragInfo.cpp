/*
 * Carries one script-started drag from its first drawing to its final callback. callRepaint()
 * brings the paint routine to paintNow(), which records draw actions and flushes them; the drawing
 * then comes back through newPaintActionsAvailable(), which starts the framework's drag the first
 * time and swaps the image after that. While the drag runs, updateTarget() and updateTargetAt()
 * keep the current target's component and name, and paintNow() passes the name on to the routine.
 * stop() ends it all, and the stopped flag turns later paints and target updates into nothing. The
 * flags are atomic and the name has a lock because painting may happen off the message thread.
 */
#include "scripting/components/ui/ComponentDragInfo.h"

#include "core/modulation/MatrixIds.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>
#include <optional>

namespace kobu
{

namespace componentDragInfoHelpers
{
    MainController* controllerOf (ScriptContentComponent& c)
    {
        auto* p = c.getScriptProcessor();
        return p != nullptr ? p->getMainController() : nullptr;
    }

    ProcessorWithScriptingContent* scriptingProcessorOf (ScriptContentComponent& c)
    {
        return dynamic_cast<ProcessorWithScriptingContent*> (c.getScriptProcessor());
    }

    // Only an object that implements CallableObject counts, so undefined, a string or a plain
    // object gives false.
    bool isScriptFunction (const juce::var& v)
    {
        return v.isObject() && dynamic_cast<WeakCallbackHolder::CallableObject*> (v.getObject()) != nullptr;
    }

    /** The product of the transform scales of the component and its parents. */
    float totalTransformScale (const juce::Component* c)
    {
        float scale = 1.0f;

        for (; c != nullptr; c = c->getParentComponent())
        {
            if (c->isTransformed())
            {
                const auto t = c->getTransform();
                // The mean of the two diagonal entries without their signs: 2 across and 1 down
                // gives 1.5, and a mirrored axis counts like an unmirrored one.
                scale *= 0.5f * (std::abs (t.mat00) + std::abs (t.mat11));
            }
        }

        // renderDragImage() multiplies the image size by this and passes it on as the image's
        // scale, so a product of zero or one that is not finite becomes 1.
        return scale > 0.0f && std::isfinite (scale) ? scale : 1.0f;
    }

    /** Visible together with every parent up to the root (a widget of an interface that is
        not on the screen counts as showing inside it).
    */
    bool isVisibleWithin (const juce::Component* c, const juce::Component* root)
    {
        for (; c != nullptr && c != root; c = c->getParentComponent())
            if (! c->isVisible())
                return false;

        // The loop ends at null when root is not among the parents, so a widget outside it counts
        // as not visible. Root's own visibility is not looked at.
        return c == root;
    }
}

//==============================================================================
ScriptContentComponent::ComponentDragInfo::ComponentDragInfo (ScriptContentComponent& p, ScriptComponent& s,
                                                              const juce::var& data)
    : ControlledObject (componentDragInfoHelpers::controllerOf (p)),
      parent (p),
      source (&s),
      sourceObject (&s),
      dragData (data),
      paintRoutine (componentDragInfoHelpers::scriptingProcessorOf (p), nullptr, data.getProperty ("paintRoutine", {}), 2),
      dragCallback (componentDragInfoHelpers::scriptingProcessorOf (p), nullptr, data.getProperty ("dragCallback", {}), 1)
{
    using namespace componentDragInfoHelpers;

    // With either function missing, graphics stays void; callRepaint() then returns early, no
    // drawing arrives and no drag starts.
    if (isScriptFunction (data.getProperty ("paintRoutine", {})) && isScriptFunction (data.getProperty ("dragCallback", {}))
         && paintRoutine.isValid() && dragCallback.isValid())
    {
        auto* g = new ScriptingObjects::GraphicsObject (scriptingProcessorOf (p), &s);
        // The var shares ownership of the new object, so the raw pointer stays good for as long as
        // graphics holds it.
        graphics = juce::var (g);

        paintRoutine.holdFunctionStrongly();
        dragCallback.holdFunctionStrongly();
        paintRoutine.registerAsCallbackSource (&s, "paintRoutine");
        dragCallback.registerAsCallbackSource (&s, "dragCallback");

        g->drawActionHandler.addDrawActionListener (this);
    }
}

ScriptContentComponent::ComponentDragInfo::~ComponentDragInfo()
{
    // The listener is removed while graphics still keeps the handler alive; once the var is
    // cleared there is no way left to reach it.
    if (auto* g = dynamic_cast<ScriptingObjects::GraphicsObject*> (graphics.getObject()))
        g->drawActionHandler.removeDrawActionListener (this);

    areaView.reset();
    graphics = juce::var();
    paintRoutine.clear();
    dragCallback.clear();
}

//==============================================================================
bool ScriptContentComponent::ComponentDragInfo::isModulationDrag() const
{
    return MatrixIds::Helpers::getDragSourceIndex (dragData) != -1;
}

juce::String ScriptContentComponent::ComponentDragInfo::getCurrentTargetId() const
{
    // The message thread writes the name while paintNow() may read it on the script's thread, so
    // the string is copied under the lock.
    const juce::SpinLock::ScopedLockType sl (targetLock);
    return currentTargetId;
}

void ScriptContentComponent::ComponentDragInfo::setCurrentTargetId (const juce::String& id)
{
    const juce::SpinLock::ScopedLockType sl (targetLock);
    currentTargetId = id;
}

juce::Component* ScriptContentComponent::ComponentDragInfo::getDragSourceComponent() const noexcept
{
    // The area view counts only while it sits in the widget. stop() takes it out, and from then on
    // the source widget is the answer.
    if (areaView != nullptr && areaView->getParentComponent() != nullptr)
        return areaView.get();

    return sourceComponent.getComponent();
}

juce::Component* ScriptContentComponent::ComponentDragInfo::findSourceWidget()
{
    // The widget found is remembered in a safe pointer, which turns null when the widget is
    // deleted; the next call then searches the wrappers again.
    if (sourceComponent == nullptr)
    {
        for (int i = 0; i < parent.getNumWrappers(); ++i)
        {
            if (auto* w = parent.getWrapper (i); w != nullptr && w->getScriptComponent() == source.get())
            {
                sourceComponent = w->getComponent();
                break;
            }
        }
    }

    return sourceComponent.getComponent();
}

juce::Rectangle<int> ScriptContentComponent::ComponentDragInfo::getDescriptionArea() const
{
    const auto a = dragData.getProperty ("area", {});

    if (! a.isArray() || a.size() != 4)
        return {};

    // One entry that is NaN or infinite rejects the whole area. This has to come before the range
    // limit below, since a NaN passes through jlimit unchanged.
    for (const auto& n : *a.getArray())
        if (! std::isfinite ((double) n))
            return {};

    // Values beyond any pixel position are held to that range: rounded as they are, they
    // would give any number.
    const auto toPixels = [] (const juce::var& v) { return juce::roundToInt (juce::jlimit (-1.0e9, 1.0e9, (double) v)); };
    const juce::Rectangle<int> r (toPixels (a[0]), toPixels (a[1]), toPixels (a[2]), toPixels (a[3]));

    // An area of [10, 20, 99.6, 50] becomes 100 by 50 at (10, 20); a width or height that rounds
    // to 0 or less gives the empty rectangle, which callers treat as no area.
    return r.getWidth() > 0 && r.getHeight() > 0 ? r : juce::Rectangle<int>();
}

juce::var ScriptContentComponent::ComponentDragInfo::getPaintArea() const
{
    // The description's size as the script wrote it (the image rounds it to whole pixels),
    // else, like the image, the source's size; always at the origin.
    if (! getDescriptionArea().isEmpty())
    {
        const auto a = dragData.getProperty ("area", {});
        // For an area of [10, 20, 99.6, 50] the routine is given [0, 0, 99.6, 50], while the image
        // itself is 100 by 50.
        return juce::Array<juce::var> { 0, 0, a[2], a[3] };
    }

    return juce::Array<juce::var> { 0, 0, juce::jmax (0, (int) source->getPropertyValue ("width")),
                                    juce::jmax (0, (int) source->getPropertyValue ("height")) };
}

juce::Point<int> ScriptContentComponent::ComponentDragInfo::getImageSize() const
{
    const auto area = getDescriptionArea();

    if (! area.isEmpty())
        return { area.getWidth(), area.getHeight() };

    return { juce::jmax (0, (int) source->getPropertyValue ("width")), juce::jmax (0, (int) source->getPropertyValue ("height")) };
}

//==============================================================================
void ScriptContentComponent::ComponentDragInfo::callRepaint()
{
    if (! paintRoutine.isValid() || paintRoutine.getEngine() == nullptr || ! graphics.isObject() || stopped.load())
        return;

    // Off the message thread the routine runs right here, and its drawing is flushed before this
    // returns.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        paintNow();
        return;
    }

    auto* mc = getMainController();
    auto* module = parent.getScriptProcessor();

    if (mc == nullptr || module == nullptr)
        return;

    // The task may run after the drag has been deleted, so it holds a weak reference and does
    // nothing when that has become null.
    juce::WeakReference<ComponentDragInfo> weakThis (this);

    mc->getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::LowPriorityCallbackExecution, module,
                                           [weakThis] (Processor*) -> juce::Result
    {
        // The task may run at once on the message thread (no audio running): it paints
        // directly instead of asking for another task.
        if (auto* d = weakThis.get())
            d->paintNow();

        return juce::Result::ok();
    });
}

void ScriptContentComponent::ComponentDragInfo::paintNow()
{
    auto* g = dynamic_cast<ScriptingObjects::GraphicsObject*> (graphics.getObject());

    if (g == nullptr || stopped.load() || ! paintRoutine.isValid() || paintRoutine.getEngine() == nullptr)
        return;

    // A fresh object for each call, so a script that keeps an earlier one does not see its values
    // change. The var in args owns it during the call.
    auto* paintObject = new juce::DynamicObject();
    paintObject->setProperty ("area", getPaintArea());
    paintObject->setProperty ("source", source->getName().toString());
    paintObject->setProperty ("target", getCurrentTargetId());
    paintObject->setProperty ("valid", valid.load());

    const juce::var args[] = { graphics, juce::var (paintObject) };
    // Counted before the call, so a routine that ends in an error counts too.
    numPaintCalls.fetch_add (1);
    paintRoutine.callSync (args, 2);

    // Whatever the routine drew before an error is the image.
    g->drawActionHandler.flush();
}

//==============================================================================
bool ScriptContentComponent::ComponentDragInfo::updateTarget (bool forceUpdate, juce::var& result)
{
    // There is a target only between the start of the framework's drag and stop(); outside that
    // time result is left as it was.
    if (! startedDragging.load() || stopped.load())
        return false;

    const auto known = getCurrentTargetId();

    // The search walks the widgets: only the message thread may do it.
    if ((! forceUpdate && known.isNotEmpty()) || ! juce::MessageManager::existsAndIsCurrentThread())
    {
        if (known.isEmpty())
            return false;

        result = known;
        return true;
    }

    // The null source component means that the point is in screen coordinates; getLocalPoint()
    // brings it into those of the content.
    const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    return updateTargetAt (parent.getLocalPoint (nullptr, screen), result);
}

// A hit changes the target but leaves the valid flag alone, which setTargetValid() sets; a miss
// clears both. The source's own widget is not skipped, so a drag can have its own panel as target.
bool ScriptContentComponent::ComponentDragInfo::updateTargetAt (juce::Point<int> position, juce::var& result)
{
    setCurrentTargetId ({});

    // The topmost first: the last wrapper lies above the ones before it.
    for (int i = parent.getNumWrappers(); --i >= 0;)
    {
        auto* w = parent.getWrapper (i);
        auto* widget = w != nullptr ? w->getComponent() : nullptr;
        auto* sc = w != nullptr ? w->getScriptComponent() : nullptr;

        if (widget == nullptr || sc == nullptr || ! componentDragInfoHelpers::isVisibleWithin (widget, &parent))
            continue;

        // A widget's bounds are relative to its parent, which may be another widget, so they are
        // converted before they are compared with the position.
        const auto bounds = parent.getLocalArea (widget->getParentComponent(), widget->getBounds());

        if (! bounds.contains (position))
            continue;

        // Repaints are asked for only when the target changes: the old one can drop its highlight
        // and the new one can show it, while moves inside the same widget cost nothing.
        if (sc != currentTarget.get())
        {
            if (currentTarget != nullptr)
                currentTarget->sendRepaintMessage();

            sc->sendRepaintMessage();
            currentTarget = sc;
        }

        setCurrentTargetId (sc->getName().toString());
        result = sc->getName().toString();
        return true;
    }

    if (currentTarget != nullptr)
        currentTarget->sendRepaintMessage();

    currentTarget = nullptr;
    // With the flag cleared and the name empty, a drag that ends here reports false and no target.
    valid.store (false);
    return false;
}

//==============================================================================
juce::ScaledImage ScriptContentComponent::ComponentDragInfo::renderDragImage()
{
    const auto size = getImageSize();
    const auto scale = componentDragInfoHelpers::totalTransformScale (findSourceWidget());

    // The image is held to maxImageSide: a size that a script gives must not ask for more
    // memory than a screen's worth (a failed allocation would bring the interface down).
    const auto pixels = [scale] (int side) { return (int) juce::jmin ((double) maxImageSide, (double) ((float) side * scale)); };
    // A side of 100 at scale 1.5 gives 150 pixels. A side of 3000 at scale 2 would need 6000 and
    // is held to 4096, which shows the first 2048 logical pixels. The limit is applied before the
    // cast, so a huge side cannot overflow the int.
    const auto w = pixels (size.x);
    const auto h = pixels (size.y);

    // An image needs at least one pixel each way: a source without a size gives a single
    // transparent pixel, and the drawing below is skipped.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);

    if (auto* g = dynamic_cast<ScriptingObjects::GraphicsObject*> (graphics.getObject()); g != nullptr && w > 0 && h > 0)
    {
        juce::Graphics ig (image);
        // The routine draws in logical pixels, the units of the area it was given; this transform
        // takes them to image pixels.
        ig.addTransform (juce::AffineTransform::scale (scale));
        DrawActions::Handler::Iterator it (&g->drawActionHandler);
        it.render (ig, size.x, size.y, scale);
    }

    renderedImage = image;
    imageScale = scale;
    return juce::ScaledImage (renderedImage, (double) imageScale);
}

void ScriptContentComponent::ComponentDragInfo::newPaintActionsAvailable()
{
    // A drawing that was still under way when the drag ended arrives here and is dropped, so it
    // cannot start the drag anew.
    if (stopped.load())
        return;

    if (startedDragging.load())
    {
        // The running drag shows the new drawing.
        const auto image = renderDragImage();

        // The image component keeps its place and takes the image's logical size.
        if (parent.isDragAndDropActive())
            parent.setDragImageForIndex (0, image);

        return;
    }

    auto* widget = findSourceWidget();
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    // The framework starts a drag only from a gesture that is still going on: an image that
    // comes too late ends the drag at once, so that the script hears of it.
    if (widget == nullptr || ! mouse.isDragging())
    {
        stop();
        return;
    }

    // Stays empty unless the description has a pair; startDragging() then gets a null pointer and
    // JUCE places the image itself.
    std::optional<juce::Point<int>> offset;
    const auto o = dragData.getProperty ("offset", {});

    if (o.isArray() && o.size() == 2)
        offset = juce::Point<int> (juce::roundToInt ((double) o[0]), juce::roundToInt ((double) o[1]));

    juce::Component* dragFrom = widget;
    const auto area = getDescriptionArea();

    if (! area.isEmpty())
    {
        if (areaView == nullptr)
        {
            areaView = std::make_unique<juce::Component> ("DragArea");
            // The view lies on top of the source widget and only marks where the drag starts, so
            // mouse events must go through it to the widget.
            areaView->setInterceptsMouseClicks (false, false);
        }

        widget->addAndMakeVisible (*areaView);
        areaView->setBounds (area);
        dragFrom = areaView.get();
    }

    const auto image = renderDragImage();
    // Set before the call, because updateTarget() gives no target until the flag is set, and a
    // target may be asked for while the drag is starting.
    startedDragging.store (true);
    parent.startDragging (dragData, dragFrom, image, false, offset.has_value() ? &*offset : nullptr);

    // If JUCE did not take up the drag, nothing else would end it, so it is stopped here and the
    // script's callback still hears of it.
    if (! parent.isDragAndDropActive())
        stop();
}

void ScriptContentComponent::ComponentDragInfo::stop()
{
    // The exchange lets exactly one caller through, even when two threads arrive together, so the
    // callback is queued once at most.
    if (stopped.exchange (true))
        return;

    // The view is only detached here; the object itself lives until the destructor.
    if (areaView != nullptr)
        if (auto* p = areaView->getParentComponent())
            p->removeChildComponent (areaView.get());

    renderedImage = {};

    if (isModulationDrag())
    {
        setCurrentTargetId ({});
        currentTarget = nullptr;
        return;
    }

    if (dragCallback.isValid())
    {
        // The flag and the name are copied into the arguments before the name is cleared below;
        // the other way round the script would be told an empty target.
        const juce::var args[] = { valid.load(), getCurrentTargetId() };
        dragCallback.call (args, 2);
    }

    setCurrentTargetId ({});

    if (auto target = currentTarget)
    {
        // The lambda holds its own counted reference and nothing of this object, so the target can
        // still repaint if the drag is deleted before the message runs.
        juce::MessageManager::callAsync ([target] { target->sendRepaintMessage(); });
        currentTarget = nullptr;
    }
}

} // namespace kobu
