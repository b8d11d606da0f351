// Every kind's printed pages, in the fonts of the machine: each title and
// value fits its column. Runs on Linux and, under Wine, with Windows' own
// font engine.
#include "detail/DetailPrint.h"
#include "detail/DetailSession.h"
#include "platform/report/PageExport.h"
#include "platform/report/PagePainter.h"
#include "resources/DetailKinds.h"
#include "tests/support/QtApplication.h"
#include "tests/velmora/TestServer.h"
#include "velmora/Velmora.Connection.h"

#include <QDir>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumeto::detail {
namespace {

using resources::ColumnType;

// The widest value a column of its type shows; texts short, since on a page
// too narrow for every column the texts give way, cut by design.
std::string widestValue(const resources::DetailColumn& c) {
    switch (c.type) {
    case ColumnType::Integer:
        return "9999999";
    case ColumnType::Date:
        return R"("28/12/2099")";
    case ColumnType::DateTime:
        return R"("28/12/2099 18:59:59")";
    case ColumnType::Decimal:
        return "-9999999.99";
    case ColumnType::Text:
        return c.size <= 3 ? R"("WWW")" : R"("JOÃO")";
    }
    return "0";
}

std::string kindReply(const resources::DetailKind& kind) {
    std::string row = "{";
    for (const auto& c : kind.columns) {
        if (row.size() > 1)
            row += ",";
        row += "\"" + std::string(c.member) + "\":" + widestValue(c);
    }
    row += "}";
    return R"({"success":true,"status":200,"count":1,"data":{")" + std::string(kind.segment) +
           R"(":[)" + row + "," + row + "]}}";
}

TEST(DetailPrintFit, EveryTitleAndValueOfEveryKindFitsItsColumn) {
    lumeto::testing::ensureApplication();
    FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
    lumeto::testing::TestServer server;
    velmora::TVelmoraConnection connection;
    connection.SetDB(std::make_unique<velmora::TDB>(server.url("/velmora/v2/dornave"), "admin",
                                                    "segredo", "Velmora"));
    EXPECT_TRUE(QFontDatabase::hasFamily(reporting::resolvedFamily("Arial")));
    std::vector<reporting::PreparedPage> firstPages;
    for (const auto& kind : resources::detailKinds()) {
        SCOPED_TRACE(std::string(kind.name));
        server.reply(lumeto::testing::Reply::json(kindReply(kind)));
        DetailSession session;
        const auto outcome =
            session.load(*connection.DB(), kind.name, "arvela", "2099-12-01", "2099-12-28");
        ASSERT_TRUE(outcome.Delivered()) << outcome.Reason("teste");
        const DetailPages pages(session, kind.title);
        ASSERT_GT(pages.pageCount(), 0);
        const reporting::PreparedPage first = pages.page(0);
        for (const auto& o : first.objects) {
            if (o.kind != reporting::ObjectKind::Memo || o.text.empty())
                continue;
            EXPECT_LE(reporting::textWidthMm(o), reporting::textRoomMm(o))
                << "\"" << o.text << "\" in " << o.font.family << " " << o.font.points;
        }
        firstPages.push_back(first);
    }
    // LUMETO_KEEP_EXPORTS names a folder for the pages as PDF, for a look at them.
    if (const QString keep = qEnvironmentVariable("LUMETO_KEEP_EXPORTS"); !keep.isEmpty())
        reporting::writePdf(reporting::PageList(std::move(firstPages)), {}, "Detalhes",
                            QDir(keep).filePath("detalhes-mais-largos.pdf").toStdString());
}

} // namespace
} // namespace lumeto::detail
