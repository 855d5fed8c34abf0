// Which display a node's display-buffer slot shows once the interface has registered its ring
// displays: a kind with a display of its own (an analyser's spectrum) shows it in every slot,
// while a kind's default display (the modulation plotter of plain rings) is for panels and
// tiles only; a slot of a plain ring keeps its own typed display, also in its big popup.

#include "nodegraph/data/SlotTestNode.h"
#include "complexdata/FFT.h"
#include "nodegraph/analyse/Factory.h"
#include "nodegraph/analyse/analyse_base.h"
#include "nodegraph/analyse/ui/AnalyserEditors.h"
#include "nodegraph/core/peak.h"
#include "nodegraph/data/DynamicDisplayBuffer.h"
#include "nodegraph/ui/DataEditors.h"
#include "complexdata/ui/ModPlotter.h"
#include "complexdata/ui/RingBufferDisplay.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"

#include <gtest/gtest.h>

namespace vantra::slot_display_tests
{

namespace
{
    /** A node of type Receiver with its display-buffer slot, set up as a network sets it up. */
    template <class Receiver>
    struct Slot
    {
        Slot()                                      { holder.initialise (&node); }

        kobu::SimpleRingBuffer* getRing()           { return dynamic_cast<kobu::SimpleRingBuffer*> (holder.getCurrentData()); }

        data_tests::SlotTestNode node;
        Receiver receiver;
        data::dynamic::displaybuffer holder { receiver, 0 };
        kobu::PooledUIUpdater updater;
    };

    /** Registers the displays as the editor does at start-up, and removes the default again. */
    struct RegisteredDisplays
    {
        RegisteredDisplays()
        {
            analyse::Factory::installEditors();
            kobu::ModPlotter::registerAsDefaultDisplay();
        }

        ~RegisteredDisplays()
        {
            kobu::RingBufferDisplayFactory::registerDefaultDisplay (kobu::ModPlotterPropertyObject::propertyType, nullptr);
        }
    };
} // namespace

TEST (DataSlotDisplayKind, APlainRingsSlotKeepsItsOwnDisplayWhilePanelsShowThePlotter)
{
    RegisteredDisplays displays;
    Slot<core::peak> peak;
    auto* ring = peak.getRing();
    ASSERT_NE (ring, nullptr);
    ASSERT_EQ (ring->getPropertyObject()->getClassIndex(), kobu::ModPlotterPropertyObject::propertyType);

    // Both forms of the plain slot (the peak node's with its drag handle, and the data-holder's).
    data::ui::displaybuffer_dragger_editor withHandle (&peak.updater, &peak.holder);
    data::ui::displaybuffer_editor plain (&peak.updater, &peak.holder);

    for (auto* display : { withHandle.getDisplay(), plain.getDisplay() })
    {
        EXPECT_EQ (dynamic_cast<kobu::ModPlotter*> (display), nullptr);
        EXPECT_NE (dynamic_cast<kobu::RingBufferDisplay*> (display), nullptr);
    }

    ASSERT_NE (withHandle.getDataEditor(), nullptr) << "the typed display is there to be used";
    EXPECT_EQ (withHandle.getDataEditor()->getComplexData(), ring);
    EXPECT_EQ (withHandle.getBounds().getHeight(), 130) << "not the plotter's fixed size";

    // A place without a display of its own shows the plotter.
    auto forPanel = kobu::RingBufferDisplayFactory::createDisplay (ring);
    EXPECT_NE (dynamic_cast<kobu::ModPlotter*> (forPanel.get()), nullptr);
}

TEST (DataSlotDisplayKind, AKindWithADisplayOfItsOwnShowsItInEverySlot)
{
    RegisteredDisplays displays;
    Slot<analyse::analyse_base<analyse::Helpers::FFT>> fft;

    data::ui::displaybuffer_editor plain (&fft.updater, &fft.holder);
    analyse::ui::fft_editor typed (&fft.updater, &fft.holder);

    EXPECT_NE (dynamic_cast<analyse::ui::simple_fft_display*> (plain.getDisplay()), nullptr);
    EXPECT_EQ (plain.getDataEditor(), nullptr) << "the spectrum is no RingBufferDisplay";
    ASSERT_NE (typed.getDataEditor(), nullptr);
    EXPECT_EQ (typed.getDataEditor()->getComplexData(), fft.getRing());
}

TEST (DataSlotDisplayKind, TheBigPopupOfAPlainSlotShowsTheSlotsOwnDisplay)
{
    RegisteredDisplays displays;
    Slot<core::peak> peak;

    kobu::FloatingTile tile (nullptr);
    tile.setSize (1200, 800);
    auto editor = std::make_unique<data::ui::displaybuffer_editor> (&peak.updater, &peak.holder);
    tile.addAndMakeVisible (*editor);

    editor->performMenuAction (data::ui::displaybuffer_editor::showInBigPopupId);

    auto* popup = tile.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    auto* shown = dynamic_cast<kobu::RingBufferDisplay*> (popup->getContent());
    ASSERT_NE (shown, nullptr) << "the slot's own type, not the plotter";
    EXPECT_EQ (shown->getComplexData(), peak.getRing());

    editor = nullptr;
}

} // namespace vantra::slot_display_tests
