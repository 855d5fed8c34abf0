#pragma once

// The display editors of the analyser nodes: the display-buffer slot editor over each
// analyser's display.

#include "complexdata/ui/simple_fft_display.h"
#include "complexdata/ui/simple_gon_display.h"
#include "complexdata/ui/simple_osc_display.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/ui/DataEditorT.h"

namespace vantra::analyse::ui
{

template <class DisplayType>
using analyser_editor = data::ui::pimpl::editorT<data::dynamic::displaybuffer, kobu::SimpleRingBuffer, DisplayType, false>;

using fft_editor = analyser_editor<simple_fft_display>;
using osc_editor = analyser_editor<simple_osc_display>;
using gon_editor = analyser_editor<simple_gon_display>;

} // namespace vantra::analyse::ui
