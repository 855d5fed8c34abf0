#pragma once

#include <array>
#include <cstdint>

namespace kobu::runtime_target
{

struct source_base;
struct target_base;

/** Called with the source and the target when a connection is made or taken away; false
    refuses.
*/
using ConnectionFunction = bool (*) (source_base* source, target_base* target);

/** The message a runtime source sends its targets when it appears or goes: the functions that
    connect and disconnect, 16 bytes of data copied with the connection, and the source.
*/
struct connection
{
    ConnectionFunction connectFunction = nullptr;
    ConnectionFunction disconnectFunction = nullptr;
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

private:
    const int type, index;
    connection current;
};

} // namespace kobu::runtime_target
