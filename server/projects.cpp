/*
 * Stores each account's projects and live backups, both keyed by owner and project id. save
 * validates the document and thumbnail before opening a write Transaction, then stamps the project
 * with a per-owner clock and upserts it under a fresh thumbnail name; galleryPage uses that stamp
 * as its paging cursor. The readers look up the owner's own rows, except projectData, which falls
 * back to the newest public copy, and thumbnail, which finds an image by its name alone. Each
 * method uses this thread's connection from db_.
 */
#include "projects.h"

#include "png_check.h"
#include "refusal.h"
#include "secrets.h"

#include <algorithm>

namespace vtn::server {

namespace {

QString checkedProjectId(const std::string& text) {
    const QString id = QString::fromStdString(text);
    // Allows 1 to 128 UTF-16 units with no control characters or DEL; anything else is a 400
    // before it reaches a query.
    if (id.isEmpty() || id.size() > 128) throw Refusal(400, "Invalid project id");
    for (QChar c : id)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) throw Refusal(400, "Invalid project id");
    return id;
}

// Both projectIdOf and save require data.config to be an object.
const Json& configOf(const Json& data) {
    const auto it = data.find("config");
    if (it == data.end() || !it->is_object())
        throw Refusal(400, "The project has no \"config\" object");
    return *it;
}

}  // namespace

QString projectIdOf(const Json& data) {
    const Json& config = configOf(data);
    const auto it = config.find("projectID");
    if (it == config.end() || !it->is_string())
        throw Refusal(400, "The project has no \"projectID\" text");
    return checkedProjectId(it->get<std::string>());
}

qint64 Projects::save(const Session& session, const Json& data, const std::string& thumbnail,
                      bool isPublic) {
    const QString projectId = projectIdOf(data);
    const Json& config = configOf(data);
    QString name = "Untitled Project";
    // A missing projectName falls back to Untitled Project; a present one must be text and pass
    // checkedName.
    if (const auto it = config.find("projectName"); it != config.end()) {
        if (!it->is_string()) throw Refusal(400, "\"projectName\" must be text");
        name = checkedName(it->get<std::string>(), "Project name");
    }
    QString why;
    bool tooLarge = false;
    // All checks run before the transaction starts, so a refused save never opens a write
    // transaction.
    const QByteArray png = decodeThumbnail(thumbnail, why, tooLarge);
    // Only size failures are 413; any other thumbnail fault is 400.
    if (png.isEmpty()) throw Refusal(tooLarge ? 413 : 400, why.toStdString());
    const QString text = QString::fromStdString(data.dump());

    QSqlDatabase db = db_.connection();
    const qint64 now = nowMs();
    Transaction tx(db_, db);
    // The owner's clock only moves forward, one step at least per save: `modified` stays
    // unique per owner even for saves in the same millisecond. The update also locks the
    // owner's row, which orders concurrent saves on PostgreSQL.
    Statement(db,
              "UPDATE users SET project_clock = CASE WHEN project_clock >= :now1 "
              "THEN project_clock + 1 ELSE :now2 END WHERE uid = :uid")
        .bind(":now1", now)
        .bind(":now2", now)
        .bind(":uid", session.uid)
        .run();
    // Read back after the update, so the stamp is the clock's new value: with the clock at 1000
    // and now 1000 it becomes 1001; with now 2000 it becomes 2000.
    qint64 modified = now;
    {
        Statement q(db, "SELECT project_clock FROM users WHERE uid = :uid");
        q.bind(":uid", session.uid).run();
        // Throwing here leaves the transaction uncommitted, so its destructor rolls back the clock
        // update.
        if (!q.next()) throw Refusal(401, "Account not found");
        modified = q.value(0).toLongLong();
    }
    Statement(db,
              "INSERT INTO projects (uid, project_id, name, is_public, data, thumbnail_id, "
              "thumbnail, modified) VALUES (:uid, :pid, :name, :public, :data, :thumbId, "
              ":thumb, :modified) ON CONFLICT (uid, project_id) DO UPDATE SET "
              "name = excluded.name, is_public = excluded.is_public, data = excluded.data, "
              "thumbnail_id = excluded.thumbnail_id, thumbnail = excluded.thumbnail, "
              "modified = excluded.modified")
        .bind(":uid", session.uid)
        .bind(":pid", projectId)
        .bind(":name", name)
        .bind(":public", isPublic)
        .bind(":data", text)
        // A fresh random name per save: the address is unguessable and old links go stale.
        .bind(":thumbId", QString::fromStdString(secrets::randomHex(32)))
        .bind(":thumb", png)
        .bind(":modified", modified)
        .run();
    // Until this commit, any statement that throws rolls back the clock and the project row
    // together.
    tx.commit();
    return modified;
}

Json Projects::galleryPage(const Session& session, qint64 lastIndex,
                           const std::string& thumbnailBase) {
    QSqlDatabase db = db_.connection();
    // Only the cursor clause and the constant page size are pasted into the text; uid and cursor
    // are bound. A lastIndex of 0 asks for the first page; otherwise only rows strictly older than
    // that stamp follow, and since stamps are unique per owner, no two projects share the boundary
    // stamp.
    const QString sql = QStringLiteral(
                            "SELECT p.name, p.project_id, p.thumbnail_id, p.uid, p.is_public, "
                            "u.display_name, p.modified FROM projects p JOIN users u ON u.uid = "
                            "p.uid WHERE p.uid = :uid %1 ORDER BY p.modified DESC LIMIT %2")
                            .arg(lastIndex > 0 ? "AND p.modified < :last" : "")
                            .arg(kGalleryPageSize);
    Statement q(db, sql);
    q.bind(":uid", session.uid);
    if (lastIndex > 0) q.bind(":last", lastIndex);
    q.run();
    Json files = Json::array();
    while (q.next()) {
        Json item;
        item["name"] = q.value(0).toString().toStdString();
        item["projectID"] = q.value(1).toString().toStdString();
        // Thumbnail links use the current random name, so a re-saved project gets a new address.
        item["thumbnail"] = thumbnailBase + "/" + q.value(2).toString().toStdString() + ".png";
        item["uid"] = q.value(3).toString().toStdString();
        item["public"] = q.value(4).toBool();
        item["creator"] = q.value(5).toString().toStdString();
        item["modified"] = q.value(6).toLongLong();
        files.push_back(std::move(item));
    }
    return files;
}

std::string Projects::projectData(const Session& session, const std::string& projectIdText) {
    const QString projectId = checkedProjectId(projectIdText);
    QSqlDatabase db = db_.connection();
    {
        Statement q(db, "SELECT data FROM projects WHERE uid = :uid AND project_id = :pid");
        q.bind(":uid", session.uid).bind(":pid", projectId).run();
        // The caller's own project wins, public or not.
        if (q.next()) return q.value(0).toString().toStdString();
    }
    // Otherwise the newest public project with that id from any account is returned.
    Statement q(db,
                "SELECT data FROM projects WHERE project_id = :pid AND is_public = TRUE "
                "ORDER BY modified DESC LIMIT 1");
    q.bind(":pid", projectId).run();
    // Another account's private project answers exactly like a missing one.
    if (!q.next()) throw Refusal(404, "Project not found");
    return q.value(0).toString().toStdString();
}

bool Projects::isSaved(const Session& session, const std::string& projectIdText) {
    const QString projectId = checkedProjectId(projectIdText);
    QSqlDatabase db = db_.connection();
    Statement q(db, "SELECT 1 FROM projects WHERE uid = :uid AND project_id = :pid");
    q.bind(":uid", session.uid).bind(":pid", projectId).run();
    return q.next();
}

void Projects::storeBackup(const Session& session, const Json& data) {
    const QString projectId = projectIdOf(data);
    const QString text = QString::fromStdString(data.dump());
    QSqlDatabase db = db_.connection();
    const qint64 now = nowMs();
    // The backup upsert and the current_project update commit together or not at all.
    Transaction tx(db_, db);
    Statement(db,
              "INSERT INTO backups (uid, project_id, data, modified) VALUES (:uid, :pid, :data, "
              ":modified) ON CONFLICT (uid, project_id) DO UPDATE SET data = excluded.data, "
              "modified = excluded.modified")
        .bind(":uid", session.uid)
        .bind(":pid", projectId)
        .bind(":data", text)
        .bind(":modified", now)
        .run();
    // The account record names the project last backed up, as the client keeps it.
    Statement(db, "UPDATE users SET current_project = :pid WHERE uid = :uid")
        .bind(":pid", projectId)
        .bind(":uid", session.uid)
        .run();
    tx.commit();
}

std::optional<std::string> Projects::backup(const Session& session,
                                            const std::string& projectIdText) {
    const QString projectId = checkedProjectId(projectIdText);
    QSqlDatabase db = db_.connection();
    Statement q(db, "SELECT data FROM backups WHERE uid = :uid AND project_id = :pid");
    q.bind(":uid", session.uid).bind(":pid", projectId).run();
    if (!q.next()) return std::nullopt;
    return q.value(0).toString().toStdString();
}

std::optional<QByteArray> Projects::thumbnail(const std::string& name) {
    // Names must be exactly 64 lowercase hex characters; any other name is answered as not found
    // without a query.
    if (name.size() != 64 || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        return std::nullopt;
    QSqlDatabase db = db_.connection();
    // The name alone finds the image, whatever its owner or public flag.
    Statement q(db, "SELECT thumbnail FROM projects WHERE thumbnail_id = :id");
    q.bind(":id", QString::fromStdString(name)).run();
    if (!q.next()) return std::nullopt;
    return q.value(0).toByteArray();
}

}  // namespace vtn::server
