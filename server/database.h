#pragma once
// Storage through Qt SQL: SQLite in the data folder, or PostgreSQL when a URL is given, with
// one schema. Qt connections belong to the thread that opened them, so every worker thread gets
// its own, opened on first use.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <mutex>
#include <stdexcept>

namespace vtn::server {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

qint64 nowMs();

class Database {
public:
    // `url` empty: SQLite file in `dataDir`.
    Database(QString url, QString dataDir);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Connects, checks the database and creates the schema. Safe to call from several
    // instances sharing one PostgreSQL at once.
    void open();
    // This thread's connection, opened on first use and reopened after a lost connection.
    QSqlDatabase connection();
    bool isSqlite() const { return url_.isEmpty(); }
    // Where the data lives, without credentials, for the start-up line.
    QString description() const;

private:
    QSqlDatabase addConnection(const QString& name) const;
    void configure(QSqlDatabase& db) const;

    friend class Transaction;
    QString url_;
    QString dataDir_;
    QString prefix_;
    // SQLite has one writer at a time anyway; queueing our own writers here spares them
    // SQLite's sleeping busy handler (busy_timeout still covers other processes).
    std::mutex sqliteWriter_;
};

// One prepared statement. Values are only ever bound, never pasted into the text.
class Statement {
public:
    Statement(QSqlDatabase db, const QString& sql);
    Statement& bind(const QString& placeholder, const QVariant& value);
    Statement& run();  // throws DatabaseError
    bool next() { return query_.next(); }
    QVariant value(int column) const { return query_.value(column); }
    int affected() const { return query_.numRowsAffected(); }
    ~Statement() { query_.finish(); }

private:
    QSqlDatabase db_;
    QSqlQuery query_;
};

// A write transaction. SQLite takes the write lock at the start (BEGIN IMMEDIATE), so two
// writers never dead-lock on an upgrade; the destructor rolls back what was not committed.
class Transaction {
public:
    Transaction(Database& database, QSqlDatabase db);
    ~Transaction();
    void commit();

private:
    std::unique_lock<std::mutex> writer_;
    QSqlDatabase db_;
    bool sqlite_;
    bool open_ = true;
};

}  // namespace vtn::server
