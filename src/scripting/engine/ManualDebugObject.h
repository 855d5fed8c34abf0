#pragma once

#include "scripting/api/ObjectDebugInformation.h"

#include <memory>

namespace kobu
{

/** The watch-table side of documentation objects (ManualGraphicsObject, ManualEventObject),
    which describe, for the editor, values that the system passes to scripts.
*/
struct ManualDebugObject
{
    /** An entry that owns the documentation object it shows; its kind is the object's. */
    class Holder : public ObjectDebugInformation
    {
    public:
        explicit Holder (std::unique_ptr<DebugableObjectBase> ownedObject)
            : ObjectDebugInformation (ownedObject.get(), -1), owned (std::move (ownedObject)) {}

        DebugableObjectBase* getObject() override                      { return owned.get(); }
        const DebugableObjectBase* getReadOnlyObject() const override   { return owned.get(); }

    private:
        std::unique_ptr<DebugableObjectBase> owned;
    };
};

} // namespace kobu
