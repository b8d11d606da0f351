// Where the module's save dialogs start: the user's Documents folder, then the
// folder last saved into (for the life of the process), never the host's
// program folder the process happens to run in.
#pragma once

#include <QString>

#include <vector>

class QWidget;

namespace lumeto::ui {

QString saveFolder();

// A proposed file name made of captions ("Faturamento › Vendas"): nothing in
// it may reach another folder or be refused by Windows.
QString plainFileName(QString name);

// The path in that folder for a proposed file name.
QString proposedSavePath(const QString& fileName);

// A file was saved at path: the next dialog starts in its folder.
void rememberSaveFolder(const QString& path);

// One kind of file a save dialog offers: its filter and the ending it adds.
struct SaveKind {
    QString filter; // "Planilha do Excel (*.xlsx)"
    QString ending; // ".xlsx"
};

// The tables' and the charts' files.
inline const SaveKind kXlsxFile{QStringLiteral("Planilha do Excel (*.xlsx)"),
                                QStringLiteral(".xlsx")};
inline const SaveKind kCsvFile{QStringLiteral("Texto separado por ponto e vírgula (*.csv)"),
                               QStringLiteral(".csv")};
inline const SaveKind kPngFile{QStringLiteral("Imagem PNG (*.png)"), QStringLiteral(".png")};

// The save dialog as the module's windows ask: the proposed name in the save
// folder, the kinds offered in order (the first chosen), the folder
// remembered; a name without any kind's ending gets the chosen kind's.
// Empty when the user cancels.
QString askSavePath(QWidget* parent, const QString& title, const QString& proposedName,
                    const std::vector<SaveKind>& kinds);

} // namespace lumeto::ui
