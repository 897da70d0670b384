/*
 * Reads and writes the .vtn project document as ordered JSON. Writing numbers layers and mirror
 * copies by list position under "data" and "reflections" and stores the symmetry axis under "env".
 * Reading branches on "version": version 1 holds a single point string, which becomes one layer
 * painted with the config paint; version 2 adds layer records; version 3 also adds mirrors and
 * env. readVTNBytes checks for UTF-8, unwraps a Base64 data URL if present, and passes the JSON
 * bytes to readVTNFile. readVTNFile parses them and calls readVTNDocument.
 */
#include "vtn_file.h"

#include <QDateTime>
#include <QStringDecoder>

#include "json_text.h"

namespace vtn {

std::optional<QString> VTNDocument::symmetryAxis() const {
    if (!env.is_object()) return std::nullopt;
    auto it = env.find("sA");
    if (it == env.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

ordered_json prepareRawVTNFileData(const LayerList& layers, const VTConfig& config,
                                   const LayerList& reflections, const QString& symmetryAxis) {
    ordered_json data = ordered_json::object();
    for (size_t i = 0; i < layers.size(); ++i)
        data[std::to_string(i)] = layers[i]->toFileData(true);
    ordered_json mirrors = ordered_json::object();
    for (size_t i = 0; i < reflections.size(); ++i)
        mirrors[std::to_string(i)] = reflections[i]->toFileData(false);
    ordered_json doc = ordered_json::object();
    // Version 3 is always written, whatever version was read.
    doc["version"] = 3;
    doc["config"] = config.toJson();
    doc["data"] = std::move(data);
    doc["reflections"] = std::move(mirrors);
    doc["env"] = ordered_json{{"sA", symmetryAxis.toStdString()}};
    return doc;
}

QByteArray encodeVTNFile(const ordered_json& document) {
    return QByteArray::fromStdString(toJsonText(document));
}

VTNReadResult readVTNDocument(const ordered_json& root) {
    VTNReadResult result;
    try {
        requireObject(root, "document");
        VTNDocument doc;
        doc.config = VTConfig::fromJson(requireKey(root, "config"));
        const qint64 version = requireInt(requireKey(root, "version"), "version");
        if (version == 1) {
            PointList points =
                pointsFromDataString(requireString(requireKey(root, "data"), "data"));
            auto layer =
                VTLayer::create(std::make_shared<HandleList>(), QDateTime::currentMSecsSinceEpoch(),
                                "Layer 1", std::make_shared<PointList>(std::move(points)));
            layer->paint = doc.config.paint;
            doc.layers.push_back(layer);
        } else {
            const ordered_json& data = requireObject(requireKey(root, "data"), "data");
            // Layers come in the object's stored order, which ordered_json keeps from the file,
            // not in numeric key order.
            for (const auto& [key, record] : data.items())
                doc.layers.push_back(VTLayer::fromFileData(record));
            // Any version other than 1 or 2, negative or higher numbers included, is read as
            // version 3.
            if (version != 2) {
                if (auto it = root.find("reflections"); it != root.end() && !it->is_null()) {
                    for (const auto& [key, record] : requireObject(*it, "reflections").items()) {
                        LayerRef mirror = VTLayer::fromFileData(record);
                        // The map key is the record's own id, read again here, so a mirror without
                        // "id" fails the whole read even though fromFileData alone would default
                        // it to 0.
                        const qint64 id = requireInt(requireKey(record, "id"), "reflection id");
                        doc.reflections.set(id, mirror);
                    }
                }
                // In version 3 env is required, and it replaces the default {"sA":"N"} entirely.
                doc.env = requireObject(requireKey(root, "env"), "env");
            }
        }
        result.document = std::move(doc);
    } catch (const std::exception& e) {
        // The partial doc is dropped and e.what() becomes the diagnostic text.
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}

VTNReadResult readVTNFile(const QByteArray& utf8Json) {
    // With allow_exceptions false, malformed JSON gives a discarded value instead of throwing.
    ordered_json root = ordered_json::parse(utf8Json.begin(), utf8Json.end(), nullptr, false);
    if (root.is_discarded()) {
        VTNReadResult r;
        r.error = QStringLiteral("not JSON");
        return r;
    }
    return readVTNDocument(root);
}

VTNReadResult readVTNBytes(const QByteArray& bytes) {
    VTNReadResult bad;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text serves only for the validity check and the prefix test; the original bytes
    // are what get parsed.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        bad.error = QStringLiteral("not UTF-8 text");
        return bad;
    }
    if (!text.startsWith(QLatin1String("base64"))) return readVTNFile(bytes);
    const qsizetype comma = text.indexOf(',');
    // With no comma the payload is empty, and the check below rejects the input.
    const QByteArray payload = comma < 0 ? QByteArray() : text.mid(comma + 1).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // AbortOnBase64DecodingErrors makes decoded false on any character outside the Base64
    // alphabet.
    if (!decoded || comma < 0) {
        bad.error = QStringLiteral("bad Base64 payload");
        return bad;
    }
    // The payload is the UTF-8 encoded document: decode it as such, so non-ASCII names survive.
    QStringDecoder inner(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Only the error flag matters here; the decoded text is dropped and the raw payload bytes go
    // on to the JSON parser.
    inner.decode(*decoded);
    if (inner.hasError()) {
        bad.error = QStringLiteral("Base64 payload is not UTF-8 text");
        return bad;
    }
    return readVTNFile(*decoded);
}

}  // namespace vtn
