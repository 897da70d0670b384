#pragma once
// The HTTP face of the service: every address under the base path, JSON in and out.
#include "accounts.h"
#include "database.h"
#include "mail_outbox.h"
#include "projects.h"
#include "settings.h"

#include <httplib.h>

#include <memory>

namespace vtn::server {

constexpr std::size_t kMaxBodyBytes = 20 * 1024 * 1024;

class Service {
public:
    // `settings.dataDir` must be set.
    explicit Service(Settings settings);
    ~Service();

    // Opens the storage; throws DatabaseError.
    void open();
    // Routes, limits and the request log.
    void install(httplib::Server& server);
    const Settings& settings() const { return settings_; }
    QString storageDescription() const { return db_.description(); }

private:
    struct Reply;
    Reply handle(const httplib::Request& req);
    Reply route(const std::string& method, const std::string& path, const httplib::Request& req);
    Reply buildRecord(const httplib::Request& req);
    std::string thumbnailBase(const httplib::Request& req) const;

    Settings settings_;
    Database db_;
    OutboxMailer mailer_;
    std::unique_ptr<Accounts> accounts_;
    Projects projects_;
};

}  // namespace vtn::server
