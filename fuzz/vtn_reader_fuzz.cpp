// Feeds arbitrary bytes to the project reader. A document it accepts must write back and read
// again to the very same bytes, and must produce code without failing.
#include <cstdint>
#include <cstdlib>

#include "main_painter.h"
#include "vtn_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    vtn::VTNReadResult first = vtn::readVTNBytes(bytes);
    if (!first) return 0;
    vtn::VTNDocument& doc = *first.document;
    const QString axis = doc.symmetryAxis().value_or(QStringLiteral("N"));
    const QByteArray written = vtn::encodeVTNFile(
        vtn::prepareRawVTNFileData(doc.layers, doc.config, doc.reflections.values(), axis));
    vtn::VTNReadResult second = vtn::readVTNFile(written);
    if (!second) abort();  // we wrote something we cannot read
    const QByteArray rewritten = vtn::encodeVTNFile(
        vtn::prepareRawVTNFileData(second.document->layers, second.document->config,
                                   second.document->reflections.values(), axis));
    if (rewritten != written) abort();  // the format does not round-trip
    vtn::generateCode(doc.layers, doc.config, doc.config.canvasSize.value_or(QSizeF(1, 1)));
    return 0;
}
