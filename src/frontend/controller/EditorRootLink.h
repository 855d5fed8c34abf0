#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
    class Component;
}

namespace kobu
{

/** The main controller's link to the root component of its open editor.

    A few interface helpers that the engine hands out need a component of the editor when
    their caller gives them none of its own (the watch table's graph popup looks for its
    module panel there). The engine includes no interface code, so the editor implements
    Owner and sets itself here while it is open; the link holds it weakly, so an editor that
    is gone is never reached even if it did not clear the link. Message thread only.
*/
class EditorRootLink
{
public:
    /** The side that knows the root component: the product's editor. */
    class Owner
    {
    public:
        virtual ~Owner()                                            { masterReference.clear(); }

        /** The component at the root of the editor's interface (null while there is none). */
        virtual juce::Component* getEditorRootComponent() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    };

    /** Makes the owner the one whose root component the link answers. */
    void set (Owner* newOwner) noexcept                             { owner = newOwner; }

    /** Drops the owner, when it is still the one set (a later editor keeps its link). */
    void clear (Owner* oldOwner) noexcept;

    /** The root component of the owner set, or null without one. */
    juce::Component* getRootComponent() const;

private:
    juce::WeakReference<Owner> owner;
};

} // namespace kobu
