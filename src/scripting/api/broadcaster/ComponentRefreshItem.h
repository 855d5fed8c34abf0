#pragma once

#include "scripting/api/ScriptBroadcaster.h"

#include <atomic>

namespace kobu { class ComponentWithPreferredSize; }

namespace kobu::ScriptingObjects
{

/** A target that ignores the message's arguments and refreshes each of its components in one
    fixed way: "repaint", "changed" (the control callback), "updateValueFromProcessorConnection",
    "loseFocus" or "resetValueToDefault". Any other text (the comparison keeps case) refreshes
    nothing. Every message stamps the refresh time of each component, which the map's
    indicators flash on, whatever the mode.
*/
struct ScriptBroadcaster::ComponentRefreshItem : public TargetBase
{
    enum RefreshMode
    {
        repaint = 0,
        changed,
        updateValueFromProcessorConnection,
        loseFocus,
        resetValueToDefault,
        numRefreshModes
    };

    /** The time of the last refresh of one component (the millisecond counter, 0 at first),
        shared with the map's indicator of the component.
    */
    struct RefCountedTime : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<RefCountedTime>;
        std::atomic<juce::uint32> lastTime { 0 };
    };

    ComponentRefreshItem (const juce::var& components, const juce::String& modeText, const juce::var& metadata);

    /** addComponentRefreshListener: true (unknown components and modes are reported on the
        console and the target is added all the same).
    */
    static bool add (ScriptBroadcaster& owner, const juce::var& componentIds, const juce::var& refreshMode, const juce::var& metadata);

    /** The mode of a text, numRefreshModes when it is none of them. */
    static int getModeFor (const juce::String& text);

    juce::Identifier getItemTypeId() const override                 { return "ComponentRefreshItem"; }

    /** Per component: [component, its refresh time, the mode text]. */
    juce::Array<juce::var> createChildArray() const override;

    /** The broadcaster map's body item for a child of this item ([component, refresh time, mode
        text]: the mode, flashing at every refresh), null for any other child; made by the
        interface side.
    */
    static ComponentWithPreferredSize* createRefreshBlinkItem (juce::Component* parent, const juce::var& child);


    juce::Result callSync (const juce::Array<juce::var>& arguments) override;

    juce::ReferenceCountedArray<RefCountedTime> refreshTimes;
    juce::String refreshModeText;
    int refreshMode = numRefreshModes;
};

} // namespace kobu::ScriptingObjects
