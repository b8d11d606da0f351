/*
 * Exports one prepared board and header in the five formats, PDF, XLSX, HTML, XML and JPEG, and
 * reads each result back from outside the exporter. The PDF goes through pdfinfo and pdftotext and
 * the XLSX through unzip, so those programs must be found on the path; the other formats are read
 * with Qt. The tests share the fixture's temporary folder and its write(), which exports a file
 * there and hands back its path. The same two marked figures, a negative red one and a seven-digit
 * blue one, are then looked for in the text formats, while the JPEG is judged by size and grey
 * levels.
 */
#include "report/ReportFilling.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using namespace lumeto;
using namespace lumeto::report;
using reporting::ExportFormat;
namespace colors = lumeto::reporting::colors;

namespace {

// The loop first gives each copied label a distinct figure ("1,00", "2,00" and so on), since
// filling a report fails when a label is missing. The two marked figures are set last, so that
// they replace the running numbers already stored under their labels.
BoardSnapshot board() {
    BoardSnapshot b;
    int n = 1;
    for (const auto& block : copyList())
        for (const auto& e : block.entries)
            b.set(e.label, std::to_string(n++) + ",00", colors::black);
    b.set("Label3", "-1.234,56", colors::red);       // Memo27
    b.set("Label52", "1.234.567,89", {0, 120, 179}); // L26
    return b;
}

ReportHeader header() {
    ReportHeader h;
    h.calculationDate = daysFromCivil(2019, 3, 15);
    h.storeCode = "ARVELA";
    h.calculationStamp = "Calculado em: 15/03/2019 14:05:09";
    return h;
}

// Waits up to 30 seconds. A program that cannot be started also makes waitForFinished() return
// false, so a missing tool shows up here under its name and not as a puzzling mismatch further on.
// The failures are non-fatal: the caller still gets whatever was printed, possibly an empty
// string.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Text of every element with an id, read by a real XML parser.
std::map<QString, QString> textsById(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    std::map<QString, QString> out;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.attributes().hasAttribute("id")) {
            const QString id = xml.attributes().value("id").toString();
            // Reading the element's text moves the reader to its end tag, child elements included.
            // An id nested inside another element with an id therefore gets no entry of its own;
            // its text becomes part of the outer one.
            out[id] = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// An inch is 72 points or 25.4 mm, so 297 mm come to about 841.9 pt and 210 mm to about 595.3 pt.
constexpr double ptPerMm = 72.0 / 25.4;

class ReportExport : public ::testing::Test {
protected:
    void SetUp() override {
        // LUMETO_KEEP_EXPORTS keeps the files for a look at them.
        if (qEnvironmentVariableIsSet("LUMETO_KEEP_EXPORTS"))
            dir.setAutoRemove(false);
    }
    // Besides producing the file, this checks that exportReport() returns the path it was given.
    // The check is non-fatal, and the path is returned even after a mismatch.
    QString write(ExportFormat f) {
        const std::string name =
            std::string("Balancete - ARVELA - 15-03-2019") + reporting::fileExtension(f);
        const std::string path =
            QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
        EXPECT_EQ(exportReport(board(), header(), f, path), path);
        return QString::fromStdString(path);
    }
    // GoogleTest builds a new fixture for each test, so each one starts with an empty folder,
    // removed with its contents when the fixture is destroyed unless SetUp() switched that off.
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReportExport, PdfIsOneA4LandscapePageWithTheFiguresInPlace) {
    const QString pdf = write(ExportFormat::Pdf);
    const QString info = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
    // The width may come out as 841 or 842 with any decimals, because 297 mm is not a whole number
    // of points.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12][.\\d]* x 595[.\\d]* pts")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+FastReport\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Subject:\\s+FastReport PDF export\\n")));

    // Words with their boxes in points from the top-left corner.
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    QRegularExpression word("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                            "yMax=\"([\\d.]+)\">([^<]*)</word>");
    std::map<QString, QRectF> boxes;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // pdftotext splits at blanks, so only single words can be looked up. emplace() keeps the
        // first box when a word occurs again, which makes the position checks refer to its first
        // occurrence on the page.
        boxes.emplace(m.captured(5),
                      QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    for (const char* w : {"BALANCETE", "ARVELA", "Março/2019", "-1.234,56", "1.234.567,89",
                          "Entradas", "Saldos", "Impresso"})
        EXPECT_TRUE(boxes.count(w)) << w;
    // Memo27: figure cell of column 1, right-aligned to 10 + 49 mm less the gap,
    // first row under "Estoque" (10 + 23.4 mm).
    const QRectF fig = boxes["-1.234,56"];
    // Worked out: (59.0 - 0.53) * 72 / 25.4 is about 165.7 pt. The tolerance of 1.5 pt is roughly
    // half a millimetre.
    EXPECT_NEAR(fig.right(), (59.0 - 0.53) * ptPerMm, 1.5);
    // The row is 4 mm high, from 33.4 to 37.4 mm, or about 94.7 to 106.0 pt. A figure printed one
    // row too high or too low falls outside these bounds.
    EXPECT_GT(fig.top(), 33.4 * ptPerMm);
    EXPECT_LT(fig.bottom(), 37.4 * ptPerMm);
    // The month title ends at the right edge of the last figure column.
    EXPECT_NEAR(boxes["Março/2019"].right(), (277.1 - 0.53) * ptPerMm, 2.0);
    EXPECT_NEAR(boxes["BALANCETE"].left(), (14.0 + 0.53) * ptPerMm, 1.5);
}

TEST_F(ReportExport, XlsxSheetHoldsTheFiguresAsNumbers) {
    const QString xlsx = write(ExportFormat::Xlsx);
    // With -p unzip writes the named member to standard output, so nothing has to be unpacked into
    // the folder.
    const QString sheet = run("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    const QString styles = run("unzip", {"-p", xlsx, "xl/styles.xml"});
    const QString workbook = run("unzip", {"-p", xlsx, "xl/workbook.xml"});
    EXPECT_EQ(workbook.count("<sheet "), 1);
    // The board's text "-1.234,56" has to lose its thousands dot and get a decimal point; a cell
    // still holding the Portuguese spelling would not be a number.
    EXPECT_TRUE(sheet.contains("<v>-1234.56</v>"));
    EXPECT_TRUE(sheet.contains("<v>1234567.89</v>"));
    EXPECT_TRUE(sheet.contains(
        QRegularExpression("<pageSetup paperSize=\"9\"[^>]*orientation=\"landscape\"")))
        << sheet.toStdString().substr(sheet.size() - 400);
    EXPECT_TRUE(styles.contains("formatCode=\"#,##0.00\""));
    EXPECT_TRUE(styles.contains("Arial Narrow"));
    EXPECT_TRUE(styles.contains("FFFF0000")); // the red of the negative figure
    // Captions stay text, in the shared strings.
    const QString strings = run("unzip", {"-p", xlsx, "xl/sharedStrings.xml"});
    for (const char* s : {"Entradas", "40 000", "BALANCETE EMPRESARIAL", "Março/2019"})
        EXPECT_TRUE(strings.contains(s)) << s;
}

TEST_F(ReportExport, HtmlParsesAndPlacesEachText) {
    const QString path = write(ExportFormat::Html);
    // textsById() uses a strict XML reader, so the HTML must be well-formed XML too: an unclosed
    // tag fails the test.
    const auto texts = textsById(path);
    // at() throws when the id is absent, so a lost element fails the test instead of comparing
    // with an empty text.
    EXPECT_EQ(texts.at("Memo27"), "-1.234,56");
    EXPECT_EQ(texts.at("L26"), "1.234.567,89");
    EXPECT_EQ(texts.at("Memo48"), "ARVELA");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The same cell as in the PDF test, in millimetres from the page corner: left 32 plus width 27
    // gives the right edge at 59, and top 33.4 is the 10 mm margin plus 23.4.
    EXPECT_TRUE(html.contains(QRegularExpression(
        "id=\"Memo27\" style=\"left:32mm;top:33.4mm;width:27mm;height:4mm;[^\"]*color:#ff0000")));
    EXPECT_TRUE(html.contains(".page{position:relative;width:297mm;height:210mm;}"));
}

TEST_F(ReportExport, XmlSpreadsheetParsesWithOneSheetAndNumbers) {
    const QString path = write(ExportFormat::Xml);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    int sheets = 0;
    QString author;
    std::map<QString, QString> numbers; // value -> its style id
    // A Data element stands inside its Cell, so the style read at the last Cell start is the one
    // that belongs to the number found next.
    QString style;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // name() is the local name without its prefix, whereas the attributes below are looked up
        // by their qualified names, "ss:" included.
        if (xml.name() == u"Worksheet")
            ++sheets;
        else if (xml.name() == u"Author")
            author = xml.readElementText();
        else if (xml.name() == u"Cell")
            style = xml.attributes().value("ss:StyleID").toString();
        else if (xml.name() == u"Data" && xml.attributes().value("ss:Type") == u"Number")
            numbers[xml.readElementText()] = style;
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(author, "FastReport");
    EXPECT_TRUE(numbers.count("-1234.56"));
    EXPECT_TRUE(numbers.count("1234567.89"));
}

TEST_F(ReportExport, JpegDecodesToAnA4LandscapePicture) {
    QImage image;
    ASSERT_TRUE(image.load(write(ExportFormat::Jpeg), "JPEG"));
    // At 96 dots per inch 297 mm make 1122.5 pixels and 210 mm make 793.7, rounded to 1123 by 794.
    EXPECT_EQ(image.size(), QSize(1123, 794));
    // The heading bar of "Estoque" is grey, the paper white.
    const double px = 96 / 25.4;
    // The sample at 50 mm and 31.4 mm is pixel (188, 118), 2 mm above the first row of figures;
    // the second sample at 5 mm lies in the empty page margin.
    EXPECT_LT(qGray(image.pixel(int(50 * px), int(31.4 * px))), 160);
    EXPECT_GT(qGray(image.pixel(int(5 * px), int(5 * px))), 250);
}

TEST_F(ReportExport, DefaultNameInTheCurrentFolderAndFailuresLeaveNoFile) {
    const QString old = QDir::currentPath();
    // The default name is relative, so the file lands in the current folder. That folder belongs
    // to the whole process and is put back before the failing exports are tried.
    QDir::setCurrent(dir.path());
    EXPECT_EQ(exportReport(board(), header(), ExportFormat::Pdf),
              "Balancete - ARVELA - 15-03-2019.pdf");
    EXPECT_TRUE(QFile::exists(dir.filePath("Balancete - ARVELA - 15-03-2019.pdf")));
    QDir::setCurrent(old);

    for (ExportFormat f : {ExportFormat::Pdf, ExportFormat::Xlsx, ExportFormat::Html,
                           ExportFormat::Xml, ExportFormat::Jpeg}) {
        // The folder "falta" is never created here, so no format can open its target file.
        const std::string path =
            dir.filePath("falta/x").toStdString() + reporting::fileExtension(f);
        try {
            exportReport(board(), header(), f, path);
            // Reached only when the export did not throw. The failure is non-fatal, so the
            // remaining formats are still tried.
            ADD_FAILURE() << path;
        } catch (const reporting::ReportError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("Não foi possível gravar o arquivo"))
                << e.what();
        }
    }
    // The single entry is the PDF from the first half; a partial file or a newly made "falta"
    // folder would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
}
