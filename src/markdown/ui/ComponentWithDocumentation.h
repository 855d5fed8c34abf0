#pragma once

#include "markdown/MarkdownLink.h"

namespace kobu
{

/** A component that knows the documentation page about itself.

    Editors ask the component for its link to open the page (a node box of the graph editor
    answers with the page of its node type).
*/
class ComponentWithDocumentation
{
public:
    virtual ~ComponentWithDocumentation() = default;

    /** The page about this component; an empty link when there is none. */
    virtual MarkdownLink getLink() const = 0;
};

} // namespace kobu
