/*
 * Turns a finished network reply into a parsed JSON object or a short reason. The Content-Type
 * charset chooses the text decoder, then the text is parsed without exceptions; the HTTP status
 * itself never decides success.
 */
#include "http_reply.h"

#include <QMetaEnum>
#include <QNetworkReply>
#include <QStringConverter>
#include <QStringDecoder>

namespace vtn {

namespace {

// Returns the charset parameter of a Content-Type value, skipping the media type before the first
// ';' and matching the name in any case. For 'text/html; Charset="utf-8"' it yields utf-8; with no
// such parameter it returns an empty string.
QString charsetOf(const QString& contentType) {
    const QStringList parts = contentType.split(QLatin1Char(';'));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString param = parts[i].trimmed();
        const qsizetype eq = param.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (param.left(eq).trimmed().compare(QLatin1String("charset"), Qt::CaseInsensitive) != 0)
            continue;
        QString value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

}  // namespace

QString decodeBody(const QByteArray& body, const QString& contentType) {
    const QString charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        const auto encoding = QStringConverter::encodingForName(charset.toLatin1().constData());
        // "System" would make the answer depend on the machine's locale: not a wire charset.
        if (encoding && *encoding != QStringConverter::System) {
            QStringDecoder decoder(*encoding);
            return decoder.decode(body);
        }
    }
    // Reached with no charset, an unknown name, or System; each byte becomes one character.
    return QString::fromLatin1(body);
}

DecodedReply decodeReply(QNetworkReply* reply) {
    // Errors below 200 are the network's (refused, reset, host not found, TLS, proxy); the
    // others only mirror the HTTP status, which does not count: the body decides.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A missing status attribute means no HTTP answer arrived at all, whatever error() says.
    if (!answered || (reply->error() != QNetworkReply::NoError && reply->error() < 200)) {
        const char* name =
            QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        return {
            std::nullopt,
            QStringLiteral("request failed (%1)").arg(QLatin1String(name ? name : "no answer"))};
    }
    const QString text =
        decodeBody(reply->readAll(), QString::fromLatin1(reply->rawHeader("Content-Type")));
    // With a null callback and exceptions off, bad text gives a discarded value instead of
    // throwing.
    ordered_json parsed = ordered_json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded()) return {std::nullopt, QStringLiteral("answer is not JSON")};
    if (!parsed.is_object()) return {std::nullopt, QStringLiteral("answer is not a JSON object")};
    return {std::move(parsed), {}};
}

}  // namespace vtn
