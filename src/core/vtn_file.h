#pragma once
// The .vtn project document: version 3 written, versions 1 to 3 read.
#include <QByteArray>
#include <QString>
#include <optional>

#include "configuration.h"
#include "vt_layer.h"

namespace vtn {

inline constexpr const char* kCorruptFileMessage =
    "The VTN file you are trying to open is corrupt or has been tampered with!";

struct VTNDocument {
    LayerList layers;
    VTConfig config;
    LayerMap reflections;  // mirror copies by layer id
    ordered_json env = ordered_json{{"sA", "N"}};

    // The symmetry axis "N", "X" or "Y"; nullopt when env has no text under "sA".
    std::optional<QString> symmetryAxis() const;
};

ordered_json prepareRawVTNFileData(const LayerList& layers, const VTConfig& config,
                                   const LayerList& reflections, const QString& symmetryAxis);
// The document as compact UTF-8 JSON text.
QByteArray encodeVTNFile(const ordered_json& document);

struct VTNReadResult {
    std::optional<VTNDocument> document;
    QString error;  // why it could not be read (for diagnostics; users see kCorruptFileMessage)
    explicit operator bool() const { return document.has_value(); }
};

// Parses a whole document or nothing: any failure gives an error and no partial result.
VTNReadResult readVTNFile(const QByteArray& utf8Json);
VTNReadResult readVTNDocument(const ordered_json& document);

// A file's bytes as the open flow takes them: UTF-8 text, or a "base64…," data URL whose
// payload is Base64 of the UTF-8 text.
VTNReadResult readVTNBytes(const QByteArray& bytes);

}  // namespace vtn
