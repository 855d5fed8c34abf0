#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The data type of the pools whose data has no value semantics of its own (MIDI files,
    texts): a value that shares one counted holder of the data and an id text. Copies share
    the holder, so a change made through one copy is seen by all.
*/
template <typename DataType>
class SharedFileReference
{
public:
    /** The shared holder of the data and its id. */
    struct SharedObject : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<SharedObject>;

        DataType data {};
        juce::String id;
    };

    /** A reference to a new holder with empty data and an empty id. */
    SharedFileReference() : object (new SharedObject()) {}

    explicit SharedFileReference (typename SharedObject::Ptr o) : object (std::move (o)) {}

    DataType& getData() noexcept                    { return object->data; }
    const DataType& getData() const noexcept        { return object->data; }

    const juce::String& getId() const noexcept      { return object->id; }
    void setId (const juce::String& newId)          { object->id = newId; }

    SharedObject* getSharedObject() const noexcept  { return object.get(); }

private:
    typename SharedObject::Ptr object;
};

} // namespace kobu
