/*
 * Runs the instances of a named network and replaces them while they are in use. A Factory makes a
 * network's first model from its id, and a Holder keeps one network per id. The instances live in
 * one list behind a read-write spin lock: new lists are prepared before the write lock is taken,
 * then swapped in under it. Both process() calls give up rather than wait during a swap, so
 * callers must expect an untouched output.
 */
#include "neural/NeuralNetwork.h"

#include "frontend/controller/MainController.h"
#include "neural/DynamicModel.h"
#include "neural/EmptyModel.h"
#include "neural/layers/ActivationLayer.h"
#include "neural/layers/DenseLayer.h"
#include "neural/layers/LayerStack.h"

namespace kobu
{

juce::Result NeuralNetwork::ModelBase::loadWeights (const juce::String&)
{
    // Inherited by models that do not override it. NeuralNetwork::loadWeights() keeps its present
    // instances when it meets this failure.
    return juce::Result::fail ("This model takes no weights");
}

//==============================================================================

void NeuralNetwork::Factory::registerModel (const juce::Identifier& modelId, const CreateFunction& f)
{
    const juce::ScopedLock sl (lock);

    // Registering an id again replaces its function, so there is one entry per id.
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
        // The function is copied under the lock and called after it, so a slow creator does not
        // block other users of the factory.
        const juce::ScopedLock sl (lock);

        for (const auto& c : creators)
            if (c.first == modelId)
                f = c.second;
    }

    if (f)
        if (auto* m = f())
            return std::unique_ptr<ModelBase> (m);

    // Reached for an unknown id, an empty function or a creator that returned null, so the result
    // is not null in these cases either.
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
    // Search and insertion share one lock, so two threads asking for the same new id get the same
    // network.
    const juce::ScopedLock sl (lock);

    for (auto* n : networks)
        if (n->getId() == networkId)
            return n;

    NeuralNetwork::Ptr n (new NeuralNetwork (networkId, &factory));
    networks.add (n);
    return n;
}

juce::StringArray NeuralNetwork::Holder::getNeuralNetworkIds() const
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

NeuralNetwork::~NeuralNetwork()
{
    ModelList old;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        std::swap (old, models);
        numInstances.store (0);
    }

    while (! old.empty())
        old.pop_back();
}

int NeuralNetwork::getRuntimeHash (const juce::Identifier& networkId) noexcept
{
    // Unsigned arithmetic lets the hash wrap on overflow: "ab" gives 97 * 31 + 98 = 3105. Large
    // values turn negative in the cast to int.
    uint32_t h = 0;

    for (auto c : networkId.toString())
        h = h * 31u + (uint32_t) c;

    return (int) h;
}

// The copy starts with a model from the factory, which clones of this network's first instance
// then replace. A count of 0 or less leaves the copy without instances, so its sizes read as 0 and
// its process() calls do nothing.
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

    // -1 addresses every instance; any other index outside the list is ignored.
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

void NeuralNetwork::processSilence (int index, int numSamples)
{
    if (numSamples <= 0)
        return;

    ReadWriteSpinLock::ScopedReadLock sl (lock);

    auto run = [numSamples] (ModelBase& m)
    {
        // Room for one frame of the model's inputs or outputs, whichever is larger.
        const auto size = (size_t) std::max ({ 1, m.getNumInputs(), m.getNumOutputs() });
        // The frame serves as both input and output, so it is cleared before each step to remove
        // the previous result. A model with 3 inputs and 1 output gets 3 values.
        std::vector<float> frame (size);

        for (int i = 0; i < numSamples; ++i)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            m.process (frame.data(), frame.data());
        }
    };

    if (index == -1)
    {
        for (auto& m : models)
            run (*m);
    }
    else if (juce::isPositiveAndBelow (index, (int) models.size()))
    {
        run (*models[(size_t) index]);
    }
}

void NeuralNetwork::process (int index, const float* input, float* output) noexcept
{
    // When a writer holds the lock or the index is outside the list, output stays as it was.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (sl.isLocked() && juce::isPositiveAndBelow (index, (int) models.size()))
        models[(size_t) index]->process (input, output);
}

bool NeuralNetwork::process (int index, const float* input, int inputCapacity, float* output, int outputCapacity) noexcept
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (! sl.isLocked() || ! juce::isPositiveAndBelow (index, (int) models.size()))
        return false;

    auto& m = *models[(size_t) index];

    // The sizes are checked under the lock that also covers the run, so no swap can bring in a
    // larger model between the two. A model with 4 inputs is refused for an inputCapacity of 2
    // before it touches either buffer.
    if (m.getNumInputs() > inputCapacity || m.getNumOutputs() > outputCapacity)
        return false;

    m.process (input, output);
    return true;
}

void NeuralNetwork::setModel (std::unique_ptr<ModelBase> model, int count)
{
    if (model == nullptr)
        model = std::make_unique<EmptyModel>();

    std::vector<std::unique_ptr<ModelBase>> list;
    list.reserve ((size_t) std::max (1, count));
    // The source for the further instances, taken before model moves into the list. A count of 4
    // gives model and 3 clones; a count below 1 still installs one instance.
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

void NeuralNetwork::replaceInstances (ModelList&& newInstances)
{
    // An empty list is ignored, so this call cannot leave the network without instances.
    if (newInstances.empty())
        return;

    ModelList list (std::move (newInstances));

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        std::swap (list, models);
        numInstances.store ((int) models.size());
    }

    // The old instances go from the last to the first, outside the lock.
    while (! list.empty())
        list.pop_back();
}

juce::Result NeuralNetwork::build (const juce::var& layerDescription)
{
    auto result = juce::Result::ok();
    auto first = DynamicModel::create (layerDescription, result);

    // A description that cannot be built leaves the present instances running.
    if (first == nullptr)
        return result;

    ModelList list;
    // One instance is built even when the count is 0, because replaceInstances() would ignore an
    // empty list. For a count of 3, the first model is joined by 2 clones.
    const auto count = std::max (1, getNumInstances());
    list.reserve ((size_t) count);

    list.push_back (std::move (first));

    for (int i = 1; i < count; ++i)
        list.emplace_back (list.front()->clone());

    replaceInstances (std::move (list));
    return juce::Result::ok();
}

juce::Result NeuralNetwork::loadWeights (const juce::String& jsonText)
{
    ModelList loaded;
    auto result = juce::Result::ok();
    auto allLoaded = true;

    {
        ReadWriteSpinLock::ScopedReadLock sl (lock);

        for (auto& m : models)
            loaded.emplace_back (m->clone());
    }

    // The copies load outside the lock: the audio thread keeps running the old instances.
    for (auto& m : loaded)
    {
        // Each copy reads the text for itself; one failure is enough to drop all copies and keep
        // the old instances with their weights.
        result = m->loadWeights (jsonText);
        allLoaded = allLoaded && result.wasOk();
    }

    if (loaded.empty())
        result = juce::Result::fail ("network is not initialised");
    else if (allLoaded)
        replaceInstances (std::move (loaded));

    // Also runs after a failed load, so the instances still in use are reset too.
    reset (-1);
    return result;
}

void NeuralNetwork::clearModel()
{
    ModelList list;
    // The number of instances is kept, so an index that was valid before stays valid, although its
    // model now does nothing.
    const auto count = std::max (1, getNumInstances());

    for (int i = 0; i < count; ++i)
        list.emplace_back (std::make_unique<EmptyModel>());

    replaceInstances (std::move (list));
}

int NeuralNetwork::getNumInputs() const
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return models.empty() ? 0 : models.front()->getNumInputs();
}

int NeuralNetwork::getNumOutputs() const
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);
    return models.empty() ? 0 : models.front()->getNumOutputs();
}

bool NeuralNetwork::tryGetNumInputsAndOutputs (int& numInputs, int& numOutputs) const noexcept
{
    // Does not wait for a writer; on false, both arguments keep their values. Reading both sizes
    // under one lock keeps the pair from mixing two models.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (! sl.isLocked())
        return false;

    numInputs = models.empty() ? 0 : models.front()->getNumInputs();
    numOutputs = models.empty() ? 0 : models.front()->getNumOutputs();
    return true;
}

juce::var NeuralNetwork::describeLayers() const
{
    ReadWriteSpinLock::ScopedReadLock sl (lock);

    if (! models.empty())
        if (auto* layers = models.front()->getLayers())
            return describeLayers (*layers);

    // An empty array stands for a network without instances as well as for a model whose
    // getLayers() gives null.
    return juce::var (juce::Array<juce::var>());
}

juce::var NeuralNetwork::describeLayers (const nn::LayerStack& layers)
{
    juce::Array<juce::var> list;

    for (int i = 0; i < layers.getNumLayers(); ++i)
    {
        auto* l = layers.getLayer (i);
        DynamicModel::LayerInfo info;
        info.name = l->getName();
        info.inputs = l->getInputSize();
        info.outputs = l->getOutputSize();

        // The type is recovered from the layer's class, giving records of the form
        // DynamicModel::create() reads. An activation of a kind not listed keeps an empty type,
        // which create() refuses.
        if (dynamic_cast<const nn::DenseLayer*> (l) != nullptr)
        {
            info.type = "Linear";
        }
        else if (auto* a = dynamic_cast<const nn::ActivationLayer*> (l))
        {
            switch (a->getKind())
            {
                case nn::Activation::Kind::tanh:     info.type = "Tanh"; info.isActivation = true; break;
                case nn::Activation::Kind::relu:     info.type = "ReLU"; info.isActivation = true; break;
                case nn::Activation::Kind::sigmoid:  info.type = "Sigmoid"; info.isActivation = true; break;
                default:                             break;
            }
        }

        list.add (info.toJSON());
    }

    return juce::var (list);
}

} // namespace kobu
