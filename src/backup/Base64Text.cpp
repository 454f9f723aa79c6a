#include "Base64Text.h"

#include <openssl/evp.h>

#include <algorithm>

namespace pw::base64 {

namespace {

// OpenSSL's block coders take an int length, so large inputs go through in slices; a multiple
// of three (encoding) and of four (decoding) keeps the slices' texts joining without padding.
constexpr qsizetype encodeSlice = qsizetype(3) << 20;
constexpr qsizetype decodeSlice = qsizetype(4) << 20;

bool isAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

auto* bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
auto* bytes(char* p) { return reinterpret_cast<unsigned char*>(p); }

} // namespace

void append(QByteArray& out, QByteArrayView input)
{
    qsizetype at = out.size();
    out.resize(at + encodedLength(input.size()));
    for (qsizetype done = 0; done < input.size(); done += encodeSlice) {
        const auto length = static_cast<int>(std::min(encodeSlice, input.size() - done));
        // It also writes a terminating zero, into the next slice's room or QByteArray's own.
        at += EVP_EncodeBlock(bytes(out.data() + at), bytes(input.data() + done), length);
    }
}

std::optional<QByteArray> decode(QByteArrayView text)
{
    if (text.isEmpty())
        return QByteArray();
    if (text.size() % 4 != 0)
        return std::nullopt;
    // OpenSSL's decoder trims white space at the ends and reads '=' anywhere as zero bits; the
    // stored form has neither, so padding may only close the text.
    const qsizetype size = text.size();
    const qsizetype padding = text[size - 1] != '=' ? 0 : text[size - 2] != '=' ? 1 : 2;
    if (!isAlphabet(text[0]) || !isAlphabet(text[size - 1 - padding])
        || text.first(size - padding).contains('='))
        return std::nullopt;

    QByteArray out(size / 4 * 3, Qt::Uninitialized);
    qsizetype at = 0;
    for (qsizetype done = 0; done < size; done += decodeSlice) {
        const auto length = static_cast<int>(std::min(decodeSlice, size - done));
        const int written = EVP_DecodeBlock(bytes(out.data() + at), bytes(text.data() + done), length);
        // Fewer bytes than the slice calls for means it trimmed white space off a slice's end.
        if (written != length / 4 * 3)
            return std::nullopt;
        at += written;
    }
    out.truncate(at - padding);
    return out;
}

} // namespace pw::base64
