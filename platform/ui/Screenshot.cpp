/*
 * Encodes the picture as PNG in memory first and passes the finished bytes on in one piece, so an
 * empty picture or a failed encoding throws before the file at path is touched.
 */
#include "platform/ui/Screenshot.h"

#include "platform/file/AtomicFile.h"
#include "platform/fs/FilePaths.h"

#include <QBuffer>
#include <QByteArray>
#include <QPixmap>

namespace lumeto::ui {

void savePng(const QPixmap& picture, const std::string& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "PNG"))
        throw file::WriteError("Não foi possível gravar o arquivo \"" + fs::shown(path) +
                               "\": a imagem não pôde ser gerada");
    file::writeAtomically(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace lumeto::ui
