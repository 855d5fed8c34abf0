#include "multipage/factory/ui/Column.h"

#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

Column::Column (Dialog& d, int width, const juce::var& info)
    : Container (d, width, info)
{
    simple_css::setInlineStyle (this, "display:flex; flex-direction: row; flex-wrap: nowrap;height: auto;width:100%; gap: 10px;");
    setSize (width, 0);
}

} // namespace kobu::multipage::factory
