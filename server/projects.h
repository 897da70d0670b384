#pragma once
// Cloud projects (the gallery), their thumbnails, and one live backup per owner and project.
#include "accounts.h"
#include "database.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace vtn::server {

constexpr int kGalleryPageSize = 10;

class Projects {
public:
    explicit Projects(Database& db) : db_(db) {}

    // Upserts by owner and "config"."projectID"; returns the stored `modified` time, which is
    // unique per owner so that it can serve as the gallery's paging key.
    qint64 save(const Session& session, const Json& data, const std::string& thumbnail,
                bool isPublic);
    // Up to ten summaries, newest first, older than `lastIndex` (0: from the newest).
    // `thumbnailBase` + "/" + name + ".png" is where each thumbnail is served.
    Json galleryPage(const Session& session, qint64 lastIndex, const std::string& thumbnailBase);
    // The stored project text: the caller's own, or another account's public one.
    std::string projectData(const Session& session, const std::string& projectId);
    bool isSaved(const Session& session, const std::string& projectId);

    void storeBackup(const Session& session, const Json& data);
    std::optional<std::string> backup(const Session& session, const std::string& projectId);

    std::optional<QByteArray> thumbnail(const std::string& name);

private:
    Database& db_;
};

// "config"."projectID" of a project document, checked; throws a Refusal.
QString projectIdOf(const Json& data);

}  // namespace vtn::server
