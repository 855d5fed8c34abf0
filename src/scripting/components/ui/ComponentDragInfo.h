#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "frontend/controller/ControlledObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/graphics/DrawActions.h"

#include <atomic>
#include <memory>

namespace kobu
{

//==============================================================================
/**
    The state of one internal drag that a script started from one of its panels
    (ScriptPanel.startInternalDrag()).

    The drag description names a paint routine ("paintRoutine", two arguments: a graphics
    object and { area, source, target, valid }) that draws the drag image, and a callback
    ("dragCallback") that hears the end of the drag with whether it was dropped on an accepted
    target and that target's name; an "isValid" function, when there is one, decides whether a
    target accepts the drop. "area" ([x, y, w, h] in the source) sets the part of the source
    the drag starts from and the image's size, "offset" ([x, y]) where the image hangs under
    the mouse.

    The paint routine runs on the script's thread (callRepaint() moves there from the message
    thread). When its drawing is ready, the drag starts from the source's widget with the image
    rendered at the interface's scale, or the running drag gets the new image. While the drag
    runs, the content component asks for the component under the mouse (updateTarget()); the
    topmost visible widget there is the target.

    A drag whose image is ready only after the mouse was let go cannot start: it ends at once,
    and its callback hears false and an empty target.

    A modulation drag (its "Type" is "ModulationDrag") ends without a callback.

    Owned by the content component, which keeps at most one running drag. Created on any
    thread; the drag itself, the target search and the end run on the message thread.
*/
class ScriptContentComponent::ComponentDragInfo : public DrawActions::Handler::Listener,
                                                  public ControlledObject
{
public:
    /** A drag of the script component (its widget found later, on the message thread) with the
        description. The paint routine and the callback are bound when both are functions;
        otherwise nothing is drawn and the drag never starts.
    */
    ComponentDragInfo (ScriptContentComponent& parent, ScriptComponent& source, const juce::var& dragData);
    ~ComponentDragInfo() override;

    //==============================================================================
    /** Runs the paint routine for the current target and validity: later on the script's
        thread when called on the message thread, else at once. Nothing without a routine.
    */
    void callRepaint();

    /** Finds the target under the main mouse position (message thread; elsewhere only the
        known target is given). Unless forced, a known target is given without a search. True
        and the target's name in the result when there is one.
    */
    bool updateTarget (bool forceUpdate, juce::var& result);

    /** The same search at a position in the content component's coordinates. */
    bool updateTargetAt (juce::Point<int> positionInContent, juce::var& result);

    /** The largest width and height of a drag image, in pixels: larger than a screen, and
        small enough that no size a script gives can ask for more memory than that.
    */
    static constexpr int maxImageSide = 4096;

    /** The drag image of the latest drawing and its scale (the product of the transform scales
        of the source widget and its parents), each side at most maxImageSide pixels. Message
        thread.
    */
    juce::ScaledImage renderDragImage();

    /** Ends the drag: the drag image goes; a drag that is not a modulation drag queues the
        callback with (valid, target) and asks the last target to repaint. Once only.
    */
    void stop();

    //==============================================================================
    bool isStopped() const noexcept                                 { return stopped.load(); }

    /** True once the drag of the framework runs (the image was ready while the mouse was down). */
    bool hasStartedDragging() const noexcept                        { return startedDragging.load(); }

    bool isModulationDrag() const;

    /** True when the paint routine and the callback are functions (a graphics object exists). */
    bool hasGraphics() const noexcept                               { return graphics.isObject(); }

    juce::String getCurrentTargetId() const;
    ScriptComponent* getCurrentTarget() const noexcept              { return currentTarget.get(); }

    bool isTargetValid() const noexcept                             { return valid.load(); }
    void setTargetValid (bool isValid) noexcept                     { valid.store (isValid); }

    const juce::var& getDragData() const noexcept                   { return dragData; }
    ScriptComponent* getSourceScriptComponent() const noexcept      { return source.get(); }

    /** The widget the drag started from (the area view or the source widget), or null. */
    juce::Component* getDragSourceComponent() const noexcept;

    /** The widget of the source component (message thread), or null. */
    juce::Component* findSourceWidget();

    /** How often the paint routine ran. */
    int getNumPaintCalls() const noexcept                           { return numPaintCalls.load(); }

    /** The graphics object's drawing is ready: starts the drag or replaces its image. */
    void newPaintActionsAvailable() override;

private:
    /** Runs the paint routine on the calling thread and publishes its drawing. */
    void paintNow();

    /** The "area" of the description ([x, y, w, h]); empty when missing or not positive. */
    juce::Rectangle<int> getDescriptionArea() const;

    /** The "area" that the paint routine is given: [0, 0, w, h] of the description's area, or
        of the source's size when that area is missing or not positive.
    */
    juce::var getPaintArea() const;

    /** The size of the drag image in logical pixels. */
    juce::Point<int> getImageSize() const;

    void setCurrentTargetId (const juce::String& id);

    ScriptContentComponent& parent;
    ScriptComponent::Ptr source;
    juce::var sourceObject;
    juce::var dragData;
    juce::var graphics;
    WeakCallbackHolder paintRoutine;
    WeakCallbackHolder dragCallback;

    juce::Component::SafePointer<juce::Component> sourceComponent;
    std::unique_ptr<juce::Component> areaView;
    ScriptComponent::Ptr currentTarget;
    juce::Image renderedImage;
    float imageScale = 1.0f;

    juce::SpinLock targetLock;
    juce::String currentTargetId;
    std::atomic<bool> valid { false }, stopped { false }, startedDragging { false };
    std::atomic<int> numPaintCalls { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComponentDragInfo)
    JUCE_DECLARE_NON_COPYABLE (ComponentDragInfo)
};

} // namespace kobu
