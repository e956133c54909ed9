/*
 * Packs files into a new AES-256 encrypted zip with libzip. Files are first only registered with
 * the archive; their contents are read and written when it is closed, so they must stay in place
 * until then. Any earlier failure discards the archive, and the previous one of that name is
 * already gone.
 */
#include "mail/zip_archive.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace ye::mail {

namespace {

QString zipError(zip_t* za) { return QString::fromLocal8Bit(zip_strerror(za)); }

}  // namespace

Status writeEncryptedZip(const QString& archive, const QStringList& files,
                         const QString& password) {
  if (password.isEmpty()) return fail(QStringLiteral("The archive needs a password."));
  QFile::remove(archive);
  int code = 0;
  zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!za) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return fail(QStringLiteral("The archive %1 could not be created: %2").arg(archive, text));
  }
  const QByteArray secret = password.toUtf8();
  for (const QString& file : files) {
    zip_source_t* source = zip_source_file(za, QFile::encodeName(file).constData(), 0, -1);
    if (!source) {
      const QString text = zipError(za);
      zip_discard(za);
      return fail(QStringLiteral("%1 could not be read for the archive: %2").arg(file, text));
    }
    const QByteArray name = QFileInfo(file).fileName().toUtf8();
    // A successful add hands the source over to the archive; after a failed one it is still ours
    // to free. Without the overwrite flag a second file of the same name fails, even from another
    // folder.
    const zip_int64_t index = zip_file_add(za, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0 || zip_set_file_compression(za, index, ZIP_CM_DEFLATE, 0) < 0 ||
        zip_file_set_encryption(za, index, ZIP_EM_AES_256, secret.constData()) < 0) {
      if (index < 0) zip_source_free(source);
      // The error text belongs to the archive handle, so it is copied before the discard.
      const QString text = zipError(za);
      zip_discard(za);
      return fail(QStringLiteral("%1 could not be added to the archive: %2").arg(file, text));
    }
  }
  if (zip_close(za) < 0) {
    const QString text = zipError(za);
    // A failed close leaves the handle open, so it still has to be discarded.
    zip_discard(za);
    QFile::remove(archive);
    return fail(QStringLiteral("The archive %1 could not be written: %2").arg(archive, text));
  }
  return {};
}

}  // namespace ye::mail
