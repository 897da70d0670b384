#pragma once
#include <QByteArray>
#include <QString>

namespace vtn::server {

constexpr qsizetype kMaxThumbnailBytes = 2 * 1024 * 1024;
constexpr int kMaxThumbnailSide = 4096;

// Decodes a thumbnail sent as Base64 (optionally as a data: URL) and checks that it is a
// whole, decodable PNG of sane size. On refusal returns an empty array and sets `why`.
QByteArray decodeThumbnail(const std::string& text, QString& why, bool& tooLarge);

}  // namespace vtn::server
