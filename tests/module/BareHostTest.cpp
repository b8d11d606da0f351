// A host that exports neither SetLibOpen nor ResetLibOpen: the module opens
// and closes all the same.

#include "tests/module/ModuleHost.h"

#include <QPointer>

namespace lumeto::module::testing {
namespace {

TEST(BareHost, OpensAndClosesWithoutTheHostsExports) {
    ensureApplication();
    ASSERT_EQ(dlsym(RTLD_DEFAULT, "SetLibOpen"), nullptr);
    SiteFiles site("127.0.0.78", "osterna");
    ServiceStub service("127.0.0.78", [] { return 0; });
    QWidget host;
    host.resize(800, 600);
    host.show();

    Module::get().CallProc(u"Balancete", std::uintptr_t(host.winId()), 77, 0, nullptr, nullptr,
                           nullptr, nullptr);
    QPointer<QWidget> form = dashboardIn(host);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(selectedStore(*form), QStringLiteral("Osterna"));
    EXPECT_EQ(service.balanceTargets().size(), 1u);

    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

} // namespace
} // namespace lumeto::module::testing
