#include "scripting/components/ui/ScriptContentComponent.h"

#include "core/modulation/MatrixIds.h"
#include "frontend/controller/MainController.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ui/ComponentDragInfo.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/widgets/MatrixSliderDrag.h"
#include "update/threading/LockHelpers.h"

/*  The content component's drags: the internal drags that script panels start, their drop
    targets and the end of a drag.
*/

namespace kobu
{

ScriptContentComponent::ComponentDragInfo* ScriptContentComponent::getCurrentDrag() const
{
    const juce::ScopedLock sl (dragLock);
    return currentDrag.get();
}

void ScriptContentComponent::startDragInfo (ComponentDragInfo& d)
{
    // A drag with a paint routine starts once its image is painted; one without starts with
    // an empty image, on the message thread as well, while the mouse gesture still runs.
    if (d.hasGraphics())
    {
        d.callRepaint();
        return;
    }

    // The drag info is looked up again there: only the message thread deletes it.
    juce::Component::SafePointer<ScriptContentComponent> safe (this);
    const auto* expected = &d;

    juce::MessageManager::callAsync ([safe, expected]
    {
        if (auto* c = safe.getComponent())
            if (auto* info = c->getCurrentDrag(); info == expected && ! info->isStopped() && ! info->hasStartedDragging())
                info->newPaintActionsAvailable();
    });
}

void ScriptContentComponent::disposeDragInfo (std::unique_ptr<ComponentDragInfo> d)
{
    if (d == nullptr)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        d.reset();
        return;
    }

    juce::MessageManager::callAsync ([p = d.release()] { delete p; });
}

bool ScriptContentComponent::onDragAction (int action, ScriptComponent* source, juce::var& data)
{
    if (action == Content::RebuildListener::Start)
    {
        if (source == nullptr || content.get() == nullptr)
            return false;

        std::unique_ptr<ComponentDragInfo> previous;
        ComponentDragInfo* toStart = nullptr;
        const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

        {
            // The script thread paints under this lock (it holds the script lock already);
            // the message thread never runs script code while it holds this one, and only
            // the message thread deletes a drag info.
            const juce::ScopedLock sl (dragLock);

            if (currentDrag != nullptr && ! currentDrag->isStopped())
                return false;

            previous = std::move (currentDrag);
            currentDrag = std::make_unique<ComponentDragInfo> (*this, *source, data);

            if (currentDrag->isModulationDrag())
            {
                if (juce::MessageManager::existsAndIsCurrentThread())
                {
                    MatrixIds::Helpers::repaintMatrixSlidersOnDrag (*this, data, 1);
                }
                else
                {
                    juce::Component::SafePointer<ScriptContentComponent> safe (this);

                    juce::MessageManager::callAsync ([safe, data]
                    {
                        if (auto* c = safe.getComponent())
                            MatrixIds::Helpers::repaintMatrixSlidersOnDrag (*c, data, 1);
                    });
                }
            }

            if (onMessageThread)
                toStart = currentDrag.get();
            else
                startDragInfo (*currentDrag);
        }

        if (toStart != nullptr)
            startDragInfo (*toStart);

        disposeDragInfo (std::move (previous));
        return true;
    }

    if (action == Content::RebuildListener::Repaint)
    {
        ComponentDragInfo* toPaint = nullptr;

        {
            const juce::ScopedLock sl (dragLock);

            if (currentDrag == nullptr || currentDrag->isStopped())
                return false;

            if (juce::MessageManager::existsAndIsCurrentThread())
                toPaint = currentDrag.get();
            else
                currentDrag->callRepaint();
        }

        if (toPaint != nullptr)
            toPaint->callRepaint();

        return true;
    }

    if (action == Content::RebuildListener::Query)
    {
        const juce::ScopedLock sl (dragLock);

        if (currentDrag == nullptr || currentDrag->isStopped())
            return false;

        return currentDrag->updateTarget (false, data);
    }

    return false;
}

bool ScriptContentComponent::isInterestedInDragSource (const SourceDetails&)
{
    if (! isDragAndDropActive())
        return false;

    // Only this thread deletes a drag info: the pointer stays good for this call.
    auto* d = getCurrentDrag();

    if (d == nullptr || d->isStopped() || ! d->hasStartedDragging())
        return false;

    const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    return updateDropTarget (*d, getLocalPoint (nullptr, screen));
}

bool ScriptContentComponent::updateDropTarget (ComponentDragInfo& drag, juce::Point<int> position)
{
    auto* d = &drag;
    const auto before = d->getCurrentTargetId();
    juce::var found;
    d->updateTargetAt (position, found);
    const auto now = d->getCurrentTargetId();

    if (now == before)
        return d->isTargetValid();

    // Empty space never takes the drop.
    bool answer = now.isNotEmpty();

    if (answer)
    {
        const auto isValidFunction = d->getDragData().getProperty ("isValid", {});

        if (isValidFunction.isObject() && dynamic_cast<WeakCallbackHolder::CallableObject*> (isValidFunction.getObject()) != nullptr)
        {
            auto* mc = ownerProcessor != nullptr ? ownerProcessor->getMainController() : nullptr;

            if (mc != nullptr)
            {
                const LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

                if (sl.isRefused())
                {
                    answer = false;
                }
                else
                {
                    WeakCallbackHolder f (scriptingProcessor, nullptr, isValidFunction, 1);
                    const juce::var argument (now);
                    juce::var result;
                    f.callSync (&argument, 1, &result);
                    answer = (bool) result;
                }
            }
        }
    }

    if (auto* target = d->getCurrentTarget())
        target->sendRepaintMessage();

    d->setTargetValid (answer);
    return answer;
}

void ScriptContentComponent::itemDropped (const SourceDetails&)
{
    if (! isDragAndDropActive())
        return;

    std::unique_ptr<ComponentDragInfo> d;

    {
        const juce::ScopedLock sl (dragLock);
        d = std::move (currentDrag);
    }

    if (d != nullptr)
        d->stop();
}

void ScriptContentComponent::dragOperationEnded (const SourceDetails& details)
{
    std::unique_ptr<ComponentDragInfo> d;

    {
        const juce::ScopedLock sl (dragLock);

        // A drag of another source (a modulation dragger of the framework) is not ours.
        if (currentDrag == nullptr || ! currentDrag->hasStartedDragging()
             || details.sourceComponent.get() != currentDrag->getDragSourceComponent())
            return;

        d = std::move (currentDrag);
    }

    if (! d->isStopped())
        d->stop();

    if (d->isModulationDrag())
        MatrixIds::Helpers::repaintMatrixSlidersOnDrag (*this, d->getDragData(), 0);
}

} // namespace kobu
