#include "Base64Text.h"

#include "ParallelWork.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>

namespace pw::base64 {

namespace {

// OpenSSL's block coders take an int length, so inputs go through in slices; a multiple of
// three (encoding) and of four (decoding) keeps the slices' texts joining without padding.
constexpr qsizetype encodeSlice = qsizetype(3) << 20;
constexpr qsizetype decodeSlice = qsizetype(4) << 20;
// From two slices each, the work is shared among the cores: the sealed payload of a backup
// with screenshots is coded in one piece of a hundred megabytes or more.
constexpr qsizetype slicesPerWorker = 2;

bool isAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

auto* bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
auto* bytes(char* p) { return reinterpret_cast<unsigned char*>(p); }

} // namespace

void encodeInto(char* out, QByteArrayView input)
{
    for (qsizetype from = 0; from < input.size(); from += encodeSlice) {
        const auto length = static_cast<int>(std::min(encodeSlice, input.size() - from));
        EVP_EncodeBlock(bytes(out + from / 3 * 4), bytes(input.data() + from), length);
    }
    if (input.isEmpty())
        *out = '\0';
}

void append(QByteArray& out, QByteArrayView input)
{
    const qsizetype start = out.size();
    out.resize(start + encodedLength(input.size()));
    char* text = out.data() + start;
    const qsizetype slices = (input.size() + encodeSlice - 1) / encodeSlice;
    parallel::forEach(slices, slicesPerWorker, [&](qsizetype i) {
        const qsizetype from = i * encodeSlice;
        const qsizetype length = std::min(encodeSlice, input.size() - from);
        char* to = text + from / 3 * 4;
        // EVP_EncodeBlock puts a zero after its text. A slice followed by another codes its last
        // group apart, so that zero never lands in the text of a slice coded on another thread;
        // the last slice's zero goes where QByteArray keeps its own.
        const bool last = from + length == input.size();
        const qsizetype head = last ? length : length - 3;
        EVP_EncodeBlock(bytes(to), bytes(input.data() + from), static_cast<int>(head));
        if (!last) {
            unsigned char group[5];
            EVP_EncodeBlock(group, bytes(input.data() + from + head), 3);
            std::copy_n(group, 4, to + head / 3 * 4);
        }
    });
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
    if (!isAlphabet(text[0]) || !isAlphabet(text[size - 1 - padding]) || text.first(size - padding).contains('='))
        return std::nullopt;

    QByteArray out(size / 4 * 3, Qt::Uninitialized);
    std::atomic<bool> failed{false};
    const qsizetype slices = (size + decodeSlice - 1) / decodeSlice;
    parallel::forEach(slices, slicesPerWorker, [&](qsizetype i) {
        const qsizetype from = i * decodeSlice;
        const auto length = static_cast<int>(std::min(decodeSlice, size - from));
        const int written = EVP_DecodeBlock(bytes(out.data() + from / 4 * 3), bytes(text.data() + from), length);
        // Fewer bytes than the slice calls for means it trimmed white space off a slice's end.
        if (written != length / 4 * 3)
            failed = true;
    });
    if (failed)
        return std::nullopt;
    out.truncate(out.size() - padding);
    return out;
}

} // namespace pw::base64
