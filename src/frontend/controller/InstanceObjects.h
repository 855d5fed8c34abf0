#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace juce { class LookAndFeel; }

namespace kobu
{

class LearnTarget;
class ScriptComponentSelection;

/** The objects of one plug-in instance that the main controller keeps for the instance's life
    and hands to whoever asks: the global routing manager and the neural networks (made by
    their first users), the script component waiting to learn a parameter, the developer's
    selection of interface components and the look-and-feel of what the framework shows
    beside a widget's own look.

    A base of the main controller, which releases them itself (releaseInstanceObjects()) while
    its own services still exist. Message thread.
*/
class InstanceObjects
{
public:
    InstanceObjects();
    virtual ~InstanceObjects();

    /** The instance's global routing manager, kept here for the controller's whole life once
        its first user made it (vantra::routing::GlobalRoutingManager::getOrCreate); null
        before.
    */
    juce::ReferenceCountedObject* getGlobalRoutingManager() const noexcept  { return globalRoutingManager.get(); }
    void setGlobalRoutingManager (juce::ReferenceCountedObject* manager)    { globalRoutingManager = manager; }

    /** The instance's neural networks (a kobu::NeuralNetwork::Holder), kept here once their
        first user made them (NeuralNetwork::Holder::getOrCreate); null before.
    */
    juce::ReferenceCountedObject* getNeuralNetworks() const noexcept        { return neuralNetworks.get(); }
    void setNeuralNetworks (juce::ReferenceCountedObject* networks)         { neuralNetworks = networks; }

    /** The script component waiting to be bound to a parameter (see LearnTarget). */
    LearnTarget& getLearnTarget() noexcept                          { return *learnTarget; }

    /** The interface components that the developer selected (see ScriptComponentSelection). */
    ScriptComponentSelection& getScriptComponentSelection() noexcept { return *scriptComponentSelection; }

    /** The instance's look-and-feel for what the framework shows beside a widget's own look
        (the automation menus of bound widgets, the expansion selector): made by the interface
        side on first use (GlobalLookAndFeelProvider) and released with the controller, while
        the script pool still exists.
    */
    void setGlobalLookAndFeel (std::shared_ptr<juce::LookAndFeel> newLookAndFeel)  { globalLookAndFeel = std::move (newLookAndFeel); }
    juce::LookAndFeel* getGlobalLookAndFeel() const noexcept                    { return globalLookAndFeel.get(); }

    /** The instance's own "Libraries" object (one without a processor, so without methods): it
        keeps the registry of script DSP factories, and the libraries loaded into it, alive for
        the instance's whole life, also while no script holds one.
    */
    juce::DynamicObject* getDspLibraries() const noexcept                       { return dspLibraries.get(); }

protected:
    /** Lets go of the look-and-feel (the controller does so before its script pool goes). */
    void releaseGlobalLookAndFeel()                                 { globalLookAndFeel.reset(); }

    /** Lets go of the other objects, in this order: the selection, the learn target, the
        neural networks, the routing manager and the DSP libraries.
    */
    void releaseInstanceObjects();

private:
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> globalRoutingManager;
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> neuralNetworks;
    std::unique_ptr<LearnTarget> learnTarget;
    std::unique_ptr<ScriptComponentSelection> scriptComponentSelection;
    std::shared_ptr<juce::LookAndFeel> globalLookAndFeel;
    juce::DynamicObject::Ptr dspLibraries;

    JUCE_DECLARE_NON_COPYABLE (InstanceObjects)
};

} // namespace kobu
