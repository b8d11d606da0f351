// The board's row captions, in the fonts of the machine, end before the
// widest figure of their row begins. Runs on Linux and, under Wine, with
// Windows' own font engine.
#include "dashboard/BoardPicture.h"
#include "resources/BoardLayout.h"
#include "tests/support/QtApplication.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <string>

namespace lumeto::dashboard {
namespace {

using resources::BoardLabel;

// The widest texts a store shows: an amount in the millions, negative, and
// a share of two digits (the percentages are parts of a total).
constexpr const char* kWidestFigure = "-1.234.567,89";
constexpr const char* kWidestPercent = "99,99";

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QFont labelFont(const BoardLabel& l) {
    QFont f(qs(resources::kBoardFont));
    f.setPixelSize(l.fontPx);
    f.setBold(l.style & resources::kBold);
    f.setItalic(l.style & resources::kItalic);
    return f;
}

// Where a right-aligned label starts once it holds its widest text (labels
// grow to the left, as TLabel does).
int widestLeft(const BoardLabel& l) {
    const char* text = l.kind == resources::LabelKind::Percentage ? kWidestPercent : kWidestFigure;
    const int width =
        std::max(l.rect.width, QFontMetrics(labelFont(l)).horizontalAdvance(text) + 2);
    return l.rect.right() - width;
}

int advance(const QFont& font, std::string_view text) {
    return QFontMetrics(font).horizontalAdvance(qs(text));
}

TEST(BoardCaptionFit, EveryCaptionEndsBeforeTheWidestFigureOfItsRow) {
    lumeto::testing::ensureApplication();
    EXPECT_TRUE(QFontDatabase::hasFamily(QFontInfo(captionFont(0)).family()));
    for (const auto& s : resources::boardSections()) {
        for (const auto& row : s.rows) {
            if (row.caption.empty())
                continue;
            SCOPED_TRACE(std::string(s.name) + " / " + std::string(row.caption));
            const int end = s.pictureRect.left + kCaptionIndent + row.level * kLevelIndent +
                            advance(captionFont(row.style), row.caption);
            const BoardLabel* next =
                resources::findBoardLabel(row.percentLabel.empty() ? row.label : row.percentLabel);
            ASSERT_NE(next, nullptr);
            EXPECT_LT(end, widestLeft(*next)) << "next: " << next->name;
        }
    }
    const auto& t = resources::stockAgeTable();
    const QFont bold = captionFont(resources::kBold);
    ASSERT_GE(t.headers.size(), 2u);
    EXPECT_LT(t.pictureRect.left + kCaptionIndent + advance(bold, t.headers[0]),
              t.costRight - advance(bold, t.headers[1]))
        << "\"" << t.headers[0] << "\" and \"" << t.headers[1] << "\"";
    for (const auto& row : t.rows) {
        SCOPED_TRACE(std::string(row.caption));
        const BoardLabel* cost = resources::findBoardLabel(row.costLabel);
        ASSERT_NE(cost, nullptr);
        EXPECT_LT(t.pictureRect.left + kCaptionIndent +
                      advance(captionFont(row.bold ? resources::kBold : 0), row.caption),
                  widestLeft(*cost));
    }
}

} // namespace
} // namespace lumeto::dashboard
