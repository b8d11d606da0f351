#include "platform/report/PageExport.h"
#include "platform/report/PagePainter.h"
#include "report/ReportFilling.h"

#include <QDir>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace lumeto;
using namespace lumeto::report;
namespace colors = lumeto::reporting::colors;

namespace {

// The widest texts the board hands over: a figure of hundreds of millions
// with its sign, a percentage of three digits with its sign.
BoardSnapshot widestBoard() {
    BoardSnapshot b;
    for (const auto& block : copyList())
        for (const auto& e : block.entries) {
            const bool percent = e.memo[0] == 'P' && (e.memo[1] == 'F' || e.memo[1] == 'S');
            b.set(e.label, percent ? "-100,00" : "-999.999.999,99", colors::red);
        }
    return b;
}

} // namespace

// Every memo of the page, as printed, in its own font: the captions of the
// template and the widest figures. A text wider than its cell is cut in the
// preview, the PDF, the JPEG and the spreadsheet.
TEST(CaptionFit, EveryMemoOfTheTemplateFitsItsCell) {
    TrialBalanceReport report;
    ReportHeader header;
    header.calculationDate = daysFromCivil(2019, 12, 31);
    header.comparisonDate = daysFromCivil(2019, 11, 30);
    header.comparison = true;
    header.storeCode = "PV-TALVERA";
    header.calculationStamp = "Calculado em: 31/12/2019 23:59:59";
    report.fill(widestBoard(), header);
    int memos = 0;
    std::set<std::string> families;
    for (const auto& o : report.frxReport1().objects()) {
        if (o.kind != reporting::ObjectKind::Memo || o.text.empty())
            continue;
        ++memos;
        families.insert(o.font.family);
        EXPECT_LE(reporting::textWidthMm(o), reporting::textRoomMm(o))
            << o.name << " \"" << o.text << "\" in " << o.font.family << " " << o.font.points
            << (o.font.bold ? " bold" : "") << (o.font.italic ? " italic" : "");
    }
    EXPECT_GT(memos, 300);
    // Measured in the design font or its twin, never in a fallback of
    // other widths.
    for (const auto& family : families)
        EXPECT_TRUE(QFontDatabase::hasFamily(reporting::resolvedFamily(family))) << family;
    // LUMETO_KEEP_EXPORTS names a folder for the page as PDF, for a look at it.
    if (const QString keep = qEnvironmentVariable("LUMETO_KEEP_EXPORTS"); !keep.isEmpty())
        reporting::writePdf(report.prepare(), {}, "Balancete",
                            QDir(keep).filePath("balancete-mais-largo.pdf").toStdString());
}

TEST(CaptionFit, TheReceivablesPromissoryNotesAreSpeltRight) {
    const TrialBalanceReport report;
    EXPECT_EQ(report.frxReport1().find("Memo102")->text, "Promissórias");
    EXPECT_EQ(report.frxReport1().find("Memo53")->text, "Promissórias");
    EXPECT_EQ(report.frxReport1().find("Memo79")->text, "Transf. Pendêntes");
}
