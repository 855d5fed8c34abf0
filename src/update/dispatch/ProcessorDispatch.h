#pragma once

#include "update/dispatch/Listener.h"

#include <array>
#include <memory>
#include <vector>

namespace kobu::dispatch
{

//==============================================================================
/** Base of the objects that own a module dispatch source (the modules of the tree). */
class SourceOwner
{
public:
    virtual ~SourceOwner() = default;
};

namespace library
{

class Processor;

//==============================================================================
/** The source manager of an instance's modules ("modules"), with the listener classes that
    widgets, host parameters and scripts use to follow a module.
*/
class ProcessorHandler : public SourceManager,
                         public ListenerOwner
{
public:
    /** A manager named "modules". */
    explicit ProcessorHandler (RootObject& root);

    /** The name of the modules manager. */
    static const juce::Identifier& getManagerName();

    class BypassListener;
    class AttributeListener;
    class OtherChangeListener;
};

//==============================================================================
/** The dispatch source of one module.

    Its senders, in index order:

    | index | id           | slots                                                |
    |-------|--------------|------------------------------------------------------|
    | 0     | "namecolour" | 2; slot 0 announces a new module id                  |
    | 1     | "bypassed"   | 1                                                    |
    | 2     | "other"      | 5; their meaning belongs to the module               |
    | 3     | "attribute"  | attributes 0 to 31                                   |
    | 4 ... | "attribute"  | attributes from 32 on, 32 per sender (added on need) |

    An attribute index chooses its sender with bits 5 to 12, b = (index >> 5) & 0xff (b = 0
    the first attribute sender, b >= 1 the extra sender b - 1, whose sender index is b + 3),
    and its slot with the low five bits. Bits 13 to 15 are ignored.

    Sending (sendAttributeChange, setBypassed) may happen on any thread, the audio thread
    included; setNumAttributes() and the adding operations happen on the message thread while
    the module is being built or connected.
*/
class Processor : public Source
{
public:
    static constexpr int numFixedSenders = 4;

    /** Extra attribute senders have the indexes 4 to 255. */
    static constexpr int maxNumExtraAttributeSenders = 252;

    enum SenderIndex : uint8_t
    {
        nameColourSenderIndex = 0,
        bypassSenderIndex = 1,
        otherSenderIndex = 2,
        attributeSenderIndex = 3
    };

    Processor (RootObject& root, ProcessorHandler& handler, const juce::String& moduleId, SourceOwner& owner);
    ~Processor() override;

    int getNumSlotSenders() const override;
    SlotSender* getSlotSender (uint8_t index) override;

    /** Renames the source after the module's id changed, and announces it on slot 0 of the
        name/colour sender (synchronously).
    */
    void setId (const juce::String& newModuleId);

    /** The current module id. */
    juce::String getId() const;

    /** Makes room for n attributes; the counts only grow. */
    void setNumAttributes (uint16_t n);

    /** Announces that an attribute changed. Nothing happens for dontDispatch or when the
        attribute's sender does not exist.
    */
    void sendAttributeChange (uint16_t attributeIndex, DispatchType type);

    /** Stores the bypass state and, when it changed, announces it with the type (dontDispatch
        included: the next tick delivers it).
    */
    void setBypassed (bool shouldBeBypassed, DispatchType type);

    bool isBypassed() const noexcept                  { return bypassed.load (std::memory_order_acquire); }

    /** Registers a listener for some attributes, on the queue of the type. One attribute
        gives one singleSlot registration; several are grouped by sender, a group of one as
        singleSlot, a larger group as slotSet. Attributes whose sender does not exist are
        skipped; repeated attributes count once.
    */
    void addAttributeListener (Listener& listener, const uint16_t* attributeIndexes, int numIndexes, DispatchType type);

    void addAttributeListener (Listener& listener, std::initializer_list<uint16_t> attributeIndexes, DispatchType type);

    /** Registers a listener for the bypass state, on the queue of the type. */
    void addBypassListener (Listener& listener, DispatchType type);

    /** Registers a listener for one slot (1 to 4) of the "other" sender, or for all of them
        with slot 0, on its asynchronous queue.
    */
    void addOtherListener (Listener& listener, uint8_t slot);

    /** The sender of an attribute, or null when it does not exist. */
    SlotSender* getSenderForAttribute (uint16_t attributeIndex) noexcept;

    SlotSender& getNameColourSender() noexcept        { return nameColourSender; }
    SlotSender& getBypassSender() noexcept            { return bypassSender; }
    SlotSender& getOtherSender() noexcept             { return otherSender; }
    SlotSender& getAttributeSender() noexcept         { return attributeSender; }

    SourceOwner& getOwner() const noexcept            { return owner; }

private:
    void registerSlots (Listener& listener, SlotSender& sender, const SlotBitMap& slots, int numSlots, DispatchType type);

    SourceOwner& owner;
    std::atomic<bool> bypassed { false };

    juce::String idText, previousIdText;

    SlotSender nameColourSender, bypassSender, otherSender, attributeSender;

    // The extra senders are published through atomics, so that senders on other threads see
    // either no sender or a complete one while the count grows.
    std::array<std::atomic<SlotSender*>, maxNumExtraAttributeSenders> extraAttributeSenders {};
    std::atomic<int> numExtraAttributeSenders { 0 };
    std::vector<std::unique_ptr<SlotSender>> extraSenderStorage;
    mutable juce::CriticalSection structureLock;

    JUCE_DECLARE_NON_COPYABLE (Processor)
};

//==============================================================================
/** Follows the bypass state of modules: calls back with the module's source and its current
    bypass state.
*/
class ProcessorHandler::BypassListener : public Listener
{
public:
    using Callback = std::function<void (Processor*, bool)>;

    BypassListener (RootObject& root, ListenerOwner& owner, const Callback& callback);
    ~BypassListener() override;

    void slotChanged (const EventData& e) override;

private:
    Callback callback;
};

//==============================================================================
/** Follows attributes of modules: calls back once per changed attribute, in ascending order.

    A slotSet registration passes on every changed slot of the event, not only those of the
    set; the callback reads the current value from the module anyway.
*/
class ProcessorHandler::AttributeListener : public Listener
{
public:
    using Callback = std::function<void (Processor*, uint16_t)>;

    AttributeListener (RootObject& root, ListenerOwner& owner, const Callback& callback);
    ~AttributeListener() override;

    void slotChanged (const EventData& e) override;

private:
    Callback callback;
};

//==============================================================================
/** Follows the "other" sender of modules: calls back with the module's source for changes of
    its kind (the slot of the change), or of every kind when made for kind 0. A kind that no
    slot carries (below 0, or 32 and above) matches no change.
*/
class ProcessorHandler::OtherChangeListener : public Listener
{
public:
    using Callback = std::function<void (Processor*)>;

    OtherChangeListener (RootObject& root, ListenerOwner& owner, const Callback& callback, int kind = 0);
    ~OtherChangeListener() override;

    void slotChanged (const EventData& e) override;

    /** The kind given at construction, as it was given. */
    int getKind() const noexcept                      { return kind; }

private:
    Callback callback;
    const int kind;
};

} // namespace library
} // namespace kobu::dispatch
