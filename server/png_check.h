#pragma once
#include <QByteArray>
#include <QString>

namespace vtn::server {

// The editor uploads a snapshot of the whole canvas (at most 1920 x 1920) with its reference
// picture: room for such a picture even stored uncompressed as RGBA (14.1 MiB).
constexpr qsizetype kMaxThumbnailBytes = 15 * 1024 * 1024;
constexpr int kMaxThumbnailSide = 4096;

// Decodes a thumbnail sent as Base64 (optionally as a data: URL) and checks that it is a
// whole, decodable PNG of sane size. On refusal returns an empty array and sets `why`.
QByteArray decodeThumbnail(const std::string& text, QString& why, bool& tooLarge);

}  // namespace vtn::server
