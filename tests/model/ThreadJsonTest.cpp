/*
 * Tests the thread JSON codec: round trips, the exact compact text of a minimal thread, tolerant
 * reading of nulls, unknown members and number forms, and rejection of bad values with a code and
 * a message naming the member's path. fullThread sets every field to edge values, and
 * minimalThread sets only what it must. withEdit encodes fullThread, changes or removes one member
 * through the recursive edited helper, and passes the result to decodeThread. Each case therefore
 * differs from a valid thread in exactly one place. Attachment display names and thread status
 * text are checked as well.
 */
#include "model/JsonError.h"
#include "model/ThreadJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <variant>
#include <vector>

using namespace pw;
using namespace Qt::Literals::StringLiterals;

namespace {

// QUuid::fromString gives the nil UUID for unparsable text, so a mistyped literal here would
// silently yield QUuid().
QUuid uuid(const char* text)
{
    return QUuid::fromString(QLatin1StringView(text));
}

// Every optional member is set, and most values sit near an edge, so a round trip exercises each
// encoding path at once.
Thread fullThread()
{
    Thread t;
    t.id = uuid("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    // A negative value with more fractional digits than a double prints briefly, so the round trip
    // checks that the written number reads back as the same double.
    t.createdAt = Instant::fromReferenceSeconds(-12.345678901234567);   // before 2001
    t.updatedAt = Instant::fromReferenceSeconds(787654321.0123456789);
    t.status = ThreadStatus::deleted;
    t.note = u"Halfway through \"the/report\" ✓"_s;
    t.nextAction = u"Check section 3"_s;
    t.project = u"Q3"_s;
    // The smallest 32-bit int is written as an expression because the literal 2147483648 does not
    // fit in int.
    t.context = {u"Text Editor"_s, u"org.gnome.TextEditor"_s, -2147483647 - 1, u"notes.txt"_s};
    // The attachments cover a bookmark holding a zero byte and a high byte, a URL with an escaped
    // space, a query and a fragment, a link without a title, and an empty bookmark.
    t.attachments = {
        FileAttachment{uuid("00000000-0000-0000-0000-000000000001"), u"plan.pdf"_s,
                       QByteArray("\x00\xff\x10 bookmark\n", 13)},
        LinkAttachment{uuid("00000000-0000-0000-0000-000000000002"), u"Docs"_s,
                       QUrl(u"https://example.com/a%20b?q=1#frag"_s)},
        LinkAttachment{uuid("00000000-0000-0000-0000-000000000003"), std::nullopt, QUrl(u"http://example.org/"_s)},
        FileAttachment{uuid("00000000-0000-0000-0000-000000000004"), u"empty"_s, QByteArray()},
    };
    t.screenshotID = uuid("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    t.reminder = ThreadReminder{Instant::fromReferenceSeconds(787657921.5), u"thread-0F0E0D0C-0B0A-0908-0706-050403020100"_s};
    t.completedAt = Instant::fromReferenceSeconds(0.1);
    // One third has no finite binary form, so this instant's fraction cannot be written exactly.
    t.deletedAt = Instant::fromReferenceSeconds(1e9 + 1.0 / 3.0);
    return t;
}

// Optional members stay unset, so encoding must leave them out;
// MinimalThreadIsCompactAndLeavesAbsentMembersOut relies on this exact content.
Thread minimalThread()
{
    Thread t;
    t.id = uuid("0F0E0D0C-0B0A-0908-0706-050403020100");
    t.createdAt = Instant::fromReferenceSeconds(0);
    t.updatedAt = Instant::fromReferenceSeconds(1.5);
    t.note = u"n"_s;
    return t;
}

// Sets (or with no value removes) the member at a path such as {"attachments", 0, "file"}.
using PathStep = std::variant<QString, qsizetype>;

// With an empty path this returns the new value, or Undefined to mean removal. A key step reads
// the node as an object, recurses, and then inserts the result, or removes the key when the result
// is Undefined. An index step replaces an existing array element. Example: with path
// {"attachments", 0, "file"} and no value, the recursion descends into the array, reaches element
// 0, and removes its "file" key. A missing intermediate key reads as an empty object, so setting a
// value creates it.
QJsonValue edited(QJsonValue node, std::span<const PathStep> path, const std::optional<QJsonValue>& value)
{
    if (path.empty())
        return value.value_or(QJsonValue::Undefined);
    if (const auto* key = std::get_if<QString>(&path.front())) {
        QJsonObject o = node.toObject();
        auto child = edited(o.value(*key), path.subspan(1), value);
        if (child.isUndefined())
            o.remove(*key);
        else
            o.insert(*key, child);
        return o;
    }
    QJsonArray a = node.toArray();
    const auto index = std::get<qsizetype>(path.front());
    // Array steps only replace, so the index must already exist in the encoded thread.
    a.replace(index, edited(a.at(index), path.subspan(1), value));
    return a;
}

// The initializer list is copied into a vector so the steps can be passed as a span.
QJsonObject withEdit(std::initializer_list<PathStep> path, std::optional<QJsonValue> value)
{
    const std::vector<PathStep> steps(path);
    return edited(ThreadJson::encode(fullThread()), steps, value).toObject();
}

} // namespace

// Both threads must decode equal to the original and re-encode to identical bytes, so the encoding
// is lossless and deterministic at both extremes.
TEST(ThreadJson, RoundTripsEveryField)
{
    for (const Thread& t : {fullThread(), minimalThread()}) {
        const QByteArray bytes = ThreadJson::toJson(t);
        auto decoded = ThreadJson::fromJson(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        EXPECT_EQ(*decoded, t);
        // The bytes read back write out the same text again.
        EXPECT_EQ(ThreadJson::toJson(*decoded), bytes);
    }
}

// Absent optionals are omitted, not written as null, while the empty attachments array and context
// object are still written.
TEST(ThreadJson, MinimalThreadIsCompactAndLeavesAbsentMembersOut)
{
    // Member order is not part of the format; Qt writes keys sorted.
    EXPECT_EQ(ThreadJson::toJson(minimalThread()),
              R"({"attachments":[],"context":{},"createdAt":0,"id":"0F0E0D0C-0B0A-0908-0706-050403020100",)"
              R"("note":"n","status":"active","updatedAt":1.5})");
}

// Lower-case input comes out upper-case, "QQ==" is the padded base64 of the single byte "A", the
// space in the URL is percent-encoded, and an absent title is omitted.
TEST(ThreadJson, WritesUpperCaseUuidsPaddedBase64AndAbsoluteUrls)
{
    Thread t = minimalThread();
    t.id = uuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    t.attachments = {FileAttachment{t.id, u"f"_s, QByteArray("A")},
                     LinkAttachment{t.id, std::nullopt, QUrl(u"https://example.com/x y"_s)}};
    const QJsonObject o = ThreadJson::encode(t);
    EXPECT_EQ(o.value(u"id"_s).toString(), u"6BA7B810-9DAD-11D1-80B4-00C04FD430C8"_s);
    const QJsonArray a = o.value(u"attachments"_s).toArray();
    EXPECT_EQ(a[0][u"file"_s][u"bookmark"_s].toString(), u"QQ=="_s);
    EXPECT_EQ(a[1][u"link"_s][u"url"_s].toString(), u"https://example.com/x%20y"_s);
    EXPECT_FALSE(a[1][u"link"_s].toObject().contains(u"title"_s));
}

// Reference seconds count from the start of 2001 in UTC; the mapping is checked in both directions
// and through decoding.
TEST(ThreadJson, InstantZeroIsTheStartOf2001)
{
    const QDateTime start2001(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Instant::fromReferenceSeconds(0).toDateTime(), start2001);
    EXPECT_EQ(Instant::fromDateTime(start2001).referenceSeconds(), 0.0);
    auto t = ThreadJson::decodeThread(withEdit({u"createdAt"_s}, QJsonValue(0)));
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->createdAt.toDateTime(), start2001);
}

TEST(ThreadJson, ReadsTolerantVariations)
{
    // Each case has a name for the failure trace, a JSON object one edit away from fullThread, and
    // a check run on the decoded thread.
    struct Case {
        const char* name;
        QJsonObject json;
        std::function<void(const Thread&)> check;
    };
    const Thread full = fullThread();
    // These cases treat null as absent at three levels of nesting and accept lower-case and nil
    // UUIDs. They ignore unknown members at the top level and inside attachments. They accept
    // 2147483647 as the largest process identifier, read 42.0 as 42 since its fraction is zero,
    // and read whole-number instants as seconds.
    const Case cases[] = {
        {"null optional is absent", withEdit({u"nextAction"_s}, QJsonValue::Null),
         [](const Thread& t) { EXPECT_EQ(t.nextAction, std::nullopt); }},
        {"null reminder is absent", withEdit({u"reminder"_s}, QJsonValue::Null),
         [](const Thread& t) { EXPECT_EQ(t.reminder, std::nullopt); }},
        {"null context member is absent", withEdit({u"context"_s, u"processIdentifier"_s}, QJsonValue::Null),
         [](const Thread& t) { EXPECT_EQ(t.context.processIdentifier, std::nullopt); }},
        {"empty context and attachments", withEdit({u"context"_s}, QJsonObject()),
         [](const Thread& t) { EXPECT_EQ(t.context, CapturedContext::empty()); }},
        {"lower-case UUID", withEdit({u"id"_s}, u"6ba7b810-9dad-11d1-80b4-00c04fd430c8"_s),
         [&](const Thread& t) { EXPECT_EQ(t.id, full.id); }},
        {"nil UUID", withEdit({u"screenshotID"_s}, u"00000000-0000-0000-0000-000000000000"_s),
         [](const Thread& t) { EXPECT_EQ(t.screenshotID, QUuid()); }},
        {"unknown members ignored", withEdit({u"mood"_s}, u"x"_s),
         [&](const Thread& t) { EXPECT_EQ(t, full); }},
        {"file attachment with an extra member",
         withEdit({u"attachments"_s, qsizetype(0), u"extra"_s}, QJsonArray{1}),
         [&](const Thread& t) { EXPECT_EQ(t.attachments, full.attachments); }},
        {"unknown member inside a link", withEdit({u"attachments"_s, qsizetype(1), u"link"_s, u"x"_s}, 1),
         [&](const Thread& t) { EXPECT_EQ(t.attachments, full.attachments); }},
        {"largest process identifier", withEdit({u"context"_s, u"processIdentifier"_s}, 2147483647),
         [](const Thread& t) { EXPECT_EQ(t.context.processIdentifier, 2147483647); }},
        {"whole number written with a fraction", withEdit({u"context"_s, u"processIdentifier"_s}, 42.0),
         [](const Thread& t) { EXPECT_EQ(t.context.processIdentifier, 42); }},
        {"integral instant", withEdit({u"updatedAt"_s}, 700000000),
         [](const Thread& t) { EXPECT_EQ(t.updatedAt.referenceSeconds(), 700000000.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = ThreadJson::decodeThread(c.json);
        // A fatal assertion returns from the whole test, so check is never called on a failed
        // result.
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        c.check(*decoded);
    }
}

// JSON allows "\/" as an escape for "/", so the escaped text must decode to the same thread.
TEST(ThreadJson, ReadsEscapedSolidusInText)
{
    QByteArray text = ThreadJson::toJson(fullThread());
    // This guard keeps the replace from being a no-op, which would let the test pass without any
    // escaped solidus.
    ASSERT_TRUE(text.contains("https://example.com"));
    text.replace("https://", R"(https:\/\/)");
    auto decoded = ThreadJson::fromJson(text);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, fullThread());
}

// Each case breaks one member. Decoding must fail in the Json domain with the expected code and a
// message quoting the member's path, dotted for objects and with [n] for array positions.
TEST(ThreadJson, RejectsInvalidValuesNamingTheMember)
{
    using C = JsonErrorCode;
    struct Case {
        QJsonObject json;
        C code;
        QString mentions;
    };
    const qsizetype file = 0;
    const qsizetype link = 1;
    // A missing key gives keyNotFound, null for a required member gives valueNotFound, the wrong
    // JSON type gives typeMismatch, and the right type with bad content gives dataCorrupted.
    // Examples: "Active" fails on case, 2147483648.0 is one past the int32 maximum, and 1.5 is not
    // whole. Braced, unhyphenated, non-hex and empty UUID texts are rejected. So are an unpadded
    // bookmark, one containing a space, and one with characters outside base64.
    const Case cases[] = {
        {withEdit({u"attachments"_s}, std::nullopt), C::keyNotFound, u"\"attachments\""_s},
        {withEdit({u"context"_s}, std::nullopt), C::keyNotFound, u"\"context\""_s},
        {withEdit({u"id"_s}, std::nullopt), C::keyNotFound, u"\"id\""_s},
        {withEdit({u"note"_s}, QJsonValue::Null), C::valueNotFound, u"\"note\""_s},
        {withEdit({u"attachments"_s}, QJsonValue::Null), C::valueNotFound, u"\"attachments\""_s},
        {withEdit({u"attachments"_s}, QJsonObject()), C::typeMismatch, u"\"attachments\""_s},
        {withEdit({u"attachments"_s, file}, QJsonValue::Null), C::valueNotFound, u"\"attachments[0]\""_s},
        {withEdit({u"attachments"_s, link}, u"link"_s), C::typeMismatch, u"\"attachments[1]\""_s},
        {withEdit({u"status"_s}, u"Active"_s), C::dataCorrupted, u"\"status\""_s},
        {withEdit({u"status"_s}, u"paused"_s), C::dataCorrupted, u"\"status\""_s},
        {withEdit({u"status"_s}, 0), C::typeMismatch, u"\"status\""_s},
        {withEdit({u"createdAt"_s}, u"0"_s), C::typeMismatch, u"\"createdAt\""_s},
        {withEdit({u"note"_s}, 5), C::typeMismatch, u"\"note\""_s},
        {withEdit({u"project"_s}, true), C::typeMismatch, u"\"project\""_s},
        {withEdit({u"context"_s}, QJsonArray()), C::typeMismatch, u"\"context\""_s},
        {withEdit({u"context"_s, u"applicationName"_s}, 5), C::typeMismatch, u"\"context.applicationName\""_s},
        {withEdit({u"context"_s, u"processIdentifier"_s}, 4294967296.0), C::dataCorrupted, u"\"context.processIdentifier\""_s},
        {withEdit({u"context"_s, u"processIdentifier"_s}, 2147483648.0), C::dataCorrupted, u"\"context.processIdentifier\""_s},
        {withEdit({u"context"_s, u"processIdentifier"_s}, 1.5), C::dataCorrupted, u"\"context.processIdentifier\""_s},
        {withEdit({u"context"_s, u"processIdentifier"_s}, u"12"_s), C::typeMismatch, u"\"context.processIdentifier\""_s},
        {withEdit({u"id"_s}, u"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}"_s), C::dataCorrupted, u"\"id\""_s},
        {withEdit({u"id"_s}, u"6BA7B8109DAD11D180B400C04FD430C8"_s), C::dataCorrupted, u"\"id\""_s},
        {withEdit({u"id"_s}, u"6BA7B810-9DAD-11D1-80B4-00C04FD430CG"_s), C::dataCorrupted, u"\"id\""_s},
        {withEdit({u"id"_s}, u""_s), C::dataCorrupted, u"\"id\""_s},
        {withEdit({u"screenshotID"_s}, u"not-a-uuid"_s), C::dataCorrupted, u"\"screenshotID\""_s},
        {withEdit({u"attachments"_s, file, u"file"_s, u"bookmark"_s}, u"@@@@"_s), C::dataCorrupted,
         u"\"attachments[0].file.bookmark\""_s},
        {withEdit({u"attachments"_s, file, u"file"_s, u"bookmark"_s}, u"QQ"_s), C::dataCorrupted,
         u"\"attachments[0].file.bookmark\""_s},
        {withEdit({u"attachments"_s, file, u"file"_s, u"bookmark"_s}, u"QU JD"_s), C::dataCorrupted,
         u"\"attachments[0].file.bookmark\""_s},
        {withEdit({u"attachments"_s, file, u"file"_s, u"displayName"_s}, std::nullopt), C::keyNotFound,
         u"\"attachments[0].file.displayName\""_s},
        {withEdit({u"attachments"_s, link, u"link"_s, u"url"_s}, u""_s), C::dataCorrupted, u"\"attachments[1].link.url\""_s},
        {withEdit({u"attachments"_s, link, u"link"_s, u"url"_s}, u"http://a b"_s), C::dataCorrupted,
         u"\"attachments[1].link.url\""_s},
        {withEdit({u"attachments"_s, link, u"link"_s, u"url"_s}, std::nullopt), C::keyNotFound, u"\"attachments[1].link.url\""_s},
        {withEdit({u"attachments"_s, link, u"link"_s, u"title"_s}, 3), C::typeMismatch, u"\"attachments[1].link.title\""_s},
        {withEdit({u"reminder"_s, u"notificationIdentifier"_s}, std::nullopt), C::keyNotFound,
         u"\"reminder.notificationIdentifier\""_s},
        {withEdit({u"reminder"_s, u"scheduledAt"_s}, QJsonValue::Null), C::valueNotFound, u"\"reminder.scheduledAt\""_s},
    };
    for (const auto& c : cases) {
        // The compact text serves only to label a failing case in the trace.
        const auto text = QJsonDocument(c.json).toJson(QJsonDocument::Compact);
        SCOPED_TRACE(text.toStdString());
        auto decoded = ThreadJson::decodeThread(c.json);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().domain, ErrorDomain::Json);
        // Error keeps its code as an int, so the enum is cast before comparing.
        EXPECT_EQ(decoded.error().code, static_cast<int>(c.code)) << decoded.error().message.toStdString();
        EXPECT_TRUE(decoded.error().message.contains(c.mentions)) << decoded.error().message.toStdString();
    }
}

// An attachment object must hold exactly one of "file" and "link". Both, neither, or only an
// unknown key all fail with the same message and typeMismatch.
TEST(ThreadJson, AttachmentNeedsExactlyOneOfFileAndLink)
{
    const QJsonObject file = ThreadJson::encode(fullThread().attachments[0]);
    const QJsonObject link = ThreadJson::encode(fullThread().attachments[1]);
    QJsonObject both = file;
    both.insert(u"link"_s, link.value(u"link"_s));
    // The valid file body sits under an unknown key, so only the key count, not the content, can
    // make this fail.
    const QJsonObject onlyOther{{u"other"_s, file.value(u"file"_s)}};
    for (const QJsonObject& o : {both, QJsonObject(), onlyOther}) {
        auto decoded = ThreadJson::decodeAttachment(o);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().message, u"Invalid number of keys found, expected one."_s);
        EXPECT_EQ(decoded.error().code, static_cast<int>(JsonErrorCode::typeMismatch));
    }
    // A bad attachment fails the whole thread.
    auto thread = ThreadJson::decodeThread(withEdit({u"attachments"_s, qsizetype(0)}, both));
    // The attachment's error reaches the thread level unchanged, message included.
    ASSERT_FALSE(thread.ok());
    EXPECT_EQ(thread.error().message, u"Invalid number of keys found, expected one."_s);
}

// An empty text, a truncated object, an array and a bare null are each rejected as Json errors
// rather than decoding to some thread.
TEST(ThreadJson, RejectsDocumentsThatAreNotAThreadObject)
{
    for (const QByteArray& text : {QByteArray(""), QByteArray("{\"id\":"), QByteArray("[]"), QByteArray("null")}) {
        auto decoded = ThreadJson::fromJson(text);
        ASSERT_FALSE(decoded.ok()) << text.toStdString();
        EXPECT_EQ(decoded.error().domain, ErrorDomain::Json);
    }
}

// A link title is trimmed, and the URL is used when the title is missing, empty or only white
// space. A file's display name is returned untrimmed.
TEST(ThreadAttachment, DisplayName)
{
    const QUrl url(u"https://example.com/page"_s);
    struct Case { ThreadAttachment attachment; QString expected; };
    const Case cases[] = {
        {LinkAttachment{QUuid(), std::nullopt, url}, u"https://example.com/page"_s},
        {LinkAttachment{QUuid(), u""_s, url}, u"https://example.com/page"_s},
        {LinkAttachment{QUuid(), u" \n "_s, url}, u"https://example.com/page"_s},
        {LinkAttachment{QUuid(), u"  Word \t"_s, url}, u"Word"_s},
        {FileAttachment{QUuid(), u" report.pdf "_s, QByteArray()}, u" report.pdf "_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.attachment.displayName(), c.expected);
}

// Every status text maps back to its value, matching is case-sensitive, and empty text maps to
// nothing.
TEST(ThreadStatus, TextValuesAreExact)
{
    for (auto s : {ThreadStatus::active, ThreadStatus::completed, ThreadStatus::archived, ThreadStatus::deleted})
        EXPECT_EQ(threadStatusFromText(toText(s)), s);
    EXPECT_EQ(threadStatusFromText(u"Deleted"_s), std::nullopt);
    EXPECT_EQ(threadStatusFromText(u""_s), std::nullopt);
}
