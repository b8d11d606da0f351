// The host program as a user runs it: it opens the module in its window and
// hears both callbacks; a file that is no module is refused.

#include "tests/module/ModuleHost.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace lumeto::module::testing {
namespace {

struct HostRun {
    int status;
    QString err;
};

HostRun krvHost(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KRV_HOST_PATH), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(KrvHost, OpensTheModuleInItsWindowAndHearsBothCallbacks) {
    SiteFiles site("127.0.0.79", "morene");
    ServiceStub service("127.0.0.79", [] { return 0; });
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("krv.png"));

    const HostRun r = krvHost({QStringLiteral("--module"), QStringLiteral(LUMETO_WIN_PATH),
                               QStringLiteral("--screenshot"), shot});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const auto open = r.err.indexOf(QStringLiteral("SetLibOpen 1\n"));
    const auto reset = r.err.indexOf(QStringLiteral("ResetLibOpen 1\n"));
    EXPECT_GE(open, 0) << r.err.toStdString();
    EXPECT_GT(reset, open) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("LibOpen")), 2) << r.err.toStdString();
    EXPECT_EQ(service.balanceTargets().size(), 1u);
    const QImage image(shot);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 400);

    // The picture is written like every other file: a name it cannot take
    // is refused with the reason, and nothing is left beside it.
    const HostRun refused = krvHost({QStringLiteral("--module"), QStringLiteral(LUMETO_WIN_PATH),
                                     QStringLiteral("--screenshot"), dir.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("já existe uma pasta com esse nome")))
        << refused.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("krv.png")});
}

TEST(KrvHost, RefusesAFileThatIsNoModule) {
    const HostRun missing = krvHost({QStringLiteral("--module"), QStringLiteral("/nao/existe.so"),
                                     QStringLiteral("--screenshot"), QStringLiteral("/dev/null")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("Não foi possível carregar o módulo")))
        << missing.err.toStdString();

    // A real library without the entry points.
    const HostRun foreign = krvHost({QStringLiteral("--module"), QStringLiteral(QT_CORE_LIBRARY),
                                     QStringLiteral("--screenshot"), QStringLiteral("/dev/null")});
    EXPECT_EQ(foreign.status, 1);
    EXPECT_TRUE(foreign.err.contains(QStringLiteral("não exporta CallProc")))
        << foreign.err.toStdString();
}

} // namespace
} // namespace lumeto::module::testing
