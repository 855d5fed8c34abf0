// The methods a script calls on a panel, registered once for every panel.

#include "scripting/components/ScriptPanel.h"

#include "core/settings/GlobalSettingManager.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "scripting/graphics/ScriptedDrawActions.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>
#include <utility>

namespace kobu::ScriptingApi
{

using ScriptPanel = Content::ScriptPanel;

//==============================================================================
void ScriptPanel::registerPanelMethods()
{
    // The lambdas capture nothing, so the panel a call is meant for arrives as o. The cast turns
    // away an object of another type, and a method that has no result to give then does nothing
    // and returns undefined.
    registerMethod0 ("repaint", [] (ApiClass* o)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->repaint();
        return juce::var::undefined();
    });

    // Takes the same path as repaint(), so a script gets the same behaviour from either name.
    registerMethod0 ("repaintImmediately", [] (ApiClass* o)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->repaint();
        return juce::var::undefined();
    });

    registerMethod1 ("setPaintRoutine", [] (ApiClass* o, const juce::var& f)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->setPaintRoutine (f);
        return juce::var::undefined();
    });

    // The casts cut the offsets towards zero: 12.7 becomes 12 and -3.5 becomes -3.
    registerMethod3 ("setImage", [] (ApiClass* o, const juce::var& prettyName, const juce::var& xOffset, const juce::var& yOffset)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->setImage (prettyName.toString(), (int) xOffset, (int) yOffset);
        return juce::var::undefined();
    });

    registerMethod1 ("setMouseCallback", [] (ApiClass* o, const juce::var& f)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o))
        {
            // The holder is assigned first because the calls below act on the one now stored in
            // the panel. Done before the assignment, they would set up the holder that is being
            // replaced. The file drop and timer callbacks follow the same order.
            p->mouseCallback = WeakCallbackHolder (p->getScriptProcessor(), p, f, 1);
            p->mouseCallback.bindThisObject (p);
            p->mouseCallback.holdFunctionStrongly();
            p->mouseCallback.setHighPriority (true);
            p->mouseCallback.registerAsCallbackSource (p, "mouseCallback");
        }

        return juce::var::undefined();
    });

    registerMethod1 ("setLoadingCallback", [] (ApiClass* o, const juce::var& f)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->setLoadingCallback (f);
        return juce::var::undefined();
    });

    registerMethod1 ("setTimerCallback", [] (ApiClass* o, const juce::var& f)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o))
        {
            // Setting the callback does not start the timer; a script calls startTimer() for that.
            // Unlike the mouse and file drop callbacks, this one is not given high priority.
            p->timerCallbackHolder = WeakCallbackHolder (p->getScriptProcessor(), p, f, 0);
            p->timerCallbackHolder.bindThisObject (p);
            p->timerCallbackHolder.holdFunctionStrongly();
            p->timerCallbackHolder.registerAsCallbackSource (p, "timerCallback");
        }

        return juce::var::undefined();
    });

    registerMethod3 ("setFileDropCallback", [] (ApiClass* o, const juce::var& level, const juce::var& wildcards, const juce::var& f)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o))
        {
            // The level and the wildcards are stored as plain text and not checked here. A new
            // call replaces both together with the function, so one panel has one drop setup at a
            // time.
            p->fileDropLevel = level.toString();
            p->fileDropExtension = wildcards.toString();
            p->fileDropCallback = WeakCallbackHolder (p->getScriptProcessor(), p, f, 1);
            p->fileDropCallback.bindThisObject (p);
            p->fileDropCallback.holdFunctionStrongly();
            p->fileDropCallback.setHighPriority (true);
            p->fileDropCallback.registerAsCallbackSource (p, "fileDropCallback");
        }

        return juce::var::undefined();
    });

    registerMethod1 ("startTimer", [] (ApiClass* o, const juce::var& ms)
    {
        // A fractional interval is cut to a whole number: 33.9 becomes 33.
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->startPanelTimer ((int) ms);
        return juce::var::undefined();
    });

    registerMethod0 ("stopTimer", [] (ApiClass* o)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->stopPanelTimer();
        return juce::var::undefined();
    });

    registerMethod2 ("loadImage", [] (ApiClass* o, const juce::var& reference, const juce::var& prettyName)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->loadImage (reference.toString(), prettyName.toString());
        return juce::var::undefined();
    });

    registerMethod0 ("unloadAllImages", [] (ApiClass* o)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->unloadAllImages();
        return juce::var::undefined();
    });

    registerMethod1 ("isImageLoaded", [] (ApiClass* o, const juce::var& prettyName)
    {
        auto* p = dynamic_cast<ScriptPanel*> (o);
        // The null test comes first in the expression, so an object that is not a panel gives
        // false instead of undefined. isVisibleAsPopup() and removeFromParent() answer in the same
        // way.
        return juce::var (p != nullptr && p->isImageLoaded (prettyName.toString()));
    });

    registerMethod1 ("setDraggingBounds", [] (ApiClass* o, const juce::var& area)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->dragBounds = area;
        return juce::var::undefined();
    });

    registerMethod2 ("setPopupData", [] (ApiClass* o, const juce::var& layoutData, const juce::var& position)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->setPopupData (layoutData, position);
        return juce::var::undefined();
    });

    // The action name is not shown anywhere: the undo history has no names.
    registerMethod3 ("setPanelValueWithUndo", [] (ApiClass* o, const juce::var& oldValue, const juce::var& newValue, const juce::var&)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->setPanelValueWithUndo (oldValue, newValue);
        return juce::var::undefined();
    });

    registerMethod1 ("showAsPopup", [] (ApiClass* o, const juce::var& closeOthers)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->showAsPopup ((bool) closeOthers);
        return juce::var::undefined();
    });

    registerMethod0 ("closeAsPopup", [] (ApiClass* o)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->closeAsPopup();
        return juce::var::undefined();
    });

    registerMethod1 ("setIsModalPopup", [] (ApiClass* o, const juce::var& modal)
    {
        // Stores the flag alone; a popup is neither opened nor closed by this call.
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->modalPopup = (bool) modal;
        return juce::var::undefined();
    });

    registerMethod0 ("isVisibleAsPopup", [] (ApiClass* o)
    {
        auto* p = dynamic_cast<ScriptPanel*> (o);
        return juce::var (p != nullptr && p->shownAsPopup);
    });

    // The return type is spelled out because the compiler cannot deduce one from the empty braces
    // below. Those give a void var, which is not the same value as the undefined that most methods
    // here return.
    registerMethod0 ("addChildPanel", [] (ApiClass* o) -> juce::var
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o))
            return juce::var (p->addChildPanel());

        return {};
    });

    registerMethod0 ("removeFromParent", [] (ApiClass* o)
    {
        auto* p = dynamic_cast<ScriptPanel*> (o);
        return juce::var (p != nullptr && p->removeFromParent());
    });

    registerMethod0 ("getChildPanelList", [] (ApiClass* o) -> juce::var
    {
        // A new array is built for every call, so a script that adds to or sorts the list does not
        // change the panel's own children. The entries refer to the child panels themselves, not
        // to copies. A panel without children gives an empty array, not undefined, so a script can
        // loop over the result without a test.
        juce::Array<juce::var> list;

        if (auto* p = dynamic_cast<ScriptPanel*> (o))
            for (auto* c : p->getChildPanels())
                list.add (juce::var (c));

        return juce::var (list);
    });

    registerMethod0 ("getParentPanel", [] (ApiClass* o) -> juce::var
    {
        // A panel without a parent falls through both tests and gives undefined, which a script
        // can use to stop when it walks upwards.
        if (auto* p = dynamic_cast<ScriptPanel*> (o))
            if (auto* parent = p->parentPanel.get())
                return juce::var (parent);

        return juce::var::undefined();
    });

    registerMethod3 ("setMouseCursor", [] (ApiClass* o, const juce::var& icon, const juce::var& colour, const juce::var& hitPoint)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->setMouseCursor (icon, colour, hitPoint);
        return juce::var::undefined();
    });

    registerMethod0 ("getAnimationData", [] (ApiClass* o) -> juce::var
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o))
            return p->getAnimationData();

        return {};
    });

    registerMethod1 ("setAnimation", [] (ApiClass* o, const juce::var& lottieText)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->setAnimation (lottieText.toString());
        return juce::var::undefined();
    });

    registerMethod1 ("setAnimationFrame", [] (ApiClass* o, const juce::var& frame)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o)) p->setAnimationFrame ((int) frame);
        return juce::var::undefined();
    });

    // The move flag has no effect: dragged files are offered for copying only.
    registerMethod3 ("startExternalFileDrag", [] (ApiClass* o, const juce::var& files, const juce::var&, const juce::var& onFinish) -> juce::var
    {
        // The result of the call goes back to the script, so unlike startInternalDrag() this
        // method can tell it that no drag began. The plain false below becomes a var through the
        // declared return type.
        if (auto* p = dynamic_cast<ScriptPanel*> (o))
            return p->startExternalFileDrag (files, onFinish);

        return false;
    });

    // The interface component that shows the content starts the drag; true either way.
    registerMethod1 ("startInternalDrag", [] (ApiClass* o, const juce::var& dragData)
    {
        if (auto* p = dynamic_cast<ScriptPanel*> (o))
        {
            if (auto* c = p->getContent())
            {
                // A copy that can be changed is made for the call, since the argument itself is
                // const.
                auto data = dragData;
                c->sendDragAction (Content::RebuildListener::Start, p, data);
            }
        }

        return juce::var (true);
    });
}

//==============================================================================
int ScriptPanel::getNumChildElements() const
{
    // Counting can build the list, because getDebugChildren() fills it on first use. The lock
    // therefore covers the build as well as the read.
    const juce::ScopedLock sl (debugLock);
    return getDebugChildren().size();
}

juce::ReferenceCountedObjectPtr<DebugInformationBase> ScriptPanel::getChildElement (int index)
{
    // The result is a counted pointer, so a row that was handed out lives on when
    // clearDebugChildren() empties the list. An index outside the list gives a null pointer.
    const juce::ScopedLock sl (debugLock);
    return getDebugChildren()[index];
}

// Which rows exist is decided when the list is built. Emptying it makes the next request build it
// anew, which is how a callback or a child panel set since then gets its proper row.
void ScriptPanel::clearDebugChildren()
{
    const juce::ScopedLock sl (debugLock);
    debugChildren.clear();
}

// Takes no lock itself: getNumChildElements() and getChildElement() hold debugLock around the
// call, and a new caller has to do the same.
const juce::ReferenceCountedArray<DebugInformationBase>& ScriptPanel::getDebugChildren() const
{
    // Never empty once made: every callback has its row.
    if (! debugChildren.isEmpty())
        return debugChildren;

    // A row can outlive the panel, so it holds a weak reference and not a plain pointer. The cast
    // is needed because this method is const while the readers take a panel they may change.
    juce::WeakReference<ScriptPanel> weakThis (const_cast<ScriptPanel*> (this));

    // This helper may capture this, as it is used only during the build. The inner lambda stays in
    // the row and so must hold nothing but the weak reference and the reader.
    const auto addValue = [this, weakThis] (const char* name, std::function<juce::var (ScriptPanel&)> read)
    {
        // The reader runs when the row is asked for its value, so the row shows the present value
        // and not the one at build time. Once the panel is gone it gives an empty var.
        debugChildren.add (new LambdaValueInformation ([weakThis, read]() -> juce::var
        {
            if (auto* p = weakThis.get())
                return read (*p);

            return {};
        }, juce::Identifier ("%PARENT%." + juce::String (name)), {}, getTypeNumber(), {}));
    };

    // An object without properties gets no row. The pointer is tested first because the data need
    // not be an object.
    if (auto* d = dataObject.getDynamicObject(); d != nullptr && d->getProperties().size() > 0)
        addValue ("data", [] (ScriptPanel& p) { return p.dataObject; });

    if (! childPanels.isEmpty())
        addValue ("childPanels", [] (ScriptPanel& p)
        {
            juce::Array<juce::var> list;

            for (auto* c : p.getChildPanels())
                list.add (juce::var (c));

            return juce::var (list);
        });

    if (paintRoutine.isObject())
        addValue ("paintRoutine", [] (ScriptPanel& p) { return p.paintRoutine; });

    // The table keeps pointers so that the holders are not copied. With the three optional rows
    // above, a list has from four rows, for a bare panel, up to seven.
    const std::pair<const WeakCallbackHolder*, const char*> callbacks[] =
    {
        { &timerCallbackHolder, "timerCallback" },
        { &mouseCallback, "mouseCallback" },
        { &loadingCallback, "loadingCallback" },
        { &fileDropCallback, "fileCallback" }
    };

    // A callback that is not set has its row all the same, with nothing in it.
    for (const auto& [holder, name] : callbacks)
    {
        if (holder->isValid())
            debugChildren.add (holder->createDebugObject (name));
        else
            addValue (name, [] (ScriptPanel&) { return juce::var::undefined(); });
    }

    return debugChildren;
}

bool ScriptPanel::collectCyclicReferences (CycleCheckState& state, const juce::Identifier& path)
{
    // The values are passed on under their names, with the panel as the object that owns them.
    // Data that refers back to its own panel can then be found as a cycle.
    juce::NamedValueSet values;
    values.set ("data", dataObject);
    values.set ("popupData", popupData);
    return checkNamedValuesForCycles (state, juce::var (this), path, values);
}

} // namespace kobu::ScriptingApi
