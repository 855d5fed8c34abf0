#pragma once

// The editors of the five kinds of node data, each the slot editor over the kind's holder
// with the kind's widget; the audio file's editor carries the modulation drag handle. An
// audio file is shown by the multi-sample editor: the single-file display below a row of
// mode buttons, or the editor of the multi-sample provider the buffer uses. The
// control nodes that look up or change a table or a slider pack (cable table, cable pack,
// pack resizer, clone pack, slider bank) show the table and slider-pack forms with the drag
// handle of their output; the pack writers, which have no output, show the general slider-pack
// form.

#include "nodegraph/data/DynamicAudioFile.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/data/DynamicSliderPack.h"
#include "nodegraph/data/DynamicT.h"
#include "nodegraph/ui/DataEditorT.h"
#include "complexdata/FilterDataObject.h"
#include "complexdata/MultiChannelAudioBuffer.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "ui/widgets/FilterGraph.h"
#include "complexdata/ui/MultiChannelAudioBufferDisplay.h"
#include "complexdata/ui/RingBufferDisplay.h"
#include "complexdata/ui/XYZMultiChannelAudioBufferEditor.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/ui/TableEditor.h"

namespace vantra::data::ui
{

using table_editor = pimpl::editorT<vantra::data::pimpl::dynamicT<kobu::SampleLookupTable>,
                                    kobu::Table, kobu::TableEditor, false>;

using sliderpack_editor = pimpl::editorT<vantra::data::dynamic::sliderpack,
                                         kobu::SliderPackData, kobu::SliderPack, false>;

using audiofile_editor = pimpl::editorT<vantra::data::pimpl::dynamicT<kobu::MultiChannelAudioBuffer>,
                                        kobu::MultiChannelAudioBuffer, kobu::XYZMultiChannelAudioBufferEditor, true>;

using filter_editor = pimpl::editorT<vantra::data::pimpl::dynamicT<kobu::FilterDataObject>,
                                     kobu::FilterDataObject, kobu::FilterGraph, false>;

using displaybuffer_editor = pimpl::editorT<vantra::data::dynamic::displaybuffer,
                                            kobu::SimpleRingBuffer, kobu::RingBufferDisplay, false>;

// The forms for nodes with a modulation output (table and display buffer, with the output's
// drag handle) and without one (audio file, without it).

using table_dragger_editor = pimpl::editorT<vantra::data::pimpl::dynamicT<kobu::SampleLookupTable>,
                                            kobu::Table, kobu::TableEditor, true>;

/** The slider-pack form with the output's drag handle below the sliders. */
using sliderpack_dragger_editor = pimpl::editorT<vantra::data::dynamic::sliderpack,
                                                 kobu::SliderPackData, kobu::SliderPack, true>;

using displaybuffer_dragger_editor = pimpl::editorT<vantra::data::dynamic::displaybuffer,
                                                    kobu::SimpleRingBuffer, kobu::RingBufferDisplay, true>;

using audiofile_plain_editor = pimpl::editorT<vantra::data::pimpl::dynamicT<kobu::MultiChannelAudioBuffer>,
                                              kobu::MultiChannelAudioBuffer, kobu::XYZMultiChannelAudioBufferEditor, false>;

/** An editor creator (WrapperNode::ExtraComponentFunction) for a node whose editor pointer is
    its data holder, of the class HolderType (the holder's own class: the pointer is cast to
    it before it becomes the editor's holder type).
*/
template <class Editor, class HolderType>
juce::Component* createSlotEditor (void* holder, kobu::PooledUIUpdater* updater)
{
    return new Editor (updater, static_cast<HolderType*> (holder));
}

} // namespace vantra::data::ui
