#pragma once
// Turns a finished reply into the JSON object the service answered, whatever the HTTP status.
#include <QByteArray>
#include <QString>

#include <optional>

#include "json_text.h"

class QNetworkReply;

namespace vtn {

// The text of a body in the charset its Content-Type names; Latin-1 when it names none or one
// this program does not know.
QString decodeBody(const QByteArray& body, const QString& contentType);

struct DecodedReply {
    std::optional<ordered_json> object;  // set when the body is a JSON object
    QString error;                       // otherwise why not (never holds the address or body)
};

DecodedReply decodeReply(QNetworkReply* reply);

}  // namespace vtn
