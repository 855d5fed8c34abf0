#pragma once

#include "complexdata/ComplexDataUIBase.h"
#include "complexdata/ExternalDataHolder.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <memory>

namespace kobu::ScriptingObjects
{

/** The shared part of the script references to one complex-data object of a holder (a
    module's table, slider pack, audio file or display buffer at an index).

    A reference holds its holder and its data weakly and listens to the data's events: a
    display-index event goes to the display callback, every other event to the content
    callback ("setDisplayCallback", "setContentCallback", one argument: the event's value).
    The callbacks run as queued tasks of the script thread pool; a callback whose script was
    recompiled, or that was never set, receives nothing. With "getCurrentlyDisplayedIndex" and
    "linkTo" these are the methods that tables, slider packs and audio files answer alike; each
    of those kinds registers them among its own methods, where its list has them (see
    registerSharedMethod()). A display buffer's reference has its own methods only.

    In the script debugger the popup of a reference is the default editor of its data (the
    one the data panels show) at 600 x 300, made by a creator that the interface side installs
    (ui/ScriptComplexDataReferencePopup.cpp); without one, or once the data is gone, there is
    no popup. Table references show none.
*/
class ScriptComplexDataReferenceBase : public ConstScriptingObject,
                                       public ComplexDataUIUpdaterBase::EventListener
{
public:
    using DataType = brel::ExternalData::DataType;

    ~ScriptComplexDataReferenceBase() override;

    /** The data object, or null when it (or the reference's holder) is gone. */
    ComplexDataUIBase* getDataObject() const noexcept      { return complexObject.get(); }

    DataType getDataType() const noexcept                   { return type; }

    /** The holder of the data, or null when there is none or it (a module) is gone. */
    brel::ExternalDataHolder* getHolder() const noexcept;
    int getIndex() const noexcept                           { return index; }

    /** Sets the display (or the content) callback; a value that cannot be called keeps the
        callback set before.
    */
    void setCallback (const juce::var& function, bool isDisplayCallback);

    /** Makes this reference's slot share the data of another reference of the same kind (for
        holders that can link their slots), then listens to what the slot holds.
    */
    void linkTo (const juce::var& other);

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    //==============================================================================
    /** Makes the editor of a data object of that kind at 600 x 300, or null. */
    using PopupCreator = juce::Component* (*) (DataType, ComplexDataUIBase&);

    /** Installs the creator of the debugger popup (ui/ScriptComplexDataReferencePopup.cpp). */
    static void installPopupCreator();
    static void setPopupCreator (PopupCreator newCreator) noexcept;

    /** The editor of the data at 600 x 300, or null. */
    juce::Component* createPopupComponent (const juce::MouseEvent& event, juce::Component* component) override;

    bool objectDeleted() const override                     { return complexObject == nullptr; }
    bool objectExists() const override                      { return complexObject != nullptr; }
    juce::String getValueText() const override              { return getObjectName().toString(); }
    juce::String getDisplayName() const override            { return getObjectName().toString(); }

protected:
    /** Resolves the data of the holder at the index (the given holder, else the processor
        when it holds data of its own).
    */
    ScriptComplexDataReferenceBase (ProcessorWithScriptingContent* processor, int index, DataType type,
                                    brel::ExternalDataHolder* holder);

    /** The methods that tables, slider packs and audio files share. */
    enum class SharedMethod
    {
        getCurrentlyDisplayedIndex,
        setDisplayCallback,
        setContentCallback,
        linkTo
    };

    /** Registers one shared method; a kind calls it at that method's place in its list. */
    void registerSharedMethod (SharedMethod method);

private:
    void resolveData();

    const DataType type;
    const int index;
    brel::ExternalDataHolder* holder = nullptr;
    juce::WeakReference<Processor> holderModule;
    juce::WeakReference<ComplexDataUIBase> complexObject;
    std::unique_ptr<WeakCallbackHolder> displayCallback, contentCallback;

    JUCE_DECLARE_NON_COPYABLE (ScriptComplexDataReferenceBase)
};

} // namespace kobu::ScriptingObjects
