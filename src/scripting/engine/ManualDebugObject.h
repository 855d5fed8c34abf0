#pragma once

#include "scripting/api/ObjectDebugInformation.h"

#include <memory>

namespace kobu
{

/** Documentation objects of the watch table: they describe, for the editor, the values that
    the system passes to script paint routines (the graphics object "g") and to mouse
    callbacks ("event"). They are no watch entries of their own.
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

/** The graphics object of paint routines. */
class ManualGraphicsObject : public DebugableObjectBase
{
public:
    juce::Identifier getObjectName() const override     { return "Graphics"; }
    juce::Identifier getInstanceName() const override   { return "g"; }
    bool isWatchEntry() const override                  { return false; }
};

/** The event object of mouse callbacks. */
class ManualEventObject : public DebugableObjectBase
{
public:
    juce::Identifier getObjectName() const override     { return "event"; }
    juce::Identifier getInstanceName() const override   { return "event"; }
    int getTypeNumber() const override                  { return 2; }
    bool isWatchEntry() const override                  { return false; }
};

} // namespace kobu
