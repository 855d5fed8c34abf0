#pragma once

#include "ui/viewers/ComponentWithPreferredSize.h"
#include "scripting/components/ScriptComponent.h"
#include "update/PooledUIUpdater.h"

namespace kobu
{

/** A body item that shows a script component (held weakly), ticked by the pooled interface
    updater of the component's main controller.
*/
class MapItemWithScriptComponentConnection : public juce::Component,
                                             public ComponentWithPreferredSize,
                                             public PooledUIUpdater::SimpleTimer
{
public:
    MapItemWithScriptComponentConnection (ScriptingApi::Content::ScriptComponent* component, int preferredWidth, int preferredHeight);

    int getPreferredWidth() const override                          { return preferredWidth; }
    int getPreferredHeight() const override                         { return preferredHeight; }

    /** The updater of the component's main controller, or null. */
    static PooledUIUpdater* getUpdaterOf (ScriptingApi::Content::ScriptComponent* component);

protected:
    const int preferredWidth, preferredHeight;
    juce::WeakReference<ScriptingApi::Content::ScriptComponent> component;
};

} // namespace kobu
