#pragma once

#include "complexdata/SimpleRingBuffer.h"

#include <functional>

namespace kobu
{

/** Makes a ring buffer's property object for a class index (SimpleRingBuffer::PropertyObject::
    getClassIndex()): updatePropertyObject() asks here for the kind its writer requested.

    The modulation plot (1000) is known here. The other kinds live in files of their own (the
    analysers beside this one, the envelopes and the oscillator display with their nodes, which
    this folder does not know): each lists its class from its own source file, when the program
    starts, by initialising a global with add().
    Such a global is named with C linkage and listed in src/CMakeLists.txt, which tells the
    linker to keep the file in every program that links the engine: a file of a static library
    that no code calls would otherwise be left out, and its kind with it.

    Kinds are listed while the program starts and looked up on the threads that change property
    objects (never the audio thread).
*/
class RingBufferPropertyObjectRegistry
{
public:
    /** Makes the object for a ring and its current writer (either may be null). */
    using Factory = std::function<SimpleRingBuffer::PropertyObject* (SimpleRingBuffer* ring, SimpleRingBuffer::WriterBase* writer)>;

    /** Lists (or replaces, or with null removes) the factory of a class index. Returns true,
        so that a source file can list its kind by initialising a global.
    */
    static bool add (int classIndex, Factory factory);

    /** True when a factory is listed for the index. */
    static bool contains (int classIndex);

    /** A new object of the index's kind for the ring and writer, or null when no factory is
        listed for it.
    */
    static SimpleRingBuffer::PropertyObject::Ptr create (int classIndex, SimpleRingBuffer* ring, SimpleRingBuffer::WriterBase* writer);
};

} // namespace kobu
