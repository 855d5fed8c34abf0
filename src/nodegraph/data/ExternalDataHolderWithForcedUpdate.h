#pragma once

#include "complexdata/ExternalDataHolder.h"

namespace brel
{

/** A holder of complex data whose objects can be replaced while node data holders use them.

    The node data holders that borrow one of its slots register here; when a slot's object is
    replaced (or a holder switches slots), the listeners are told so they resolve their slot
    again. Listeners are held weakly and drop out by themselves when they die.
*/
class ExternalDataHolderWithForcedUpdate : public ExternalDataHolder
{
public:
    /** Follows the replacement of the holder's objects. */
    class ForcedUpdateListener
    {
    public:
        virtual ~ForcedUpdateListener();

        /** The object of a kind at the slot was replaced. */
        virtual void onSlotReplaced (ExternalData::DataType type, int slotIndex) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ForcedUpdateListener)
    };

    ~ExternalDataHolderWithForcedUpdate() override;

    /** Appends the listener unless it is registered already. */
    void attachForcedUpdateListener (ForcedUpdateListener* listener);

    /** Removes every entry of the listener. */
    void detachForcedUpdateListener (ForcedUpdateListener* listener);

    /** Tells every live listener except the sender that the slot's object was replaced. */
    void sendForcedUpdate (ExternalData::DataType type, int slotIndex, ForcedUpdateListener* sender = nullptr);

    /** The registered entries (dead ones included until the next attach or send). */
    int getNumForcedUpdateListeners() const noexcept        { return forcedUpdateListeners.size(); }

private:
    juce::Array<juce::WeakReference<ForcedUpdateListener>> forcedUpdateListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalDataHolderWithForcedUpdate)
};

} // namespace brel
