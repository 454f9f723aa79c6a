#include "BackupEnvelope.h"

#include "Base64Text.h"
#include "model/JsonError.h"
#include "model/JsonReader.h"
#include "model/JsonScalars.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

namespace pw {

namespace {

const QString ciphertextKey = QStringLiteral("ciphertext");

// Where the text of the top-level "ciphertext" string lies in the file, between its quotes.
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Nearly the whole file is the Base64 text of "ciphertext". Qt's JSON reader would hand it out
// only as a QString, twice the file's size, so the reader finds that text in the file's own
// bytes and gives Qt the rest of the file with the string emptied. Anything unusual (an
// escape inside the text, a duplicate or escaped key, a malformed file, text that is not
// Base64) makes it give up, and Qt then reads the whole file as it is and names the fault.
class CiphertextLocator {
public:
    explicit CiphertextLocator(QByteArrayView text) : m_text(text) {}

    std::optional<Span> locate()
    {
        skipSpace();
        if (!take('{'))
            return std::nullopt;
        std::optional<Span> found;
        skipSpace();
        bool more = !take('}');
        while (more) {
            skipSpace();
            const qsizetype keyBegin = m_at;
            if (!skipString())
                return std::nullopt;
            const QByteArrayView key = m_text.sliced(keyBegin, m_at - keyBegin);
            skipSpace();
            if (!take(':'))
                return std::nullopt;
            skipSpace();
            const qsizetype valueBegin = m_at;
            if (!skipValue())
                return std::nullopt;
            if (key == QByteArrayView("\"ciphertext\"")) {
                if (found || m_text[valueBegin] != '"')
                    return std::nullopt;
                found = Span{valueBegin + 1, m_at - 1};
            }
            skipSpace();
            if (take(','))
                continue;
            if (!take('}'))
                return std::nullopt;
            more = false;
        }
        skipSpace();
        if (m_at != m_text.size() || !found || m_text.sliced(found->begin, found->end - found->begin).contains('\\'))
            return std::nullopt;
        return found;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }

    bool take(char c)
    {
        if (atEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }

    void skipSpace()
    {
        while (!atEnd() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    bool skipString()
    {
        if (!take('"'))
            return false;
        // A quote closes the string unless an odd number of backslashes comes before it.
        for (;;) {
            const qsizetype quote = m_text.indexOf('"', m_at);
            if (quote < 0)
                return false;
            qsizetype backslashes = 0;
            while (quote - backslashes > m_at && m_text[quote - backslashes - 1] == '\\')
                ++backslashes;
            m_at = quote + 1;
            if (backslashes % 2 == 0)
                return true;
        }
    }

    bool skipValue()
    {
        if (atEnd())
            return false;
        const char first = m_text[m_at];
        if (first == '"')
            return skipString();
        if (first == '{' || first == '[') {
            int depth = 0;
            while (!atEnd()) {
                const char c = m_text[m_at];
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++m_at;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const qsizetype begin = m_at;
        while (!atEnd() && !QByteArrayView(",}] \t\n\r").contains(m_text[m_at]))
            ++m_at;
        return m_at > begin;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

Result<QJsonValue> parse(const QByteArray& text, std::optional<Span> removed)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qsizetype offset = parseError.offset;
        if (removed && offset > removed->begin)
            offset += removed->end - removed->begin;   // the place in the file as given
        return JsonError::notJson(parseError.errorString(), offset);
    }
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

} // namespace

QByteArray encodeBackupEnvelope(BackupEnvelope envelope)
{
    // Qt writes the small members; the large Base64 text is appended straight into the output.
    const QJsonObject head{
        {QStringLiteral("version"), qint64(envelope.version)},
        {QStringLiteral("salt"), QString::fromLatin1(envelope.salt.toBase64())},
        {QStringLiteral("iterations"), qint64(envelope.iterations)},
    };
    QByteArray out = QJsonDocument(head).toJson(QJsonDocument::Compact);
    out.chop(1);   // the closing brace
    const QByteArray member = ",\"" + ciphertextKey.toLatin1() + "\":\"";
    out.reserve(out.size() + member.size() + base64::encodedLength(envelope.ciphertext.size()) + 2);
    out.append(member);
    base64::append(out, envelope.ciphertext);
    out.append("\"}");
    return out;
}

Result<BackupEnvelope> decodeBackupEnvelope(const QByteArray& file)
{
    std::optional<Span> span = CiphertextLocator(file).locate();
    std::optional<QByteArray> ciphertext;
    if (span) {
        ciphertext = base64::decode(QByteArrayView(file).sliced(span->begin, span->end - span->begin));
        if (!ciphertext)
            span.reset();
    }
    const Result<QJsonValue> parsed = span ? parse(file.first(span->begin) + file.sliced(span->end), span)
                                           : parse(file, std::nullopt);
    if (!parsed)
        return parsed.error();

    JsonReader reader(*parsed, QString());
    const auto version = reader.required(QStringLiteral("version"), json::decodeInt64);
    auto salt = reader.required(QStringLiteral("salt"), json::decodeBytes);
    const auto iterations = reader.required(QStringLiteral("iterations"), json::decodeInt64);
    if (span)
        reader.required(ciphertextKey, json::decodeString);   // still a string member, emptied
    else
        ciphertext = reader.required(ciphertextKey, json::decodeBytes);
    if (!reader.ok())
        return reader.failure();
    return BackupEnvelope{*version, std::move(*salt), *iterations, std::move(*ciphertext)};
}

} // namespace pw
