#pragma once

namespace kobu
{

/** What the component that shows an interface script's content is to the floating tiles: a
    tile that lies inside one paints its background as the script interface's tiles do (see
    FloatingTile::paint()). The content component of the script folders derives from it.
*/
class ScriptInterfaceMarker
{
public:
    virtual ~ScriptInterfaceMarker() = default;
};

} // namespace kobu
