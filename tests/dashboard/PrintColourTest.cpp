// The print of a comparison board, exported: every copied memo in the colour
// its label shows on the board, the turnover block and the store's sub-rows
// included.
#include "board/Board.h"
#include "board/BoardPrint.h"
#include "report/ReportFilling.h"
#include "resources/BoardLayout.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumeto::dashboard {
namespace {

TEST(PrintColour, EveryMemoOfAComparisonExportTakesItsLabelsColour) {
    // Every figure fell from one date to the other: each plain figure is red,
    // each total keeps its blue.
    const BoardRecord calculation{[](std::string_view) { return 1.0; },
                                  [](std::string_view) { return std::string("x"); }};
    const BoardRecord compared{[](std::string_view) { return 3.0; },
                               [](std::string_view) { return std::string("x"); }};
    const Board board =
        Board::fill(calculation, &compared, 0, FormatSettings::fromLocaleName("pt_BR"));
    report::ReportHeader header;
    header.calculationDate = daysFromCivil(2019, 3, 15);
    header.comparisonDate = daysFromCivil(2019, 3, 14);
    header.comparison = true;
    header.storeCode = "ARVELA";

    QTemporaryDir dir;
    const std::string path = dir.filePath("comparativo.html").toStdString();
    report::exportReport(printSnapshot(board), header, reporting::ExportFormat::Html, path);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());

    int exempt = 0;
    for (const auto& block : report::copyList())
        for (const auto& e : block.entries) {
            const BoardEntry* label = board.find(e.label);
            ASSERT_TRUE(label) << e.label;
            const QRegularExpression style(
                QStringLiteral("id=\"%1\" style=\"[^\"]*;color:(#[0-9a-f]{6})")
                    .arg(QString::fromLatin1(e.memo)));
            const auto m = style.match(html);
            ASSERT_TRUE(m.hasMatch()) << e.memo;
            const reporting::Color shown{label->color.r, label->color.g, label->color.b};
            EXPECT_EQ(m.captured(1).toStdString(), shown.hex()) << e.memo << " <- " << e.label;
            const std::string memo = e.memo;
            if (memo == "Memo222" || memo == "Memo223" || memo == "Memo226" || memo == "Memo227" ||
                (memo[0] == 'F' && memo != "F10")) {
                EXPECT_EQ(m.captured(1), QStringLiteral("#ff0000")) << e.memo;
                ++exempt;
            }
        }
    EXPECT_EQ(exempt, 18);
    // The Faturamento total is blue, as on the board.
    EXPECT_TRUE(html.contains(
        QRegularExpression(QStringLiteral("id=\"F10\" style=\"[^\"]*;color:#0078b3"))));
}

} // namespace
} // namespace lumeto::dashboard
