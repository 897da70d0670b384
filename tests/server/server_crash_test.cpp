// Kill the service with SIGKILL in the middle of a stream of saves: after a restart every
// acknowledged save reads back and the database is sound.
#include "cloud_test_support.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <mutex>
#include <thread>

namespace vtn::test {
namespace {

// Each instantiation below runs this test once against its backend, so the SQLite-only check near
// the end is skipped on Postgres.
TEST_P(CloudTest, AcknowledgedSavesSurviveSigkill) {
    ServiceProcess& s = *service;
    const std::string token = registerUser(s)["token"];
    const std::string thumbnail = base64(pngBytes(16));

    std::mutex mutex;
    // Only ids whose save got status 0 are recorded, and both writers append under the mutex.
    std::vector<std::string> savedIds, backedUpIds;
    std::atomic<bool> stop{false};
    std::atomic<int> acknowledged{0};
    // Two writers, so that requests are in flight when the kill comes.
    auto writer = [&](int w) {
        for (int i = 0; !stop; ++i) {
            // Ids such as "w1n4" are unique per writer and iteration, so each read-back after the
            // restart targets exactly one save.
            const std::string id = "w" + std::to_string(w) + "n" + std::to_string(i);
            // Every third request (i = 2, 5, 8, …) goes to the live backup, and the rest go to the
            // gallery.
            const bool backup = i % 3 == 2;
            const auto answer =
                backup ? s.post("/vtn/liveBackup",
                                {{"token", token}, {"data", projectDocument(id, id, i)}})
                       : s.post("/vtn/gallery", {{"token", token},
                                                 {"data", projectDocument(id, id, i)},
                                                 {"thumbnail", thumbnail},
                                                 {"public", false}});
            // An empty answer means no reply came back, which after the kill ends this writer.
            if (!answer) break;  // the service is gone
            // Rejected saves were never acknowledged, so they are not expected after the restart.
            if ((*answer)["status"] != 0) continue;
            std::lock_guard lock(mutex);
            (backup ? backedUpIds : savedIds).push_back(id);
            ++acknowledged;
        }
    };
    std::thread a(writer, 0), b(writer, 1);
    while (acknowledged < 60) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s.kill();
    stop = true;
    a.join();
    b.join();

    s.restart();
    ASSERT_GT(s.port(), 0);
    // Guards against the read-back loop passing while checking nothing.
    ASSERT_FALSE(savedIds.empty());
    for (const std::string& id : savedIds) {
        const auto item = s.get("/vtn/galleryItem/?token=" + token + "&pid=" + id);
        ASSERT_TRUE(item && (*item)["status"] == 0) << "lost save " << id;
        EXPECT_EQ((*item)["data"]["config"]["projectID"], id);
    }
    for (const std::string& id : backedUpIds) {
        const auto item = s.get("/vtn/liveBackup/?token=" + token + "&pid=" + id);
        ASSERT_TRUE(item && (*item)["status"] == 0) << "lost backup " << id;
        EXPECT_EQ((*item)["data"]["config"]["projectID"], id);
    }
    // The gallery lists every acknowledged save (and perhaps the one in flight).
    std::size_t listed = 0;
    // Paging continues from the modified value of the last item on each page until a page comes
    // back empty.
    long long lastIndex = 0;
    for (;;) {
        const auto page =
            s.get("/vtn/gallery?token=" + token + "&lastIndex=" + std::to_string(lastIndex));
        ASSERT_TRUE(page && (*page)["status"] == 0);
        if ((*page)["files"].empty()) break;
        listed += (*page)["files"].size();
        lastIndex = (*page)["files"].back()["modified"];
    }
    EXPECT_GE(listed, savedIds.size());
    // Allows up to two extra entries, one in-flight gallery save per writer that may have been
    // committed without its reply arriving.
    EXPECT_LE(listed, savedIds.size() + 2);

    if (GetParam() == Backend::Sqlite) {
        // A named connection leaves any default connection untouched.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "crash-check");
        db.setDatabaseName(QString::fromStdString(s.dataDir() + "/vectrine-cloud.sqlite3"));
        ASSERT_TRUE(db.open());
        {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("PRAGMA integrity_check"));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), "ok");
        }
        db.close();
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, CloudTest, ::testing::Values(Backend::Sqlite), backendName);
INSTANTIATE_TEST_SUITE_P(Postgres, CloudTest, ::testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace vtn::test
