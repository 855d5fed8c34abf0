#pragma once

/*  The element types of a parsed document (the blocks that MarkdownParser makes), one file pair
    each; MarkdownElements.cpp holds the code of their base, MarkdownParser::Element.
*/

#include "markdown/ui/MarkdownParser.h"
#include "markdown/ui/MarkdownTextBlock.h"
#include "markdown/ui/MarkdownHeadline.h"
#include "markdown/ui/MarkdownBulletPointList.h"
#include "markdown/ui/MarkdownEnumerationList.h"
#include "markdown/ui/MarkdownCodeBlock.h"
#include "markdown/ui/MarkdownSnippetTokeniser.h"
#include "markdown/ui/MarkdownTable.h"
#include "markdown/ui/MarkdownImageElement.h"
#include "markdown/ui/MarkdownActionButton.h"
#include "markdown/ui/MarkdownComment.h"
#include "markdown/ui/MarkdownHorizontalRuler.h"
#include "markdown/ui/MarkdownContentFooter.h"
