#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class FloatingTile;

/** A component that can be asked for the module-tree side it shows. The front end shows no
    editor of the module tree, so both answers are none.
*/
class ComponentWithBackendConnection
{
public:
    virtual ~ComponentWithBackendConnection() = default;

    /** The root tile of the component's interface. */
    virtual FloatingTile* getInterfaceTile() = 0;

    /** The tile that shows the module tree's editor, if any. */
    virtual FloatingTile* getBackendTile()                          { return nullptr; }

    /** The root of the development layout, if any. */
    virtual juce::Component* getBackendRootWindow()                 { return nullptr; }
};

} // namespace kobu
