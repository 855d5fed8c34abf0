#pragma once

#include "complexdata/ComplexDataUIBase.h"
#include "complexdata/ExternalData.h"
#include "scripting/components/dynamic/Data.h"

namespace kobu::dyncomp
{

/**
    Keeps one complex-data object of a module and the values tree of a dynamic container in
    step: the object that the node's "processorId" and "index" name stores its content as text
    under the node's "id", and a text that a script writes there is loaded back into it.

    Edits of the object reach the values tree once per message-thread cycle; the handler's
    own writes never come back into the object. A node that names no module, a module without
    complex data or an index out of range has no object: nothing is written or read until the
    node names one.
*/
class Data::ComplexDataHandler : public Data::SubDataHandler,
                                 public ComplexDataUIUpdaterBase::EventListener,
                                 public juce::AsyncUpdater
{
public:
    using DataType = brel::ExternalData::DataType;

    ComplexDataHandler (Data& model, const juce::ValueTree& node, DataType type);
    ~ComplexDataHandler() override;

    /** The object of that kind that the node's "processorId" and "index" name, or null. */
    static ComplexDataUIBase* getComplexDataObject (MainController* mc, const juce::ValueTree& node, DataType type);

    void onValueChange (const juce::Identifier& valueId, const juce::var& newValue) override;
    void handleAsyncUpdate() override;
    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    ComplexDataUIBase* getDataObject() const noexcept     { return dataObject.get(); }

private:
    void reconnect();

    bool writing = false;
    DataType dataType;
    valuetree::PropertyListener processorListener;
    ComplexDataUIBase::Ptr dataObject;

    JUCE_DECLARE_NON_COPYABLE (ComplexDataHandler)
};

} // namespace kobu::dyncomp
