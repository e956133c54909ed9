/*
 * Encrypts a PDF held in memory with qpdf and returns the result as new bytes, without touching
 * the disk. The owner password is a random text drawn for that one call and not returned. Errors
 * that qpdf throws end here as a failed Result.
 */
#include "mail/pdf_protect.h"

#include <QRandomGenerator>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace ye::mail {

QString randomSecret(int length) {
  // The alphabet leaves out I, O, l, 0 and 1, which are easily misread for one another. bounded()
  // stays below the size it is given, so the index is always valid.
  static const QString alphabet =
      QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
  QString out;
  out.reserve(length);
  for (int i = 0; i < length; ++i)
    out += alphabet.at(static_cast<int>(
        QRandomGenerator::system()->bounded(static_cast<quint32>(alphabet.size()))));
  return out;
}

Result<QByteArray> protectPdf(const QByteArray& pdf, const QString& userPassword) {
  try {
    QPDF in;
    in.setSuppressWarnings(true);
    // qpdf reads from these bytes while it writes, so `pdf` must stay alive and unchanged until
    // write() returns.
    in.processMemoryFile("document", pdf.constData(), static_cast<size_t>(pdf.size()));
    QPDFWriter w(in);
    w.setOutputMemory();
    const QByteArray user = userPassword.toUtf8();
    const QByteArray owner = randomSecret(32).toUtf8();
    w.setR6EncryptionParameters(user.constData(), owner.constData(),
                                /*allow_accessibility=*/false, /*allow_extract=*/false,
                                /*allow_assemble=*/false, /*allow_annotate_and_form=*/false,
                                /*allow_form_filling=*/false, /*allow_modify_other=*/false,
                                qpdf_r3p_full, /*encrypt_metadata_aes=*/true);
    w.write();
    std::shared_ptr<Buffer> out = w.getBufferSharedPointer();
    // The bytes are copied, since the qpdf buffer is released when this function returns.
    return QByteArray(reinterpret_cast<const char*>(out->getBuffer()),
                      static_cast<qsizetype>(out->getSize()));
  } catch (const std::exception& e) {
    return fail(QStringLiteral("The document could not be protected: %1")
                    .arg(QString::fromLocal8Bit(e.what())));
  }
}

}  // namespace ye::mail
