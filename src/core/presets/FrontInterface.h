#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace kobu
{

class MainController;
class Processor;

/** A module whose controls can be the instrument's interface.

    One such module of the tree declares itself the front interface; user presets store the
    values of its controls and restore them (through its InterfaceContentHolder side). The
    user presets reach it through this class, so that they need not know which kind of module
    it is (the script MIDI processor is one).
*/
class FrontInterface
{
public:
    virtual ~FrontInterface();

    /** Declares (or stops declaring) this module the front interface. */
    void setFrontInterface (bool shouldBeFrontInterface) noexcept   { frontInterface.store (shouldBeFrontInterface); }
    bool isFront() const noexcept                                   { return frontInterface.load(); }

    /** Adds the modulation-matrix target ids that the module's controls carry (each once, in
        any order) to the list. The base adds none.
    */
    virtual void addMatrixTargetIdsOfControls (juce::StringArray& list) const   { (void) list; }

    /** The first module of the main controller's tree that is the front interface, or null. */
    static Processor* findFirstInModuleTree (MainController* mc);

    /** The module as a front interface, or null when it is not one. */
    static FrontInterface* of (Processor* p);

private:
    std::atomic<bool> frontInterface { false };
};

} // namespace kobu
