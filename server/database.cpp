/*
 * Gives the server one storage layer over Qt SQL, backed either by a SQLite file in the data
 * folder or by a PostgreSQL server from a URL. Each thread gets its own named connection, created
 * and opened lazily by connection() and closed when the thread ends. open() prepares storage and
 * creates the schema, and must run before the tables are used. Statement wraps prepare, bind and
 * exec, and Transaction begins work in its constructor and rolls back in its destructor unless
 * commit() ran. Every failure is thrown as DatabaseError.
 */
#include "database.h"

#include <QDateTime>
#include <QDir>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <sstream>
#include <thread>

namespace vtn::server {

// Wall-clock milliseconds since the epoch; every created, expires and modified value is in this
// unit.
qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

namespace {

// Each Database takes the next number for its connection-name prefix, so two instances on one
// thread never share a Qt connection.
std::atomic<int> gInstanceCounter{0};

// Schema, written once for both engines; only the binary type differs.
QStringList schema(bool sqlite) {
    const QString blob = sqlite ? "BLOB" : "BYTEA";
    return {
        "CREATE TABLE IF NOT EXISTS users ("
        " uid TEXT PRIMARY KEY,"
        " email TEXT NOT NULL UNIQUE,"
        " display_name TEXT NOT NULL,"
        " password_hash TEXT NOT NULL,"
        " photo_url TEXT NOT NULL,"
        " signup_via TEXT NOT NULL,"
        " email_verified BOOLEAN NOT NULL,"
        " disabled BOOLEAN NOT NULL,"
        " current_project TEXT,"
        " project_clock BIGINT NOT NULL,"
        " creation BIGINT NOT NULL,"
        " modified BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS tokens ("
        " token_hash TEXT PRIMARY KEY,"
        " uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE,"
        " created BIGINT NOT NULL,"
        " expires BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS tokens_by_uid ON tokens(uid)",
        "CREATE TABLE IF NOT EXISTS codes ("
        " purpose TEXT NOT NULL,"
        " uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE,"
        " code_hash TEXT NOT NULL,"
        " expires BIGINT NOT NULL,"
        " tries INTEGER NOT NULL,"
        " window_start BIGINT NOT NULL,"
        " sends INTEGER NOT NULL,"
        " PRIMARY KEY (purpose, uid))",
        "CREATE TABLE IF NOT EXISTS login_failures ("
        " email TEXT PRIMARY KEY,"
        " failures INTEGER NOT NULL,"
        " last_failure BIGINT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS projects ("
        " uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE,"
        " project_id TEXT NOT NULL,"
        " name TEXT NOT NULL,"
        " is_public BOOLEAN NOT NULL,"
        " data TEXT NOT NULL,"
        " thumbnail_id TEXT NOT NULL UNIQUE,"
        " thumbnail " +
            blob +
            " NOT NULL,"
            " modified BIGINT NOT NULL,"
            " PRIMARY KEY (uid, project_id))",
        // The gallery pages by `modified`, so it must be unique per owner.
        "CREATE UNIQUE INDEX IF NOT EXISTS projects_by_modified ON projects(uid, modified)",
        "CREATE INDEX IF NOT EXISTS projects_by_pid ON projects(project_id)",
        "CREATE TABLE IF NOT EXISTS backups ("
        " uid TEXT NOT NULL REFERENCES users(uid) ON DELETE CASCADE,"
        " project_id TEXT NOT NULL,"
        " data TEXT NOT NULL,"
        " modified BIGINT NOT NULL,"
        " PRIMARY KEY (uid, project_id))",
    };
}

// Runs the text directly, without preparing or binding. It is used here only for fixed statements.
void execOrThrow(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql)) throw DatabaseError(q.lastError().text().toStdString());
}

// The thread id in text form, joined to the instance prefix to make the connection name.
QString threadKey() {
    std::ostringstream s;
    s << std::this_thread::get_id();
    return QString::fromStdString(s.str());
}

// Closes this thread's connections when the thread ends (Qt wants them removed by their
// owning thread).
struct ThreadConnections {
    QStringList names;
    ~ThreadConnections() {
        for (const QString& name : names) {
            {
                // The handle lives in its own scope, so no QSqlDatabase copy is still alive when
                // removeDatabase runs for that name.
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
};
// A thread_local object, so each thread's destructor runs at that thread's exit and removes only
// the names that thread added.
thread_local ThreadConnections tConnections;

}  // namespace

Database::Database(QString url, QString dataDir)
    : url_(std::move(url)),
      dataDir_(std::move(dataDir)),
      prefix_(QStringLiteral("vtn-cloud-%1-").arg(gInstanceCounter++)) {}

Database::~Database() = default;

QString Database::description() const {
    if (isSqlite()) return "SQLite " + QDir(dataDir_).filePath("vectrine-cloud.sqlite3");
    const QUrl u(url_);
    // The port falls back to 5432 when the URL gives none.
    return QStringLiteral("PostgreSQL %1:%2%3").arg(u.host()).arg(u.port(5432)).arg(u.path());
}

QSqlDatabase Database::addConnection(const QString& name) const {
    if (isSqlite()) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(QDir(dataDir_).filePath("vectrine-cloud.sqlite3"));
        return db;
    }
    const QUrl u(url_);
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
    db.setHostName(u.host());
    db.setPort(u.port(5432));
    QString dbName = u.path();
    // A path of "/art" gives database "art", and an empty path gives "postgres".
    if (dbName.startsWith('/')) dbName.remove(0, 1);
    db.setDatabaseName(dbName.isEmpty() ? "postgres" : dbName);
    // User name and password are percent-decoded, so escaped characters in the URL reach the
    // server as typed.
    if (!u.userName().isEmpty()) db.setUserName(u.userName(QUrl::FullyDecoded));
    if (!u.password().isEmpty()) db.setPassword(u.password(QUrl::FullyDecoded));
    // connect_timeout=10 is always sent. Of the query items, only host, sslmode, application_name
    // and sslrootcert are used; a host item replaces the URL's host.
    QStringList options{"connect_timeout=10"};
    for (const auto& [key, value] : QUrlQuery(u).queryItems(QUrl::FullyDecoded)) {
        if (key == "host")
            db.setHostName(value);  // a socket folder
        else if (key == "sslmode" || key == "application_name" || key == "sslrootcert")
            options << key + "=" + value;
    }
    db.setConnectOptions(options.join(';'));
    return db;
}

void Database::configure(QSqlDatabase& db) const {
    // These run each time a connection opens, because SQLite applies them per connection.
    // foreign_keys must be on for the ON DELETE CASCADE clauses to take effect.
    if (isSqlite()) {
        // Full sync: an acknowledged write is on disk before we answer.
        for (const char* pragma : {"PRAGMA busy_timeout = 10000", "PRAGMA foreign_keys = ON",
                                   "PRAGMA synchronous = FULL"})
            execOrThrow(db, pragma);
    } else {
        execOrThrow(db, "SET client_encoding = 'UTF8'");
    }
}

QSqlDatabase Database::connection() {
    const QString name = prefix_ + threadKey();
    QSqlDatabase db = QSqlDatabase::database(name, false);
    // A connection is registered for thread-exit cleanup only when it is first added under its
    // name.
    if (!db.isValid()) {
        db = addConnection(name);
        tConnections.names << name;
    }
    // This also reopens a connection that Statement::run closed after a connection error.
    if (!db.isOpen()) {
        if (!db.open())
            throw DatabaseError("cannot open database: " + db.lastError().text().toStdString());
        configure(db);
    }
    return db;
}

void Database::open() {
    if (isSqlite() && !QDir().mkpath(dataDir_))
        throw DatabaseError("cannot create data folder " + dataDir_.toStdString());
    QSqlDatabase db = connection();
    if (isSqlite()) {
        // WAL mode is stored in the database file. quick_check must return a single "ok" row, or
        // open fails.
        execOrThrow(db, "PRAGMA journal_mode = WAL");
        QSqlQuery check(db);
        if (!check.exec("PRAGMA quick_check") || !check.next() || check.value(0).toString() != "ok")
            throw DatabaseError("database check failed: " +
                                check.value(0).toString().toStdString());
    } else {
        // Several instances may start together against one PostgreSQL.
        execOrThrow(db, "SELECT pg_advisory_lock(87650001)");
    }
    try {
        Transaction tx(*this, db);
        // All schema statements run in one transaction, so a failure leaves none of them applied.
        for (const QString& sql : schema(isSqlite())) execOrThrow(db, sql);
        tx.commit();
    } catch (...) {
        if (!isSqlite()) execOrThrow(db, "SELECT pg_advisory_unlock(87650001)");
        throw;
    }
    if (!isSqlite()) execOrThrow(db, "SELECT pg_advisory_unlock(87650001)");
}

// Keeps a copy of the connection so run() can close it after a connection error.
Statement::Statement(QSqlDatabase db, const QString& sql) : db_(db), query_(db) {
    if (!query_.prepare(sql)) throw DatabaseError(query_.lastError().text().toStdString());
}

Statement& Statement::bind(const QString& placeholder, const QVariant& value) {
    query_.bindValue(placeholder, value);
    return *this;
}

// Returns the statement itself, so callers can write q.bind(...).run() and then step through rows
// with next().
Statement& Statement::run() {
    if (!query_.exec()) {
        const QSqlError error = query_.lastError();
        // A dropped server connection: open a fresh one on the next request.
        if (error.type() == QSqlError::ConnectionError) db_.close();
        throw DatabaseError(error.text().toStdString());
    }
    return *this;
}

Transaction::Transaction(Database& database, QSqlDatabase db)
    : writer_(database.sqliteWriter_, std::defer_lock), db_(db), sqlite_(database.isSqlite()) {
    // Under SQLite the writer mutex is taken before BEGIN IMMEDIATE, so within this Database only
    // one thread begins a write at a time. BEGIN IMMEDIATE takes SQLite's write lock at the start,
    // before the first write. If it throws, the already-built member lock is released as the
    // constructor unwinds.
    if (sqlite_) writer_.lock();
    if (sqlite_)
        execOrThrow(db_, "BEGIN IMMEDIATE");
    else if (!db_.transaction())
        throw DatabaseError("cannot begin: " + db_.lastError().text().toStdString());
}

Transaction::~Transaction() {
    // Committed transactions skip the rollback. Rollback errors are ignored, so the destructor
    // never throws.
    if (!open_) return;
    if (sqlite_) {
        QSqlQuery q(db_);
        q.exec("ROLLBACK");
    } else {
        db_.rollback();
    }
}

void Transaction::commit() {
    if (sqlite_)
        execOrThrow(db_, "COMMIT");
    else if (!db_.commit())
        throw DatabaseError("cannot commit: " + db_.lastError().text().toStdString());
    // open_ is cleared only after a successful commit. If commit throws, the destructor still
    // rolls back.
    open_ = false;
}

}  // namespace vtn::server
