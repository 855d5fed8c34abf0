#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vantra
{
class NodeBase;

/** The base of node logic that could be given user code instead of its built-in behaviour
    (the run-time timer's logic is one).

    A node type with such logic carries the node-type flag "IsOptionalBrelNode". This system
    has no code source for it: a source answers its type id, whether it takes code at all, the
    text a new piece of code starts from, and makes the tester that code would be checked with.

    The owning node is kept as a weak reference, empty until the logic learns it; the base's
    attach() keeps nothing, a logic that needs its node takes it in its own attach().
*/
class OptionalBrelSource
{
public:
    /** What a tester of a source's code derives from. */
    class BrelTestBase
    {
    public:
        virtual ~BrelTestBase();
    };

    /** A callback handler that offers no callbacks. */
    class DummyCallbackHandler
    {
    public:
        virtual ~DummyCallbackHandler();
    };

    /** The tester of a source, with the callbacks of its handler type. */
    template <typename CallbackHandler>
    class Tester : public BrelTestBase
    {
    public:
        ~Tester() override = default;
    };

    OptionalBrelSource();

    /** A new tester for this source's code, owned by the caller. */
    virtual std::unique_ptr<BrelTestBase> makeTester() const = 0;

    /** Hands the source the node it belongs to; does nothing here. */
    virtual void attach (NodeBase* node);

    /** The text that a new piece of code for this source starts from; empty here. */
    virtual juce::String defaultText() const;

    /** The kind of logic this is (the node's id, "timer" for the timer). */
    virtual juce::Identifier typeId() const = 0;

    /** Whether the source takes code at all; false here. */
    virtual bool acceptsCode() const;

    virtual ~OptionalBrelSource();

protected:
    juce::WeakReference<NodeBase> ownerNode;

private:
    JUCE_DECLARE_NON_COPYABLE (OptionalBrelSource)
};

} // namespace vantra
