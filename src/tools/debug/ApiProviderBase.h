#pragma once

#include "tools/debug/DebugInformationBase.h"
#include "update/LambdaBroadcaster.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>

namespace kobu
{

class SharedScriptServices;

/** What the editor's script tools (the watch table, hover tips, value popups) ask of
    something that holds script values: its watch-table entries, a colour and a letter for
    each entry kind, a hover text for a token and the debuggable object a token names.
*/
class ApiProviderBase
{
public:
    class ApiComponentBase;

    /** What findDebugObject found: an object that the provider holds, or a view made for this
        question, which the result owns.

        An object that lives by reference count (a script value: an evaluation may have made
        it, and the script may let it go at any time) is held by the result too, so that it
        stays valid for as long as the caller keeps the result. Other objects belong to the
        provider and stay valid while its entries stay as they are.
    */
    class FoundObject
    {
    public:
        FoundObject() = default;
        FoundObject (std::nullptr_t) noexcept {}
        FoundObject (DebugableObjectBase* heldByProvider) noexcept
            : kept (referenceTo (heldByProvider)), object (heldByProvider) {}
        explicit FoundObject (std::unique_ptr<DebugableObjectBase> madeForCaller) noexcept
            : owned (std::move (madeForCaller)), object (owned.get()) {}

        DebugableObjectBase* get() const noexcept                       { return object; }
        DebugableObjectBase* operator->() const noexcept                { return object; }
        explicit operator bool() const noexcept                         { return object != nullptr; }
        bool operator== (const DebugableObjectBase* other) const noexcept { return object == other; }
        bool operator== (const FoundObject& other) const noexcept      { return object == other.object; }

        /** True when the object was made for the caller (and goes with this result). */
        bool isOwned() const noexcept                                   { return owned != nullptr; }

    private:
        /** A reference to the object when it lives by reference count; none for an object
            that nothing counts (one that its owner holds as a member).
        */
        static juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> referenceTo (DebugableObjectBase* o) noexcept
        {
            if (auto* counted = dynamic_cast<juce::ReferenceCountedObject*> (o); counted != nullptr && counted->getReferenceCount() > 0)
                return counted;

            return nullptr;
        }

        juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> kept;
        std::unique_ptr<DebugableObjectBase> owned;
        DebugableObjectBase* object = nullptr;
    };

    /** What owns a provider (a script processor) and rebuilds it when its script is
        compiled: components that show the provider's entries register here and are told when
        the entries were rebuilt or cleared, so that they can find what they showed again.

        Message thread: registration and the notifications.
    */
    class Holder
    {
    public:
        virtual ~Holder();

        /** Repaints, on the message thread, the views that a change of the provider's state
            concerns (a script processor triggers it when a breakpoint was hit). Engine code
            holds no components: a view takes part through a Target, which the interface side
            implements with a repaint of the whole component.
        */
        class RepaintUpdater : public juce::AsyncUpdater
        {
        public:
            /** What the updater repaints; held weakly. */
            class Target
            {
            public:
                virtual ~Target();

                /** Repaints the whole view (message thread). */
                virtual void repaintWhole() = 0;

            private:
                JUCE_DECLARE_WEAK_REFERENCEABLE (Target)
            };

            ~RepaintUpdater() override;

            /** Adds a target unless it is listed (message thread). */
            void addTarget (Target* target);

            /** Removes every entry of the target, and the entries whose target is gone. */
            void removeTarget (Target* target);

            int getNumTargets() const noexcept                          { return targets.size(); }

            /** Repaints every listed target that still exists, in list order. */
            void handleAsyncUpdate() override;

            /** The index that the last trigger concerned (-1: none). */
            int pendingIndex = -1;

        private:
            juce::Array<juce::WeakReference<Target>> targets;
        };

        /** The provider, or null. */
        virtual ApiProviderBase* getProviderBase() = 0;

        /** A service of the owner's main controller for the tools (a script processor gives
            the script services that every engine of the instance shares); none by default.
        */
        virtual SharedScriptServices* getProviderService()              { return nullptr; }

        /** The font size of the code that the tools show. */
        virtual int getCodeFontSize() const                             { return 15; }

        RepaintUpdater& getRepaintUpdater() noexcept                    { return repaintUpdater; }

        /** Tells every registered component that still exists that the entries were rebuilt
            (in registration order).
        */
        void notifyProviderRebuilt();

        /** Tells every registered component that the entries are gone. */
        void notifyProviderCleared();

        /** Guards the provider's entries while they are rebuilt and read. */
        juce::ReadWriteLock& getDebugLock() noexcept                    { return debugLock; }

        /** Set while the owner compiles: searches for entries stop at once. */
        std::atomic<bool> suspended { false };

        int getNumRegisteredComponents() const noexcept                 { return components.size(); }

        /** Carries a debug entry with a map of numbers by index to the views that show it. */
        using DebugInformationBroadcaster = LambdaBroadcaster<DebugInformationBase::Ptr, const std::map<int, double>*>;

        DebugInformationBroadcaster& getDebugInformationBroadcaster() noexcept { return debugInformationBroadcaster; }

    private:
        friend class ApiComponentBase;

        juce::ReadWriteLock debugLock;
        juce::Array<juce::WeakReference<ApiComponentBase>> components;
        RepaintUpdater repaintUpdater;
        DebugInformationBroadcaster debugInformationBroadcaster;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    };

    /** A component that shows entries of a holder's provider; it registers itself with the
        holder (which may be missing) and unregisters when it goes.
    */
    class ApiComponentBase
    {
    public:
        explicit ApiComponentBase (Holder* holder);
        virtual ~ApiComponentBase();

        /** The holder's entries were rebuilt (after a compile). */
        virtual void providerWasRebuilt()                               {}

        /** The holder's entries are gone. */
        virtual void providerCleared()                                  {}

        Holder* getHolder() const noexcept                              { return holder.get(); }

    private:
        juce::WeakReference<Holder> holder;

        JUCE_DECLARE_WEAK_REFERENCEABLE (ApiComponentBase)
    };

    virtual ~ApiProviderBase() = default;

    /** The number of top-level watch-table entries. */
    virtual int getDebugEntryCount() const = 0;

    /** The entry at that index; null outside the list. */
    virtual DebugInformationBase::Ptr getDebugEntry (int index) const = 0;

    /** The colour and the letter that the tools show for an entry kind. */
    virtual void getTypeColourAndLetter (int kind, juce::Colour& colour, char& letter) const = 0;

    /** A short text about a token under the mouse; empty for none. */
    virtual juce::String getHoverText (const juce::String& token)    { juce::ignoreUnused (token); return {}; }

    /** The debuggable object that a token names (findObjectByName here), or none. An object
        of the provider's is used at once; one made for the question is the caller's.
    */
    virtual FoundObject findDebugObject (const juce::String& token)      { return findObjectByName (token); }

    /** The object of the first entry whose object's type name, or else its instance name,
        equals the token, passing over objects excluded from lookups; null for an empty token
        or no match.
    */
    DebugableObjectBase* findObjectByName (const juce::String& token) const;
};

} // namespace kobu
