#pragma once

#include <juce_core/juce_core.h>

#include "update/ReadWriteSpinLock.h"

#include <functional>
#include <memory>
#include <vector>

namespace kobu
{

class MainController;

namespace nn { class LayerStack; }

/** A neural network that scripts load and nodes run: a list of model instances of one kind,
    each with its own state, under a read/write spin lock.

    A new network holds one model made by its factory (the model registered for its id, else an
    EmptyModel, which leaves every sample as it is). Nodes never run the shared network: they
    clone() it with one instance per channel and voice and run their copy. It is a runtime
    source of kind 3 whose hash is that of its id (the node side holds the connection).

    The model kinds: EmptyModel, DynamicModel (a layer description, build() and
    loadWeights()), TensorFlowModel (a TensorFlow-style document) and NAMModel (a WaveNet amp
    model), all on our own inference (src/neural/layers, over Eigen). New instances are made
    and loaded outside the lock and swapped in by replaceInstances(); a failed build or load
    leaves the instances as they were.

    Threads: process() takes the read side unless another thread writes (for the audio thread:
    it never waits for a writer, and a swap of the models skips the sample; other readers do
    not); reset() and processSilence() wait for it; whoever replaces the models takes the write
    side, only for the swap.
*/
class NeuralNetwork : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NeuralNetwork>;

    /** The kind of runtime source a network is. */
    static constexpr int runtimeTargetType = 3;

    //==============================================================================
    /** One model instance: its state, one sample at a time. */
    class ModelBase
    {
    public:
        virtual ~ModelBase() = default;

        /** Clears the state. */
        virtual void reset() noexcept = 0;

        /** One sample from input to output (the same location is allowed). */
        virtual void process (const float* input, float* output) noexcept = 0;

        virtual int getNumInputs() const noexcept = 0;
        virtual int getNumOutputs() const noexcept = 0;

        /** A new model of the same kind and weights (owned by the caller). */
        virtual ModelBase* clone() const = 0;

        /** Takes over weights from JSON text; the model kinds that take no weights this way
            answer with a failure and change nothing.
        */
        virtual juce::Result loadWeights (const juce::String& jsonText);

        /** Why the model cannot run (empty when it can). */
        virtual juce::String getErrorText() const       { return {}; }

        /** The layers of the models that run a layer stack (null for the others). */
        virtual const nn::LayerStack* getLayers() const noexcept  { return nullptr; }
    };

    using ModelList = std::vector<std::unique_ptr<ModelBase>>;

    //==============================================================================
    /** Makes the first model of a network by its id. */
    class Factory
    {
    public:
        using CreateFunction = std::function<ModelBase* ()>;

        /** Registers the creator of the model for networks of this id (a later one replaces it). */
        void registerModel (const juce::Identifier& id, const CreateFunction& f);

        /** A new model for the id: the registered one, else an EmptyModel. */
        std::unique_ptr<ModelBase> createModel (const juce::Identifier& id) const;

    private:
        mutable juce::CriticalSection lock;
        std::vector<std::pair<juce::Identifier, CreateFunction>> creators;
    };

    //==============================================================================
    /** The networks of one main controller, by id, with their factory. */
    class Holder : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Holder>;

        /** The controller's holder, made and stored on the first call; null without a
            controller. Message thread.
        */
        static Holder* getOrCreate (MainController* mc);

        /** The network with the id, made (with the holder's factory) and added when none has it. */
        NeuralNetwork::Ptr getOrCreateNeuralNetwork (const juce::Identifier& id);

        /** The ids of all networks, in the order they were made. */
        juce::StringArray getNeuralNetworkIds() const;

        Factory& getFactory() noexcept                  { return factory; }

    private:
        mutable juce::CriticalSection lock;
        Factory factory;
        juce::ReferenceCountedArray<NeuralNetwork> networks;
    };

    //==============================================================================
    /** A network with the id and one model from the factory (an EmptyModel without one). */
    NeuralNetwork (const juce::Identifier& id, const Factory* factory);
    ~NeuralNetwork() override;

    const juce::Identifier& getId() const noexcept      { return id; }

    /** h = h * 31 + code point over the id's characters, in 32-bit arithmetic. */
    static int getRuntimeHash (const juce::Identifier& id) noexcept;

    int getRuntimeHash() const noexcept                 { return getRuntimeHash (id); }

    /** A new network with the id and factory whose list holds count copies of this one's first
        model (not in any holder). Allocates: never on the audio thread.
    */
    Ptr clone (int count) const;

    /** The same as clone(). */
    Ptr createCopy (int count) const                    { return clone (count); }

    /** Resets instance index, or every instance for -1 (waits for the read side). */
    void reset (int index);

    /** Feeds numSamples zero frames through instance index (every instance for -1) and drops
        the outputs, under the read side. With 0 samples it returns before touching the lock.
    */
    void processSilence (int index, int numSamples);

    /** Runs one sample through instance index under the read side; nothing happens while
        another thread replaces the models or when the index is not below the instance count.
    */
    void process (int index, const float* input, float* output) noexcept;

    /** The same for callers whose buffers hold a given number of values: the instance runs
        only when its input and output counts fit them (checked under the same hold of the read
        side, so a model swapped in meanwhile never reads or writes past them). True when it
        ran.
    */
    bool process (int index, const float* input, int inputCapacity, float* output, int outputCapacity) noexcept;

    /** Replaces the models by one model cloned count times, under the write side (the old
        ones are freed after it).
    */
    void setModel (std::unique_ptr<ModelBase> model, int count = 1);

    /** Replaces every instance by a layer-description model built from the description (as
        many as there are now, at least one). A description that cannot be built returns the
        failure and leaves the instances as they were.
    */
    juce::Result build (const juce::var& layerDescription);

    /** Loads the weights of the JSON text into every instance and resets them all. The loads
        run on copies made outside the lock, which replace the instances only when every load
        succeeded: a failed load changes nothing. Returns the last instance's result
        ("network is not initialised" for an empty model).
    */
    juce::Result loadWeights (const juce::String& jsonText);

    /** Replaces every instance by an EmptyModel (as many as there are now). */
    void clearModel();

    /** Swaps the list in under the write side; the old instances are freed after it. An
        empty list is ignored.
    */
    void replaceInstances (ModelList&& newInstances);

    /** The input and output counts of the first instance, under the read side (0 without). */
    int getNumInputs() const;
    int getNumOutputs() const;

    /** The same counts without waiting: false, and the arguments as they were, while another
        thread replaces the models.
    */
    bool tryGetNumInputsAndOutputs (int& numInputs, int& numOutputs) const noexcept;

    /** The layers of the first instance in the layer-description format (an empty array when
        it runs no layer stack), under the read side.
    */
    juce::var describeLayers() const;

    /** The layers of a stack as an array of layer records ("type", "name", "inputs",
        "outputs", "isActivation").
    */
    static juce::var describeLayers (const nn::LayerStack& layers);

    int getNumInstances() const noexcept                { return numInstances.load(); }

    ReadWriteSpinLock& getLock() noexcept               { return lock; }

    /** The object through which the nodes of compiled networks follow the network as a runtime
        source; the node side makes it on first use (vantra::math::NeuralNetworkSource) and the
        network keeps it for its whole life. Null before.
    */
    juce::ReferenceCountedObject* getRuntimeSource() const noexcept     { return runtimeSource.get(); }
    void setRuntimeSource (juce::ReferenceCountedObject* newSource)     { runtimeSource = newSource; }

private:
    const juce::Identifier id;
    const Factory* factory;
    ModelList models;
    std::atomic<int> numInstances { 0 };
    mutable ReadWriteSpinLock lock;
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> runtimeSource;

    JUCE_DECLARE_NON_COPYABLE (NeuralNetwork)
};

} // namespace kobu
