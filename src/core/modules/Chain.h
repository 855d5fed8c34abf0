#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

class Processor;
class FactoryType;

/** The interface of every module that holds an ordered, editable set of child modules of one
    family (modulators, MIDI processors, effects, sound generators).

    The chain tells who owns the children (getParentProcessor()), which object edits them
    (getHandler()) and which factory creates them by type (getFactoryType()). Everything that
    edits a module tree at run time goes through the handler, never through a chain's lists.
*/
class Chain
{
public:
    //==============================================================================
    /** Adds, removes, enumerates and clears the children of a chain and tells listeners
        about each change.

        Contract of every concrete handler:

        - add(): the new child gets its parent link and is prepared with the chain's sample
          rate and block size; it is inserted, and takes the chain's attached-to-tree state,
          under the main controller's IteratorLock and then its AudioLock (each only while the
          chain is attached to the live tree); ProcessorAdded is sent after the locks are
          released.
        - remove(): ProcessorRemoved is sent first; the child is detached and taken out of the
          lists under the same locks; it is deleted after the locks are released, and only when
          asked to.
        - clear(): Cleared is sent first; then every child is deleted.
    */
    class Handler
    {
    public:
        //==============================================================================
        /** Told about every structural change of a chain. Held by weak reference. */
        class Listener
        {
        public:
            /** What changed. */
            enum EventType
            {
                ProcessorAdded = 0,     ///< after the new child is in the chain
                ProcessorRemoved = 1,   ///< before the child is taken out
                BypassChanged = 2,      ///< a child's bypass state changed
                Cleared = 3             ///< before the chain is emptied (the module is null)
            };

            virtual ~Listener();

            /** Called on the thread that edits the chain, with the handler's listener lock
                held. Must not add or remove listeners of the same handler.
            */
            virtual void processorChanged (EventType type, Processor* p) = 0;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        Handler() = default;
        virtual ~Handler();

        /** Inserts a new child before the sibling, or at the end when the sibling is null or
            not in the chain. The chain owns the child afterwards.
        */
        virtual void add (Processor* newProcessor, Processor* siblingToInsertBefore) = 0;

        /** Takes a child out of the chain; deletes it when asked to. */
        virtual void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) = 0;

        /** The child at an index, or null outside 0 ... getNumProcessors() - 1. */
        virtual Processor* getProcessor (int processorIndex) = 0;
        virtual const Processor* getProcessor (int processorIndex) const = 0;

        /** Moves a child by a number of places. Does nothing unless a handler supports it. */
        virtual void moveProcessor (Processor* processorInChain, int delta);

        virtual int getNumProcessors() const = 0;

        /** Removes and deletes every child. */
        virtual void clear() = 0;

        //==============================================================================
        /** Adds a listener unless it is registered already. */
        void addListener (Listener* listener);

        /** Removes every reference to the listener; with null, every dead reference. */
        void removeListener (Listener* listener);

        int getNumListeners() const;

        /** Empties the chain without deleting any child on the calling thread: every child is
            removed and handed to the main controller's deferred deletion. When a parent is
            given, the parent and its subtree are then detached from the live tree under the
            IteratorLock and the AudioLock.
        */
        void clearAsync (Processor* parentProcessor);

    protected:
        /** Calls every live listener, in registration order, under the listener lock. */
        void sendChangeMessage (Listener::EventType type, Processor* p);

    private:
        juce::CriticalSection listenerLock;
        juce::Array<juce::WeakReference<Listener>> listeners;

        JUCE_DECLARE_NON_COPYABLE (Handler)
    };

    //==============================================================================
    virtual ~Chain() = default;

    /** The module that owns the chain. */
    virtual Processor* getParentProcessor() = 0;
    virtual const Processor* getParentProcessor() const = 0;

    /** The chain's handler, which lives inside the chain. */
    virtual Handler* getHandler() = 0;
    virtual const Handler* getHandler() const = 0;

    /** Takes ownership of the factory that creates the chain's children; the previous one is
        deleted. Passing the current factory again does nothing.
    */
    virtual void setFactoryType (FactoryType* newFactoryType) = 0;

    virtual FactoryType* getFactoryType() const = 0;
};

} // namespace kobu
