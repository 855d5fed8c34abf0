#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kobu::runtime_target
{

struct source_base;
struct target_base;

/** Called with the source and the target when a connection is made or taken away; false
    refuses.
*/
using ConnectionFunction = bool (*) (source_base* source, target_base* target);

/** Called by a connected target to send a value, or a block of bytes, into its source. */
using ValueFunction = void (*) (source_base* source, double value);
using DataFunction = void (*) (source_base* source, const void* data, size_t numBytes);

/** The message a runtime source sends its targets when it appears or goes: the functions that
    connect and disconnect, the functions through which a target sends into the source (none
    for a source that takes nothing back), 16 bytes of data copied with the connection, and the
    source.
*/
struct connection
{
    ConnectionFunction connectFunction = nullptr;
    ConnectionFunction disconnectFunction = nullptr;
    ValueFunction valueFunction = nullptr;
    DataFunction dataFunction = nullptr;
    std::array<uint8_t, 16> data {};
    source_base* source = nullptr;
};

/** A source of values outside a network (a global modulator, ...) that targets follow. */
struct source_base
{
    virtual ~source_base() = default;

    /** The source's index among the sources of its type. */
    virtual int getRuntimeHash() const = 0;

    /** The kind of source (4: a global modulator). */
    virtual int getType() const = 0;
};

/** A target that follows one source: the one of its type and index. It keeps the current
    connection; a message from another kind of source, or a second connect from such a source,
    is ignored; a connect or disconnect function that refuses leaves the state as it is. The
    change notification runs for every message that is not ignored.

    Threads: messages come from the thread that registers or removes sources; the state is
    not locked.
*/
struct target_base
{
    /** The type of source followed and its index (the global modulator of index 1 by default). */
    explicit target_base (int typeToFollow = 4, int indexToFollow = 1) noexcept
        : type (typeToFollow), index (indexToFollow) {}

    virtual ~target_base() = default;

    /** A source appeared (connect true) or goes (false). */
    void handleConnectionMessage (bool connect, const connection& c);

    /** Called after every message that was not ignored. */
    virtual void connectionChanged() {}

    const connection& getCurrentConnection() const noexcept   { return current; }
    bool isConnected() const noexcept                          { return current.source != nullptr; }

    int getTypeToFollow() const noexcept                       { return type; }
    int getIndexToFollow() const noexcept                      { return index; }

private:
    const int type, index;
    connection current;
};

//==============================================================================
/** A target that a source hands values of one type (a global cable: doubles in 0 ... 1) and
    blocks of bytes, and that may send values back into the source.

    The source calls onValue() and onData() from whatever thread sends (the audio thread, a
    script, the OSC receiver); a source stops calling them before its disconnect function
    returns. sendValueToSource() may be called from any thread: it reads the connection through
    atomics that connectionChanged() refreshes.
*/
template <typename T>
struct typed_target : public target_base
{
    using target_base::target_base;

    /** A value from the source. */
    virtual void onValue (T value) = 0;

    /** A block of bytes from the source (nothing by default). */
    virtual void onData (const void* data, size_t numBytes)    { (void) data; (void) numBytes; }

    /** Sends a value into the connected source; nothing while there is none, or when the
        source takes nothing back.
    */
    void sendValueToSource (double value) const noexcept
    {
        auto* s = sendSource.load (std::memory_order_acquire);
        auto f = sendFunction.load (std::memory_order_acquire);

        if (s != nullptr && f != nullptr)
            f (s, value);
    }

    void connectionChanged() override
    {
        const auto& c = getCurrentConnection();
        sendFunction.store (c.source != nullptr ? c.valueFunction : nullptr, std::memory_order_release);
        sendSource.store (c.source, std::memory_order_release);
    }

protected:
    /** Tells a connected source that the target goes; the destructor of the class that
        implements onValue() calls it, while the source may still call onValue().
    */
    void disconnectFromSource()
    {
        const auto c = getCurrentConnection();

        if (c.source != nullptr)
            handleConnectionMessage (false, c);
    }

private:
    std::atomic<source_base*> sendSource { nullptr };
    std::atomic<ValueFunction> sendFunction { nullptr };
};

} // namespace kobu::runtime_target
