#include "neural/NeuralNetwork.h"

#include "frontend/controller/MainController.h"
#include "neural/EmptyModel.h"

namespace kobu
{

void NeuralNetwork::Factory::registerModel (const juce::Identifier& modelId, const CreateFunction& f)
{
    const juce::ScopedLock sl (lock);

    for (auto& c : creators)
    {
        if (c.first == modelId)
        {
            c.second = f;
            return;
        }
    }

    creators.emplace_back (modelId, f);
}

std::unique_ptr<NeuralNetwork::ModelBase> NeuralNetwork::Factory::createModel (const juce::Identifier& modelId) const
{
    CreateFunction f;

    {
        const juce::ScopedLock sl (lock);

        for (const auto& c : creators)
            if (c.first == modelId)
                f = c.second;
    }

    if (f)
        if (auto* m = f())
            return std::unique_ptr<ModelBase> (m);

    return std::make_unique<EmptyModel>();
}

//==============================================================================
NeuralNetwork::Holder* NeuralNetwork::Holder::getOrCreate (MainController* mc)
{
    if (mc == nullptr)
        return nullptr;

    if (auto* existing = dynamic_cast<Holder*> (mc->getNeuralNetworks()))
        return existing;

    auto* h = new Holder();
    mc->setNeuralNetworks (h);
    return h;
}

NeuralNetwork::Ptr NeuralNetwork::Holder::getOrCreateNeuralNetwork (const juce::Identifier& networkId)
{
    const juce::ScopedLock sl (lock);

    for (auto* n : networks)
        if (n->getId() == networkId)
            return n;

    NeuralNetwork::Ptr n (new NeuralNetwork (networkId, &factory));
    networks.add (n);
    return n;
}

juce::StringArray NeuralNetwork::Holder::getNeuralNetworkIdList() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray ids;

    for (auto* n : networks)
        ids.add (n->getId().toString());

    return ids;
}

//==============================================================================
NeuralNetwork::NeuralNetwork (const juce::Identifier& networkId, const Factory* factoryToUse)
    : id (networkId), factory (factoryToUse)
{
    models.push_back (factory != nullptr ? factory->createModel (id) : std::make_unique<EmptyModel>());
    numInstances.store (1);
}

NeuralNetwork::~NeuralNetwork() = default;

int NeuralNetwork::getRuntimeHash (const juce::Identifier& networkId) noexcept
{
    uint32_t h = 0;

    for (auto c : networkId.toString())
        h = h * 31u + (uint32_t) c;

    return (int) h;
}

NeuralNetwork::Ptr NeuralNetwork::clone (int count) const
{
    Ptr copy (new NeuralNetwork (id, factory));
    std::vector<std::unique_ptr<ModelBase>> list;

    {
        ReadWriteSpinLock::ScopedReadLock sl (lock);

        for (int i = 0; i < count; ++i)
            list.emplace_back (models.empty() ? new EmptyModel() : models.front()->clone());
    }

    copy->models = std::move (list);
    copy->numInstances.store ((int) copy->models.size());
    return copy;
}

void NeuralNetwork::reset (int index)
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);

    if (index == -1)
    {
        for (auto& m : models)
            m->reset();
    }
    else if (juce::isPositiveAndBelow (index, (int) models.size()))
    {
        models[(size_t) index]->reset();
    }
}

void NeuralNetwork::process (int index, const float* input, float* output) noexcept
{
    ReadWriteSpinLock::ScopedTryReadLock sl (lock);

    if (sl.isLocked() && juce::isPositiveAndBelow (index, (int) models.size()))
        models[(size_t) index]->process (input, output);
}

void NeuralNetwork::setModel (std::unique_ptr<ModelBase> model, int count)
{
    if (model == nullptr)
        model = std::make_unique<EmptyModel>();

    std::vector<std::unique_ptr<ModelBase>> list;
    list.reserve ((size_t) std::max (1, count));
    std::unique_ptr<ModelBase> first (model->clone());
    list.push_back (std::move (model));

    for (int i = 1; i < count; ++i)
        list.emplace_back (first->clone());

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        std::swap (list, models);
        numInstances.store ((int) models.size());
    }

    // The previous models are freed here, outside the lock.
}

} // namespace kobu
