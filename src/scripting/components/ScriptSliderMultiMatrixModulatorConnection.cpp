/*
 * Finds the matrix modulators that serve the slider's target id and feeds the slider's value to
 * them. The constructor collects them once under the iterator lock, gives the script processor the
 * first one's query function and listens to the slider's attribute; from then on
 * attributeChanged() passes new values on. The modulators and the script processor are held
 * through weak references, so the modules may be deleted before this object. A modulator added
 * later is not picked up.
 */
#include "scripting/components/ScriptSliderMultiMatrixModulatorConnection.h"

#include "core/modulation/GlobalModulationLinks.h"
#include "core/modulation/Modulator.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::ScriptingApi
{

using ModulatorConnection = Content::ScriptSlider::MultiMatrixModulatorConnection;

namespace
{
    // Gives -1 for null as well as for a processor of another type, since dynamic_cast passes null
    // through.
    int valueAttributeOf (Processor* modulator)
    {
        auto* links = dynamic_cast<GlobalModulationLinks*> (modulator);
        return links != nullptr ? links->getMatrixValueAttribute() : -1;
    }
} // namespace

ModulatorConnection::MultiMatrixModulatorConnection (ScriptSlider& s, GlobalModulationLinks& c, const juce::String& id)
    : MatrixConnectionBase (s, c, id)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    // Stays empty when the lock is refused; no modulator is found then, and the constructor ends
    // at the null check on firstModulator.
    ProcessorHelpers::ProcessorList all;

    {
        // A thread that may not walk the tree now finds no modulator.
        const LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::IteratorLock);

        if (! sl.isRefused())
            ProcessorHelpers::collectAllProcessors (all, mc->getMainSynthChain());
    }

    // The matrix modulators are the modules with a value attribute for their target.
    for (auto& p : all)
        if (auto* links = dynamic_cast<GlobalModulationLinks*> (p.get());
            links != nullptr && links->getMatrixValueAttribute() >= 0 && links->getMatrixTargetId() == targetId)
            modulators.add (p.get());

    auto* first = modulators.isEmpty() ? nullptr : modulators.getFirst().get();
    auto* firstModulator = dynamic_cast<Modulator*> (first);
    auto* sp = s.getScriptProcessor();

    // Leaves scriptProcessor and listener null, so attributeChanged() does nothing, while
    // getModulators() still works.
    if (firstModulator == nullptr || sp == nullptr)
        return;

    const auto index = getSliderIndex();
    sp->setModulationQueryFunction (index, first, firstModulator->getModulationQueryFunction (valueAttributeOf (first)));

    scriptProcessor = dynamic_cast<Processor*> (sp);

    // The attribute index is handed over as 16 bits: without this check an index of -1 would be
    // cast to 65535.
    if (auto* module = scriptProcessor.get(); module != nullptr && juce::isPositiveAndBelow (index, 0x10000))
    {
        listener = std::make_unique<Processor::AttributeListener> (mc->getRootDispatcher());
        listener->setCallback (*module, { (uint16_t) index }, dispatch::dispatchSync,
                               [this] (int attributeIndex) { attributeChanged (attributeIndex); });
    }
}

ModulatorConnection::~MultiMatrixModulatorConnection()
{
    // The callback captures this, so it is removed before the members it uses are destroyed.
    if (listener != nullptr)
        listener->removeCallback();

    listener.reset();
}

juce::Array<Processor*> ModulatorConnection::getModulators() const
{
    juce::Array<Processor*> result;

    for (auto& m : modulators)
        if (auto* p = m.get())
            result.add (p);

    return result;
}

void ModulatorConnection::attributeChanged (int attributeIndex)
{
    auto* sp = scriptProcessor.get();

    if (sp == nullptr)
        return;

    const auto value = sp->getAttribute (attributeIndex);

    for (auto* m : getModulators())
        if (const auto index = valueAttributeOf (m); index >= 0)
            m->setAttribute (index, value, dispatch::dispatchAsync);
}

SimpleRingBuffer::Ptr ModulatorConnection::getDisplayBuffer (int sourceIndex) const
{
    // A deleted modulator yields null and is passed over, so the next living one answers.
    for (auto& m : modulators)
        if (auto* links = dynamic_cast<GlobalModulationLinks*> (m.get()))
            return links->getMatrixDisplayBuffer (sourceIndex);

    return nullptr;
}

ProcessorRangeReference ModulatorConnection::getTargetData (int) const
{
    return makeTargetData (0);
}

} // namespace kobu::ScriptingApi
