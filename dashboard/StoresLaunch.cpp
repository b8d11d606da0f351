// The form's "Lojas" button: the stores window over the loaded balance views.
#include "board/StoresGrid.h"
#include "dashboard/BoardText.h"
#include "dashboard/SideControls.h"
#include "dashboard/StoresWindow.h"
#include "dashboard/UPrincipal.h"
#include "platform/ui/QtText.h"
#include "resources/DrillDown.h"

namespace lumeto::dashboard {

void TFormPrincipal::SpeedButton3Click() {
    openStores();
}

void TFormPrincipal::setStoresPresenter(StoresPresenter presenter) {
    storesPresenter_ = std::move(presenter);
}

void TFormPrincipal::openStores() {
    refuseWhenOff();
    const bool cmp = comparison();
    auto window = std::make_unique<StoresWindow>();
    window->resize(detailSize(width()), detailSize(height()));
    // Without a comparison the second view is passed as null, and the grid holds the figures of
    // the first alone.
    window->setGrid(storesGridOf(rvBalancete(), cmp ? &rvBalancete2() : nullptr,
                                 toDateDays(Dt1->Date()), toDateDays(Dt2->Date())));
    window->setDates(Dt1->Date(), Dt2->Date(), cmp);
    // The handler keeps a pointer to this form, so the form must outlive the window.
    window->setDrillHandler([this](const std::string& label, const std::string& store) {
        openDetail(ui::qs(resources::drillKindOf(label)), store);
    });
    if (storesPresenter_) {
        // The presenter becomes the owner, and the window is not run here.
        storesPresenter_(std::move(window));
        return;
    }
    // Freed when closed, as a detail window is.
    StoresWindow* w = window.release();
    // The window now deletes itself, which is why the unique_ptr had to let go first; w must not
    // be used after exec returns.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->exec();
}

} // namespace lumeto::dashboard
