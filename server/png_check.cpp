/*
 * Checks an uploaded thumbnail in order of rising cost. It strips an optional data: URL prefix,
 * bounds the Base64 length, decodes, bounds the byte size, checks the PNG header and dimensions,
 * then fully decodes with Qt's PNG reader. The first failure sets why and returns an empty array;
 * tooLarge is set only for the two size failures.
 */
#include "png_check.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace vtn::server {

QByteArray decodeThumbnail(const std::string& text, QString& why, bool& tooLarge) {
    tooLarge = false;
    QByteArray encoded = QByteArray::fromStdString(text);
    if (encoded.startsWith("data:")) {
        const qsizetype comma = encoded.indexOf(',');
        // Only a data: URL whose header ends in ;base64 is accepted; the Base64 starts after the
        // first comma.
        if (comma < 0 || !encoded.left(comma).endsWith(";base64")) {
            why = "Thumbnail must be a Base64 PNG";
            return {};
        }
        encoded = encoded.mid(comma + 1);
    }
    // Base64 grows data by 4/3: refuse before decoding anything oversized.
    if (encoded.size() > (kMaxThumbnailBytes / 3 + 1) * 4 + 64) {
        why = "Thumbnail too large";
        tooLarge = true;
        return {};
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        why = "Thumbnail must be a Base64 PNG";
        return {};
    }
    const QByteArray png = *decoded;
    if (png.size() > kMaxThumbnailBytes) {
        why = "Thumbnail too large";
        tooLarge = true;
        return {};
    }
    // Signature, then IHDR as the first chunk with a sane size, before handing it to a decoder.
    static const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
    // 33 bytes covers the signature (8), the IHDR length (4) and type (4), its 13 data bytes and
    // its CRC (4); width and height sit at offsets 16 and 20.
    if (png.size() < 33 || !png.startsWith(kSignature) || png.mid(12, 4) != "IHDR" ||
        qFromBigEndian<quint32>(png.constData() + 8) != 13) {
        why = "Thumbnail is not a PNG image";
        return {};
    }
    const quint32 width = qFromBigEndian<quint32>(png.constData() + 16);
    const quint32 height = qFromBigEndian<quint32>(png.constData() + 20);
    if (width == 0 || height == 0 || width > kMaxThumbnailSide || height > kMaxThumbnailSide) {
        why = "Thumbnail size is not acceptable";
        return {};
    }
    // A full decode catches truncated or corrupt data.
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    // The reader must use the PNG plugin rather than whatever format the content resembles.
    reader.setDecideFormatFromContent(false);
    if (reader.read().isNull()) {
        why = "Thumbnail is not a readable PNG image";
        return {};
    }
    return png;
}

}  // namespace vtn::server
